/*
 * Checks how "@program|parameters" actions are carried out once EntryActions::plugOutsidePrograms
 * hooks them into an IndexActionRouter: the user is asked first, the program runs in the working
 * folder only after Yes, a failed start is reported, and names the OutsidePrograms list does not
 * resolve are refused without asking. The last test checks OutsidePrograms::resolve on its own.
 * Each fixture test gets a fresh temporary working folder, router and message capture.
 */
#include "browse/gui/EntryActions.h"

#include "support/MessageCapture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The started program works on its own, so this polls up to 100 × 50 ms, five seconds, for the
// file it makes.
bool waitForFile(const QString &path)
{
    for (int i = 0; i < 100 && !QFile::exists(path); ++i)
        QThread::msleep(50);
    return QFile::exists(path);
}

class OutsideProgramAction : public testing::Test
{
protected:
    QTemporaryDir working;
    IndexActionRouter router;
    MessageCapture messages;
};

} // namespace

// The program runs in the working folder with its parameters split as a command line, not by a
// shell: the ";" and the blank inside quotes reach it as they are.
TEST_F(OutsideProgramAction, StartOnlyAfterTheUserSaidYes)
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    ASSERT_FALSE(touch.isEmpty());
    // The list holds only touch's full path; the actions below name it by its bare name.
    EntryActions::plugOutsidePrograms(router, working.path(), OutsidePrograms({touch}));

    messages.answerWith(Messages::kNo);
    router.perform(IndexAction::parse(QStringLiteral("@touch|\"nie.txt\"")), {});
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].kind, MessageRequest::Kind::Question);
    EXPECT_EQ(messages.requests()[0].defaultAnswer, Messages::kNo);
    // The program is the configured one, named in the question with its folder.
    EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Uruchomić program ") + touch + QStringLiteral(" z parametrami \"nie.txt\"?"));

    messages.answerWith(Messages::kYes);
    // The quoted name with a blank stays one parameter and ;rm is a second, both reaching touch as
    // they are and made into files.
    router.perform(IndexAction::parse(QStringLiteral("@touch|\"plik z odstępem.txt\" ;rm")), {});
    EXPECT_TRUE(waitForFile(QDir(working.path()).filePath(QStringLiteral("plik z odstępem.txt"))));
    EXPECT_TRUE(waitForFile(QDir(working.path()).filePath(QStringLiteral(";rm"))));
    EXPECT_FALSE(QFile::exists(QDir(working.path()).filePath(QStringLiteral("nie.txt"))));
}

TEST_F(OutsideProgramAction, AProgramThatCannotStartIsReported)
{
    // The name is listed but no such file exists, so the question comes first and the failed start
    // is the second message.
    const QString missing = working.filePath(QStringLiteral("nie-ma-takiego-programu-katalog"));
    EntryActions::plugOutsidePrograms(router, working.path(), OutsidePrograms({missing}));
    messages.answerWith(Messages::kYes);
    router.perform(IndexAction::parse(QStringLiteral("@nie-ma-takiego-programu-katalog")), {});
    ASSERT_EQ(messages.requests().size(), 2u);
    EXPECT_EQ(messages.requests()[1].kind, MessageRequest::Kind::Error);
    EXPECT_EQ(messages.requests()[1].text, QStringLiteral("Nie można uruchomić programu ") + missing);
}

// The server names programs the workstation does not list: each is refused with a message naming
// it, without asking, and nothing runs. A listed name in another folder is another program.
TEST_F(OutsideProgramAction, ProgramsTheConfigurationDoesNotListAreRefused)
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    ASSERT_FALSE(touch.isEmpty());
    EntryActions::plugOutsidePrograms(router, working.path(), OutsidePrograms({touch}));
    messages.answerWith(Messages::kYes);
    const QString marker = working.filePath(QStringLiteral("przejete"));
    // A copy of touch under the same base name in another folder: only the listed path counts.
    const QString evil = working.filePath(QStringLiteral("touch"));
    QFile::copy(touch, evil);
    // Unlisted names, an unlisted absolute path, the copy, a relative path and a name differing
    // only in case; each gets one error and no question.
    for (const QString &named : {QStringLiteral("sh"), QStringLiteral("/bin/sh"), evil, QStringLiteral("./touch"),
                                 QStringLiteral("TOUCH")}) {
        messages.clear();
        router.perform(IndexAction::parse(QStringLiteral("@") + named + QStringLiteral("|") + marker), {});
        ASSERT_EQ(messages.requests().size(), 1u) << named.toStdString();
        EXPECT_EQ(messages.requests()[0].kind, MessageRequest::Kind::Error);
        EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Program \"") + named
                                                   + QStringLiteral("\" nie jest wymieniony w konfiguracji stanowiska "
                                                                    "(sekcja PROGRAMY_ZEWNETRZNE) i nie zostanie uruchomiony"));
    }
    // Without a configured list (the program's own before it read its configuration) nothing runs.
    OutsidePrograms::setConfigured(OutsidePrograms());
    // Without a list the router reads the configured one, now empty; the pause gives a started
    // program time to make the marker.
    EntryActions::plugOutsidePrograms(router, working.path());
    messages.clear();
    router.perform(IndexAction::parse(QStringLiteral("@touch|") + marker), {});
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].kind, MessageRequest::Kind::Error);
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(marker));

    // The configured list, read when the action comes.
    OutsidePrograms::setConfigured(OutsidePrograms({touch}));
    messages.clear();
    router.perform(IndexAction::parse(QStringLiteral("@touch|") + marker), {});
    EXPECT_TRUE(waitForFile(marker));
    // The configured list is shared, so it is emptied again for other tests.
    OutsidePrograms::setConfigured(OutsidePrograms());
}

TEST(OutsideProgramList, ResolvesOnlyListedNames)
{
    // Entries are trimmed and the empty one dropped; a name resolves by its base name or its full
    // listed path, blanks trimmed, but not by another case, folder, relative path, backslashed
    // path, unlisted name or added extension.
    const OutsidePrograms list({QStringLiteral("/usr/bin/evince"), QStringLiteral(" /opt/mapa/mapa "), QString()});
    EXPECT_EQ(list.programs(), (QStringList{QStringLiteral("/usr/bin/evince"), QStringLiteral("/opt/mapa/mapa")}));
    EXPECT_EQ(list.resolve(QStringLiteral("evince")), QStringLiteral("/usr/bin/evince"));
    EXPECT_EQ(list.resolve(QStringLiteral(" /usr/bin/evince ")), QStringLiteral("/usr/bin/evince"));
    EXPECT_EQ(list.resolve(QStringLiteral("mapa")), QStringLiteral("/opt/mapa/mapa"));
    for (const char *named : {"", "Evince", "/tmp/evince", "bin/evince", "..\\evince", "sh", "mapa.exe"})
        EXPECT_FALSE(list.resolve(QString::fromUtf8(named)).has_value()) << named;
    EXPECT_FALSE(OutsidePrograms().resolve(QStringLiteral("evince")).has_value());
}
