/*
 * Keeps the table of file patterns and outside programs, loads and saves it in the configuration,
 * and opens files through it. Opening checks the file with OpenRule::inspect, then either starts
 * the program of the first matching entry or asks the desktop. Both go through a launcher held in
 * a single static that tests or the program may replace. The same entries are written to the
 * editing dialog's values text and read back from it, with the numbered "R." and "P." names
 * pairing each pattern with its program.
 */
#include "records/files/FileTypes.h"

#include "records/editors/ParameterValues.h"
#include "records/files/OpenRule.h"
#include "records/form/FormItems.h"
#include "records/model/NamePatterns.h"
#include "session/TMultiIniFile.h"
#include "session/messages/Messages.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>

namespace {

FileTypes::Launcher defaultLauncher()
{
    return {
        [](const QString &program, const QStringList &arguments, const QString &folder) {
            // The program starts detached in the given folder with the arguments as separate
            // items, so no shell parses them.
            return QProcess::startDetached(program, arguments, folder);
        },
        [](const QString &file) { return QProcess::startDetached(QStringLiteral("xdg-open"), {file}); },
    };
}

FileTypes::Launcher &currentLauncher()
{
    // A function-local static is built once, on first use; setLauncher changes it in place, so
    // every later open sees the replacement.
    static FileTypes::Launcher launcher = defaultLauncher();
    return launcher;
}

FormExpression number(int value)
{
    return FormExpression::constant(value);
}

} // namespace

FileTypes &FileTypes::shared()
{
    static FileTypes table;
    return table;
}

bool FileTypes::open(const QString &fileName)
{
    return shared().openFile(fileName);
}

void FileTypes::setLauncher(Launcher launcher)
{
    Launcher &current = currentLauncher();
    // An empty function in the new launcher falls back to the default for that part, so a test may
    // replace only start and keep the desktop default.
    const Launcher fallback = defaultLauncher();
    current.start = launcher.start ? std::move(launcher.start) : fallback.start;
    current.openWithDesktop = launcher.openWithDesktop ? std::move(launcher.openWithDesktop) : fallback.openWithDesktop;
}

const FileTypes::Launcher &FileTypes::launcher()
{
    return currentLauncher();
}

void FileTypes::load(const TMultiIniFile &configuration)
{
    // Loading replaces the whole table, so keys gone from the section disappear from it.
    m_entries.clear();
    for (const TIniEntry &entry : configuration.readSectionValues(QString::fromLatin1(kSection))) {
        // The stored program is the expanded path, so save writes the expanded path back rather
        // than the macro text. A missing program is reported but its entry is still kept.
        const QString program = configuration.expand(entry.value);
        if (!QFileInfo::exists(program))
            Messages::showError(QStringLiteral("Brak programu ") + program);
        m_entries.push_back({entry.key, program});
    }
}

void FileTypes::save(TMultiIniFile &configuration) const
{
    const QString section = QString::fromLatin1(kSection);
    // The section is erased first so that entries removed from the table do not survive in the
    // configuration.
    configuration.eraseSection(section);
    for (const Entry &entry : m_entries)
        configuration.writeString(section, entry.pattern, entry.program);
}

std::optional<FileTypes::Entry> FileTypes::entryFor(const QString &fileName) const
{
    // Entries are tried in table order, so an earlier pattern wins when several match the same
    // name.
    for (const Entry &entry : m_entries)
        if (NamePatterns::matchesWildcard(entry.pattern, fileName))
            return entry;
    return std::nullopt;
}

bool FileTypes::openFile(const QString &fileName) const
{
    // The file is local here, so it is inspected under its own name; a refused file never reaches
    // a program or the desktop.
    const OpenRule::Verdict verdict = OpenRule::inspect(fileName, fileName);
    if (!verdict.allowed) {
        Messages::showError(verdict.message);
        return false;
    }
    if (const std::optional<Entry> entry = entryFor(fileName)) {
        // The program runs in its own folder, with the file as its one argument.
        const QString folder = QFileInfo(entry->program).absolutePath();
        if (!launcher().start(entry->program, {fileName}, folder)) {
            Messages::showError(QStringLiteral("Błąd uruchomienia programu \"") + entry->program + u'"');
            return false;
        }
        return true;
    }
    // With no matching entry, the desktop's association is asked to open the file.
    if (!launcher().openWithDesktop(fileName)) {
        Messages::showError(cannotOpenMessage(fileName));
        return false;
    }
    return true;
}

QString FileTypes::cannotOpenMessage(const QString &fileName)
{
    // The file is there (a report the server wrote, a file fetched): the user is told where, so
    // that it can be opened some other way.
    const QFileInfo file(fileName);
    // The message gives only the base name, followed by the absolute folder where the file lies.
    return QStringLiteral("Nie można otworzyć pliku ") + file.fileName() + QStringLiteral(".\nPlik zapisano w folderze ")
           + file.absolutePath();
}

QString FileTypes::dialogCaption()
{
    return QStringLiteral("Modyfikuj skojarzenia plików");
}

QString FileTypes::executeCaption()
{
    return QStringLiteral("Wykonaj");
}

std::unique_ptr<act_formular> FileTypes::dialogForm()
{
    auto form = std::make_unique<act_formular>();
    // Every numeric argument is wrapped by number as a constant form expression.
    form->add<my_label>(QStringLiteral("Typ pliku:"), number(2), number(2));
    form->add<my_label>(QStringLiteral("Skojarzony program:"), number(104), number(2));
    auto *list = form->add<my_list>(QStringLiteral("*"), number(5), number(0), number(16), number(484), number(120));
    list->add<my_lineedit>(QStringLiteral("R.*"), 0, false, number(2), number(1), number(100));
    list->add<my_KHW>(QStringLiteral("P.*"), number(104), number(1), number(380));
    return form;
}

QString FileTypes::dialogValues() const
{
    ParameterValues::Entries values;
    // Rows are numbered from 1, the numbering entriesFromValues reads back.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const QString n = QString::number(i + 1);
        values.emplace_back(QStringLiteral("R.") + n, m_entries[i].pattern);
        values.emplace_back(QStringLiteral("P.") + n, m_entries[i].program);
    }
    return ParameterValues::write(values);
}

std::vector<FileTypes::Entry> FileTypes::entriesFromValues(const QString &values)
{
    QMap<QString, QString> byName;
    int n = 0;
    // QMap::insert keeps the last value of a repeated name. Only names "R." plus a whole number
    // raise n, so "R.x" and rows that have only a "P." name do not count.
    for (const auto &[name, value] : ParameterValues::read(values)) {
        byName.insert(name, value);
        if (name.startsWith(QLatin1String("R."))) {
            bool ok = false;
            const int number = name.mid(2).toInt(&ok);
            if (ok)
                n = std::max(n, number);
        }
    }
    std::vector<Entry> entries;
    // Gaps and half-empty rows are skipped: with R.1 "*.pdf", P.1 set, R.2 "" and P.2 "y", a
    // single entry results.
    for (int j = 1; j <= n; ++j) {
        const QString pattern = byName.value(QStringLiteral("R.") + QString::number(j));
        const QString program = byName.value(QStringLiteral("P.") + QString::number(j));
        if (!pattern.isEmpty() && !program.isEmpty())
            entries.push_back({pattern, program});
    }
    return entries;
}

bool FileTypes::isProgramField(const QString &variable)
{
    // The same wildcard matcher the table patterns use tells program fields apart.
    return NamePatterns::matchesWildcard(u"P.*", variable);
}
