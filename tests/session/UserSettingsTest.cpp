/*
 * Tests UserSettings, the per-user INI file that passes single sign-on details from one run to the
 * next and remembers the day of the last update check. The file is kept at mode 0600 inside a 0700
 * folder. Taking the hand-over removes the password from the file but leaves the address, port and
 * user.
 */
#include "session/UserSettings.h"

#include "SessionTestSupport.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Reads the permission bits straight from stat, masked to 0777, or returns -1 when the path cannot
// be examined.
int modeOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 0777);
}

TEST(UserSettings, HandsOverCredentialsOnceAndKeepsThemPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("konfiguracja/katalog-user.ini"));
    UserSettings settings(path);
    const SingleSignOnHandOver handOver{QStringLiteral("10.0.0.7"), 8101, QStringLiteral("kasia"), QStringLiteral("tajne hasło")};
    ASSERT_TRUE(settings.storeHandOver(handOver));
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), 0700);

    // The hand-over comes back equal to what was stored, and the file keeps its 0600 mode after
    // the password is removed.
    EXPECT_EQ(settings.takeHandOver(), handOver);
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_FALSE(SessionTest::readFile(path).contains("tajne"));
    EXPECT_FALSE(QSettings(path, QSettings::IniFormat).contains(QStringLiteral("Vesk/pwd")));

    // The rest of the hand-over stays, without a password.
    const std::optional<SingleSignOnHandOver> again = UserSettings(path).takeHandOver();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->address, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(again->port, 8101);
    EXPECT_EQ(again->user, QStringLiteral("kasia"));
    EXPECT_FALSE(again->password.has_value());
}

TEST(UserSettings, TightensAHandOverFileLeftReadableByOthers)
{
    QTemporaryDir dir;
    // A file that other users could read, with a port that is not a number.
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("u.ini")), "[Vesk]\nip=h\nport=x\nuser=u\npwd=p\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const std::optional<SingleSignOnHandOver> handOver = UserSettings(path).takeHandOver();
    ASSERT_TRUE(handOver.has_value());
    EXPECT_EQ(handOver->port, 0); // not a number
    EXPECT_EQ(handOver->password, QStringLiteral("p"));
    // Taking the hand-over tightens the mode back to 0600 and drops the pwd key.
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_FALSE(SessionTest::readFile(path).contains("pwd"));
}

TEST(UserSettings, NoHandOverWithoutTheGroup)
{
    QTemporaryDir dir;
    EXPECT_FALSE(UserSettings(dir.filePath(QStringLiteral("brak.ini"))).takeHandOver().has_value());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("brak.ini")))); // reading creates nothing
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("u.ini")), "[Update]\nUpdateCheck=2024-05-01\n");
    // A file without the [Vesk] group holds no hand-over.
    EXPECT_FALSE(UserSettings(path).takeHandOver().has_value());
}

TEST(UserSettings, RemembersTheDayOfTheLastUpdateCheck)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.ini"));
    UserSettings settings(path);
    EXPECT_FALSE(settings.lastUpdateCheck().isValid());
    ASSERT_TRUE(settings.setLastUpdateCheck(QDate(2024, 5, 1)));
    EXPECT_EQ(UserSettings(path).lastUpdateCheck(), QDate(2024, 5, 1));
    EXPECT_EQ(modeOf(path), 0600);
    // The date is stored in ISO form.
    EXPECT_TRUE(SessionTest::readFile(path).contains("2024-05-01"));
}

TEST(UserSettings, LivesUnderTheUsersConfigurationFolder)
{
    EXPECT_TRUE(UserSettings::defaultFileName().endsWith(QStringLiteral("/katalog/katalog-user.ini")));
}

} // namespace
