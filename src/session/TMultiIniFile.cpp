/*
 * Holds the main configuration file as an editable IniDocument and the files it includes as shared
 * read-only TLongIniFiles. The constructor reads the main file, then defines the macros from
 * "GLOBAL", and only then opens the includes, whose section names are expanded with those macros.
 * Reads try the main document first and then each include whose prefix the section starts with.
 * Writes, deletions and erasures touch only the main document and set m_modified, which updateFile
 * checks before it saves.
 */
#include "session/TMultiIniFile.h"

#include "session/IniValue.h"
#include "session/ProgramPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace {

const QString kGlobalSection = QStringLiteral("GLOBAL");
const QString kIniMacro = QStringLiteral("INI");
// The trailing blank belongs to the marker, so a section named "PLIKI" is ordinary; the test
// ignores case.
const QString kIncludeSectionStart = QStringLiteral("PLIK ");

} // namespace

TMultiIniFile::TMultiIniFile(QString fileName)
    : m_fileName(std::move(fileName))
    , m_folder(ProgramPaths::withTrailingSeparator(QFileInfo(m_fileName).absolutePath()))
{
    const IniFileContents contents = IniText::readFile(m_fileName);
    switch (contents.status) {
    case IniFileContents::Status::Read:
        m_encoding = contents.decoded.encoding;
        m_main = IniDocument::fromText(contents.decoded.text);
        break;
    // A missing main file leaves m_mainFileRead true and the document empty, so the configuration
    // starts empty and updateFile may create the file.
    case IniFileContents::Status::Missing:
        break;
    // Clearing m_mainFileRead makes updateFile refuse to overwrite the file; the document stays
    // empty, so no includes are opened and reads give their defaults.
    case IniFileContents::Status::Unreadable:
        m_mainFileRead = false;
        m_problems.append(contents.errorText);
        break;
    }
    // Order matters: openIncludes expands the include section names, so the macros must be defined
    // first.
    defineMacros();
    openIncludes();
}

bool TMultiIniFile::isIncludeSection(const QString &section)
{
    return section.startsWith(kIncludeSectionStart, Qt::CaseInsensitive);
}

void TMultiIniFile::defineMacros()
{
    // "INI" is defined before the "GLOBAL" keys so their values can use it; each key is expanded
    // with the macros defined so far, e.g. DATA = %INI%dane becomes the main file's folder
    // followed by "dane".
    m_macros.define(kIniMacro, m_folder);
    for (const TIniEntry &entry : m_main.entries(kGlobalSection))
        m_macros.define(entry.key, m_macros.expand(entry.value));
}

void TMultiIniFile::openIncludes()
{
    // A file included by several sections is read once.
    QHash<QString, std::shared_ptr<const TLongIniFile>> opened;
    for (const QString &section : m_main.sectionNames()) {
        if (!isIncludeSection(section))
            continue;
        // The text is expanded before it is split, e.g. [PLIK K_|%INI%kat.ini] gives prefix "K_"
        // and the file kat.ini in the main file's folder.
        const QString text = expand(section.mid(kIncludeSectionStart.size()));
        const qsizetype bar = text.indexOf(QLatin1Char('|'));
        Include include;
        include.sectionName = section;
        // Only the file part is trimmed; the prefix keeps any blanks and must match the start of
        // section names, ignoring case.
        include.prefix = bar < 0 ? QString() : text.left(bar);
        const QString path = ProgramPaths::fromConfiguration((bar < 0 ? text : text.mid(bar + 1)).trimmed());
        // An include without a file is still recorded, with a null file, so m_includes stays
        // one-to-one with the main file's "PLIK " sections, which readSections relies on.
        if (path.isEmpty()) {
            m_problems.append(QStringLiteral("Sekcja [%1] nie wskazuje pliku").arg(section));
            m_includes.push_back(std::move(include));
            continue;
        }
        // cleanPath makes different spellings of one path the same key in opened, so that file is
        // read and reported once and then shared.
        include.fileName = QDir::cleanPath(ProgramPaths::resolveFrom(m_folder, path));
        auto &file = opened[include.fileName];
        if (!file) {
            file = std::make_shared<const TLongIniFile>(include.fileName);
            // An unreadable include stays in the list; its empty document simply answers no key.
            if (!file->isRead())
                m_problems.append(file->errorText());
        }
        include.file = file;
        m_includes.push_back(std::move(include));
    }
}

// The prefix match ignores case, and the rest is the include's own section name: section "K_Opcje"
// with prefix "K_" looks up "Opcje". An empty prefix matches every section; an include without a
// file matches none.
std::optional<QString> TMultiIniFile::sectionInInclude(const Include &include, const QString &section)
{
    if (!include.file || !section.startsWith(include.prefix, Qt::CaseInsensitive))
        return std::nullopt;
    return section.mid(include.prefix.size());
}

std::optional<QString> TMultiIniFile::lookUp(const QString &section, const QString &key) const
{
    // The main file always wins, so a value written there hides the same key in every included
    // file.
    if (std::optional<QString> value = m_main.value(section, key))
        return value;
    // Includes are tried in the main file's order; the first whose section has the key answers.
    for (const Include &include : m_includes)
        if (const std::optional<QString> inner = sectionInInclude(include, section))
            if (std::optional<QString> value = include.file->value(*inner, key))
                return value;
    return std::nullopt;
}

QString TMultiIniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return lookUp(section, key).value_or(defaultValue);
}

int TMultiIniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    return IniValue::toInteger(lookUp(section, key), defaultValue);
}

bool TMultiIniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return IniValue::toBoolean(lookUp(section, key), defaultValue);
}

double TMultiIniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    return IniValue::toFloat(lookUp(section, key), defaultValue);
}

QStringList TMultiIniFile::readSections() const
{
    QStringList sections;
    QSet<QString> listed;
    const auto add = [&](const QString &name) {
        // Names are compared in folded form, so a later name that folds like one already listed is
        // dropped and the first spelling is kept.
        const QString folded = IniDocument::folded(name);
        if (listed.contains(folded))
            return;
        listed.insert(folded);
        sections.append(name);
    };
    auto include = m_includes.cbegin();
    for (const QString &section : m_main.sectionNames()) {
        if (!isIncludeSection(section)) {
            add(section);
            continue;
        }
        // The includes were made from these very sections, in this order.
        if (include->file)
            for (const QString &inner : include->file->sections())
                add(include->prefix + inner);
        // Advanced for every include section, with or without a file, to keep step with
        // m_includes.
        ++include;
    }
    return sections;
}

// Unlike lookUp, nothing is merged: once the main file's section has any entry it hides the
// included ones entirely, and otherwise the first include with entries answers alone.
QList<TIniEntry> TMultiIniFile::readSectionValues(const QString &section) const
{
    QList<TIniEntry> entries = m_main.entries(section);
    if (!entries.isEmpty())
        return entries;
    for (const Include &include : m_includes) {
        if (const std::optional<QString> inner = sectionInInclude(include, section)) {
            entries = include.file->sectionValues(*inner);
            if (!entries.isEmpty())
                return entries;
        }
    }
    return entries;
}

bool TMultiIniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A refused write leaves m_modified as it was, so on its own it never causes a save.
    if (!m_main.setValue(section, key, value))
        return false;
    m_modified = true;
    return true;
}

bool TMultiIniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool TMultiIniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, IniValue::fromBoolean(value));
}

bool TMultiIniFile::writeFloat(const QString &section, const QString &key, double value)
{
    return writeString(section, key, IniValue::fromFloat(value));
}

bool TMultiIniFile::deleteKey(const QString &section, const QString &key)
{
    // m_modified is set only when the main document reports a removal.
    if (!m_main.removeKey(section, key))
        return false;
    m_modified = true;
    return true;
}

bool TMultiIniFile::eraseSection(const QString &section)
{
    if (!m_main.removeSection(section))
        return false;
    m_modified = true;
    return true;
}

bool TMultiIniFile::updateFile()
{
    m_lastError.clear();
    // This check comes before m_modified, so even an unchanged configuration reports failure when
    // the main file could not be read.
    if (!m_mainFileRead) {
        m_lastError = QStringLiteral("Plik \"%1\" nie został odczytany, więc nie zostanie nadpisany").arg(m_fileName);
        return false;
    }
    if (!m_modified)
        return true;

    const IniEncodedText encoded = IniText::encode(m_main.toText(), m_encoding);
    // QSaveFile writes a new file and puts it in place at once, keeping the old file's
    // permissions, so a failure half-way leaves the old configuration intact.
    QSaveFile file(m_fileName);
    // A short write also counts as failure; without commit QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded.bytes) != encoded.bytes.size() || !file.commit()) {
        m_lastError = QStringLiteral("Nie można zapisać pliku \"%1\": %2").arg(m_fileName, file.errorString());
        return false;
    }
    // The encoding encode reports is kept, so later saves use it; m_modified is cleared only after
    // a commit, so a failed save can be tried again.
    m_encoding = encoded.encoding;
    m_modified = false;
    return true;
}
