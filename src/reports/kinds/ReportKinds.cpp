/*
 * Maps a report's language word to a Kind and builds what each kind needs: its messages, the
 * working file's path, the check that a save does not overwrite a program or configuration file,
 * and the Request that says which records the report covers. Only the File kind takes a file name
 * from the server, and workingFileIn checks that name before joining it to the private folder.
 */
#include "reports/kinds/ReportKinds.h"

#include "session/ProgramPaths.h"

#include <QDir>
#include <QFileInfo>

namespace ReportKinds {

Kind kindOf(const QString &language)
{
    static const struct {
        const char *name;
        Kind kind;
    } kinds[] = {{"TEXT", Kind::Text},      {"FORMAT", Kind::Format}, {"KARTA", Kind::Card},
                 {"ETYKIETA", Kind::Labels}, {"TABELA", Kind::Table}, {"PLIK", Kind::File}};
    // Compared exactly and case-sensitively, so "text" gives Unknown.
    for (const auto &k : kinds)
        if (language == QLatin1String(k.name))
            return k.kind;
    return Kind::Unknown;
}

QString unknownKindMessage(const QString &language)
{
    return QStringLiteral("Nieznany typ zestawienia \"") + language + QLatin1Char('"');
}

QString missingFileMessage(Kind kind)
{
    const QString text = QStringLiteral("Brak pliku roboczego zestawienia");
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("TEXT_REPORT: ") + text;
    case Kind::Format:
        return QStringLiteral("SPEC_REPORT: ") + text;
    case Kind::Card:
        return QStringLiteral("CARD_REPORT: ") + text;
    case Kind::Labels:
        return QStringLiteral("BARC_REPORT: ") + text;
    // Table, File and Unknown have no such message and get an empty string.
    default:
        return {};
    }
}

bool isPlainFileName(const QString &name)
{
    // Rejects names with a separator, a colon, a control character or DEL, and names that begin
    // with a blank or end in a blank or a dot.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32 || c.unicode() == 127)
            return false;
    // Trailing dots and blanks name another file on some file systems.
    return !name.endsWith(QLatin1Char(' ')) && !name.endsWith(QLatin1Char('.')) && !name.startsWith(QLatin1Char(' '));
}

WorkingFile workingFileIn(const QString &workingFolder, const QString &privateFolder, Kind kind, const QString &filePattern)
{
    // Every kind but File writes report.tmp in the working folder and ignores the pattern.
    if (kind != Kind::File)
        return {QDir(workingFolder).filePath(QStringLiteral("report.tmp")), {}};
    QString name = filePattern.trimmed();
    // Each "*" becomes "raport" before the check, so "*.csv" gives "raport.csv".
    name.replace(QLatin1Char('*'), QStringLiteral("raport"));
    if (!isPlainFileName(name))
        return {{}, QStringLiteral("Niedozwolona nazwa pliku zestawienia \"") + name + QLatin1Char('"')};
    if (privateFolder.isEmpty())
        return {{}, QStringLiteral("Brak dostępu do folderu roboczego")};
    return {QDir(privateFolder).filePath(name), {}};
}

WorkingFile workingFile(const QString &workingFolder, Kind kind, const QString &filePattern)
{
    // The private folder is looked up only for the File kind.
    return workingFileIn(workingFolder, kind == Kind::File ? ProgramPaths::privateFolder(workingFolder) : QString(), kind,
                         filePattern);
}

QString saveRefusal(const QString &target)
{
    static const QStringList kRefused{
        QStringLiteral("ini"), QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("ps1"), QStringLiteral("vbs"), QStringLiteral("js"), QStringLiteral("sh"), QStringLiteral("bash"),
        QStringLiteral("py"), QStringLiteral("pl"), QStringLiteral("desktop"), QStringLiteral("so"), QStringLiteral("dll"),
        QStringLiteral("jar"), QStringLiteral("appimage"), QStringLiteral("msi"), QStringLiteral("lnk"), QStringLiteral("service")};
    const QFileInfo info(target);
    // A save is refused for a listed suffix, compared in lower case so "X.EXE" counts, or for any
    // existing executable file whatever its suffix; an empty string allows the save.
    const bool executable = info.isFile() && info.isExecutable();
    if (!kRefused.contains(info.suffix().toLower()) && !executable)
        return {};
    return QStringLiteral("Zestawienie nie może zastąpić pliku konfiguracji ani programu: \"") + target + QLatin1Char('"');
}

Request request(Scope scope, int remoteCollection, const QStringList &localKeys, const QString &markedKey,
                const std::function<bool(const QString &)> &isRecordKey, const QString &procedure)
{
    Request r;
    r.scope = scope;
    switch (scope) {
    case Scope::RemoteCollection:
        // The error is set but the fields are still filled, so callers must test error rather than
        // the fields.
        if (remoteCollection <= 0)
            r.error = QStringLiteral("Brak kolekcji zdalnej");
        r.collection = remoteCollection;
        break;
    case Scope::LocalCollection:
        if (localKeys.isEmpty())
            r.error = QStringLiteral("Kolekcja lokalna jest pusta");
        // Each key is followed by "|", so keys "12" and "40" give "12|40|".
        for (const QString &key : localKeys)
            r.list += key + QLatin1Char('|');
        break;
    case Scope::MarkedRecord: {
        const QString key = markedKey.trimmed();
        // A key containing "|" would read as two keys; without an isRecordKey check, nothing
        // counts as marked.
        if (key.isEmpty() || key.contains(QLatin1Char('|')) || !isRecordKey || !isRecordKey(key))
            r.error = QStringLiteral("Żaden rekord nie został wyróżniony");
        else
            r.list = key + QLatin1Char('|');
        break;
    }
    case Scope::Procedure:
        // The procedure is taken as given, with no error when it is empty.
        r.procedure = procedure;
        break;
    }
    return r;
}

} // namespace ReportKinds
