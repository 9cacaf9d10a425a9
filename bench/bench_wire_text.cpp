// Escaped-ANSI encoding and decoding of Polish text against glibc's iconv doing the plain
// Windows-1250 conversion of the same text. Ratio = our time / iconv's time.
#include "net/WireText.h"

#include "RatioReporter.h"

#include <iconv.h>

namespace {

// Appends the paragraph until the text holds at least 1 << 20 (1,048,576) UTF-16 units, so the
// last copy may run past that size; the Polish letters make both encoders do real conversion work.
QString polishText()
{
    const QString paragraph = QStringLiteral(
        "Zażółć gęślą jaźń. Pan Tadeusz, czyli ostatni zajazd na Litwie: historia szlachecka z roku "
        "1811 i 1812 we dwunastu księgach wierszem. Źródło: Biblioteka Narodowa, Warszawa. ");
    QString text;
    while (text.size() < 1 << 20)
        text += paragraph;
    return text;
}

const QString &text()
{
    // Built once on the first call and then shared by all four benchmarks, so encoders and
    // decoders read the same text.
    static const QString t = polishText();
    return t;
}

// Makes one iconv call into a buffer of outCapacity bytes, then shrinks the result to the bytes
// written (capacity minus outLeft); the caller sizes the capacity so the whole input fits.
QByteArray iconvConvert(iconv_t cd, const char *in, size_t inSize, size_t outCapacity)
{
    QByteArray out(qsizetype(outCapacity), Qt::Uninitialized);
    // The POSIX iconv signature takes the input as char **, hence the cast; iconv only moves the
    // pointer and does not write through it.
    char *inPtr = const_cast<char *>(in);
    char *outPtr = out.data();
    size_t outLeft = outCapacity;
    iconv(cd, &inPtr, &inSize, &outPtr, &outLeft);
    out.resize(qsizetype(outCapacity - outLeft));
    return out;
}

void EscapedAnsiEncode(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(EscapedAnsi::encode(text()));
    state.SetBytesProcessed(state.iterations() * text().size());
}

void IconvEncode(benchmark::State &state)
{
    // The input is the QString's own UTF-16 buffer, two bytes per unit; Windows-1250 gives one
    // byte per unit, so text().size() bytes of output suffice.
    iconv_t cd = iconv_open("CP1250", "UTF-16LE");
    for (auto _ : state)
        benchmark::DoNotOptimize(iconvConvert(cd, reinterpret_cast<const char *>(text().utf16()),
                                              size_t(text().size()) * 2, size_t(text().size())));
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * text().size());
}

void EscapedAnsiDecode(benchmark::State &state)
{
    // Both decoders read this same escaped-ANSI encoding of the text, and throughput is counted in
    // its bytes rather than in characters.
    const QByteArray bytes = EscapedAnsi::encode(text());
    for (auto _ : state)
        benchmark::DoNotOptimize(EscapedAnsi::decode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void IconvDecode(benchmark::State &state)
{
    const QByteArray bytes = EscapedAnsi::encode(text());
    iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    for (auto _ : state)
        benchmark::DoNotOptimize(iconvConvert(cd, bytes.constData(), size_t(bytes.size()), size_t(bytes.size()) * 2));
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(EscapedAnsiEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(IconvEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(EscapedAnsiDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(IconvDecode)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Each pair gives the name of our benchmark first and the reference second; the ratio is the
    // first one's time over the second's.
    return runWithRatios(argc, argv,
                         {{"escaped ANSI encode / iconv", {"EscapedAnsiEncode", "IconvEncode"}},
                          {"escaped ANSI decode / iconv", {"EscapedAnsiDecode", "IconvDecode"}}});
}
