// Global deletion of a local collection of 10,000 records: the client's walk (the record step for
// each number, the collection file kept in step, a progress report before each record, and the
// same through the long-operation facility with its worker and hand-overs) against a raw loop of
// the same requests (open and delete each key) over the same in-process server, which answers at
// once. Whatever the walk costs beyond the raw loop is the client's own: the goal is that it
// adds nothing measurable next to one request to a real server (tens of microseconds at best).
// Ratio = walk time / raw loop time. For scale, the same pair of requests (open, then release,
// since the demo catalogue has no 10,000 records to delete) to a development server of its own:
// the time a record costs when a real server answers.
#include "act/global/GlobalDeletion.h"
#include "browse/collections/LMcollection.h"
#include "net/VeskClientBase.h"
#include "session/catalogue/RecordNumbers.h"
#include "session/jobs/LongOperation.h"
#include "session/jobs/ProgressView.h"

#include "BenchServer.h"
#include "RatioReporter.h"
#include "session/catalogue/vesk_files.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr std::uint32_t kRecords = 10'000;
const RecordNumbers kNumbers(DatabaseType::Vesk3, QStringLiteral("UNSAC"));

// A server in the process: every request is answered with one empty line (success) at once.
class InstantServer : public VeskClientBase
{
public:
    InstantServer() : VeskClientBase(ClientCallbacks{}, QStringLiteral("bench")) {}
    void CloseConnection() override {}
    void Reconnect() override {}
    void Handshake(bool, bool) override {}
    std::unique_ptr<TVeskClient> CloneConnection(const QString &, int) override { return nullptr; }
    QString Booking(const QString &) override { return {}; }
    bool IsBroken() const override { return false; }
    QString GetErrorText() const override { return {}; }
    bool WasReconnected() const override { return false; }
    bool IsUtf8() const override { return true; }
    std::uint64_t requests = 0;

protected:
    void exchangeStandard(const VeskRequest &request, TAnswer &answer, Exchange) override
    {
        benchmark::DoNotOptimize(request.items().size());
        ++requests;
        answer.count = 1;
        answer.line(1).clear();
    }
    void exchangeUpload(const VeskRequest &request, const Upload &, TAnswer &answer, Exchange how) override
    {
        exchangeStandard(request, answer, how);
    }
    std::unique_ptr<TVeskRecord> exchangeRecord(const VeskRequest &, int, Exchange) override { return nullptr; }
    bool exchangeDownload(const VeskRequest &, Download &, Exchange) override { return false; }
    void setTransferKey(const QByteArray &) override {}
    void markBroken(const QString &) override {}
};

// Record numbers 1..kRecords: keys U0.. of every kind, as a collection gathered from queries.
void fill(LMcollection &collection)
{
    for (std::uint32_t n = 1; n <= kRecords; ++n)
        collection.add(n);
}

void RawLoop(benchmark::State &state)
{
    QStringList keys;
    for (std::uint32_t n = 1; n <= kRecords; ++n)
        keys << kNumbers.displayForm(kNumbers.numberToKey(n));
    for (auto _ : state) {
        InstantServer server;
        for (const QString &key : keys) {
            TAnswer answer;
            server.OpenRecord(key, answer);
            server.DeleteRecord(key, answer);
        }
        state.counters["requests"] = double(server.requests);
    }
}
BENCHMARK(RawLoop)->Unit(benchmark::kMillisecond)->Iterations(20);

// Times `walk` over a fresh collection of every record and a fresh server, an iteration each.
void timeWalks(benchmark::State &state, const std::function<void(LMcollection &, InstantServer &)> &walk)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        state.PauseTiming();
        LMcollection collection;
        collection.create(folder.path());
        fill(collection);
        InstantServer server;
        state.ResumeTiming();
        walk(collection, server);
        state.counters["requests"] = double(server.requests);
        if (!collection.isEmpty())
            state.SkipWithError("records left");
    }
}

void Walk(benchmark::State &state)
{
    timeWalks(state, [&state](LMcollection &collection, InstantServer &server) {
        const GlobalDeletion::Outcome outcome = GlobalDeletion::run(
            server, collection, kNumbers, [](int, int) { return true; }, [](const QString &) {});
        state.counters["deleted"] = outcome.deleted;
    });
}
BENCHMARK(Walk)->Unit(benchmark::kMillisecond)->Iterations(20);

// A job on the worker with every progress report handed to the main thread.
void WalkAsJobEveryReport(benchmark::State &state)
{
    EventLoopProgressView view;
    LongOperation operation(view);
    operation.setStartDelay(std::chrono::milliseconds(0));
    timeWalks(state, [&operation](LMcollection &collection, InstantServer &server) {
        operation.runWithProgressAndAbort(QString(), [&](const LongOperation::Report &report) {
            GlobalDeletion::run(server, collection, kNumbers, report,
                                [&operation](const QString &text) { operation.reportMessage(text); });
        });
    });
}
BENCHMARK(WalkAsJobEveryReport)->Unit(benchmark::kMillisecond)->Iterations(5);

// As the main window runs it: the main thread hears of progress when there is something to show
// or ask (a message, an abort, a thousandth of the gauge).
void WalkAsJob(benchmark::State &state)
{
    EventLoopProgressView view;
    LongOperation operation(view);
    operation.setStartDelay(std::chrono::milliseconds(0));
    timeWalks(state, [&operation](LMcollection &collection, InstantServer &server) {
        operation.runWithProgressAndAbort(QString(), [&](const LongOperation::Report &report) {
            const GlobalDeletion::Report throttled = GlobalDeletion::throttled(report, [&operation] {
                return operation.state().abortRequested() || !operation.state().pendingMessage().isEmpty();
            });
            GlobalDeletion::run(server, collection, kNumbers, throttled,
                                [&operation](const QString &text) { operation.reportMessage(text); });
        });
    });
}
BENCHMARK(WalkAsJob)->Unit(benchmark::kMillisecond)->Iterations(20);

// 10,000 records' requests to a real server: open U1 and release it, over TCP on this machine.
void ServerRoundTrips(benchmark::State &state)
{
    vesk_files catalogue;
    catalogue.open({QStringLiteral("127.0.0.1"), benchServer().port(), {}, true, QString(), {}, {}, true, 0, {}});
    if (!catalogue.ready() || !catalogue.client()->Login(QStringLiteral("admin"), QStringLiteral("admin"), QString()).isEmpty()) {
        state.SkipWithError("no development server");
        return;
    }
    TVeskClient &client = *catalogue.client();
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kRecords; ++i) {
            TAnswer answer;
            client.OpenRecord(QStringLiteral("U1"), answer);
            client.LeaveRecord(QStringLiteral("U1"), answer);
        }
    }
}
BENCHMARK(ServerRoundTrips)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return runWithRatios(argc, argv,
                         {{"walk / raw loop", {"Walk/iterations:20", "RawLoop/iterations:20"}},
                          {"walk as a job / raw loop", {"WalkAsJob/iterations:20", "RawLoop/iterations:20"}},
                          {"walk as a job (the client's share) / the same requests answered by the development server",
                           {"WalkAsJob/iterations:20", "ServerRoundTrips/iterations:3"}},
                          {"walk as a job, every report handed over / raw loop", {"WalkAsJobEveryReport/iterations:5", "RawLoop/iterations:20"}}});
}
