// The pictures "katalog-tool barcode" draws, read back by zbarimg, and the modules of the
// symbologies zbar does not read compared with those zint dumps.
#include "app/tool/BarcodeCommand.h"
#include "reports/barcode/TBarcode.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kProcessMilliseconds = 20000;

// Runs a program to its end (at most kProcessMilliseconds); its standard output, or nothing.
std::optional<QByteArray> runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(kProcessMilliseconds))
        return std::nullopt;
    if (!process.waitForFinished(kProcessMilliseconds)) {
        process.kill();
        process.waitForFinished(kProcessMilliseconds);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

struct ScanCase {
    int mode;
    const char16_t *text;
    const char *read; // what zbar reads back
};

TEST(BarcodeOutsideTools, ZbarReadsWhatIsDrawn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg is not installed (zbar-tools)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ScanCase cases[] = {
        {0, u"12345678", "12345678"},            // the table report's own Interleaved 2 of 5
        {0, u"1234567", "01234567"},             // ... an odd text gets a "0" in front, as mode 1 does
        {0, u"12345", "012345"},                 // ... so 12345 is never read as 123450
        {1, u"1234567890", "1234567890"},
        {1, u"1234567", "01234567"},             // an odd text gets a leading "0"
        {4, u"KATALOG-2024 $/+%", "KATALOG-2024 $/+%"},
        {6, u"ABC-12.", "ABC-12."},
        {7, u"Katalog 7b~", "Katalog 7b~"},
        {8, u"1234567890", "1234567890"},
        {8, u"12345", "012345"},
        {9, u"CODE 93-TEST", "CODE 93-TEST"},
        {13, u"A40156B", "A40156B"},
        {13, u"40156", "A40156A"},
        {14, u"1234567", "12345670"},
        {14, u"96385074", "96385074"},
        {15, u"400638133393", "4006381333931"},
        {15, u"5901234123457", "5901234123457"},
    };
    int index = 0;
    for (const ScanCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        QImage image;
        QString error;
        ASSERT_TRUE(barcodeImage(c.mode, text, 600, 150, image, error)) << c.mode << " " << error.toStdString();
        const QString file = dir.filePath(QStringLiteral("scan%1.png").arg(index++));
        ASSERT_TRUE(image.save(file, "PNG"));
        const std::optional<QByteArray> read = runProgram(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
        ASSERT_TRUE(read.has_value()) << "zbarimg failed on mode " << c.mode << " " << text.toStdString();
        EXPECT_EQ(read->trimmed().toStdString(), std::string(c.read)) << "mode " << c.mode;
    }
}

// zint's dump: one line per row of hex digits in groups, each digit four modules from the most
// significant bit on (the last group may be a single digit).
QStringList dumpRows(const QByteArray &dump)
{
    QStringList rows;
    for (const QByteArray &line : dump.split('\n')) {
        QString bits;
        for (const char digit : line) {
            if (digit == ' ' || digit == '\r')
                continue;
            bits += QString::number(QByteArray(1, digit).toInt(nullptr, 16), 2).rightJustified(4, u'0');
        }
        if (!bits.isEmpty())
            rows << bits;
    }
    return rows;
}

// The modules under the bars at one height, each module `step` pixels wide from `left`.
QString modulesAt(const QList<QRectF> &bars, int count, int step, double y, double left = 0)
{
    QString out(count, u'0');
    for (const QRectF &bar : bars)
        for (int i = 0; i < count; ++i) {
            const double centre = left + (i + 0.5) * step;
            if (centre > bar.left() && centre < bar.right() && y > bar.top() && y < bar.bottom())
                out[i] = u'1';
        }
    return out;
}

struct DumpCase {
    int mode;
    const char *text;
    QStringList zintOptions;
};

TEST(BarcodeOutsideTools, ModulesMatchZintDump)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zint")).isEmpty())
        GTEST_SKIP() << "zint is not installed";
    const QList<DumpCase> cases{
        {1, "1234567", {QStringLiteral("-b"), QStringLiteral("3")}},
        {2, "1234567", {QStringLiteral("-b"), QStringLiteral("7")}},
        {3, "1234567", {QStringLiteral("-b"), QStringLiteral("2")}},
        {4, "ABC-12 $", {QStringLiteral("-b"), QStringLiteral("8")}},
        {5, "Ab+c%\x01z", {QStringLiteral("-b"), QStringLiteral("9")}},
        {6, "ABC\x09", {QStringLiteral("-b"), QStringLiteral("20")}}, // zint picks set A for this text
        {7, "ab{}~", {QStringLiteral("-b"), QStringLiteral("60")}},
        {8, "123456", {QStringLiteral("-b"), QStringLiteral("20")}},   // ... and set C for this one
        {9, "CODE 93", {QStringLiteral("-b"), QStringLiteral("25")}},
        {10, "Ab+c%\x01z", {QStringLiteral("-b"), QStringLiteral("25")}},
        {11, "1234567", {QStringLiteral("-b"), QStringLiteral("47"), QStringLiteral("--vers=1")}},
        {12, "12345", {QStringLiteral("-b"), QStringLiteral("40")}},
        {12, "12345678901", {QStringLiteral("-b"), QStringLiteral("40")}},
        {13, "A123-$:/.+B", {QStringLiteral("-b"), QStringLiteral("18")}},
        {14, "1234567", {QStringLiteral("-b"), QStringLiteral("13")}},
        {15, "400638133393", {QStringLiteral("-b"), QStringLiteral("13")}},
    };
    constexpr int kStep = 4;
    constexpr double kHeight = 40;
    for (const DumpCase &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const std::optional<QByteArray> dump = runProgram(QStringLiteral("zint"), c.zintOptions + QStringList{QStringLiteral("--dump"), QStringLiteral("-d"), text});
        ASSERT_TRUE(dump.has_value()) << "zint failed on mode " << c.mode;
        const QStringList rows = dumpRows(*dump);
        ASSERT_FALSE(rows.isEmpty());
        // Every one of these symbols ends with a bar, so the modules end at the last "1".
        const int count = int(rows.last().lastIndexOf(u'1')) + 1;
        TBarcode barcode;
        barcode.setType(c.mode - 1);
        barcode.setText(text);
        barcode.setWidth(1000);
        barcode.setHeight(kHeight);
        QList<QRectF> bars;
        ASSERT_TRUE(barcode.bars(bars)) << c.mode << " " << barcode.errorString().toStdString();
        // Drawn again at kStep pixels a module, quiet zones included: the symbol starts at its
        // first bar and holds as many modules as zint's.
        barcode.setWidth(barcode.modules() * kStep);
        ASSERT_TRUE(barcode.bars(bars));
        const double start = bars.first().left();
        for (const QRectF &bar : bars)
            ASSERT_LE(bar.right(), start + count * kStep) << "mode " << c.mode << " is wider than zint's";
        if (c.mode == 12) {
            // POSTNET: the first row holds the tall bars, the second every bar.
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(modulesAt(bars, count, kStep, kHeight / 4, start).toStdString(), rows.first().left(count).toStdString()) << c.text;
            EXPECT_EQ(modulesAt(bars, count, kStep, kHeight * 3 / 4, start).toStdString(), rows.last().left(count).toStdString()) << c.text;
        } else {
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(modulesAt(bars, count, kStep, kHeight / 2, start).toStdString(), rows.first().left(count).toStdString()) << "mode " << c.mode;
            EXPECT_EQ(modulesAt(bars, count, kStep, 0.5, start), modulesAt(bars, count, kStep, kHeight - 0.5, start)) << "mode " << c.mode;
        }
    }
}

} // namespace
