// A keystroke in the marker text editor on a value of 10,000 characters with a subfield every
// twenty (the worst a long contents note or an imported record brings): typing a character in the
// middle and taking it back with Backspace, each with its undo step, and the stored caret the
// control asks for after it; first in the model alone, then in the editor on the offscreen
// platform, keys and drawing into its document included. The goal is under a millisecond a
// keystroke. The outside references are the least a text control does for the same keystrokes:
// inserting and removing one character in the middle of a QString of the visible text (for the
// model), and the same two keys in a plain QTextEdit holding the visible text (for the editor).
// Ratio = our time / reference time.
#include "records/gui/TSMemo.h"
#include "records/marker/MarkerText.h"

#include "RatioReporter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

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

void press(QWidget *widget, int key, const QString &text)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &event);
}

void BM_MarkerEditorKeystroke(benchmark::State &state)
{
    TSMemo memo;
    memo.addSequence(u'a', QStringLiteral("a"), true, QStringLiteral("Tytuł"));
    memo.setValue(longValue());
    memo.resize(600, 200);
    memo.setStoredCaret(int(longValue().size()) / 2);
    for (auto _ : state) {
        press(&memo, Qt::Key_X, QStringLiteral("x"));
        press(&memo, Qt::Key_Backspace, QString());
    }
}
BENCHMARK(BM_MarkerEditorKeystroke)->Unit(benchmark::kMicrosecond);

void BM_PlainEditorKeystroke(benchmark::State &state)
{
    QTextEdit edit;
    edit.setPlainText(QString(longValue()).remove(u'^'));
    edit.resize(600, 200);
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(int(edit.toPlainText().size()) / 2);
    edit.setTextCursor(cursor);
    for (auto _ : state) {
        press(&edit, Qt::Key_X, QStringLiteral("x"));
        press(&edit, Qt::Key_Backspace, QString());
    }
}
BENCHMARK(BM_PlainEditorKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return runWithRatios(argc, argv, {{"marker keystroke on 10,000 characters / QString insert and remove",
                                       {"BM_MarkerKeystroke", "BM_PlainStringKeystroke"}},
                                      {"marker editor keystroke on 10,000 characters / QTextEdit keystroke",
                                       {"BM_MarkerEditorKeystroke", "BM_PlainEditorKeystroke"}}});
}
