// Lookups and occurrence scans of the editable record on records of 50, 500 and 5,000 variables
// (an ordinary record, a record with many copies, an import of a large record). The outside
// references are what the record would do without its own structures: a walk over the variable
// list in order for get_value and set_value, and a regular expression (QRegularExpression, built
// once) over every name for the occurrence scans. Ratio = our time / reference time.
#include "records/model/my_record.h"

#include "RatioReporter.h"

#include <QRegularExpression>

#include <string>
#include <utility>
#include <vector>

namespace {

const char *const kTags[] = {"001", "005", "008", "020", "040", "100", "245", "246", "250", "260",
                             "300", "490", "500", "504", "650", "651", "700", "710", "830", "949"};
constexpr int kTagCount = int(std::size(kTags));

QString variableName(int i)
{
    return QStringLiteral("%1Z.1.1.%2.1").arg(QLatin1String(kTags[i % kTagCount])).arg(i / kTagCount + 1);
}

QString transferText(int count)
{
    QString text = QStringLiteral("L.1=00000nam a2200000 i 4500\r");
    for (int i = 0; i < count - 1; ++i)
        text += variableName(i) + QStringLiteral("=^aWartość pola numer %1 ^bZażółć gęślą jaźń\r").arg(i);
    return text;
}

// The names asked for: spread over the whole record, the last one missing.
std::vector<QString> probes(int count)
{
    std::vector<QString> names;
    for (int k = 0; k < 63; ++k)
        names.push_back(variableName(int((long(k) * 7919) % (count - 1))));
    names.push_back(QStringLiteral("999Z.1.1.1.1"));
    return names;
}

// The reference: the variables as a plain list, walked in order.
struct PlainList {
    std::vector<std::pair<QString, QString>> variables;

    explicit PlainList(const my_record &record)
    {
        for (const auto &field : record.fields())
            variables.emplace_back(field->name(), field->value());
    }
    QString get(const QString &name) const
    {
        for (const auto &[n, v] : variables)
            if (n == name)
                return v;
        return QString();
    }
    void set(const QString &name, const QString &value)
    {
        for (auto &[n, v] : variables)
            if (n == name) {
                v = value;
                return;
            }
        if (!value.isEmpty())
            variables.emplace_back(name, value);
    }
};

void GetValue(benchmark::State &state)
{
    const my_record record = my_record::parse_transfer_text(transferText(int(state.range(0))));
    const std::vector<QString> names = probes(int(state.range(0)));
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(record.get_value(names[k]));
        k = (k + 1) % names.size();
    }
}

void GetValueLinearScan(benchmark::State &state)
{
    const PlainList list(my_record::parse_transfer_text(transferText(int(state.range(0)))));
    const std::vector<QString> names = probes(int(state.range(0)));
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.get(names[k]));
        k = (k + 1) % names.size();
    }
}

void SetValue(benchmark::State &state)
{
    my_record record = my_record::parse_transfer_text(transferText(int(state.range(0))));
    const std::vector<QString> names = probes(int(state.range(0)));
    const QString values[] = {QStringLiteral("^aNowa"), QStringLiteral("^aStara")};
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(record.set_value(names[k], values[k & 1]));
        k = (k + 1) % (names.size() - 1); // existing names only: the record must not grow
    }
}

void SetValueLinearScan(benchmark::State &state)
{
    PlainList list(my_record::parse_transfer_text(transferText(int(state.range(0)))));
    const std::vector<QString> names = probes(int(state.range(0)));
    const QString values[] = {QStringLiteral("^aNowa"), QStringLiteral("^aStara")};
    std::size_t k = 0;
    for (auto _ : state) {
        list.set(names[k], values[k & 1]);
        k = (k + 1) % (names.size() - 1);
    }
}

const QString kOccurrencePattern = QStringLiteral("949Z.1.1.?.1");

// first, next after the first, and last: what a list editor asks when it opens.
void OccurrenceScan(benchmark::State &state)
{
    const my_record record = my_record::parse_transfer_text(transferText(int(state.range(0))));
    for (auto _ : state) {
        const int first = record.first_occurrence(kOccurrencePattern);
        benchmark::DoNotOptimize(record.next_occurrence(kOccurrencePattern, first));
        benchmark::DoNotOptimize(record.last_occurrence(kOccurrencePattern));
    }
}

void OccurrenceScanRegex(benchmark::State &state)
{
    const my_record record = my_record::parse_transfer_text(transferText(int(state.range(0))));
    const QRegularExpression expression(QStringLiteral("\\A949Z\\.1\\.1\\.(.*?)\\.1\\z"));
    const auto scan = [&](auto keep) {
        int best = 0;
        for (const auto &field : record.fields()) {
            const QRegularExpressionMatch match = expression.match(field->name());
            if (!match.hasMatch())
                continue;
            const int n = match.capturedView(1).toInt();
            if (n > 0)
                best = keep(best, n);
        }
        return best;
    };
    const auto lowest = [](int best, int n) { return best == 0 ? n : std::min(best, n); };
    for (auto _ : state) {
        const int first = scan(lowest);
        benchmark::DoNotOptimize(scan([&](int best, int n) { return n <= first ? best : lowest(best, n); }));
        benchmark::DoNotOptimize(scan([](int best, int n) { return std::max(best, n); }));
    }
}

void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(50)->Arg(500)->Arg(5000);
}

} // namespace

BENCHMARK(GetValue)->Apply(Sizes);
BENCHMARK(GetValueLinearScan)->Apply(Sizes);
BENCHMARK(SetValue)->Apply(Sizes);
BENCHMARK(SetValueLinearScan)->Apply(Sizes);
BENCHMARK(OccurrenceScan)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(OccurrenceScanRegex)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> ratios;
    for (const char *size : {"50", "500", "5000"}) {
        const std::string n(size);
        ratios.push_back({"get_value, " + n + " variables / linear scan", {"GetValue/" + n, "GetValueLinearScan/" + n}});
        ratios.push_back({"set_value, " + n + " variables / linear scan", {"SetValue/" + n, "SetValueLinearScan/" + n}});
        ratios.push_back({"occurrence scan, " + n + " variables / regular expression",
                          {"OccurrenceScan/" + n, "OccurrenceScanRegex/" + n}});
    }
    return runWithRatios(argc, argv, ratios);
}
