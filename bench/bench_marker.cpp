// A keystroke in the marker text editor on a value of 10,000 characters with a subfield every
// twenty (the worst a long contents note or an imported record brings): typing a character in the
// middle and taking it back with Backspace, each with its undo step, and the stored caret the
// control asks for after it. The goal is well under a millisecond a keystroke. The outside
// reference is the least any text control does for the same keystrokes: inserting and removing
// one character in the middle of a QString of the visible text. Ratio = our time / reference time.
#include "records/marker/MarkerText.h"

#include "RatioReporter.h"

namespace {

QString longValue()
{
    QString value;
    while (value.size() < 10000)
        value += QStringLiteral("^aZażółć gęślą jaźń ");
    return value;
}

void BM_MarkerKeystroke(benchmark::State &state)
{
    MarkerTextModel model;
    model.addSequence({u'a', QStringLiteral("a"), QStringLiteral("Tytuł"), true});
    model.setValue(longValue());
    const int middle = int(model.visibleText().size()) / 2;
    model.setCaret(middle);
    for (auto _ : state) {
        model.type(u'x');
        benchmark::DoNotOptimize(model.storedCaret());
        model.backspace();
        benchmark::DoNotOptimize(model.storedCaret());
    }
}
BENCHMARK(BM_MarkerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_PlainStringKeystroke(benchmark::State &state)
{
    QString text = longValue();
    const qsizetype middle = text.size() / 2;
    for (auto _ : state) {
        text.insert(middle, u'x');
        benchmark::DoNotOptimize(text.constData());
        text.remove(middle, 1);
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_PlainStringKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runWithRatios(argc, argv, {{"marker keystroke on 10,000 characters / QString insert and remove",
                                       {"BM_MarkerKeystroke", "BM_PlainStringKeystroke"}}});
}
