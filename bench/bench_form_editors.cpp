// Building the editors of the development server's largest form (the book form: tabs, lists,
// marker fields, a dynamic part) over a record of 500 variables, as the edit window does each
// time it shows a record. The goal is one 16 ms frame. The outside reference is the least any
// form builder does for the same controls: as many plain QLineEdits made, placed and filled.
// Ratio = our time / reference time.
#include "records/form/FormDescription.h"
#include "records/gui/EditorBuilder.h"
#include "records/model/my_record.h"

#include "RatioReporter.h"

#include <QApplication>
#include <QLineEdit>

namespace {

const char *const kTags[] = {"245", "246", "250", "260", "300", "490", "500", "504", "600", "650", "651", "700", "710", "949"};

my_record bigRecord()
{
    QString text = QStringLiteral("L.1=00000nam a2200000 i 4500\r008Z.1.1.1.1=000101s2000    pl a          000 0 pol  \r"
                                  "POLA.6XX=600|1|U|650|1|U|651|1||\r");
    for (int i = 0; text.count(u'\r') < 500; ++i)
        text += QStringLiteral("%1Z.1.1.%2.1=^aWartość pola %3 ^bZażółć gęślą jaźń\r")
                    .arg(QLatin1String(kTags[i % std::size(kTags)]))
                    .arg(i / int(std::size(kTags)) + 1)
                    .arg(i);
    return my_record::parse_transfer_text(text);
}

class QuietHost : public EditorHost
{
public:
    QStringList editorEvent(Event, my_record &, const QString &) override { return {}; }
};

ParsedForm bookForm()
{
    return FormDescription::parseFile(QStringLiteral(KATALOG_SOURCE_DIR "/devserver/forms/EPR-U.txt"),
                                      FormDescription::FileText::Utf8);
}

void BM_BuildBookForm(benchmark::State &state)
{
    const ParsedForm form = bookForm();
    my_record record = bigRecord();
    QuietHost host;
    QWidget page;
    page.resize(560, 469);
    int controls = 0;
    for (auto _ : state) {
        const auto root = EditorBuilder::buildRoot(*form.root, &page, record, host);
        controls = int(root->controls().size());
        benchmark::DoNotOptimize(controls);
    }
    state.counters["controls"] = controls;
}
BENCHMARK(BM_BuildBookForm)->Unit(benchmark::kMillisecond);

void BM_PlainLineEdits(benchmark::State &state)
{
    // As many controls as the book form builds.
    const ParsedForm form = bookForm();
    my_record record = bigRecord();
    QuietHost host;
    QWidget page;
    const int count = int(EditorBuilder::buildRoot(*form.root, &page, record, host)->controls().size());
    for (auto _ : state) {
        QWidget plain;
        for (int i = 0; i < count; ++i) {
            auto *edit = new QLineEdit(&plain);
            edit->setGeometry(10, 10 + 22 * i, 300, 20);
            edit->setText(QStringLiteral("^aWartość pola %1").arg(i));
        }
        benchmark::DoNotOptimize(&plain);
    }
}
BENCHMARK(BM_PlainLineEdits)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return runWithRatios(argc, argv, {{"book form over 500 variables / as many plain line edits",
                                       {"BM_BuildBookForm", "BM_PlainLineEdits"}}});
}
