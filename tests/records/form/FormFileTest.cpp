/*
 * Tests reading a form description from a file on disk with FormDescription::parseFile. Each test
 * writes bytes into a temporary directory through written, parses that path, and checks the root
 * and the messages. The cases cover the working-file name, the server's Windows-1250 text with CR
 * LF breaks, UTF-8 text when asked for, an empty file, and a path with no file behind it.
 */
#include "records/form/FormDescription.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes bytes to name inside dir and returns the full path. If the file cannot be opened or not
// every byte is written, it returns an empty string, so the caller goes on with an empty path
// rather than a stale one.
QString written(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

TEST(FormFile, WorkingFileName)
{
    EXPECT_EQ(FormDescription::workingFileName(QStringLiteral("b")), QStringLiteral("EPR-b.TMP"));
}

// The working file as the edit window writes it for a Windows-1250 server: the code page's own
// letters, other characters as ESC "U" escapes, lines ended by CR LF.
TEST(FormFile, ReadsTheServersText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = written(dir, FormDescription::workingFileName(QStringLiteral("b")),
                                 QByteArray("BEGIN\r\n  LABEL 'Tytu\xb3 \x1bU20AC\x1a' ON 5, 10\r\n  FIELD 'x' ON 1\r\nEND\r\n"));
    const ParsedForm form = FormDescription::parseFile(path);
    ASSERT_TRUE(form.root);
    const auto *label = dynamic_cast<const my_label *>(form.root->children().at(0).get());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, QStringLiteral("Tytuł €"));
    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_EQ(form.messages[0].line, 4);
    EXPECT_EQ(form.messages[0].texts(),
              (QStringList{QStringLiteral("Spodziewany przecinek [jest: END]"), QStringLiteral("Linia: \"END\"")}));
}

TEST(FormFile, ReadsUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = written(dir, QStringLiteral("epr.tmp"), QStringLiteral("BEGIN LABEL 'Żółć' ON 1, 2 END").toUtf8());
    const ParsedForm form = FormDescription::parseFile(path, FormDescription::FileText::Utf8);
    ASSERT_TRUE(form.root);
    EXPECT_TRUE(form.messages.empty());
    EXPECT_EQ(dynamic_cast<const my_label &>(*form.root->children().at(0)).text, QStringLiteral("Żółć"));
}

TEST(FormFile, EmptyFileWantsBegin)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ParsedForm form = FormDescription::parseFile(written(dir, QStringLiteral("pusty.tmp"), QByteArray()));
    ASSERT_TRUE(form.root);
    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_EQ(form.messages[0].message, QStringLiteral("Spodziewany BEGIN"));
}

TEST(FormFile, MissingFileGivesNoForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path is never created, so parseFile returns no root and a single message whose only text
    // names the path in quotes.
    const QString path = dir.filePath(QStringLiteral("EPR-x.TMP"));
    const ParsedForm form = FormDescription::parseFile(path);
    EXPECT_FALSE(form.root);
    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_EQ(form.messages[0].texts(), QStringList{QStringLiteral("Brak pliku \"") + path + u'"'});
}
