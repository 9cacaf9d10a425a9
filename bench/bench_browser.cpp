// The index browser: filling one screen of cells from the development server over loopback (the
// goal is one display frame, 16 ms), and reading and placing 10,000 lines of display markup.
#include "browse/BrowserModel.h"
#include "browse/CellLayout.h"
#include "browse/IndexSource.h"
#include "browse/gui/CellPainting.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/PictureCache.h"
#include "session/catalogue/vesk_files.h"

#include "RatioReporter.h"
#include "BenchServer.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

// The frame budget that main divides each measured screen time by, so a printed ratio below 1
// means one screen of cells fits in one frame.
constexpr double kFrameMilliseconds = 16.0;
constexpr int kPanelHeight = 600;
constexpr int kPanelWidth = 700;
constexpr int kCellHeight = 60; // (600 − 1) div 63 + 2 = 11 cells

// Opens the catalogue against the shared development server and keeps it in a function-local
// static, so every benchmark in this process reuses one connection; ready() is checked on each
// call, so a failed open is tried again by the next caller.
vesk_files &catalogue()
{
    static vesk_files opened;
    if (!opened.ready())
        opened.open({QStringLiteral("127.0.0.1"), benchServer().port(), {}, true, QString(), {}, {}, true, 0, {}});
    return opened;
}

// Pictures are measured as the cells would, without files or messages.
class FixedPictures : public CellLayout::PictureSizer
{
public:
    // Every picture gets 40 by 56 whatever its markup or flag, so layout time is measured without
    // any picture being loaded.
    QSize size(const DisplayMarkup::Picture &, bool) override { return {40, 56}; }
};

// The model's steps with the lines of every new cell fetched and placed at once, as the widget
// does: the server calls and the layout, without windows.
void FillScreenWithoutWidgets(benchmark::State &state)
{
    if (!catalogue().ready()) {
        state.SkipWithError("the catalogue did not open");
        return;
    }
    // Browses the first index the catalogue's description lists.
    vesk_serwer source(catalogue(), catalogue().description().indexes.front());
    const QtTextMeasurer measurer(QApplication::font());
    FixedPictures pictures;
    // Cells wrap at the panel width less 20, e.g. 700 − 20 = 680.
    const CellLayout::Metrics metrics{kPanelWidth - 20, 16, cellFontHeight(QApplication::font())};
    int placed = 0;
    for (auto _ : state) {
        // A fresh model each iteration, so every iteration fills the screen from empty; the
        // callback runs once per new cell, and placed counts the layout items of all of them.
        BrowserModel model(source, kPanelHeight, kPanelWidth, kCellHeight, false, std::nullopt,
                           [&](const BrowserModel::Cell &cell) {
                               // A cell without a key has no lines to fetch, so it adds nothing.
                               if (!cell.key)
                                   return;
                               if (const auto lines = source.lines(*cell.key))
                                   placed += int(CellLayout::layOut(DisplayMarkup::parse(*lines), metrics, measurer, pictures)
                                                     .items.size());
                           });
        // Keeps the cell count observed, so the model's work cannot be optimised away.
        benchmark::DoNotOptimize(model.cells().size());
    }
    benchmark::DoNotOptimize(placed);
}

// The browser widget going home: server calls, layout, pictures and the cells' widgets.
void FillScreenWithWidgets(benchmark::State &state)
{
    if (!catalogue().ready()) {
        state.SkipWithError("the catalogue did not open");
        return;
    }
    vesk_serwer source(catalogue(), catalogue().description().indexes.front());
    // The widget is sized, shown and given one round of events before timing, so its first
    // appearance is not counted.
    LMBrowser browser(source, false, std::nullopt, kCellHeight);
    browser.resize(kPanelWidth, kPanelHeight);
    browser.show();
    QApplication::processEvents();
    for (auto _ : state) {
        // page_down then home makes two screen fills per iteration, which is why screens is 2 ×
        // iterations and main halves this benchmark's time.
        browser.page_down();
        browser.home();
        QApplication::processEvents();
    }
    state.counters["screens"] = benchmark::Counter(2.0 * double(state.iterations()));
}

QStringList markupLines(int count)
{
    // Each markup code in a line below opens with escape (0x1B) and closes with substitute (0x1A).
    const QChar esc(0x1B), sub(0x1A);
    QStringList lines;
    // The index i goes into the title and into the "U" number, so no two lines are the same.
    for (int i = 0; i < count; ++i)
        lines << esc + QStringLiteral("SB") + sub + QStringLiteral("Pan Tadeusz, czyli Ostatni zajazd na Litwie ") +
                     QString::number(i) + esc + QStringLiteral("S") + sub + QStringLiteral(" / Adam Mickiewicz") + esc +
                     QStringLiteral("/") + sub + esc + QStringLiteral("Lzapytanie Autor||Mickiewicz, Adam") + sub +
                     QStringLiteral(" Warszawa : Czytelnik, 1998") + esc + QStringLiteral("CG") + sub +
                     QStringLiteral(" Książka U") + QString::number(i) + esc + QStringLiteral("C0") + sub;
    return lines;
}

// One line per cell, 10,000 cells.
void ParseAndLayOut10000Lines(benchmark::State &state)
{
    // Built before the loop, so only parsing and layout are timed.
    const QStringList lines = markupLines(10000);
    const QtTextMeasurer measurer(QApplication::font());
    FixedPictures pictures;
    const CellLayout::Metrics metrics{kPanelWidth - 20, 16, cellFontHeight(QApplication::font())};
    for (auto _ : state) {
        std::size_t items = 0;
        for (const QString &line : lines)
            items += CellLayout::layOut(DisplayMarkup::parse({line}), metrics, measurer, pictures).items.size();
        benchmark::DoNotOptimize(items);
    }
}

} // namespace

BENCHMARK(FillScreenWithoutWidgets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FillScreenWithWidgets)->Unit(benchmark::kMillisecond)->UseRealTime();
// No UseRealTime here: this benchmark makes no server calls, so CPU time is what is measured.
BENCHMARK(ParseAndLayOut10000Lines)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, since that is when Qt picks its platform;
    // offscreen lets the widget benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The picture cache writes into a temporary folder that is removed when main returns.
    QTemporaryDir pictures;
    PictureCache::instance().setFolder(pictures.path());
    benchmark::Initialize(&argc, argv);
    // The reporter keeps each run's time, so the frame ratios can be computed after every
    // benchmark has run.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double fill = reporter.time("FillScreenWithoutWidgets/real_time");
    const double widgets = reporter.time("FillScreenWithWidgets/real_time") / 2; // two screens an iteration
    // Only a positive time is printed, so a benchmark that reported no time adds no line.
    if (fill > 0)
        std::printf("one screen of cells, without widgets / one 16 ms frame: %.2f\n", fill / kFrameMilliseconds);
    if (widgets > 0)
        std::printf("one screen of cells, with widgets / one 16 ms frame: %.2f\n", widgets / kFrameMilliseconds);
    benchmark::Shutdown();
    return 0;
}
