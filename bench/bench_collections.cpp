// The local collection's bitmap file: adding, removing and walking 1,000,000 record numbers, and
// the client's part of copying a 100,000-record remote collection into it (reading the numbers
// the server wrote, one a line, and adding them; goal: under 1 s). The outside reference is the
// same work on an in-memory bit set (std::vector<bool>), which keeps nothing on disk.
// Ratio = file store time / in-memory time.
#include "browse/collections/CollectionFiles.h"
#include "browse/collections/LMcollection.h"

#include "RatioReporter.h"

#include <QTemporaryDir>

#include <vector>

namespace {

constexpr std::uint32_t kNumbers = 1'000'000;
constexpr int kCopied = 100'000;

// Every third number up to three million: dense enough to fill blocks, sparse enough to walk.
std::uint32_t nth(std::uint32_t i)
{
    return 3 * i + 1;
}

void StoreAddWalkRemove(benchmark::State &state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        LMcollection store;
        if (!store.create(folder.path())) {
            state.SkipWithError("no store");
            return;
        }
        for (std::uint32_t i = 0; i < kNumbers; ++i)
            store.add(nth(i));
        std::uint64_t walked = 0;
        for (std::uint32_t n = store.first(); n != 0; n = store.next(n))
            ++walked;
        for (std::uint32_t i = 0; i < kNumbers; ++i)
            store.remove(nth(i));
        benchmark::DoNotOptimize(walked);
        state.counters["walked"] = double(walked);
    }
}
BENCHMARK(StoreAddWalkRemove)->Unit(benchmark::kMillisecond)->Iterations(1);

void MemoryAddWalkRemove(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<bool> bits;
        for (std::uint32_t i = 0; i < kNumbers; ++i) {
            const std::uint32_t n = nth(i);
            if (n >= bits.size())
                bits.resize(n + 1);
            bits[n] = true;
        }
        std::uint64_t walked = 0;
        for (std::size_t n = 1; n < bits.size(); ++n)
            walked += bits[n] ? 1 : 0;
        for (std::uint32_t i = 0; i < kNumbers; ++i)
            bits[nth(i)] = false;
        benchmark::DoNotOptimize(walked);
    }
}
BENCHMARK(MemoryAddWalkRemove)->Unit(benchmark::kMillisecond)->Iterations(1);

QByteArray serverFile()
{
    QByteArray bytes;
    for (int i = 0; i < kCopied; ++i)
        bytes += "U" + QByteArray::number(nth(std::uint32_t(i))) + "\r\n";
    return bytes;
}

void StoreCopyOfRemote(benchmark::State &state)
{
    const QByteArray bytes = serverFile();
    QTemporaryDir folder;
    LMcollection store;
    store.create(folder.path());
    for (auto _ : state) {
        store.clear();
        const auto numbers = CollectionFiles::numbersOf(CollectionFiles::numberLines(bytes),
                                                        [](const QString &line) { return line.mid(1).toUInt(); });
        for (const std::uint32_t n : numbers)
            store.add(n);
    }
    state.counters["goal_1s"] = 1.0;
}
BENCHMARK(StoreCopyOfRemote)->Unit(benchmark::kMillisecond)->Iterations(3);

void MemoryCopyOfRemote(benchmark::State &state)
{
    const QByteArray bytes = serverFile();
    for (auto _ : state) {
        std::vector<bool> bits;
        for (const QByteArray &line : bytes.split('\n')) {
            const std::uint32_t n = line.trimmed().mid(1).toUInt();
            if (!n)
                continue;
            if (n >= bits.size())
                bits.resize(n + 1);
            bits[n] = true;
        }
        benchmark::DoNotOptimize(bits);
    }
}
BENCHMARK(MemoryCopyOfRemote)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runWithRatios(argc, argv,
                         {{"1,000,000 numbers added, walked, removed: file / memory", {"StoreAddWalkRemove/iterations:1", "MemoryAddWalkRemove/iterations:1"}},
                          {"100,000-record remote collection copied in: file / memory", {"StoreCopyOfRemote/iterations:3", "MemoryCopyOfRemote/iterations:3"}}});
}
