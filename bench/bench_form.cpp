// Parsing speed of the form description parser on a 1,000-line description shaped like a large
// record form: fields of every kind, lists and tables with row templates, tabs, a subform and a
// dynamic part, coordinates with the height symbol, comments and Polish captions.
//
// There is no outside parser of this language to measure against, so the reference is the floor
// any parser of it stands on: reading the same text into tokens. The printed ratio (parse / lex)
// is what building the tree and its expressions costs on top of that.

#include "RatioReporter.h"
#include "records/form/FormDescription.h"
#include "records/form/FormLexer.h"

#include <benchmark/benchmark.h>

namespace {

// One element (or block line) a line, 1,000 lines in all.
QString description()
{
    QStringList lines{QStringLiteral("; Formularz rekordu bibliograficznego"), QStringLiteral("BEGIN")};
    int tag = 100;
    auto next = [&tag] { return QString::number(tag++ % 900 + 100); };
    while (lines.size() < 994) {
        const int y = int(lines.size()) * 25;
        const QString at = QStringLiteral(" ON 90, %1").arg(y);
        switch (lines.size() % 12) {
        case 0: lines << QStringLiteral("  LABEL 'Tytuł właściwy:' ON 5, %1").arg(y); break;
        case 1: lines << QStringLiteral("  FIELD '%1Z.1.1.1.1' LIMIT 200%2, 400 - 90").arg(next(), at); break;
        case 2: lines << QStringLiteral("  MARKERS '%1Z.1.1.1.1' MASK '^|a|Tytuł|b|Podtytuł|cc|Odpowiedzialność'%2, 400, 0").arg(next(), at); break;
        case 3: lines << QStringLiteral("  COMBO '%1Z.1.1.1.1' MASK 'pol|polski|eng|angielski|ger|niemiecki|'%2, 120").arg(next(), at); break;
        case 4: lines << QStringLiteral("  MEMO '%1Z.1.1.1.1' MULTILINE%2, 400, (469 - 40) / 4 { uwagi }").arg(next(), at); break;
        case 5: lines << QStringLiteral("  NUMBER '%1Z.1.1.1.1' MASK SIGNED 10, 2%2, 100").arg(next(), at); break;
        case 6: lines << QStringLiteral("  LIST '#' OF 4%1, 400, 4 * 22 BEGIN").arg(at)
                      << QStringLiteral("    NO '#.' ON 0, 0")
                      << QStringLiteral("    FIELD '700Z.1.1.#.1' ON 20, 0, 300")
                      << QStringLiteral("  END");
                break;
        case 7: lines << QStringLiteral("  TABLE '#' OF 3 MASK '100|Sygnatura|852Z.1.1.#.1||60|Cena|365Z.1.1.#.1|'%1, 400, 80").arg(at); break;
        case 8: lines << QStringLiteral("  DATE '%1Z.1.1.1.1'%2, 100 ; data").arg(next(), at); break;
        case 9: lines << QStringLiteral("  TABS%1, 400, 469 - 30 'Opis' BEGIN CHECK 'K%2' MASK 'Zatwierdzony' ON 0, 0, 120 END").arg(at, next())
                      << QStringLiteral("    'Uwagi' BEGIN TEXT 'OPIS' ON 0, 0, 380, 469 / 2 END END");
                break;
        case 10: lines << QStringLiteral("  FORM 'P%1' MASK 'Egzemplarze' SPEED 'egz.bmp'%2, 400, %3 BEGIN FIELD '876Z.1.1.1.1' ON 5, 5 END").arg(next(), at).arg(y + 100); break;
        default: lines << QStringLiteral("  DYNAMIC 'D%1' OF '@'%2, 400, 200 'A' BEGIN SPIN '9%1Z.1.1.@.1' MASK 3 LIMIT 1, 99 ON 0, 0 END END").arg(next(), at); break;
        }
    }
    while (lines.size() < 999)
        lines << QStringLiteral("  BUTTON 'ZAPISZ' MASK 'Zapisz' DEFAULT ON 5, 469 - 30, 80, 25");
    lines << QStringLiteral("END");
    return lines.join(QStringLiteral("\r\n"));
}

const QString &text()
{
    static const QString t = description();
    return t;
}

void BM_FormParse(benchmark::State &state)
{
    for (auto _ : state) {
        ParsedForm form = FormDescription::parseText(text());
        if (!form.messages.empty())
            state.SkipWithError("the generated description has errors");
        benchmark::DoNotOptimize(form.root.get());
    }
}
BENCHMARK(BM_FormParse)->Unit(benchmark::kMicrosecond);

void BM_FormLexOnly(benchmark::State &state)
{
    for (auto _ : state) {
        FormLanguage::Lexer lexer(FormLanguage::splitLines(text()));
        int count = 0;
        while (lexer.next().type != FormLanguage::Token::Type::EndOfFile)
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_FormLexOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runWithRatios(argc, argv, {{"form parse / lexing alone", {"BM_FormParse", "BM_FormLexOnly"}}});
}
