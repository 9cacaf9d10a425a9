// Loading a catalogue's description: from the structure text of the server parameters, and by
// walking the special indexes of a legacy catalogue; and one request over HTTPS against the same
// over TCP. All against one development server started by the benchmark.
#include "session/catalogue/DescriptionLoader.h"
#include "session/catalogue/vesk_files.h"

#include "net/LMTimer.h"
#include "net/THTTPSVeskClient.h"
#include "net/TStandardVeskClient.h"

#include "RatioReporter.h"
#include "BenchServer.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

DevServerProcess &server()
{
    // Every benchmark in this file shares one server; these arguments ask for the legacy and HTTPS
    // listeners that OpenByWalkingLegacyIndexes and PingOverHttps need, besides the standard port.
    return benchServer({QStringLiteral("--legacy-port"), QStringLiteral("0"), QStringLiteral("--https-port"), QStringLiteral("0")});
}

TTimer &timerThread()
{
    return benchTimer();
}

QString structureText()
{
    // The server parameters are fetched once through a plain client, outside any timed loop.
    TStandardVeskClient::Setup setup;
    setup.address = QStringLiteral("127.0.0.1");
    setup.port = server().port();
    setup.timerThread = &timerThread();
    TStandardVeskClient client(setup);
    const QString parameters = client.serverParameters();
    // Keeps everything after the marker by skipping its 11 characters: for "a=1&struktura=XYZ",
    // indexOf gives 3, 3 + 11 = 14, and mid(14) is "XYZ".
    return parameters.mid(parameters.indexOf(QStringLiteral("&struktura=")) + 11);
}

void ParseStructureText(benchmark::State &state)
{
    const QString structure = structureText();
    for (auto _ : state) {
        // A fresh description and error string each iteration, so no parsed state carries over
        // between runs.
        CatalogueDescription description;
        QString error;
        benchmark::DoNotOptimize(DescriptionLoader::fromStructure(structure, nullptr, description, error));
    }
}

void OpenWithStructureText(benchmark::State &state)
{
    for (auto _ : state) {
        // A new catalogue object each iteration, so every iteration pays for a whole open.
        vesk_files catalogue;
        catalogue.open({QStringLiteral("127.0.0.1"), server().port(), {}, true, QString(), {}, {}, true, 0, {}});
        if (!catalogue.ready())
            state.SkipWithError("the catalogue did not open");
    }
}

void OpenByWalkingLegacyIndexes(benchmark::State &state)
{
    for (auto _ : state) {
        vesk_files catalogue;
        // Differs from OpenWithStructureText only in the port, which is the server's legacy
        // listener.
        catalogue.open({QStringLiteral("127.0.0.1"), server().legacyPort(), {}, true, QString(), {}, {}, true, 0, {}});
        if (!catalogue.ready())
            state.SkipWithError("the legacy catalogue did not open");
    }
}

void PingOverTcp(benchmark::State &state)
{
    TStandardVeskClient::Setup setup;
    setup.address = QStringLiteral("127.0.0.1");
    setup.port = server().port();
    setup.timerThread = &timerThread();
    // Connected once before the loop, so only each request's round trip is timed.
    TStandardVeskClient client(setup);
    for (auto _ : state)
        benchmark::DoNotOptimize(client.Ping(QStringLiteral("x")));
}

void PingOverHttps(benchmark::State &state)
{
    THTTPSVeskClient::Setup setup;
    setup.url = server().httpsUrl();
    setup.caFile = server().certificate();
    setup.timerThread = &timerThread();
    THTTPSVeskClient client(setup);
    if (client.IsBroken())
        state.SkipWithError("HTTPS client broken");
    for (auto _ : state)
        benchmark::DoNotOptimize(client.Ping(QStringLiteral("x")));
}

} // namespace

BENCHMARK(ParseStructureText)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenWithStructureText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenByWalkingLegacyIndexes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PingOverTcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PingOverHttps)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // For each pair, the first benchmark's time is divided by the second's; the names carry
    // "/real_time" because both benchmarks use UseRealTime.
    return runWithRatios(argc, argv,
                         {{"opening by the legacy walk / with the structure text",
                           {"OpenByWalkingLegacyIndexes/real_time", "OpenWithStructureText/real_time"}},
                          {"one request over HTTPS / over TCP", {"PingOverHttps/real_time", "PingOverTcp/real_time"}}});
}
