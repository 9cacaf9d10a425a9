// The report window "Zestawienie" filled from a 5 MB formatted-text working file: reading the
// file into the formatted text, and the whole step of the window (read and laid into the view).
#include "reports/kindsgui/ReportKindWindows.h"
#include "reports/kindsgui/TOknoZestawienia.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

// About 5 MB in the server's layout: a heading, then paragraphs of statistics-like lines with
// font changes and backspace joins, Windows-1250 bytes for the Polish letters.
QString makeWorkingFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("report.tmp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray text = "[CZCIONKA +B 14\r\n[PARAGRAF 0 0 0\r\nStatystyka katalogu\r\n[CZCIONKA -B 10\r\n";
    for (int i = 0; text.size() < 5 * 1024 * 1024; ++i) {
        text += "[PARAGRAF 20 0 0\r\nKsi\xb9\xbfki wydane w roku " + QByteArray::number(1900 + i % 120) + ":\r\n";
        text += "[CZCIONKA +B\r\n\b " + QByteArray::number(i * 7 % 1000) + "\r\n[CZCIONKA -B\r\n";
        text += "egzemplarzy w lokalizacji Czytelnia g\xb3\xf3wna, w tym wypo\xbfyczonych " + QByteArray::number(i % 13) + "\r\n";
    }
    file.write(text);
    return path;
}

} // namespace

static void BM_ReadFormattedText(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeWorkingFile(dir);
    for (auto _ : state) {
        const auto document = ReportKindWindows::readFormatted(path);
        benchmark::DoNotOptimize(document->paragraphs.size());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_ReadFormattedText)->Unit(benchmark::kMillisecond);

static void BM_FillReportWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeWorkingFile(dir);
    for (auto _ : state) {
        TOknoZestawienia window(QStringLiteral("DejaVu Sans,10"));
        window.setDocument(*ReportKindWindows::readFormatted(path));
        benchmark::DoNotOptimize(window.view()->document()->blockCount());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_FillReportWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
