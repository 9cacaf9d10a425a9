// The edit window's two moments a cataloguer waits for, against a development server of its own
// over loopback:
// - "Otwórz" to a usable form: the largest demo record opened in "Otwarte rekordy" (the open
//   request, the record read, the tab and every editor of its form built and painted once), then
//   closed. Goal: under 100 ms. The reference is the bare requests, open and release, through the
//   same connection.
// - A save round trip: a change saved from a tab (the window's whole path: pending input stored,
//   the changes sent, the answer read, every tab told, the tab closed) against the bare open and
//   save requests with the same changes.
// Ratio = window time / bare request time.
#include "records/editing/TEdycja.h"
#include "records/gui/TOknoEdycji.h"
#include "session/catalogue/vesk_files.h"
#include "app/katalog/rules/RecordKinds.h"
#include "session/messages/MessagePresenter.h"

#include "RatioReporter.h"
#include "BenchServer.h"
#include "support/DevServerCatalogue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

struct Setup {
    vesk_files catalogue;
    QTemporaryDir folder;
    std::unique_ptr<TOknoEdycji> window;
    QString largest; // the number of the demo record with the most variables
    QString kind;
    int variables = 0;
};

// The benchmark answers no questions: messages go nowhere.
class Silent : public MessagePresenter
{
public:
    int present(MessageRequest &) override { return Messages::kOk; }
};

Setup &setup()
{
    static Setup s;
    static const bool ready = [] {
        Messages::setPresenter(std::make_shared<Silent>());
        s.catalogue.open({QStringLiteral("127.0.0.1"), benchServer().port(), {}, false, QString(), {}, {}, true, 0, {}});
        if (!s.catalogue.ready()
            || !s.catalogue.client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QString()).isEmpty())
            throw std::runtime_error("cannot log in to the development server");
        TVeskClient *client = s.catalogue.client();
        TOknoEdycji::Login login;
        login.client = client;
        login.workingFolder = s.folder.path();
        for (const RecordKind &kind : RecordKindsOf(client->serverParameter(QStringLiteral("formularze")),
                                                    client->serverParameter(QStringLiteral("rekordy"))))
            login.kinds.emplace_back(kind.kind, kind.caption);
        login.displayForm = [](const QString &key) { return key; };
        login.indexForm = [](const QString &key) { return key; };
        s.window = std::make_unique<TOknoEdycji>();
        s.window->initialize(login, {});
        // The largest record of the demo catalogue.
        TEdycja editing(*client, s.folder.path());
        qsizetype most = 0;
        for (const EditKind &kind : s.window->kinds())
            for (int number = 1; number <= 200; ++number) {
                const QString key = kind.code + QString::number(number);
                TEdycja::Opened opened = editing.openRecord(key);
                if (!opened.record)
                    continue;
                editing.releaseRecord(key);
                const qsizetype size = qsizetype(opened.record->fields().size());
                if (size > most) {
                    most = size;
                    s.largest = key;
                    s.kind = kind.code;
                    s.variables = int(size);
                }
            }
        return !s.largest.isEmpty();
    }();
    if (!ready)
        throw std::runtime_error("no demo record to open");
    return s;
}

void WindowOpenToUsableForm(benchmark::State &state)
{
    Setup &s = setup();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (!s.window->openRecord(s.kind, s.largest))
            state.SkipWithError("the record did not open");
        QApplication::processEvents(); // painted once
        s.window->closeActive();
    }
    state.counters["variables"] = s.variables;
    // The goal is 100 ms: below 1 is within it (closing the tab counted in).
    state.counters["of_goal"] = double(clock.elapsed()) / double(state.iterations()) / 100.0;
}
BENCHMARK(WindowOpenToUsableForm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BareOpenAndRelease(benchmark::State &state)
{
    Setup &s = setup();
    TEdycja editing(*s.catalogue.client(), s.folder.path());
    for (auto _ : state) {
        TEdycja::Opened opened = editing.openRecord(s.largest);
        benchmark::DoNotOptimize(opened);
        editing.releaseRecord(s.largest);
    }
}
BENCHMARK(BareOpenAndRelease)->Unit(benchmark::kMillisecond)->UseRealTime();

void WindowSaveRoundTrip(benchmark::State &state)
{
    Setup &s = setup();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.window->openRecord(s.kind, s.largest);
        s.window->activeSheet()->setVariable(QStringLiteral("500Z.1.1.1.1"), QStringLiteral("^aPomiar %1").arg(++round));
        state.ResumeTiming();
        if (!s.window->saveActive(true))
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(WindowSaveRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BareSave(benchmark::State &state)
{
    Setup &s = setup();
    TEdycja editing(*s.catalogue.client(), s.folder.path());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TEdycja::Opened opened = editing.openRecord(s.largest);
        opened.record->set_value(QStringLiteral("500Z.1.1.1.1"), QStringLiteral("^aPomiar surowy %1").arg(++round));
        state.ResumeTiming();
        if (!editing.save(s.largest, *opened.record).ok)
            state.SkipWithError("the save failed");
        state.PauseTiming();
        editing.releaseRecord(s.largest);
        state.ResumeTiming();
    }
}
BENCHMARK(BareSave)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int status = runWithRatios(
        argc, argv,
        {{"open to a usable form / bare open and release", {"WindowOpenToUsableForm/real_time", "BareOpenAndRelease/real_time"}},
         {"save round trip / bare save", {"WindowSaveRoundTrip/real_time", "BareSave/real_time"}}});
    setup().window.reset();
    return status;
}
