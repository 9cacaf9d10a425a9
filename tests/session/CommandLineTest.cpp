/*
 * Checks how CommandLine::parse turns program arguments into an address, port, caption, login,
 * fullscreen flag, configuration file, a list of problems and a list of ignored arguments. One
 * parameterised test drives a table of rows and compares every field. Its environment lookup never
 * finds anything, so only the arguments count. The remaining tests cover the catalogue-server
 * check, ignored arguments, and passwords taken from environment variables or from a password
 * file. A password file is accepted only when just its owner may read or change it. Problems are
 * compared by count, and their text is printed when a count is wrong.
 */
#include "session/CommandLine.h"

#include "SessionTestSupport.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the table: the arguments given and every field parse is expected to fill; problems is
// the number of messages expected, not their text.
struct CommandLineCase {
    const char *name;
    QStringList arguments;
    // nullopt when no usable -ip was given; the "empty address" row shows that "-ip=" also leaves
    // nullopt and adds one problem.
    std::optional<QString> address;
    // Zero stands for no accepted port: the "nothing" row and the rows with rejected ports all
    // expect 0 unless an earlier valid port was kept.
    int port;
    QString caption;
    std::optional<LoginCredentials> login;
    bool fullscreen;
    std::optional<QString> configurationFile;
    int problems;
};

// gtest finds this overload by argument-dependent lookup and uses it to name a failing row by its
// description instead of dumping the struct.
void PrintTo(const CommandLineCase &c, std::ostream *out)
{
    *out << c.name;
}

class CommandLineParsing : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineParsing, GivesEachArgumentItsMeaning)
{
    const CommandLineCase &c = GetParam();
    // The lambda answers every variable name with nullopt, so password variables set on the
    // machine running the tests cannot change the expected login.
    const CommandLine line = CommandLine::parse(c.arguments, [](const char *) { return std::optional<QString>(); });
    EXPECT_EQ(line.address, c.address);
    EXPECT_EQ(line.port, c.port);
    EXPECT_EQ(line.caption, c.caption);
    EXPECT_EQ(line.login, c.login);
    EXPECT_EQ(line.fullscreen, c.fullscreen);
    EXPECT_EQ(line.configurationFile, c.configurationFile);
    // Joining the problems into the failure message shows which messages appeared when only their
    // number was wrong.
    EXPECT_EQ(line.problems.size(), c.problems) << line.problems.join(QLatin1Char('\n')).toStdString();
}

// The caption is given as Base64 of UTF-8 bytes; the "everything" row expects this text back, so
// the round trip covers non-ASCII letters.
const QString kBase64Caption = QString::fromLatin1(QStringLiteral("Katalog główny").toUtf8().toBase64());

// Worked rows: in "any order", only the first bare argument "filia" becomes the configuration
// file, and "inny.ini" is not taken. In "ports out of range", 0, -1, 65536 and the eleven-digit
// value each add one problem, giving 4, and the port stays 0. In "the last port counts", " 65535 "
// is trimmed and accepted over the earlier 1. "--port=5" and "-ipx" match no option and add no
// problem.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineParsing, testing::Values(
    CommandLineCase{"nothing", {}, std::nullopt, 0, QString(), std::nullopt, false, std::nullopt, 0},
    CommandLineCase{"everything",
                    {QStringLiteral("-ip=10.0.0.5"), QStringLiteral("-port=8101"), QStringLiteral("-nazwa=") + kBase64Caption,
                     QStringLiteral("-login=kasia/tajne"), QStringLiteral("-fullscreen"), QStringLiteral("filia.ini")},
                    QStringLiteral("10.0.0.5"), 8101, QStringLiteral("Katalog główny"),
                    LoginCredentials{QStringLiteral("kasia"), QStringLiteral("tajne")}, true, QStringLiteral("filia.ini"), 0},
    CommandLineCase{"any order, configuration file first",
                    {QStringLiteral("filia"), QStringLiteral("-fullscreen"), QStringLiteral("inny.ini"), QStringLiteral("-ip=host")},
                    QStringLiteral("host"), 0, QString(), std::nullopt, true, QStringLiteral("filia"), 0},
    CommandLineCase{"the configuration file may follow options",
                    {QStringLiteral("-x"), QStringLiteral("filia")},
                    std::nullopt, 0, QString(), std::nullopt, false, QStringLiteral("filia"), 0},
    CommandLineCase{"option names ignore case",
                    {QStringLiteral("-IP=host"), QStringLiteral("-Port=99"), QStringLiteral("-FullScreen")},
                    QStringLiteral("host"), 99, QString(), std::nullopt, true, std::nullopt, 0},
    CommandLineCase{"a port that is not a number is ignored",
                    {QStringLiteral("-ip=host"), QStringLiteral("-port=osiem")},
                    QStringLiteral("host"), 0, QString(), std::nullopt, false, std::nullopt, 1},
    CommandLineCase{"a port that is not a number leaves the one before",
                    {QStringLiteral("-port=8101"), QStringLiteral("-port=osiem")},
                    std::nullopt, 8101, QString(), std::nullopt, false, std::nullopt, 1},
    CommandLineCase{"ports out of range",
                    {QStringLiteral("-port=0"), QStringLiteral("-port=-1"), QStringLiteral("-port=65536"), QStringLiteral("-port=99999999999")},
                    std::nullopt, 0, QString(), std::nullopt, false, std::nullopt, 4},
    CommandLineCase{"the last port counts",
                    {QStringLiteral("-port=1"), QStringLiteral("-port= 65535 ")},
                    std::nullopt, 65535, QString(), std::nullopt, false, std::nullopt, 0},
    CommandLineCase{"empty address",
                    {QStringLiteral("-ip="), QStringLiteral("-port=80")},
                    std::nullopt, 80, QString(), std::nullopt, false, std::nullopt, 1},
    CommandLineCase{"login with an empty password",
                    {QStringLiteral("-login=kasia/")},
                    std::nullopt, 0, QString(), LoginCredentials{QStringLiteral("kasia"), QString()}, false, std::nullopt, 0},
    CommandLineCase{"a password may hold a slash",
                    {QStringLiteral("-login=kasia/a/b")},
                    std::nullopt, 0, QString(), LoginCredentials{QStringLiteral("kasia"), QStringLiteral("a/b")}, false, std::nullopt, 0},
    CommandLineCase{"login without a slash",
                    {QStringLiteral("-login=kasia")},
                    std::nullopt, 0, QString(), LoginCredentials{QStringLiteral("kasia"), QString()}, false, std::nullopt, 0},
    CommandLineCase{"login without a user",
                    {QStringLiteral("-login=/tajne")},
                    std::nullopt, 0, QString(), std::nullopt, false, std::nullopt, 1},
    CommandLineCase{"caption without padding",
                    {QStringLiteral("-nazwa=YWI")},
                    std::nullopt, 0, QStringLiteral("ab"), std::nullopt, false, std::nullopt, 0},
    CommandLineCase{"caption that is not Base64",
                    {QStringLiteral("-nazwa=ab$cd")},
                    std::nullopt, 0, QString(), std::nullopt, false, std::nullopt, 1},
    CommandLineCase{"caption that is not UTF-8",
                    {QStringLiteral("-nazwa=") + QString::fromLatin1(QByteArray("\xB3\xF3\xBF").toBase64())},
                    std::nullopt, 0, QString(), std::nullopt, false, std::nullopt, 1},
    CommandLineCase{"caption with letters outside Base64",
                    {QStringLiteral("-nazwa=żółw")},
                    std::nullopt, 0, QString(), std::nullopt, false, std::nullopt, 1},
    CommandLineCase{"unknown options and an empty argument are ignored",
                    {QStringLiteral("-"), QStringLiteral("--port=5"), QStringLiteral("-ipx"), QString()},
                    std::nullopt, 0, QString(), std::nullopt, false, std::nullopt, 0}));

TEST(CommandLine, NamesACatalogueServerWithAnAddressAndAPort)
{
    // namesCatalogueServer needs both an address and a port; either one alone gives false. These
    // calls pass no environment, so parse uses its default.
    EXPECT_TRUE(CommandLine::parse({QStringLiteral("-ip=h"), QStringLiteral("-port=1")}).namesCatalogueServer());
    EXPECT_FALSE(CommandLine::parse({QStringLiteral("-ip=h")}).namesCatalogueServer());
    EXPECT_FALSE(CommandLine::parse({QStringLiteral("-port=1")}).namesCatalogueServer());
}

TEST(CommandLine, ListsWhatItIgnored)
{
    // Only the first bare argument becomes the configuration file. Unknown options and later bare
    // arguments are collected in ignoredArguments, in the order given, rather than reported as
    // problems.
    const CommandLine line = CommandLine::parse({QStringLiteral("a.ini"), QStringLiteral("-zoom"), QStringLiteral("b.ini")});
    EXPECT_EQ(line.ignoredArguments, (QStringList{QStringLiteral("-zoom"), QStringLiteral("b.ini")}));
}

TEST(CommandLine, ProblemsNeverRepeatAPassword)
{
    // With no user before the slash there is no login and one problem; its text must not carry
    // what followed the slash.
    const CommandLine line = CommandLine::parse({QStringLiteral("-login=/tajne")});
    ASSERT_EQ(line.problems.size(), 1);
    EXPECT_FALSE(line.problems.front().contains(QStringLiteral("tajne")));
}

// The password kept off the command line (where every local user sees it): from the environment,
// or from a file only its owner may read.
CommandLine::Environment environmentOf(const QHash<QString, QString> &variables)
{
    // The map is captured by value, so the returned lookup stays usable after the temporary map
    // passed by the callers below is gone.
    return [variables](const char *name) -> std::optional<QString> {
        const auto found = variables.constFind(QString::fromLatin1(name));
        // An absent name gives nullopt, while a present but empty variable gives an empty string;
        // the test at 157 tells the two apart.
        if (found == variables.constEnd())
            return std::nullopt;
        return found.value();
    };
}

// Permissions are set after the contents are written, so the file ends up with exactly the mode
// under test. EXPECT rather than ASSERT records a failure but still returns the path.
QString passwordFile(const QTemporaryDir &dir, const QString &name, const QByteArray &contents, QFile::Permissions permissions)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    EXPECT_TRUE(file.setPermissions(permissions));
    return path;
}

TEST(CommandLine, PasswordFromTheEnvironment)
{
    // KATALOG_PASSWORD supplies the password when -login has no slash; a slash inside the
    // variable's value stays part of the password.
    const auto env = environmentOf({{QStringLiteral("KATALOG_PASSWORD"), QStringLiteral("tajne/hasło")}});
    EXPECT_EQ(CommandLine::parse({QStringLiteral("-login=kasia")}, env).login,
              (LoginCredentials{QStringLiteral("kasia"), QStringLiteral("tajne/hasło")}));
    // The command line's own password still wins; an empty variable is an empty password.
    EXPECT_EQ(CommandLine::parse({QStringLiteral("-login=kasia/inne")}, env).login->password, QStringLiteral("inne"));
    // The variable exists but is empty, so the login gets an empty password rather than none.
    EXPECT_EQ(CommandLine::parse({QStringLiteral("-login=kasia")}, environmentOf({{QStringLiteral("KATALOG_PASSWORD"), QString()}}))
                  .login->password,
              QString());
}

TEST(CommandLine, PasswordFromAFileOnlyItsOwnerMayRead)
{
    QTemporaryDir dir;
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // The file holds two lines, the first ending in CR LF; only the first line, without its line
    // end, becomes the password.
    const QString good = passwordFile(dir, QStringLiteral("haslo"), "sekret z pliku\r\ndruga linia\n", ownerOnly);
    CommandLine line = CommandLine::parse({QStringLiteral("-login=kasia"), QStringLiteral("-haslo-plik=") + good}, environmentOf({}));
    EXPECT_EQ(line.login->password, QStringLiteral("sekret z pliku"));
    EXPECT_TRUE(line.problems.isEmpty());
    // KATALOG_PASSWORD_FILE names the same file through the environment and gives the same
    // password.
    line = CommandLine::parse({QStringLiteral("-login=kasia")}, environmentOf({{QStringLiteral("KATALOG_PASSWORD_FILE"), good}}));
    EXPECT_EQ(line.login->password, QStringLiteral("sekret z pliku"));

    // Readable by others: refused, and the problem does not repeat the password.
    for (const QFile::Permissions open : {ownerOnly | QFile::ReadGroup, ownerOnly | QFile::ReadOther, ownerOnly | QFile::WriteOther}) {
        const QString shared = passwordFile(dir, QStringLiteral("wspolne"), "sekret z pliku\n", open);
        line = CommandLine::parse({QStringLiteral("-login=kasia"), QStringLiteral("-haslo-plik=") + shared}, environmentOf({}));
        // A refused file still yields a login for the user, with an empty password, and exactly
        // one problem that names the path but not the contents.
        EXPECT_EQ(line.login->password, QString());
        ASSERT_EQ(line.problems.size(), 1);
        EXPECT_EQ(line.problems.front(),
                  QStringLiteral("Plik hasła \"%1\": mogą go czytać lub zmieniać inni użytkownicy (potrzebne uprawnienia 600)").arg(shared));
        QFile::remove(shared);
    }
    // Not a regular file, or missing.
    line = CommandLine::parse({QStringLiteral("-login=kasia"), QStringLiteral("-haslo-plik=") + dir.path()}, environmentOf({}));
    EXPECT_EQ(line.login->password, QString());
    EXPECT_EQ(line.problems.size(), 1);
    // A path that does not exist also gives exactly one problem.
    line = CommandLine::parse({QStringLiteral("-login=kasia"), QStringLiteral("-haslo-plik=") + dir.filePath(QStringLiteral("brak"))},
                              environmentOf({}));
    EXPECT_EQ(line.problems.size(), 1);
}

} // namespace
