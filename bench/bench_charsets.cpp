// The converters on the same 10 MB of Polish text as glibc's iconv doing the same conversion.
// Ratio = our time / iconv's time.
#include "import/charset/ConvertBytes.h"

#include "RatioReporter.h"

#include <iconv.h>

namespace {

const QByteArray &utf8Text()
{
    // Built once, on the first call: the paragraph is repeated until the text reaches 10 << 20 =
    // 10,485,760 bytes, so it ends slightly past that, on a paragraph boundary.
    static const QByteArray text = [] {
        const QByteArray paragraph = QStringLiteral(
            "Zażółć gęślą jaźń. Pan Tadeusz, czyli ostatni zajazd na Litwie: historia szlachecka z roku "
            "1811 i 1812 we dwunastu księgach wierszem. Źródło: Biblioteka Narodowa, Warszawa. ").toUtf8();
        QByteArray t;
        while (t.size() < 10 << 20)
            t += paragraph;
        return t;
    }();
    return text;
}

QByteArray iconvConvert(const char *to, const char *from, const QByteArray &input)
{
    iconv_t cd = iconv_open(to, from);
    // Twice the input plus 16 bytes, which covers this text, where each one-byte Polish letter
    // becomes at most two UTF-8 bytes; Qt::Uninitialized skips zero-filling, so iconv's side pays
    // for no work of our own.
    QByteArray out(input.size() * 2 + 16, Qt::Uninitialized);
    char *inPtr = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // The whole input is converted in one call; no flush call follows it.
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // outLeft is the unused tail of the buffer, so this trims the output to the bytes actually
    // written.
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}

const QByteArray &inSet(const char *set)
{
    // Both one-byte texts are made once by iconv from the same UTF-8 text, so both sides of each
    // comparison read identical bytes.
    static QByteArray cp1250 = iconvConvert("CP1250", "UTF-8", utf8Text());
    static QByteArray cp852 = iconvConvert("CP852", "UTF-8", utf8Text());
    // Any name other than "CP852" selects the Windows-1250 copy.
    return QByteArray(set) == "CP852" ? cp852 : cp1250;
}

void Ours(benchmark::State &state, const char *from, const char *to, const QByteArray &input)
{
    QString error;
    for (auto _ : state)
        benchmark::DoNotOptimize(convertBytes(input, QString::fromLatin1(from), QString::fromLatin1(to), &error));
    // Bytes processed is the input size per iteration, so the report also gives throughput
    // comparable across directions.
    state.SetBytesProcessed(int64_t(state.iterations()) * input.size());
}

void Iconv(benchmark::State &state, const char *from, const char *to, const QByteArray &input)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(iconvConvert(to, from, input));
    state.SetBytesProcessed(int64_t(state.iterations()) * input.size());
}

// Our converter takes lower-case set names, while iconv gets the names iconv_open accepts.
void OursUtf8ToCp1250(benchmark::State &s) { Ours(s, "utf8", "cp1250", utf8Text()); }
void IconvUtf8ToCp1250(benchmark::State &s) { Iconv(s, "UTF-8", "CP1250", utf8Text()); }
void OursCp1250ToUtf8(benchmark::State &s) { Ours(s, "cp1250", "utf8", inSet("CP1250")); }
void IconvCp1250ToUtf8(benchmark::State &s) { Iconv(s, "CP1250", "UTF-8", inSet("CP1250")); }
void OursCp852ToUtf8(benchmark::State &s) { Ours(s, "cp852", "utf8", inSet("CP852")); }
void IconvCp852ToUtf8(benchmark::State &s) { Iconv(s, "CP852", "UTF-8", inSet("CP852")); }
// Sets glibc has no converter for, measured against its nearest conversion: one byte table
// (code page 852) to UTF-8.
const QByteArray &alaText()
{
    // Made once by our own converter from the Windows-1250 copy, since glibc has no ALA converter
    // to produce it.
    static const QByteArray ala = [] {
        QString error;
        return convertBytes(inSet("CP1250"), QStringLiteral("cp1250"), QStringLiteral("ala"), &error);
    }();
    return ala;
}
// The code page 852 bytes are read as Mazovia, the same input that the iconv reference it is
// paired with in main reads.
void OursMazoviaToUtf8(benchmark::State &s) { Ours(s, "mazovia", "utf8", inSet("CP852")); }
void OursAlaToUtf8(benchmark::State &s) { Ours(s, "ala", "utf8", alaText()); }
void OursUtf8ToCp852(benchmark::State &s) { Ours(s, "utf8", "cp852", utf8Text()); }
void IconvUtf8ToCp852(benchmark::State &s) { Iconv(s, "UTF-8", "CP852", utf8Text()); }

} // namespace

BENCHMARK(OursUtf8ToCp1250)->Unit(benchmark::kMillisecond);
BENCHMARK(IconvUtf8ToCp1250)->Unit(benchmark::kMillisecond);
BENCHMARK(OursCp1250ToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(IconvCp1250ToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(OursCp852ToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(IconvCp852ToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(OursUtf8ToCp852)->Unit(benchmark::kMillisecond);
BENCHMARK(IconvUtf8ToCp852)->Unit(benchmark::kMillisecond);
BENCHMARK(OursMazoviaToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(OursAlaToUtf8)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Each ratio divides our time by iconv's; the last two use iconv's code page 852 run as their
    // reference.
    return runWithRatios(argc, argv,
                         {{"UTF-8 to Windows-1250, ours / iconv", {"OursUtf8ToCp1250", "IconvUtf8ToCp1250"}},
                          {"Windows-1250 to UTF-8, ours / iconv", {"OursCp1250ToUtf8", "IconvCp1250ToUtf8"}},
                          {"code page 852 to UTF-8, ours / iconv", {"OursCp852ToUtf8", "IconvCp852ToUtf8"}},
                          {"UTF-8 to code page 852, ours / iconv", {"OursUtf8ToCp852", "IconvUtf8ToCp852"}},
                          {"Mazovia to UTF-8, ours / iconv code page 852 to UTF-8", {"OursMazoviaToUtf8", "IconvCp852ToUtf8"}},
                          {"ALA to UTF-8, ours / iconv code page 852 to UTF-8", {"OursAlaToUtf8", "IconvCp852ToUtf8"}}});
}
