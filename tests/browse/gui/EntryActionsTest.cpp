#include "browse/gui/EntryActions.h"

#include "support/MessageCapture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool waitForFile(const QString &path)
{
    for (int i = 0; i < 100 && !QFile::exists(path); ++i)
        QThread::msleep(50);
    return QFile::exists(path);
}

class OutsidePrograms : public testing::Test
{
protected:
    QTemporaryDir working;
    IndexActionRouter router;
    MessageCapture messages;
};

} // namespace

// The program runs in the working folder with its parameters split as a command line, not by a
// shell: the ";" and the blank inside quotes reach it as they are.
TEST_F(OutsidePrograms, StartOnlyAfterTheUserSaidYes)
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    ASSERT_FALSE(touch.isEmpty());
    EntryActions::plugOutsidePrograms(router, working.path());

    messages.answerWith(Messages::kNo);
    router.perform(IndexAction::parse(QStringLiteral("@touch|\"nie.txt\"")), {});
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].kind, MessageRequest::Kind::Question);
    EXPECT_EQ(messages.requests()[0].defaultAnswer, Messages::kNo);
    EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Uruchomić program touch z parametrami \"nie.txt\"?"));

    messages.answerWith(Messages::kYes);
    router.perform(IndexAction::parse(QStringLiteral("@touch|\"plik z odstępem.txt\" ;rm")), {});
    EXPECT_TRUE(waitForFile(QDir(working.path()).filePath(QStringLiteral("plik z odstępem.txt"))));
    EXPECT_TRUE(waitForFile(QDir(working.path()).filePath(QStringLiteral(";rm"))));
    EXPECT_FALSE(QFile::exists(QDir(working.path()).filePath(QStringLiteral("nie.txt"))));
}

TEST_F(OutsidePrograms, AProgramThatCannotStartIsReported)
{
    EntryActions::plugOutsidePrograms(router, working.path());
    messages.answerWith(Messages::kYes);
    router.perform(IndexAction::parse(QStringLiteral("@nie-ma-takiego-programu-katalog")), {});
    ASSERT_EQ(messages.requests().size(), 2u);
    EXPECT_EQ(messages.requests()[1].kind, MessageRequest::Kind::Error);
    EXPECT_EQ(messages.requests()[1].text, QStringLiteral("Nie można uruchomić programu nie-ma-takiego-programu-katalog"));
}
