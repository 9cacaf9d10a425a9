/*
 * Reads converter plug-in declarations from an INI settings file, finds one whose letter sets
 * match a source and target format, and loads its shared module with dlopen. fromFile and fromText
 * build the declarations and warnings, find picks the first match in file order, and load resolves
 * "initialize" and "translate", runs initialize, and returns a LoadedConverter that owns the
 * module handle. Messages a plug-in reports through onError gather in m_pending until load or
 * convert passes them on. convert calls translate into a guarded buffer and tries once more when
 * the plug-in asks for more room.
 */
#define KATALOG_CONVERTER_HOST
#include "import/z3950list/ConverterPlugins.h"

#include "katalog/converter_plugin.h"
#include "session/IniDocument.h"
#include "session/IniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <cstring>

namespace {

// Put before every message a plug-in reports, so plug-in text stands apart from the program's own.
const QString kPluginPrefix = QStringLiteral("Z3950: ");
// A plug-in's message is shown in a message window: a longer one is cut.
constexpr qsizetype kMaximumMessage = 2000;
// Bytes past the capacity given to translate, checked afterwards: a plug-in that writes past its
// buffer is caught there rather than in memory of the program's.
constexpr qsizetype kGuardBytes = 64;
// Fills the guard bytes; any other byte found there after translate means the plug-in wrote past
// the capacity it was given.
constexpr char kGuardByte = char(0xA5);

// An empty `letters` gives false, so a declaration with an empty "z" or "do" never matches.
// Example: letters "UM" against set "U" gives true.
bool anyLetterIn(const QString &letters, const QString &set)
{
    for (const QChar c : letters)
        if (set.contains(c))
            return true;
    return false;
}

} // namespace

// Both sides must share a letter. Example: from "U" and to "AB" give true for ("U", "B") and false
// for ("M", "B").
bool ConverterDeclaration::converts(const QString &source, const QString &target) const
{
    return anyLetterIn(source, from) && anyLetterIn(target, to);
}

// Any status other than Read or Unreadable gives an empty set with no warning; the path is kept
// either way because load passes it to initialize.
ConverterPlugins ConverterPlugins::fromFile(const QString &path, const Expander &expand)
{
    const IniFileContents contents = IniText::readFile(path);
    if (contents.status == IniFileContents::Status::Read)
        return fromText(contents.decoded.text, path, expand);
    ConverterPlugins plugins;
    plugins.m_settingsFile = path;
    if (contents.status == IniFileContents::Status::Unreadable)
        plugins.m_warnings << contents.errorText;
    return plugins;
}

ConverterPlugins ConverterPlugins::fromText(const QString &text, const QString &settingsFile, const Expander &expand)
{
    ConverterPlugins plugins;
    plugins.m_settingsFile = settingsFile;
    // Only sections whose names start with the prefix, in any case, are declarations; the rest are
    // skipped.
    const IniDocument ini = IniDocument::fromText(text);
    const QString prefix = QString::fromLatin1(kSectionPrefix);
    for (const QString &section : ini.sectionNames()) {
        if (!section.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        ConverterDeclaration declaration;
        declaration.section = section;
        // The value is trimmed before and after expansion; an empty result is warned about and the
        // section dropped.
        QString module = ini.value(section, QStringLiteral("dll")).value_or(QString()).trimmed();
        if (expand)
            module = expand(module).trimmed();
        if (module.isEmpty()) {
            plugins.m_warnings << QStringLiteral("Konwerter \"%1\": brak klucza \"dll\"").arg(section);
            continue;
        }
        // A relative module path is taken from the folder of the file that declares it, never
        // from the library search path.
        if (QFileInfo(module).isRelative() && !settingsFile.isEmpty())
            module = QFileInfo(settingsFile).absoluteDir().filePath(module);
        declaration.module = module;
        declaration.from = ini.value(section, QStringLiteral("z")).value_or(QString()).trimmed();
        declaration.to = ini.value(section, QStringLiteral("do")).value_or(QString()).trimmed();
        plugins.m_declarations.push_back(declaration);
    }
    return plugins;
}

// The first declaration in file order that converts wins, even if a later one also would.
std::optional<ConverterDeclaration> ConverterPlugins::find(const QString &source, const QString &target) const
{
    for (const ConverterDeclaration &declaration : m_declarations)
        if (declaration.converts(source, target))
            return declaration;
    return std::nullopt;
}

// With no `messages` list, messages go to a local list and are dropped, but onMessage still hears
// each one.
std::unique_ptr<LoadedConverter> ConverterPlugins::load(const ConverterDeclaration &declaration, QStringList *messages,
                                                        std::function<void(const QString &)> onMessage) const
{
    QStringList ignored;
    QStringList &out = messages ? *messages : ignored;
    // RTLD_NOW makes an unresolved symbol fail the load here instead of at the first call;
    // RTLD_LOCAL keeps the module's symbols away from later loads.
    void *module = dlopen(QFile::encodeName(declaration.module).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        out << QStringLiteral("Brak modułu ") + declaration.module;
        return nullptr;
    }
    const auto initialize = reinterpret_cast<katalog_converter_initialize_fn>(dlsym(module, "initialize"));
    const auto translate = reinterpret_cast<katalog_converter_translate_fn>(dlsym(module, "translate"));
    // Only one missing function is named: "initialize" when it is absent, else "translate".
    if (!initialize || !translate) {
        dlclose(module);
        out << QStringLiteral("Moduł %1 nie ma funkcji \"%2\": został zwolniony")
                   .arg(declaration.module, initialize ? QStringLiteral("translate") : QStringLiteral("initialize"));
        return nullptr;
    }
    std::unique_ptr<LoadedConverter> converter(new LoadedConverter);
    converter->m_declaration = declaration;
    converter->m_module = module;
    converter->m_translate = translate;
    converter->m_onMessage = std::move(onMessage);
    // converter.get() is the context onError gets back, so messages sent during initialize land in
    // m_pending and are copied to `out` below.
    const int status = initialize(m_settingsFile.toUtf8().constData(), declaration.section.toUtf8().constData(),
                                  &LoadedConverter::onError, converter.get());
    out << converter->m_pending;
    converter->m_pending.clear();
    if (status != 0) {
        out << QStringLiteral("Konwerter %1 nie dał się uruchomić (kod %2)").arg(declaration.section).arg(status);
        return nullptr; // unloads the module
    }
    return converter;
}

LoadedConverter::~LoadedConverter()
{
    if (m_module)
        dlclose(m_module);
}

// The message is read up to kMaximumMessage bytes with strnlen, so a longer or unterminated one is
// cut there.
void LoadedConverter::onError(void *context, const char *message)
{
    if (!context || !message)
        return;
    QString text = QString::fromUtf8(message, qsizetype(strnlen(message, size_t(kMaximumMessage))));
    static_cast<LoadedConverter *>(context)->note(kPluginPrefix + text);
}

void LoadedConverter::note(const QString &message)
{
    m_pending << message;
    if (m_onMessage)
        m_onMessage(message);
}

// On failure m_lastError holds the plug-in's messages of this call and then the reason, one per
// line.
std::optional<QByteArray> LoadedConverter::convert(const QByteArray &record)
{
    m_pending.clear();
    m_lastError.clear();
    const auto failure = [this](const QString &reason) {
        QStringList lines = m_pending;
        lines << reason;
        m_lastError = lines.join(u'\n');
        m_pending.clear();
        return std::nullopt;
    };
    if (record.size() > kMaximumRecord)
        return failure(QStringLiteral("Rekord jest za duży do konwersji (%1 bajtów)").arg(record.size()));
    // Twice the record plus 1024, at least 4096, at most kMaximumRecord. Example: a 3000-byte
    // record gives 7024; a 1000-byte one gives 3024, raised to 4096.
    qsizetype capacity = qMin(kMaximumRecord, qMax<qsizetype>(4096, record.size() * 2 + 1024));
    for (int attempt = 0; attempt < 2; ++attempt) {
        QByteArray buffer(capacity + kGuardBytes, kGuardByte);
        const long length = m_translate(record.constData(), long(record.size()), buffer.data(), long(capacity));
        // The guard is checked before the length, so an overrun is reported even when translate
        // also reports failure.
        for (qsizetype i = capacity; i < buffer.size(); ++i)
            if (buffer.at(i) != kGuardByte)
                return failure(QStringLiteral("Konwerter %1 zapisał więcej, niż pozwalał bufor").arg(m_declaration.section));
        if (length == -1)
            return failure(QStringLiteral("Konwerter %1 nie przetworzył rekordu").arg(m_declaration.section));
        // -1 was handled above as a plain failure; any other value of zero or less is an invalid
        // length.
        if (length <= 0)
            return failure(QStringLiteral("Konwerter %1 podał błędną długość rekordu (%2)").arg(m_declaration.section).arg(length));
        if (length > kMaximumRecord)
            return failure(QStringLiteral("Rekord po konwersji jest za duży (%1 bajtów)").arg(length));
        if (length <= capacity) {
            buffer.truncate(qsizetype(length));
            m_pending.clear();
            return buffer;
        }
        // A length above the capacity is taken as the size needed, and the second attempt uses
        // exactly that.
        capacity = qsizetype(length);
    }
    // A larger buffer again: the plug-in does not keep to the length it asked for.
    return failure(QStringLiteral("Konwerter %1 podał błędną długość rekordu").arg(m_declaration.section));
}
