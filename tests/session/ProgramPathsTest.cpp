/*
 * Checks the path rules of ProgramPaths: how the configuration file name follows the program's own
 * name or a command-line argument, how a working folder value is made absolute against the program
 * folder, how folders are created and made private to the user, and when a program counts as
 * installed, which moves its user files into the user's configuration folder. Every expected
 * folder ends with a slash. The last test switches QStandardPaths into test mode so the user's
 * folder lies apart from the real one, and switches it back at the end.
 */
#include "session/ProgramPaths.h"

#include "SessionTestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ConfigurationNameCase {
    std::optional<QString> argument;
    QString fileName;
};

// Prints "(none)" for a missing argument, so it can be told apart from an empty one in test names.
void PrintTo(const ConfigurationNameCase &c, std::ostream *out)
{
    *out << (c.argument ? c.argument->toStdString() : std::string("(none)"));
}

class ConfigurationFileName : public testing::TestWithParam<ConfigurationNameCase> {};

TEST_P(ConfigurationFileName, FollowsTheProgramOrTheCommandLine)
{
    EXPECT_EQ(ProgramPaths::configurationFileName(QStringLiteral("/opt/katalog/katalog"), GetParam().argument), GetParam().fileName);
}

// No argument or an empty one gives the program's name with .ini in its folder; a bare name gets
// the program folder and .ini; a name with its own extension keeps it; a given folder, relative or
// absolute, is kept; "konf.d/filia" shows that a dot in a folder is not taken for an extension.
INSTANTIATE_TEST_SUITE_P(Arguments, ConfigurationFileName, testing::Values(
    ConfigurationNameCase{std::nullopt, QStringLiteral("/opt/katalog/katalog.ini")},
    ConfigurationNameCase{QString(), QStringLiteral("/opt/katalog/katalog.ini")},
    ConfigurationNameCase{QStringLiteral("filia"), QStringLiteral("/opt/katalog/filia.ini")},
    ConfigurationNameCase{QStringLiteral("filia.cfg"), QStringLiteral("/opt/katalog/filia.cfg")},
    ConfigurationNameCase{QStringLiteral("/etc/katalog/filia"), QStringLiteral("/etc/katalog/filia.ini")},
    ConfigurationNameCase{QStringLiteral("konf/filia.ini"), QStringLiteral("konf/filia.ini")},
    ConfigurationNameCase{QStringLiteral("konf.d/filia"), QStringLiteral("konf.d/filia.ini")}));

TEST(ProgramPaths, TheProgramsNameLosesOnlyItsLastExtension)
{
    // Only ".bin" is cut, so "katalog.wersja" keeps its inner dot before ".ini" is added.
    EXPECT_EQ(ProgramPaths::configurationFileName(QStringLiteral("/opt/k/katalog.wersja.bin"), std::nullopt),
              QStringLiteral("/opt/k/katalog.wersja.ini"));
    EXPECT_EQ(ProgramPaths::programFolder(QStringLiteral("/opt/k/katalog")), QStringLiteral("/opt/k/"));
}

struct WorkingFolderCase {
    QString value;
    QString folder;
};

void PrintTo(const WorkingFolderCase &c, std::ostream *out)
{
    *out << c.value.toStdString();
}

class WorkingFolder : public testing::TestWithParam<WorkingFolderCase> {};

TEST_P(WorkingFolder, IsTakenFromTheProgramFolderWhenRelative)
{
    EXPECT_EQ(ProgramPaths::workingFolder(GetParam().value, QStringLiteral("/opt/katalog/")), GetParam().folder);
}

// Backslashes count as separators and ".." climbs from the program folder: "..\wspolne\robocze"
// from /opt/katalog/ ends at /opt/wspolne/robocze/. Surrounding spaces are dropped and an empty
// value means the program folder itself.
INSTANTIATE_TEST_SUITE_P(Values, WorkingFolder, testing::Values(
    WorkingFolderCase{QString(), QStringLiteral("/opt/katalog/")},
    WorkingFolderCase{QStringLiteral(".\\robocze"), QStringLiteral("/opt/katalog/robocze/")},
    WorkingFolderCase{QStringLiteral("./robocze/"), QStringLiteral("/opt/katalog/robocze/")},
    WorkingFolderCase{QStringLiteral("..\\wspolne\\robocze"), QStringLiteral("/opt/wspolne/robocze/")},
    WorkingFolderCase{QStringLiteral("robocze"), QStringLiteral("/opt/katalog/robocze/")},
    WorkingFolderCase{QStringLiteral("/var/lib/katalog"), QStringLiteral("/var/lib/katalog/")},
    WorkingFolderCase{QStringLiteral(" /var/lib/katalog/ "), QStringLiteral("/var/lib/katalog/")}));

TEST(ProgramPaths, CreatesAMissingFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b/c/"));
    EXPECT_TRUE(ProgramPaths::createFolder(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // An existing folder counts as success, so callers need not check before creating.
    EXPECT_TRUE(ProgramPaths::createFolder(folder)); // already there
    const QString file = SessionTest::writeFile(dir.filePath(QStringLiteral("plik")), "x");
    // A path running through a regular file cannot be created and must give false.
    EXPECT_FALSE(ProgramPaths::createFolder(file + QStringLiteral("/pod/")));
}

TEST(ProgramPaths, AKeptFolderIsTheUsersAlone)
{
    QTemporaryDir dir;
    constexpr QFileDevice::Permissions userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString fresh = dir.filePath(QStringLiteral("cache/obrazki"));
    EXPECT_EQ(ProgramPaths::keptPrivateFolder(fresh), fresh);
    EXPECT_EQ(QFileInfo(fresh).permissions() & 0x7077, userOnly & 0x7077);
    // One that others could enter is closed to them.
    const QString open = dir.filePath(QStringLiteral("otwarty"));
    ASSERT_TRUE(QDir().mkpath(open));
    // Opens the folder to others and to group writing, so the next call has to take those rights
    // away again.
    QFile::setPermissions(open, userOnly | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::WriteGroup);
    EXPECT_EQ(ProgramPaths::keptPrivateFolder(open), open);
    EXPECT_EQ(QFileInfo(open).permissions() & 0x7077, userOnly & 0x7077);
    // Not a folder, or a link to somewhere else: none.
    const QString file = SessionTest::writeFile(dir.filePath(QStringLiteral("plik")), "x");
    EXPECT_EQ(ProgramPaths::keptPrivateFolder(file), QString());
    const QString link = dir.filePath(QStringLiteral("dowiazanie"));
    ASSERT_TRUE(QFile::link(open, link));
    // A link is refused even though it points to a folder that is already private.
    EXPECT_EQ(ProgramPaths::keptPrivateFolder(link), QString());
    EXPECT_EQ(ProgramPaths::keptPrivateFolder(QString()), QString());
}

} // namespace

// Installed system-wide, the program reads its pictures from PREFIX/share/katalog and keeps the
// user's configuration and working folder in the user's configuration folder; a program in a
// folder of its own keeps everything there.
TEST(ProgramPaths, AnInstalledProgramKeepsTheUsersFilesInTheUsersFolder)
{
    // Test mode changes what writableLocation returns, so the expected user folder must be
    // computed after this call.
    QStandardPaths::setTestModeEnabled(true);
    const QString userFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/katalog/");
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    const QString bin = prefix.path() + QStringLiteral("/bin/");
    const QString program = bin + QStringLiteral("katalog");

    // Without its data folder it is not installed.
    EXPECT_EQ(ProgramPaths::installedDataFolder(bin), QString());
    EXPECT_EQ(ProgramPaths::userFilesFolder(bin), bin);
    EXPECT_EQ(ProgramPaths::picturesFolder(bin), bin);
    EXPECT_EQ(ProgramPaths::configurationFileName(program, std::nullopt), bin + QStringLiteral("katalog.ini"));

    // Once PREFIX/share/katalog exists beside bin, data and pictures come from there, and user
    // files and a configuration named without a folder move to the user's folder; an absolute
    // configuration path is still used as given.
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/katalog/pictures")));
    EXPECT_EQ(ProgramPaths::installedDataFolder(bin), prefix.path() + QStringLiteral("/share/katalog/"));
    EXPECT_EQ(ProgramPaths::picturesFolder(bin), prefix.path() + QStringLiteral("/share/katalog/pictures/"));
    EXPECT_EQ(ProgramPaths::userFilesFolder(bin), userFolder);
    EXPECT_EQ(ProgramPaths::configurationFileName(program, std::nullopt), userFolder + QStringLiteral("katalog.ini"));
    EXPECT_EQ(ProgramPaths::configurationFileName(program, QStringLiteral("filia")), userFolder + QStringLiteral("filia.ini"));
    EXPECT_EQ(ProgramPaths::configurationFileName(program, QStringLiteral("/etc/katalog/filia.ini")),
              QStringLiteral("/etc/katalog/filia.ini"));

    // A folder of its own, not named bin, is never taken for an installation.
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("katalog/../share/katalog")));
    // share/katalog exists beside it, yet a program folder not named bin yields no data folder.
    EXPECT_EQ(ProgramPaths::installedDataFolder(prefix.path() + QStringLiteral("/katalog/")), QString());
    QStandardPaths::setTestModeEnabled(false);
}
