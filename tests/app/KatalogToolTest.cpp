// katalog-tool against a development server of its own: what administrators' scripts rely on.
#include "net/TStandardVeskClient.h"

#include "support/DevServerProcess.h"
#include "support/ToolProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Forwards to runKatalogTool with the password the tool should use, "katalog" unless a test gives
// another, and optional bytes for its standard input.
ToolRun runTool(const QStringList &arguments, const QString &password = QStringLiteral("katalog"),
                const QByteArray &input = {})
{
    return runKatalogTool(arguments, password, input);
}

class KatalogTool : public testing::Test
{
protected:
    // Each test gets a development server of its own, started fresh; a failed start stops the test
    // and prints the server's log.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        // Kept in a member because the restart test points it at the new server.
        address = server.address();
    }

    // Builds "command address --user katalog" followed by the command's own arguments.
    QStringList as(const QString &command, const QStringList &more = {})
    {
        return QStringList{command, address, QStringLiteral("--user"), QStringLiteral("katalog")} + more;
    }

    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    QString address;
};

} // namespace

TEST_F(KatalogTool, PingPrintsTheServerParameters)
{
    // ping needs no user.
    const ToolRun run = runTool({QStringLiteral("ping"), address});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("VESK3&wersja="))) << run.out.toStdString();
}

TEST_F(KatalogTool, BrowsePrintsOneBlockAnEntry)
{
    // Index 3, mode 0, three entries: the output is three blocks separated by blank lines.
    const ToolRun run = runTool(as(QStringLiteral("browse"), {QStringLiteral("--index"), QStringLiteral("3"),
                                                               QStringLiteral("--mode"), QStringLiteral("0"),
                                                               QStringLiteral("--count"), QStringLiteral("3")}));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // SkipEmptyParts keeps a trailing blank line from counting as a fourth block.
    const QStringList blocks = run.out.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(blocks.size(), 3) << run.out.toStdString();
    // Entries come in the index's order; each block starts with the entry's key.
    EXPECT_TRUE(blocks.value(0).startsWith(QStringLiteral("TYT:"))) << run.out.toStdString();
}

TEST_F(KatalogTool, QueryPrintsTheCollectionAndItsFirstRecords)
{
    // More than two records match but --count 2 prints only two, so exactly one blank line
    // separates the record blocks.
    const ToolRun run = runTool(as(QStringLiteral("query"), {QStringLiteral("--count"), QStringLiteral("2"),
                                                              QStringLiteral("\"Tytuł\" SŁOWO \"perl\"")}));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    // "collection count", then one block a record.
    const QStringList head = lines.value(0).split(u' ');
    ASSERT_EQ(head.size(), 2) << run.out.toStdString();
    EXPECT_GT(head.value(0).toInt(), 0);
    EXPECT_GT(head.value(1).toInt(), 2);
    EXPECT_EQ(run.out.count(QStringLiteral("\n\n")), 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Perl"))) << run.out.toStdString();

    // A combination by number needs the collection, which the tool released.
    const ToolRun combined = runTool(as(QStringLiteral("query"), {QStringLiteral("(") + head.value(0) + QStringLiteral(")*1")}));
    EXPECT_EQ(combined.status, 1);
    // An unknown index name gives status 1, and the error text names it.
    const ToolRun refused = runTool(as(QStringLiteral("query"), {QStringLiteral("\"Nieznane\" SŁOWO \"x\"")}));
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Nieznane"))) << refused.err.toStdString();
    // A query command with no query text is a command-line error, status 2.
    EXPECT_EQ(runTool(as(QStringLiteral("query"))).status, 2);
}

TEST_F(KatalogTool, RecordPrintsTheTransferTextOneVariableALine)
{
    // The leader comes first as "L.1=", and read-only variables such as 001 carry a leading "*".
    const ToolRun run = runTool(as(QStringLiteral("record"), {QStringLiteral("1")}));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("L.1="))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n*001Z.1.1.1.1="))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n245Z.1.1.1.1=^aActivePerl"))) << run.out.toStdString();
}

TEST_F(KatalogTool, SaveWithAnErrorPrintsItAndTheField)
{
    // Standard input gives 245 an empty value; the save fails with status 1, and the error names
    // the variable followed by ": ".
    const ToolRun run = runTool(as(QStringLiteral("save"), {QStringLiteral("1")}), QStringLiteral("katalog"),
                                "245Z.1.1.1.1=\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("245Z.1.1.1.1: "))) << run.err.toStdString();
}

TEST_F(KatalogTool, SavedChangeSurvivesARestartOfTheServer)
{
    const ToolRun save = runTool(as(QStringLiteral("save"), {QStringLiteral("1")}), QStringLiteral("katalog"),
                                 "245Z.1.1.1.1=^aZmieniony tytuł / ^cTobias Martinsson.\n");
    ASSERT_EQ(save.status, 0) << save.err.toStdString();
    EXPECT_FALSE(save.out.trimmed().isEmpty());

    const QString database = server.databasePath();
    // The first server is stopped before a second one starts on its database file; the address is
    // taken again because the port changes.
    server.stop();
    DevServerProcess restarted(QStringLiteral(KATALOG_SOURCE_DIR), {}, database);
    ASSERT_TRUE(restarted.start()) << restarted.log().toStdString();
    address = restarted.address();
    const ToolRun record = runTool(as(QStringLiteral("record"), {QStringLiteral("1")}));
    ASSERT_EQ(record.status, 0) << record.err.toStdString();
    EXPECT_TRUE(record.out.contains(QStringLiteral("245Z.1.1.1.1=^aZmieniony tytuł / ^cTobias Martinsson.")))
        << record.out.toStdString();
}

// An administrator prints a record, edits one line and gives the whole file back.
TEST_F(KatalogTool, ThePrintedRecordGoesBackThroughSaveWithItsChange)
{
    const ToolRun printed = runTool(as(QStringLiteral("record"), {QStringLiteral("1")}));
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    ASSERT_TRUE(printed.out.contains(QStringLiteral("\n*001Z.1.1.1.1="))) << printed.out.toStdString();
    // Dropping empty parts removes the line that the final newline leaves; the lines are rejoined
    // with CRLF, which save must accept.
    QStringList lines = printed.out.split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        if (line.startsWith(QStringLiteral("245Z.1.1.1.1=")))
            line = QStringLiteral("245Z.1.1.1.1=^aPierwszy wiersz\x1b/drugi wiersz");
    const ToolRun saved = runTool(as(QStringLiteral("save"), {QStringLiteral("1")}), QStringLiteral("katalog"),
                                  lines.join(QStringLiteral("\r\n")).toUtf8());
    ASSERT_EQ(saved.status, 0) << saved.err.toStdString();
    EXPECT_FALSE(saved.out.trimmed().isEmpty());

    const ToolRun again = runTool(as(QStringLiteral("record"), {QStringLiteral("1")}));
    EXPECT_TRUE(again.out.contains(QStringLiteral("\n245Z.1.1.1.1=^aPierwszy wiersz\x1b/drugi wiersz\n")))
        << again.out.toStdString();
}

TEST_F(KatalogTool, SaveRefusesAChangedReadOnlyVariable)
{
    // A "*" variable with a value that differs from the record's is refused, with nothing written
    // to standard output.
    const ToolRun run = runTool(as(QStringLiteral("save"), {QStringLiteral("1")}), QStringLiteral("katalog"),
                                "*001Z.1.1.1.1=inny\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("Zmienna 001Z.1.1.1.1 jest tylko do odczytu"));
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

TEST_F(KatalogTool, RecordOpenElsewhereIsRefused)
{
    // A second client logs in as admin and opens record 1 directly, holding it while the tool
    // tries.
    TStandardVeskClient::Setup setup;
    setup.address = QStringLiteral("127.0.0.1");
    setup.port = server.port();
    TStandardVeskClient other(setup);
    ASSERT_EQ(other.Login(QStringLiteral("admin"), QStringLiteral("admin"), QString()), QString());
    TAnswer answer;
    other.OpenRecord(QStringLiteral("1"), answer);
    // An empty first line of the answer means the record was opened.
    ASSERT_EQ(answer.line(1), QString()) << answer.line(1).toStdString();

    // While the other client holds the record, the tool's record command fails with status 1 and a
    // message.
    const ToolRun run = runTool(as(QStringLiteral("record"), {QStringLiteral("1")}));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.err.trimmed().isEmpty());

    // Once the other client leaves the record, the same command succeeds.
    other.LeaveRecord(QStringLiteral("1"), answer);
    EXPECT_EQ(runTool(as(QStringLiteral("record"), {QStringLiteral("1")})).status, 0);
}

TEST_F(KatalogTool, LoginFailuresAndRightsAreTheServersTexts)
{
    // The message for a wrong password, for a user without the right to save, and for an unknown
    // user is in each case the server's own text, printed with status 1.
    ToolRun run = runTool(as(QStringLiteral("record"), {QStringLiteral("1")}), QStringLiteral("złe"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("Błędne hasło"));

    run = runTool({QStringLiteral("save"), address, QStringLiteral("--user"), QStringLiteral("czytelnik"), QStringLiteral("1")},
                  QStringLiteral("czytelnik"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("Brak uprawnień"));

    run = runTool({QStringLiteral("record"), address, QStringLiteral("--user"), QStringLiteral("nikt"), QStringLiteral("1")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("Błędna nazwa użytkownika"));
}

TEST_F(KatalogTool, ConnectionFailureAndWrongCommandLines)
{
    ToolRun run = runTool({QStringLiteral("ping"), QStringLiteral("127.0.0.1:1")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("Brak połączenia z serwerem 127.0.0.1/1"));

    // Each of these lists is refused with status 2 and the usage text: no command, an unknown
    // command, record without --user, browse with only --user, and an address without a port.
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("kopiuj")},
                                         QStringList{QStringLiteral("record"), address, QStringLiteral("1")},
                                         QStringList{QStringLiteral("browse"), address, QStringLiteral("--user"), QStringLiteral("k")},
                                         QStringList{QStringLiteral("ping"), QStringLiteral("bez-portu")}}) {
        run = runTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Użycie:")));
    }
}

TEST_F(KatalogTool, LogOptionWritesTheConnectionLogWithoutThePassword)
{
    // Run through QProcess directly so the working folder can be set, because the log file lands
    // there; the password comes from KATALOG_PASSWORD in the environment.
    QTemporaryDir folder;
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KATALOG_PASSWORD"), QStringLiteral("katalog"));
    tool.setProcessEnvironment(environment);
    tool.setWorkingDirectory(folder.path());
    tool.start(QStringLiteral(KATALOG_TOOL_PATH), as(QStringLiteral("record"), {QStringLiteral("1"), QStringLiteral("--log")}));
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0);
    // --log must leave exactly one log_tcp_*.txt file, holding the connection's opening and the
    // values read.
    const QStringList logs = QDir(folder.path()).entryList({QStringLiteral("log_tcp_*.txt")});
    ASSERT_EQ(logs.size(), 1);
    QFile log(folder.filePath(logs.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("otwarcie połączenia 127.0.0.1:")));
    EXPECT_TRUE(text.contains(QStringLiteral("odczytałem Long: ")));
}

TEST_F(KatalogTool, DescribePrintsTheCataloguesDescription)
{
    // describe needs no user.
    const ToolRun run = runTool({QStringLiteral("describe"), address});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Typ bazy: VESK3\n"))) << run.out.toStdString();
    // Each section heading stands on a line of its own.
    for (const char *heading : {"Indeksy:", "Kartoteki wzorcowe:", "Kryteria:", "Formaty:", "Raporty:", "Programy:", "Filtry:"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(heading) + u'\n')) << heading;
    EXPECT_TRUE(run.out.contains(QStringLiteral("  Kolekcja zdalna (indeks 99, tryb 0)\n"))) << run.out.toStdString();
}

// A catalogue named from a configuration file, over TCP and over HTTPS (its certificate named in
// the catalogue's section).
TEST(KatalogToolConfiguration, NamesCataloguesFromTheConfigurationFile)
{
    // Port 0 for HTTPS; the test reads the URL back through httpsUrl instead of fixing a port.
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--https-port"), QStringLiteral("0")});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("katalog.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One section names the catalogue by IP and port; the other puts the HTTPS URL in "ip" and
    // names the server's certificate.
    file.write(QStringLiteral("[KATALOG_TCP]\nnazwa=&Katalog główny\nip=127.0.0.1\nport=%1\n\n"
                              "[KATALOG_HTTPS]\nnazwa=Katalog przez HTTPS\nip=%2\ncertyfikat=%3\n")
                   .arg(server.port())
                   .arg(server.httpsUrl(), server.certificate())
                   .toUtf8());
    file.close();

    // The name is given in lower case and without the "&" of "nazwa", yet it finds the catalogue.
    ToolRun run = runTool({QStringLiteral("describe"), QStringLiteral("--config"), path, QStringLiteral("--catalogue"),
                           QStringLiteral("katalog główny")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Typ bazy: VESK3"))) << run.out.toStdString();

    // A catalogue can also be named by its section.
    run = runTool({QStringLiteral("record"), QStringLiteral("--config"), path, QStringLiteral("--catalogue"),
                   QStringLiteral("KATALOG_HTTPS"), QStringLiteral("--user"), QStringLiteral("katalog"), QStringLiteral("1")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("245Z.1.1.1.1="))) << run.out.toStdString();

    // A name that matches nothing gives status 1 and "nie ma katalogu" with the name.
    run = runTool({QStringLiteral("describe"), QStringLiteral("--config"), path, QStringLiteral("--catalogue"), QStringLiteral("brak")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("nie ma katalogu brak"))) << run.err.toStdString();
}

TEST(KatalogToolConfiguration, DescribesOverHttpsWithTheServersCertificate)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--https-port"), QStringLiteral("0")});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    // With --ca-file the server's certificate is trusted and describe succeeds.
    ToolRun run = runTool({QStringLiteral("describe"), server.httpsUrl(), QStringLiteral("--ca-file"), server.certificate()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("  Kolekcja zdalna (indeks 99, tryb 0)\n"))) << run.out.toStdString();
    run = runTool({QStringLiteral("describe"), server.httpsUrl()}); // not trusted without it
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Błąd połączenia ("))) << run.err.toStdString();
}

// form-check needs no server: the development server's forms read without a message.
TEST(KatalogToolFormCheck, TheDevelopmentServersFormsHaveNoMessages)
{
    // The forms folder is found from KATALOG_SOURCE_DIR; at least four EPR-*.txt forms are
    // expected.
    const QDir forms(QStringLiteral(KATALOG_SOURCE_DIR "/devserver/forms"));
    const QStringList files = forms.entryList({QStringLiteral("EPR-*.txt")});
    ASSERT_GE(files.size(), 4);
    for (const QString &file : files) {
        const ToolRun run = runTool({QStringLiteral("form-check"), forms.filePath(file)});
        EXPECT_EQ(run.status, 0) << file.toStdString() << "\n" << run.out.toStdString();
        // Each form gives status 0, a tree whose root is "my_formular (0, 0)", and no "line "
        // message.
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("my_formular (0, 0)\n"))) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("line "))) << run.out.toStdString();
    }
}

// A working file as the server sends it (Windows-1250): each message with its line, then the tree
// that could still be built; exit status 1.
TEST(KatalogToolFormCheck, PrintsMessagesThenTheTree)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("EPR-U.TMP"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN\n  LABEL 'Tytu\xb3:' ON 5 7\nEND\n");
    file.close();
    const ToolRun run = runTool({QStringLiteral("form-check"), path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QStringLiteral("line 2: Spodziewany przecinek [jest: 7]\n"
                                      "line 2: Linia: \"  LABEL 'Tytuł:' ON 5 7\"\n"
                                      "line 2: Spodziewany END [jest: 7]\n"
                                      "line 2: Linia: \"  LABEL 'Tytuł:' ON 5 7\"\n"
                                      "line 2: Pominięty fragment opisu [jest: 7]\n"
                                      "line 2: Linia: \"  LABEL 'Tytuł:' ON 5 7\"\n"
                                      "my_formular (0, 0)\n"
                                      "  my_label (5, 0)\n"));

    // A missing file is reported on standard output with status 1; form-check with no file is a
    // command-line error, status 2.
    const ToolRun missing = runTool({QStringLiteral("form-check"), folder.filePath(QStringLiteral("brak.TMP"))});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.startsWith(QStringLiteral("Brak pliku \""))) << missing.out.toStdString();
    EXPECT_EQ(runTool({QStringLiteral("form-check")}).status, 2);
}

namespace {

// Runs an outside converter over the bytes; empty when it is not installed.
QByteArray outsideConversion(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    // Returns empty when the program is not on the path; the finish is waited for up to 30 s, and
    // its result is not checked.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// No password is passed. The output is rebuilt from its bytes as Latin-1, so each byte becomes one
// character and toLatin1 gives the same bytes back.
ToolRun convertWithTool(const QStringList &arguments, const QByteArray &input)
{
    ToolRun run = runKatalogTool(QStringList{QStringLiteral("convert")} + arguments, {}, input);
    run.out = QString::fromLatin1(run.outBytes); // bytes kept one for one
    return run;
}

} // namespace

// The DOS code pages as konwert and glibc iconv write them, and back.
TEST(KatalogToolConvert, WritesTheCodePagesAsTheOutsideToolsDo)
{
    const QByteArray polish = QStringLiteral("Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ\n").toUtf8();
    const ToolRun mazovia = convertWithTool({QStringLiteral("--from"), QStringLiteral("utf8"), QStringLiteral("--to"),
                                             QStringLiteral("mazovia")}, polish);
    ASSERT_EQ(mazovia.status, 0) << mazovia.err.toStdString();
    // The comparison with konwert is made only when it is installed, which outsideConversion shows
    // by returning empty.
    const QByteArray konwert = outsideConversion(QStringLiteral("konwert"), {QStringLiteral("utf8-mazovia")}, polish);
    if (!konwert.isEmpty()) {
        EXPECT_EQ(mazovia.out.toLatin1().toHex(' '), konwert.toHex(' '));
    }
    // Converting the Mazovia bytes back to UTF-8 must give exactly the input.
    const ToolRun back = convertWithTool({QStringLiteral("--from"), QStringLiteral("mazovia"), QStringLiteral("--to"),
                                          QStringLiteral("utf8")}, mazovia.out.toLatin1());
    EXPECT_EQ(back.out.toLatin1(), polish);

    const ToolRun cp852 = convertWithTool({QStringLiteral("--from"), QStringLiteral("utf8"), QStringLiteral("--to"),
                                           QStringLiteral("cp852")}, polish);
    ASSERT_EQ(cp852.status, 0) << cp852.err.toStdString();
    // The CP852 bytes are compared with what iconv writes for the same text.
    EXPECT_EQ(cp852.out.toLatin1().toHex(' '),
              outsideConversion(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                                          QStringLiteral("CP852")}, polish).toHex(' '));

    // An unknown character set is a command-line error, status 2.
    const ToolRun unknown = convertWithTool({QStringLiteral("--from"), QStringLiteral("ebcdic"), QStringLiteral("--to"),
                                             QStringLiteral("utf8")}, polish);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("Nieznany zestaw znaków \"ebcdic\""))) << unknown.err.toStdString();
}

namespace {

// A failed open ends only this helper, not the calling test; the file is flushed and closed when
// it goes out of scope.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Librarians try an import script on a sample record before running it over a file.
TEST(KatalogToolAct, RunsAScriptOverARecordAndPrintsWhatCameOfIt)
{
    QTemporaryDir dir;
    // Windows-1250 script with an include beside it; the record in UTF-8.
    writeBytes(dir.filePath(QStringLiteral("import.apr")),
               "BEGIN\r\n"
               "  [PLIK wspolne.apr]\r\n"
               "  GRUPA('245A') POLE = POLE + ' / ' + REVERSE(autor) BACK\r\n"
               "  PRINT('Rekord ' + REKORD + ' nr ' + LP + ': \xB3\xF3" "d\x9F')\r\n"
               "  licznik = SUCC(licznik)\r\n"
               "END\r\n");
    // The included script sets "autor" from 100A; the main script then appends it to 245A, with
    // the two parts of "Surname, Name" swapped, as the expected output shows.
    writeBytes(dir.filePath(QStringLiteral("wspolne.apr")), "GRUPA('100A') autor = POLE BACK\r\n");
    writeBytes(dir.filePath(QStringLiteral("rekord.txt")), QStringLiteral("100A.1.1.1.1=Kowalski, Jan\n*245A.1.1.1.1=Żywoty\n").toUtf8());
    // --var sets licznik to 41 before the run, and SUCC makes it 42; --kind fills REKORD, and LP
    // is 1 for the only record. The output is what PRINT wrote, the record, "--", then the
    // variables.
    ToolRun run = runTool({QStringLiteral("act"), dir.filePath(QStringLiteral("import.apr")), dir.filePath(QStringLiteral("rekord.txt")),
                           QStringLiteral("--var"), QStringLiteral("licznik=41"), QStringLiteral("--kind"), QStringLiteral("U")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Rekord U nr 1: łódź\n100A.1.1.1.1=Kowalski, Jan\n*245A.1.1.1.1=Żywoty / Jan Kowalski\n--\nlicznik=42\n"));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    // A compile error: the messages, no run, status 1.
    writeBytes(dir.filePath(QStringLiteral("zly.apr")), "BEGIN\r\n  x = 5\r\nEND\r\n");
    // A compile error prints the file name, the message and the line, and does not run the script.
    run = runTool({QStringLiteral("act"), dir.filePath(QStringLiteral("zly.apr")), dir.filePath(QStringLiteral("rekord.txt"))});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("zly.apr: Błędne wyrażenie 5 [jest: 5]\nLinia 2: \"  x = 5\""))) << run.err.toStdString();

    // A run that ends with an error keeps what it printed; status 1.
    writeBytes(dir.filePath(QStringLiteral("blad.apr")), "BEGIN PRINT('przed') x = CHR('x') PRINT('po') END\r\n");
    // CHR fails partway through: "przed" and the record are still printed, the error goes to
    // standard error, and the status is 1.
    run = runTool({QStringLiteral("act"), dir.filePath(QStringLiteral("blad.apr")), dir.filePath(QStringLiteral("rekord.txt"))});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("przed\n100A"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("INTERPRETE: CHR"))) << run.err.toStdString();

    // A --var without "=" is a command-line error, status 2.
    run = runTool({QStringLiteral("act"), dir.filePath(QStringLiteral("blad.apr")), dir.filePath(QStringLiteral("rekord.txt")),
                   QStringLiteral("--var"), QStringLiteral("bez-rownosci")});
    EXPECT_EQ(run.status, 2);
}

TEST_F(KatalogTool, ActAnswersTheServerBuiltinsFromTheCatalogue)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("s.apr")), "BEGIN PRINT('[' + CFG('wersja') + ']') END\r\n");
    writeBytes(dir.filePath(QStringLiteral("r.txt")), "001Z.1.1.1.1=x\n");
    // With a server address, CFG is answered from the catalogue, so the printed brackets are not
    // empty.
    const ToolRun run = runTool(as(QStringLiteral("act"), {dir.filePath(QStringLiteral("s.apr")), dir.filePath(QStringLiteral("r.txt"))}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(u'[') && !run.out.startsWith(QStringLiteral("[]"))) << run.out.toStdString();
}

// A server that stalls after the handshake: "--timeout S" cuts every network command off after S
// seconds without a byte, over HTTPS (where nothing cut it off before) and over TCP alike.
TEST(KatalogToolTimeout, AStalledServerIsCutOff)
{
    // Both transports are set to fail on the same request: HTTPS stalls and TCP goes silent.
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR),
                            {QStringLiteral("--https-port"), QStringLiteral("0"), QStringLiteral("--https-fault"),
                             QStringLiteral("stall"), QStringLiteral("--https-fault-on"), QStringLiteral("254"),
                             QStringLiteral("--fault"), QStringLiteral("silence"), QStringLiteral("--fault-on"),
                             QStringLiteral("254")});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    const struct {
        QStringList arguments;
        const char *error;
    } cases[] = {
        {{QStringLiteral("ping"), server.httpsUrl(), QStringLiteral("--ca-file"), server.certificate(), QStringLiteral("--timeout"),
          QStringLiteral("2")},
         "Błąd połączenia (Przekroczony czas oczekiwania)"},
        {{QStringLiteral("ping"), server.address(), QStringLiteral("--timeout"), QStringLiteral("2")}, "Przekroczony czas oczekiwania"},
    };
    for (const auto &c : cases) {
        QElapsedTimer clock;
        clock.start();
        // The harness allows 30 s, but the run must end within 20 s, which shows that the tool's
        // own 2 s timeout cut it off.
        const ToolRun run = runKatalogTool(c.arguments, {}, {}, 30000);
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.error))) << run.err.toStdString();
    }
    // 0 is outside the allowed 1 to 86400 seconds, so it is refused with status 2.
    const ToolRun bad = runKatalogTool({QStringLiteral("ping"), server.address(), QStringLiteral("--timeout"), QStringLiteral("0")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.startsWith(QStringLiteral("--timeout to liczba sekund od 1 do 86400"))) << bad.err.toStdString();
}
