// The structure tree of the links windows: reading a structure text of 10,000 records into a tree
// (with every node's number counted), against the time the server takes to answer for a
// structure. The server cannot hold a structure of 10,000 records without importing as many, so
// the big text is made here, in the layout the server draws (a work, 100 volumes, 99 articles
// each); the server's answers are measured for its demo structure (7 records) and for the same
// work after every other bibliographic record of the catalogue was linked below one of its volumes
// (the "records" counter tells how many the answer holds).
#include "browse/links/StructureBuilder.h"

#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"

#include "RatioReporter.h"
#include "BenchServer.h"

#include <QCoreApplication>

namespace {

vesk_files &catalogue()
{
    static vesk_files opened;
    if (!opened.ready()) {
        opened.open({QStringLiteral("127.0.0.1"), benchServer().port(), {}, true, QString(), {}, {}, true, 0, {}});
        if (opened.ready())
            opened.client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QString());
    }
    return opened;
}

QString bigStructure()
{
    QStringList lines{QStringLiteral("|U1|Dzieła wszystkie w stu tomach")};
    int number = 2;
    for (int volume = 1; volume <= 100; ++volume) {
        lines << QStringLiteral(" |U%1|Dzieła wszystkie w stu tomach. Tom %2").arg(number++).arg(volume);
        for (int article = 1; article <= 99 && lines.size() < 10000; ++article)
            lines << QStringLiteral("  |U%1|Rozdział %2 tomu %3, z tytułem średniej długości").arg(number++).arg(article).arg(volume);
    }
    return lines.join(u'\r');
}

void ParseStructureText10000(benchmark::State &state)
{
    const QString text = bigStructure();
    for (auto _ : state)
        benchmark::DoNotOptimize(StructureTree::parse(text));
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BuildStructureTree10000(benchmark::State &state)
{
    vesk_files &open = catalogue();
    if (!open.ready()) {
        state.SkipWithError("the catalogue did not open");
        return;
    }
    const StructureBuilder builder(open);
    const QString text = bigStructure();
    for (auto _ : state) {
        const StructureBuild built = builder.fromText(text, QStringLiteral("U5000"));
        if (built.tree.size() != 10000 || built.selected < 0)
            state.SkipWithError("the tree is not whole");
        benchmark::DoNotOptimize(built);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// The server's answer for a record's structure (index 21, mode 1, the "struktura" format).
void serverAnswer(benchmark::State &state, const QString &record)
{
    vesk_files &open = catalogue();
    const qint32 format = open.formatIdByType(QStringLiteral("struktura"));
    if (!open.ready() || format == 0) {
        state.SkipWithError("no structure format");
        return;
    }
    qsizetype lines = 0;
    for (auto _ : state) {
        const std::unique_ptr<TVeskRecord> entry = open.client()->GetFirstEntry(21, format, 1, record);
        if (!entry) {
            state.SkipWithError("no entry");
            return;
        }
        lines = entry->line(7).count(u'\r') + 1;
    }
    state.counters["records"] = double(lines);
}

void ServerAnswerDemoStructure(benchmark::State &state)
{
    serverAnswer(state, QStringLiteral("U902"));
}

void ServerAnswerLinkedStructure(benchmark::State &state)
{
    // Once: the bibliographic records U1 to U200, those the catalogue has, linked below the volume
    // U904.
    static const bool linked = [] {
        vesk_files &open = catalogue();
        const vesk_programm *program = open.programByCallName(QStringLiteral("WIAZANIE"));
        if (!program)
            return false;
        QString list;
        for (int i = 1; i <= 200; ++i)
            list += QStringLiteral("U%1|").arg(i);
        return open.client()->RunProgram(program->id, program->callName.mid(9) + QStringLiteral("|U904|"), list).isEmpty();
    }();
    if (!linked) {
        state.SkipWithError("the records could not be linked");
        return;
    }
    serverAnswer(state, QStringLiteral("U902"));
}

} // namespace

BENCHMARK(ParseStructureText10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildStructureTree10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ServerAnswerDemoStructure)->Unit(benchmark::kMillisecond);
BENCHMARK(ServerAnswerLinkedStructure)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return runWithRatios(argc, argv,
                         {{"tree of 10,000 records / server answer for the demo structure (7 records)",
                           {"BuildStructureTree10000", "ServerAnswerDemoStructure"}},
                          {"tree of 10,000 records / server answer for the demo structure with the catalogue's records linked in",
                           {"BuildStructureTree10000", "ServerAnswerLinkedStructure"}}});
}
