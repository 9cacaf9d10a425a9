// Parsing speed of our JSON reader against nlohmann::json on the same ~1 MB document, shaped like
// a large server answer: an object with an array of catalogue records carrying texts (some with
// escapes and Polish letters), integers, decimals, booleans, nulls, nested objects and arrays.
//
// After the benchmarks run, the ratio of the times per parse (ours / nlohmann) is printed.

#include "RatioReporter.h"
#include "net/JsonValue.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace {

// Adds no escaping: the text must already be valid JSON string content, which is why the titles
// carry their escapes pre-written.
std::string quoted(const std::string &text)
{
    return '"' + text + '"';
}

// Pads the cents to two digits by cutting the leading 1 off 100 + cents: 1287 gives "187", then
// "87", so "12.87"; 1205 gives "05", so "12.05". This holds for the non-negative inputs record
// passes.
std::string decimal(int hundredths)
{
    const std::string cents = std::to_string(100 + hundredths % 100).substr(1);
    return std::to_string(hundredths / 100) + '.' + cents;
}

std::string record(int i)
{
    // Some titles hold JSON escapes written as C++ escapes, so the document carries the
    // backslashes; one holds raw UTF-8 letters instead.
    static const char *const titles[] = {
        "Pan Tadeusz, czyli Ostatni zajazd na Litwie",
        "Zaza\\u0142\\u00f3\\u017c g\\u0119\\u015bl\\u0105 ja\\u017a\\u0144",
        "Lalka / Boles\\u0142aw Prus ; oprac. \\\"Biblioteka Narodowa\\\"",
        "Przedwiośnie : powieść",
        "Ferdydurke \\/ Witold Gombrowicz",
    };
    static const char *const authors[] = {"Mickiewicz, Adam", "Prus, Bolesław", "Żeromski, Stefan",
                                          "Gombrowicz, Witold", "Orzeszkowa, Eliza"};
    // Fields vary with i over different periods. For i = 0: two authors, available false, a note
    // text, and price 1250, which gives "12.50".
    std::string r = "{";
    r += "\"id\": " + std::to_string(100000 + i);
    r += ", \"key\": " + quoted("b" + std::to_string(3000000 + i * 7));
    r += ", \"title\": " + quoted(titles[i % 5]);
    r += ", \"authors\": [" + quoted(authors[i % 5]);
    if (i % 3 == 0)
        r += ", " + quoted(authors[(i + 2) % 5]);
    r += "]";
    r += ", \"year\": " + std::to_string(1800 + i % 220);
    r += ", \"price\": " + decimal(1250 + i * 37 % 9000);
    // The rating is written with an exponent, so both parsers take the exponent path: i = 7 gives
    // "7e-1".
    r += ", \"rating\": " + std::to_string(i % 50) + "e-1";
    r += ", \"available\": " + std::string(i % 4 ? "true" : "false");
    r += ", \"note\": " + std::string(i % 6 ? "null" : "\"wymaga oprawy\\r\\nsprawdzi\\u0107\"");
    r += ", \"holdings\": {\"branch\": " + quoted("F" + std::to_string(i % 12));
    r += ", \"copies\": " + std::to_string(i % 7);
    r += ", \"location\": {\"shelf\": " + quoted("II-" + std::to_string(i % 400)) + ", \"floor\": " + std::to_string(i % 3)
        + "}}";
    r += ", \"subjects\": [\"Literatura polska\", \"Powie\\u015b\\u0107\", " + std::to_string(i % 90) + "]";
    r += "}";
    return r;
}

std::string buildDocument()
{
    std::string document = "{\"status\": 200, \"catalogue\": \"KATALOG G\\u0141\\u00d3WNY\", \"records\": [\n";
    constexpr std::size_t targetSize = 1 << 20;
    // Records are added until the text reaches 1 MiB (1,048,576 bytes), so the last record goes
    // past it. The comma goes only between records.
    for (int i = 0; document.size() < targetSize; ++i) {
        if (i > 0)
            document += ",\n";
        document += "  " + record(i);
    }
    document += "\n]}\n";
    return document;
}

const std::string &documentUtf8()
{
    static const std::string document = buildDocument();
    return document;
}

const QString &documentText()
{
    // Decoded once, so BM_JsonParseOurs times only the parse.
    static const QString document = QString::fromStdString(documentUtf8());
    return document;
}

void BM_JsonParseOurs(benchmark::State &state)
{
    const QString &document = documentText();
    for (auto _ : state) {
        auto value = TJSONValue::fromText(document);
        benchmark::DoNotOptimize(value.get());
    }
    // Bytes are counted as the UTF-8 size in all three benchmarks, so their throughputs compare
    // directly, although this one reads decoded text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(documentUtf8().size()));
}
BENCHMARK(BM_JsonParseOurs)->Unit(benchmark::kMillisecond);

// Our reader works on decoded text; this includes decoding the received UTF-8 bytes.
void BM_JsonParseOursFromUtf8(benchmark::State &state)
{
    const std::string &document = documentUtf8();
    for (auto _ : state) {
        // Here the UTF-8 decoding happens on every iteration, inside the timed loop.
        auto value = TJSONValue::fromText(QString::fromUtf8(document.data(), static_cast<qsizetype>(document.size())));
        benchmark::DoNotOptimize(value.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK(BM_JsonParseOursFromUtf8)->Unit(benchmark::kMillisecond);

void BM_JsonParseNlohmann(benchmark::State &state)
{
    const std::string &document = documentUtf8();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(document);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK(BM_JsonParseNlohmann)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Both parsers must accept the document, or the comparison means nothing.
    const auto ours = TJSONValue::fromText(documentText());
    const auto theirs = nlohmann::json::parse(documentUtf8());
    // Walks the parsed tree to the "records" array. If the two record counts differ, the program
    // returns 1 before any benchmark runs.
    const int records = ours->asObject().member(QStringLiteral("records"))->value().asArray().count();
    if (records != static_cast<int>(theirs["records"].size()))
        return 1;
    std::printf("document: %zu bytes, %d records\n", documentUtf8().size(), records);

    // Each pair names the numerator first and then the denominator of the printed ratio.
    return runWithRatios(argc, argv,
                         {{"json parse ratio ours/nlohmann", {"BM_JsonParseOurs", "BM_JsonParseNlohmann"}},
                          {"json parse ratio ours (with UTF-8 decoding)/nlohmann",
                           {"BM_JsonParseOursFromUtf8", "BM_JsonParseNlohmann"}}});
}
