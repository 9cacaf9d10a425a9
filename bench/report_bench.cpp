// A table report over 100,000 rows: the inventory list (tests/data/reports/inwentarz.txt) with
// rows made as bench/report_rows.py makes them (long titles cut with LIMIT, remarks wrapped with
// JUST, an Interleaved 2 of 5 or an EAN bar code a row, a group every 1,000 rows). Paginating for
// an A4 page at 300 dpi; drawing every page on a canvas that draws nothing (fixed-pitch metrics:
// the report's own work of macros, wrapping and bar codes); and the whole PDF file through
// QPdfWriter, with the cover picture every row names. Ratio = the PDF / the drawing on nothing: how much of a PDF is QPainter's.
#include "reports/render/ReportRendering.h"
#include "reports/table/ReportCanvas.h"
#include "reports/table/ReportDescription.h"
#include "reports/table/ReportFiles.h"
#include "reports/table/ReportGeometry.h"
#include "reports/table/tbl_report.h"

#include "RatioReporter.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRows = 100'000;
// A4 in pixels at 300 dpi: 210 mm / 25.4 × 300 ≈ 2480 wide and 297 mm / 25.4 × 300 ≈ 3508 high.
const QSizeF kA4At300(2480, 3508);

const QStringList kTitles{
    QStringLiteral("Lalka"), QStringLiteral("Quo vadis"), QStringLiteral("Ogniem i mieczem"), QStringLiteral("Chłopi"),
    QStringLiteral("Pan Tadeusz, czyli ostatni zajazd na Litwie. Historia szlachecka z roku 1811 i 1812 we dwunastu "
                   "księgach wierszem")};

// Rows cycle through the five titles; for row 130 the index is 129 % 5 = 4, the long title, and
// since 130 is divisible by both 10 and 13 it gets both prefixes, the quoted one outermost.
QStringList makeRows()
{
    QStringList rows;
    rows.reserve(kRows);
    for (int number = 1; number <= kRows; ++number) {
        QString title = kTitles[(number - 1) % kTitles.size()];
        if (number % 10 == 0)
            title = QStringLiteral("Kot \x1b" "1 pies: ") + title;
        if (number % 13 == 0)
            title = QStringLiteral("\"Żółć\" i ") + title;
        QString row = QStringLiteral("&inw=%1&tytul=%2 (egz. %3)&uwagi=Egzemplarz przekazany z księgozbioru podręcznego "
                                     "czytelni głównej w roku %4; stan dobry, oprawa płócienna&razem=%3")
                          .arg(100000 + number).arg(title).arg(number).arg(2000 + number % 25);
        if (number % 3 == 0)
            row += QStringLiteral("&isbn=97883%1").arg(number % 10000000, 7, 10, QLatin1Char('0'));
        row += QStringLiteral("&okladka=okladka.png");
        // Every 1,000th row starts with '*'.
        rows << (number % 1000 == 0 ? QStringLiteral("*") + row : row);
    }
    return rows;
}

const ReportDescription &inventoryList()
{
    // Read and parsed once; a missing or unreadable description stops the program with exit code 1
    // before any row is drawn.
    static const ReportDescription description = [] {
        QStringList lines;
        QString error;
        if (!ReportFiles::readDescription(QStringLiteral(KATALOG_SOURCE_DIR "/tests/data/reports/inwentarz.txt"), &lines, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
        return ReportDescription::parse(lines);
    }();
    return description;
}

const QStringList &rows()
{
    static const QStringList made = makeRows();
    return made;
}

// Measures only the report's own work: widths are fixed-pitch, half the pixel height per
// character, so ten characters at the default height of 16 measure 80, and nothing is drawn.
class NullCanvas : public ReportCanvas
{
public:
    void setFont(const ReportFont &font) override { m_height = font.pixelHeight; }
    double textWidth(const QString &text) override { return double(text.size()) * m_height / 2; }
    void drawText(QPointF, const QString &) override {}
    void drawRect(const QRectF &, double) override {}
    void drawLine(QPointF, QPointF, double) override {}
    // DoNotOptimize keeps the bar list in use, so the bar code bars are still computed.
    void fillBars(const QList<QRectF> &bars) override { benchmark::DoNotOptimize(bars.size()); }
    void drawPicture(const QString &, const QRectF &, const QString &) override {}

private:
    double m_height = 16;
};

void Paginate(benchmark::State &state)
{
    for (auto _ : state) {
        // A new report each iteration, so nothing carries over from the previous run.
        tbl_report report(inventoryList(), rows());
        report.useGeometry(ReportGeometry::forPage(report.description(), kA4At300, 300));
        benchmark::DoNotOptimize(report.pages().size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(Paginate)->Unit(benchmark::kMillisecond)->Iterations(5);

void DrawOnNothing(benchmark::State &state)
{
    for (auto _ : state) {
        tbl_report report(inventoryList(), rows());
        NullCanvas canvas;
        // The canvas is a local of the loop body, and drawing ends before it goes out of scope.
        report.canvas = &canvas;
        report.onMessage = [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
        report.useGeometry(ReportGeometry::forPage(report.description(), kA4At300, 300));
        for (const ReportPage &page : report.pages())
            report.drawPage(page);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(DrawOnNothing)->Unit(benchmark::kMillisecond)->Iterations(1);

void WritePdf(benchmark::State &state)
{
    // Every row names okladka.png, so a small red cover is written into a temporary folder that
    // the report is pointed at; the folder is removed when the function returns.
    QTemporaryDir folder;
    QImage cover(30, 12, QImage::Format_RGB32);
    cover.fill(QColor(0xc0, 0x20, 0x20));
    cover.save(folder.filePath(QStringLiteral("okladka.png")), "PNG");
    for (auto _ : state) {
        tbl_report report(inventoryList(), rows());
        report.setFolder(folder.path());
        QString error;
        if (!ReportRendering::writePdf(report, folder.filePath(QStringLiteral("inwentarz.pdf")), {}, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(WritePdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The platform variable must be set before QGuiApplication is built, so the PDF can be painted
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Iterations(1) adds "/iterations:1" to the registered names, so the ratio must use those full
    // names.
    return runWithRatios(argc, argv,
                         {{"100,000 rows: PDF / drawing on nothing",
                           {"WritePdf/iterations:1", "DrawOnNothing/iterations:1"}}});
}
