/*
 * Runs barcodeCommand in-process by building ToolOptions, capturing its output and error streams
 * into strings, and checking the exit status, the error text and the PNG it writes. Every test
 * goes through run: positional arguments and named values go in, and a CommandRun holding the
 * status and both texts comes out; the input stream stays empty. The tests check a drawn picture's
 * size and pixel edges, painter errors that end with status 1 and write no file, and malformed
 * command lines that end with status 2 and a "barcode: " prefix.
 */
#include "app/tool/BarcodeCommand.h"
#include "app/tool/ToolOptions.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CommandRun {
    // Starts at -1 and is set from barcodeCommand's return; the tests expect 0, 1 or 2.
    int status = -1;
    QString out;
    QString err;
};

CommandRun run(const QStringList &positional, const QMap<QString, QString> &values)
{
    ToolOptions options;
    options.command = QStringLiteral("barcode");
    options.positional = positional;
    options.values = values;
    CommandRun result;
    QString input;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    QTextStream in(&input);
    ToolIo io{out, err, in, {}};
    result.status = barcodeCommand(options, io);
    // QTextStream buffers its writes, so both streams are flushed before the strings are returned;
    // otherwise out or err could still look empty.
    out.flush();
    err.flush();
    return result;
}

TEST(BarcodeCommand, WritesPngWithQuietZone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("ean.png"));
    // Mode 14 with seven digits, drawn 162 by 50 pixels inside the picture's margins.
    const CommandRun result = run({QStringLiteral("1234567")}, {{QStringLiteral("mode"), QStringLiteral("14")},
                                                         {QStringLiteral("png"), file},
                                                         {QStringLiteral("width"), QStringLiteral("162")},
                                                         {QStringLiteral("height"), QStringLiteral("50")}});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty());
    QImage image(file);
    ASSERT_FALSE(image.isNull());
    // 7 quiet modules, 67 of the symbol and 7 quiet ones, 2 pixels each, inside the width; the
    // picture adds 10 narrowest bars = 20 pixels on every side.
    EXPECT_EQ(image.size(), QSize(162 + 40, 50 + 40));
    // Traced along row 45: the 20-pixel margin plus 7 quiet modules of 2 pixels puts the first bar
    // at x=34, so 33 is white. That bar spans 34 and 35, so 36 is white. 34 + 67*2 = 168, so the
    // last bar ends at 167.
    EXPECT_EQ(qGray(image.pixel(33, 45)), 255);
    EXPECT_EQ(qGray(image.pixel(34, 45)), 0);
    EXPECT_EQ(qGray(image.pixel(36, 45)), 255);
    EXPECT_EQ(qGray(image.pixel(167, 45)), 0);
    EXPECT_EQ(qGray(image.pixel(168, 45)), 255);
    // Vertically the bars fill the 50 pixels below the 20-pixel margin, from y=20 through y=69.
    EXPECT_EQ(qGray(image.pixel(34, 19)), 255);
    EXPECT_EQ(qGray(image.pixel(34, 20)), 0);
    EXPECT_EQ(qGray(image.pixel(34, 69)), 0);
    EXPECT_EQ(qGray(image.pixel(34, 70)), 255);
}

TEST(BarcodeCommand, DefaultSizeAndTheReportsOwnPainter)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i25.png"));
    const CommandRun result = run({QStringLiteral("123")}, {{QStringLiteral("mode"), QStringLiteral("0")}, {QStringLiteral("png"), file}});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    const QImage image(file);
    // 0123: 103 modules and two quiet zones of 20 over 400 pixels are 2 whole pixels a module
    // (the code centred, 57 pixels to spare on either side); the narrowest bar is 4 pixels, so the
    // picture adds 40 around the width.
    EXPECT_EQ(image.size(), QSize(400 + 80, 120 + 80));
    // The 40-pixel margin, 57 spare pixels and 20 quiet modules of 2 pixels put the first bar at x
    // = 40+57+40 = 137, and the pixel before it is white.
    EXPECT_EQ(qGray(image.pixel(40 + 57 + 39, 100)), 255);
    EXPECT_EQ(qGray(image.pixel(40 + 57 + 40, 100)), 0);
}

TEST(BarcodeCommand, PainterErrorsExitOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.png"));
    // Each case gives a mode, a text and the exact error line the painter reports for it.
    const struct {
        const char *mode;
        const char16_t *text;
        const char16_t *error;
    } cases[] = {{"15", u"123", u"Invalid Text len (EAN13)\n"},
                 {"0", u"12A", u"Barcode must be numeric\n"},
                 {"9", u"a", u"Barcode:Code93 bad Data <a>\n"},
                 {"16", u"1", u"Barcode: wrong BarcodeType\n"},
                 {"-1", u"1", u"Barcode: wrong BarcodeType\n"}};
    for (const auto &c : cases) {
        const CommandRun result = run({QString::fromUtf16(c.text)}, {{QStringLiteral("mode"), QString::fromLatin1(c.mode)}, {QStringLiteral("png"), file}});
        EXPECT_EQ(result.status, 1) << c.mode;
        EXPECT_EQ(result.err, QString::fromUtf16(c.error));
        // A failed paint must leave no PNG behind.
        EXPECT_FALSE(QFile::exists(file));
    }
    // Valid input, but the target lies in a directory that does not exist, so only the save fails.
    // That still exits with 1, with its own message.
    const CommandRun unwritable = run({QStringLiteral("1")}, {{QStringLiteral("mode"), QStringLiteral("1")},
                                                      {QStringLiteral("png"), dir.filePath(QStringLiteral("no/such/x.png"))}});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.startsWith(QStringLiteral("Nie można zapisać pliku ")));
}

TEST(BarcodeCommand, BadCommandLinesExitTwo)
{
    const QString png = QStringLiteral("/nonexistent/x.png");
    // Each case breaks one rule: no text, two texts, no mode, no png, a non-numeric mode, a zero
    // width, a non-numeric height, or a width of 20001.
    const QList<QPair<QStringList, QMap<QString, QString>>> cases{
        {{}, {{QStringLiteral("mode"), QStringLiteral("1")}, {QStringLiteral("png"), png}}},
        {{QStringLiteral("1"), QStringLiteral("2")}, {{QStringLiteral("mode"), QStringLiteral("1")}, {QStringLiteral("png"), png}}},
        {{QStringLiteral("1")}, {{QStringLiteral("png"), png}}},
        {{QStringLiteral("1")}, {{QStringLiteral("mode"), QStringLiteral("1")}}},
        {{QStringLiteral("1")}, {{QStringLiteral("mode"), QStringLiteral("x")}, {QStringLiteral("png"), png}}},
        {{QStringLiteral("1")}, {{QStringLiteral("mode"), QStringLiteral("1")}, {QStringLiteral("png"), png}, {QStringLiteral("width"), QStringLiteral("0")}}},
        {{QStringLiteral("1")}, {{QStringLiteral("mode"), QStringLiteral("1")}, {QStringLiteral("png"), png}, {QStringLiteral("height"), QStringLiteral("abc")}}},
        {{QStringLiteral("1")}, {{QStringLiteral("mode"), QStringLiteral("1")}, {QStringLiteral("png"), png}, {QStringLiteral("width"), QStringLiteral("20001")}}},
    };
    for (const auto &[positional, values] : cases) {
        const CommandRun result = run(positional, values);
        EXPECT_EQ(result.status, 2) << positional.join(u',').toStdString();
        // Command-line errors are told apart from painter errors by this prefix as well as by the
        // status.
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("barcode: ")));
    }
}

} // namespace
