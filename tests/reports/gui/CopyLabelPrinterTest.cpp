// The bar code label of a copy (the form program service "B"): the label report handed to the
// printer chosen, and the label as printed, read back from the page by zbarimg and measured.
#include "support/MessageCapture.h"
#include "support/QtPrinters.h"

#include "reports/gui/CopyLabelPrinter.h"
#include "reports/kinds/CopyLabel.h"
#include "reports/render/ReportRendering.h"
#include "reports/table/tbl_report.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Upper bound on the wait for each external tool. A run that goes past it is killed and yields no
// output.
constexpr int kProcessMilliseconds = 30000;

// Runs a command-line tool and returns its standard output, or an empty array when the tool does
// not finish in time. After a kill it waits again so the process has ended before the QProcess
// object is destroyed.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kProcessMilliseconds)) {
        process.kill();
        process.waitForFinished(kProcessMilliseconds);
        return {};
    }
    return process.readAllStandardOutput();
}

struct PrintedLabel {
    QString read;   // what zbarimg reads from the page
    int width = 0;  // of the frame, in pixels at 300 dpi
    // Column of the first dark pixel on the sampled row, or -1 when the row has none, in which
    // case width comes out as 0.
    int left = 0;
};

// The label as it comes out of the PDF writer, rendered at 300 dpi.
PrintedLabel printAndRead(tbl_report &label, const QTemporaryDir &dir)
{
    PrintedLabel printed;
    const QString pdf = dir.filePath(QStringLiteral("naklejka.pdf"));
    QString error;
    // If writing fails, the PDF writer's error text is shown, and the function still goes on to
    // rasterise and scan.
    EXPECT_TRUE(ReportRendering::writePdf(label, pdf, {}, &error)) << error.toStdString();
    // With -singlefile, pdftoppm writes only the first page to naklejka.png with no page-number
    // suffix, and the png path below relies on that name.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("naklejka"))});
    const QString png = dir.filePath(QStringLiteral("naklejka.png"));
    // -q and --raw make zbarimg print only the decoded data, and trimming drops the trailing
    // newline so it compares equal to the code.
    printed.read = QString::fromUtf8(run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("--nodbus"), png})).trimmed();
    const QImage page(png);
    // Takes the 3 mm top margin plus 100 report units down the page, with one unit being 50 mm /
    // 400 = 0.125 mm. That gives 35.4 + 147.6 pixels at 300 dpi, truncated to row 183.
    const int y = int(3 * 300 / 25.4 + 100 * 50 * 300 / 25.4 / 400); // half way down the label
    int first = -1, last = -1;
    // The first and last dark pixels along that row give the frame's left edge and its width in
    // pixels.
    for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    printed.left = first;
    printed.width = last - first;
    return printed;
}

class CopyLabelPrinterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The shared printer is cleared so each test starts with no printer remembered from
        // another test.
        CopyLabelPrinter::shared().setPrinter(QString());
        // print hands each label to this route. The route records the preselected printer, the
        // label's rows and its title. When both tools are installed it also prints the label to
        // PDF and scans it, then reports a printer name, which print is expected to offer as the
        // preselection next time.
        CopyLabelPrinter::shared().setRoute([this](tbl_report &label, QWidget *, const QString &preselected, QString *chosen) {
            preselections << preselected;
            rows << label.rows();
            titles << label.title;
            // If either tool is missing, the route still returns true but sets no chosen printer,
            // so printed stays empty and the test skips its scan checks.
            if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
                || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
                return true;
            printed << printAndRead(label, dir);
            *chosen = QStringLiteral("Naklejki-PDF");
            return true;
        });
    }
    void TearDown() override
    {
        // The route is cleared because its lambda captures this fixture, which is destroyed after
        // TearDown.
        CopyLabelPrinter::shared().setRoute({});
        CopyLabelPrinter::shared().setPrinter(QString());
    }

    QTemporaryDir dir;
    QStringList preselections;
    QStringList rows;
    QStringList titles;
    QList<PrintedLabel> printed;
};

} // namespace

TEST(CopyLabel, RowOfTheIdentifierAndItsData)
{
    // The identifier is trimmed, and a label made only of digits gets &cyfry=T at the end, which
    // "AB-12" below does not.
    EXPECT_EQ(CopyLabel::row(QStringLiteral(" 20000008 "), QStringLiteral("QA76.73.P22 W35 2000")),
              QStringLiteral("&kod=20000008&dane=QA76.73.P22 W35 2000&cyfry=T"));
    // An ampersand inside the data does not appear as itself in the row; the expected row has an
    // escape character followed by "1" in its place.
    EXPECT_EQ(CopyLabel::row(QStringLiteral("AB-12"), QStringLiteral("Kot & pies")),
              QStringLiteral("&kod=AB-12&dane=Kot \x1b" "1 pies"));
    EXPECT_EQ(CopyLabel::description().first(), QStringLiteral("[REPORT 400 ALIGN=WIDTH 50 ORIENTATION=PORTRAIT LEFT=3 RIGHT=3 TOP=3 BOTTOM=3]"));
    EXPECT_EQ(CopyLabel::description().last(), QStringLiteral("[END]"));
}

// A label of digits carries Interleaved 2 of 5, any other Code 128; the label is 50 mm wide 3 mm
// from the page's edge; the printer chosen is offered again for the next label.
TEST_F(CopyLabelPrinterTest, PrintsTheLabelOnThePrinterChosenAndItScans)
{
    MessageCapture messages;
    EXPECT_TRUE(CopyLabelPrinter::shared().print(QStringLiteral("20000008"), QStringLiteral("QA76.73.P22 W35 2000"), nullptr));
    EXPECT_TRUE(CopyLabelPrinter::shared().print(QStringLiteral("12345"), QString(), nullptr));
    EXPECT_TRUE(CopyLabelPrinter::shared().print(QStringLiteral("AB-12"), QStringLiteral("Czytelnia"), nullptr));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("&kod=20000008&dane=QA76.73.P22 W35 2000&cyfry=T"),
                                 QStringLiteral("&kod=12345&dane=&cyfry=T"), QStringLiteral("&kod=AB-12&dane=Czytelnia")}));
    EXPECT_EQ(titles, QStringList(3, QStringLiteral("Naklejka")));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    // printed is empty only when the route found zbarimg or pdftoppm missing.
    if (printed.isEmpty())
        GTEST_SKIP() << "zbarimg or pdftoppm is not installed";
    // The first label is offered no printer, and each later one is offered the name chosen for the
    // label before it.
    EXPECT_EQ(preselections, (QStringList{QString(), QStringLiteral("Naklejki-PDF"), QStringLiteral("Naklejki-PDF")}));
    EXPECT_EQ(CopyLabelPrinter::shared().printer(), QStringLiteral("Naklejki-PDF"));
    ASSERT_EQ(printed.size(), 3);
    EXPECT_EQ(printed[0].read, QStringLiteral("20000008"));
    // "12345" has an odd count of digits and reads back with the leading zero that Interleaved 2
    // of 5 adds.
    EXPECT_EQ(printed[1].read, QStringLiteral("012345"));
    EXPECT_EQ(printed[2].read, QStringLiteral("AB-12"));
    for (const PrintedLabel &label : printed) {
        // At 300 dpi, 3 mm is about 35.4 pixels and 50 mm about 590.6. The tolerances allow for
        // rounding when the page is rasterised.
        EXPECT_NEAR(label.left, 3 * 300 / 25.4, 3);
        EXPECT_NEAR(label.width, 50 * 300 / 25.4, 4);
    }
}

TEST_F(CopyLabelPrinterTest, ACodeTheSymbologyRefusesIsShown)
{
    MessageCapture messages;
    // "Ł" cannot be carried by the Code 128 set used here, so the barcode's error text becomes the
    // only message shown.
    CopyLabelPrinter::shared().print(QStringLiteral("Łódź"), QString(), nullptr);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Barcode:Code128B bad Data <Łódź>")});
}
