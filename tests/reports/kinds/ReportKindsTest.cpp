/*
 * Tests the rules behind report kinds without a server or a window. kindOf() maps a report's
 * language name to a Kind, and missingFileMessage() and unknownKindMessage() give the texts shown
 * to the user. workingFileIn() and workingFile() choose where the server's output is written,
 * saveRefusal() guards save targets, and request() builds what is sent for each record scope.
 */
#include "reports/kinds/ReportKinds.h"

#include "session/ProgramPaths.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ReportKinds;

TEST(ReportKinds, KindsAreTakenAsWrittenOnly)
{
    const struct {
        const char *language;
        Kind kind;
    } cases[] = {{"TEXT", Kind::Text},   {"FORMAT", Kind::Format}, {"KARTA", Kind::Card},     {"ETYKIETA", Kind::Labels},
                 {"TABELA", Kind::Table}, {"PLIK", Kind::File},     {"tabela", Kind::Unknown}, {"Text", Kind::Unknown},
                 {" TEXT", Kind::Unknown}, {"", Kind::Unknown},     {"HTML", Kind::Unknown}};
    // Names match only when written exactly: another case, a leading blank, an empty name or any
    // other name gives Kind::Unknown.
    for (const auto &c : cases)
        EXPECT_EQ(kindOf(QString::fromUtf8(c.language)), c.kind) << c.language;
    EXPECT_EQ(unknownKindMessage(QStringLiteral("tabela")), QStringLiteral("Nieznany typ zestawienia \"tabela\""));
}

TEST(ReportKinds, MissingFileMessages)
{
    EXPECT_EQ(missingFileMessage(Kind::Text), QStringLiteral("TEXT_REPORT: Brak pliku roboczego zestawienia"));
    EXPECT_EQ(missingFileMessage(Kind::Format), QStringLiteral("SPEC_REPORT: Brak pliku roboczego zestawienia"));
    EXPECT_EQ(missingFileMessage(Kind::Card), QStringLiteral("CARD_REPORT: Brak pliku roboczego zestawienia"));
    EXPECT_EQ(missingFileMessage(Kind::Labels), QStringLiteral("BARC_REPORT: Brak pliku roboczego zestawienia"));
    // A table report has no missing-file message, only the empty string.
    EXPECT_TRUE(missingFileMessage(Kind::Table).isEmpty());
}

TEST(ReportKinds, WorkingFileNames)
{
    // For Text and Table the pattern is ignored and the file is always report.tmp in the working
    // folder. For File each "*" becomes "raport", so "*_*.txt" gives "raport_raport.txt". A name
    // that leads out of the private folder, names a drive or a subfolder, is empty or holds a
    // control character is refused.
    const struct {
        Kind kind;
        const char *pattern;
        const char *path; // empty: refused
    } cases[] = {
        {Kind::Text, "", "/w/report.tmp"},
        {Kind::Table, "x*.csv", "/w/report.tmp"},
        // The server's names go to the private folder, never the working folder itself.
        {Kind::File, "wykaz*.csv", "/w/pliki-Ab12Cd/wykazraport.csv"},
        {Kind::File, "*", "/w/pliki-Ab12Cd/raport"},
        {Kind::File, "*_*.txt", "/w/pliki-Ab12Cd/raport_raport.txt"},
        {Kind::File, "dane.pdf", "/w/pliki-Ab12Cd/dane.pdf"},
        {Kind::File, "katalog.ini", "/w/pliki-Ab12Cd/katalog.ini"},
        {Kind::File, "../*.csv", ""},
        {Kind::File, "..", ""},
        {Kind::File, "/etc/*", ""},
        {Kind::File, "sub/*.csv", ""},
        {Kind::File, "..\\*.bat", ""},
        {Kind::File, "C:*.exe", ""},
        {Kind::File, "", ""},
        {Kind::File, "a\x01*.txt", ""},
    };
    for (const auto &c : cases) {
        // Both folders are passed in, so these cases need no real folders on disk.
        const WorkingFile file =
            workingFileIn(QStringLiteral("/w"), QStringLiteral("/w/pliki-Ab12Cd"), c.kind, QString::fromUtf8(c.pattern));
        if (*c.path) {
            EXPECT_TRUE(file.ok()) << c.pattern;
            EXPECT_EQ(file.path, QString::fromUtf8(c.path)) << c.pattern;
        } else {
            EXPECT_FALSE(file.ok()) << c.pattern;
            EXPECT_TRUE(file.error.startsWith(QStringLiteral("Niedozwolona nazwa pliku zestawienia \""))) << c.pattern;
        }
    }
}

TEST(ReportKinds, FileReportsGoToTheProgramsPrivateFolder)
{
    QTemporaryDir working;
    // workingFile finds the private folder itself through ProgramPaths::privateFolder; the checks
    // below require a "pliki-" subfolder of the working folder, not the working folder.
    const WorkingFile file = workingFile(working.path(), Kind::File, QStringLiteral("katalog.ini"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(QFileInfo(file.path).absolutePath(), QFileInfo(ProgramPaths::privateFolder(working.path())).absoluteFilePath());
    EXPECT_NE(QFileInfo(file.path).absolutePath(), QFileInfo(working.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(file.path).absolutePath().startsWith(QFileInfo(working.path()).absoluteFilePath() + QStringLiteral("/pliki-")));
    // With an empty private folder every File report is refused with this message.
    EXPECT_EQ(workingFileIn(QStringLiteral("/w"), QString(), Kind::File, QStringLiteral("a.csv")).error,
              QStringLiteral("Brak dostępu do folderu roboczego"));
}

TEST(ReportKinds, SavingNeverReplacesTheConfigurationOrAProgram)
{
    // The match ignores case, as "KATALOG.INI" shows; shell scripts and desktop entries are
    // refused as well.
    for (const char *target : {"/w/katalog.ini", "/w/KATALOG.INI", "/w/z3950-konwertery.ini", "/w/druk.sh", "/w/x.desktop"})
        EXPECT_FALSE(saveRefusal(QString::fromUtf8(target)).isEmpty()) << target;
    for (const char *target : {"/w/eksport.csv", "/w/raport.pdf", "/w/bez-rozszerzenia"})
        EXPECT_TRUE(saveRefusal(QString::fromUtf8(target)).isEmpty()) << target;
}

TEST(ReportKinds, ScopesAndTheirEmptyMessages)
{
    // Only "U12" and "U7" count as record keys, so a marked text is accepted only when, once
    // trimmed, it is exactly one of them.
    const auto isKey = [](const QString &key) { return key == QLatin1String("U12") || key == QLatin1String("U7"); };
    // A remote scope passes the count as the collection, and zero is an error. A local scope joins
    // the keys, each followed by "|". A marked scope sends the single trimmed key followed by "|",
    // and refuses two keys, a trailing "|" or a text that is not a key.
    const struct {
        Scope scope;
        int remote;
        QStringList local;
        const char *marked;
        const char *error;
        const char *list;
        int collection;
    } cases[] = {
        {Scope::RemoteCollection, 5, {}, "", "", "", 5},
        {Scope::RemoteCollection, 0, {QStringLiteral("U1")}, "U12", "Brak kolekcji zdalnej", "", 0},
        {Scope::LocalCollection, 5, {QStringLiteral("U1"), QStringLiteral("U3")}, "", "", "U1|U3|", 0},
        {Scope::LocalCollection, 5, {}, "U12", "Kolekcja lokalna jest pusta", "", 0},
        {Scope::MarkedRecord, 5, {}, " U12 ", "", "U12|", 0},
        {Scope::MarkedRecord, 5, {}, "", "Żaden rekord nie został wyróżniony", "", 0},
        {Scope::MarkedRecord, 5, {}, "U12|U7", "Żaden rekord nie został wyróżniony", "", 0},
        {Scope::MarkedRecord, 5, {}, "U12|", "Żaden rekord nie został wyróżniony", "", 0},
        {Scope::MarkedRecord, 5, {}, "Kowalski", "Żaden rekord nie został wyróżniony", "", 0},
    };
    for (const auto &c : cases) {
        const Request r = request(c.scope, c.remote, c.local, QString::fromUtf8(c.marked), isKey, QString());
        EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.marked;
        EXPECT_EQ(r.list, QString::fromUtf8(c.list)) << c.marked;
        // Only the remote scope fills collection, so it is checked for that scope alone.
        if (c.scope == Scope::RemoteCollection) {
            EXPECT_EQ(r.collection, c.collection);
        }
    }
    // The procedure scope needs no collections and no marked text; it passes the procedure string
    // on as given.
    const Request procedure = request(Scope::Procedure, 0, {}, QString(), isKey, QStringLiteral("EGZ|N|"));
    EXPECT_TRUE(procedure.ok());
    EXPECT_EQ(procedure.procedure, QStringLiteral("EGZ|N|"));
}
