// ACT over imported records. An import script, compiled once, runs over each of 100,000 generated
// bibliographic records in the content form of the import (tag + "Z.1.1." + occurrence + ".1" and
// the indicators under "A" and "B"): it moves the subfields a, b and c of every 260 into a new 264
// with the second indicator 1, builds the heading "Given Surname (dates)" of 100 into a new 980, and
// sums up the inventory numbers of all the copies (949 i, 5 to 20 a record) into a new 991 with
// AGREGATE, walking the occurrences with GRUPA, SKIP, OK and BACK. Measured: records a second with
// the records already built, records a second from transfer text to transfer text (as an import
// step reads and writes them), the compile, and the interpreter's pace on a loop of plain
// assignments (statements a second).
//
// The outside reference, the same edit of the same records by Perl's MARC::Record, is run by
// bench/act_vs_perl.sh; for it this program writes the records as ISO 2709 (UTF-8):
//   bench_act --write-records FILE   the 100,000 records as generated
//   bench_act --write-edited FILE    the same records after the import script, fields in tag order
//                                    and empty fields left out, as the Perl edit writes them
// and, for counting instructions with valgrind (see runScriptOver below):
//   bench_act --run-script N             the script over the first N records, built beforehand
//   bench_act --run-script-from-text N   the same from transfer text to transfer text
#include "act/ActCompiler.h"
#include "act/ActInterpreter.h"
#include "records/model/my_record.h"

#include "RatioReporter.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRecords = 100'000;
constexpr int kBatch = 1'000; // records built at a time, outside the measured time

// --- the records -------------------------------------------------------------------------------------

struct MarcField
{
    QString tag;
    QChar ind1 = u' ';
    QChar ind2 = u' ';
    QString content; // a control field's data, or the subfields, each "^" + code + text
};

struct MarcRecord
{
    QString leader;
    std::vector<MarcField> fields; // in tag order
};

bool isControlTag(const QString &tag)
{
    return tag < QLatin1String("010");
}

// splitmix64: the same records on every machine and every run.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % std::uint64_t(n)); }
    template<std::size_t N>
    QString pick(const char *const (&words)[N]) { return QString::fromUtf8(words[below(int(N))]); }

private:
    std::uint64_t m_state;
};

const char *const kSurnames[] = {"Kowalski", "Nowak", "Wiśniewska", "Wójcik", "Kowalczyk", "Kamiński", "Lewandowska",
                                 "Zieliński", "Szymańska", "Woźniak", "Dąbrowski", "Kozłowska", "Jankowski", "Mazur",
                                 "Kwiatkowski", "Krawczyk", "Piotrowska", "Grabowski", "Nowakowska", "Pawłowski"};
const char *const kGivenNames[] = {"Jan", "Anna", "Piotr", "Maria", "Krzysztof", "Katarzyna", "Andrzej", "Małgorzata",
                                   "Tomasz", "Agnieszka", "Paweł", "Barbara", "Józef", "Ewa", "Łukasz", "Żaneta"};
const char *const kTitleWords[] = {"historia", "Polski", "dzieje", "miasta", "rzeki", "ludzie", "wojna", "pokój",
                                   "ogród", "źródła", "pieśni", "listy", "podróże", "zapiski", "światło", "czas"};
const char *const kPlaces[] = {"Warszawa", "Kraków", "Poznań", "Wrocław", "Gdańsk", "Łódź", "Lublin", "Toruń"};
const char *const kPublishers[] = {"Czytelnik", "Znak", "Wydawnictwo Literackie", "PWN", "Ossolineum", "Iskry",
                                   "Świat Książki", "Wydawnictwo Uniwersytetu"};
const char *const kTopics[] = {"Historia", "Literatura polska", "Poezja", "Biografie", "Geografia", "Sztuka",
                               "Muzyka", "Filozofia", "Przyroda", "Ekonomia", "Pedagogika", "Architektura"};
const char *const kSubdivisions[] = {"19 w.", "20 w.", "Polska", "Europa", "podręczniki", "słowniki"};

QString digits(qint64 number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

MarcField field(const char *tag, QChar ind1, QChar ind2, QString content)
{
    return MarcField{QString::fromLatin1(tag), ind1, ind2, std::move(content)};
}

// Record i of the set. Every record has 001, 008, 100, 245, 300 and copies in 949; most have 260,
// some two; 020, 250 and the subdivisions of 650 come and go. The copies' inventory numbers run
// with gaps, lending ("W") and reading room ("C") apart, in the order of the numbers or against it.
MarcRecord generateRecord(int i)
{
    Random random(std::uint64_t(i) * 7919 + 17);
    MarcRecord record;
    record.leader = QStringLiteral("00000nam a2200000 i 4500");
    auto &f = record.fields;
    const int year = 1950 + random.below(75);
    f.push_back(field("001", u' ', u' ', QStringLiteral("kat") + digits(i, 8)));
    f.push_back(field("008", u' ', u' ',
                      QStringLiteral("240101s") + QString::number(year) + QStringLiteral("    pl ") + QString(17, u' ')
                          + QStringLiteral("pol d")));
    if (random.below(2) == 0)
        f.push_back(field("020", u' ', u' ', QStringLiteral("^a978-83-") + digits(random.below(100000), 5) + u'-'
                                                + digits(random.below(1000), 3) + u'-' + QString::number(random.below(10))));

    const QString surname = random.pick(kSurnames);
    const QString given = random.pick(kGivenNames);
    QString name = surname + QStringLiteral(", ") + given;
    switch (random.below(20)) {
    case 0: name = surname; break;                                        // one word: stays as it is
    case 1: name = given + QStringLiteral(" z ") + random.pick(kPlaces); break; // blanks, no comma
    case 2: name += QStringLiteral(" [red.]"); break;                      // the addition stays at the end
    default: break;
    }
    QString heading = QStringLiteral("^a") + name;
    if (random.below(5) != 0) {
        const int born = year - 30 - random.below(50);
        heading += QStringLiteral("^d") + QString::number(born) + u'-' + QString::number(born + 40 + random.below(50));
    }
    f.push_back(field("100", u'1', u' ', heading));

    QString title = random.pick(kTitleWords);
    title[0] = title[0].toUpper();
    for (int w = random.below(4); w >= 0; --w)
        title += u' ' + random.pick(kTitleWords);
    QString statement = QStringLiteral("^a") + title;
    if (random.below(3) == 0)
        statement += QStringLiteral(" :^b") + random.pick(kTitleWords) + u' ' + random.pick(kTitleWords);
    statement += QStringLiteral(" /^c") + given + u' ' + surname + u'.';
    f.push_back(field("245", u'1', u'0', statement));
    if (random.below(4) == 0)
        f.push_back(field("250", u' ', u' ', QStringLiteral("^aWyd. ") + QString::number(2 + random.below(5)) + u'.'));

    const int publications = random.below(10) == 0 ? 0 : random.below(30) == 0 ? 2 : 1;
    for (int p = 0; p < publications; ++p) {
        QString publication = QStringLiteral("^a") + random.pick(kPlaces);
        if (random.below(8) != 0)
            publication += QStringLiteral(" :^b") + random.pick(kPublishers);
        publication += QStringLiteral(",^c") + QString::number(year + p);
        f.push_back(field("260", u' ', u' ', publication));
    }
    f.push_back(field("300", u' ', u' ', QStringLiteral("^a") + QString::number(48 + random.below(600))
                                            + QStringLiteral(" s. ;^c") + QString::number(17 + random.below(14))
                                            + QStringLiteral(" cm")));
    for (int t = random.below(4); t >= 0; --t) {
        QString topic = QStringLiteral("^a") + random.pick(kTopics);
        if (random.below(2) == 0)
            topic += QStringLiteral("^x") + random.pick(kSubdivisions);
        f.push_back(field("650", u' ', u'4', topic));
    }

    const int copies = 5 + random.below(16);
    const int lending = copies - random.below(4);
    std::vector<QString> inventory;
    qint64 number = 1'000'000 + qint64(i) * 40;
    for (int c = 0; c < copies; ++c) {
        if (c == lending)
            number = 1'000'000 + qint64(i) * 40 + 30;
        else if (random.below(6) == 0)
            number += 1 + random.below(3);
        const bool reading = c >= lending;
        inventory.push_back(QStringLiteral("^a") + (reading ? QStringLiteral("CZY") : QStringLiteral("WYP"))
                            + QStringLiteral("^i") + (reading ? QStringLiteral("C ") : QStringLiteral("W "))
                            + digits(number, 7));
        ++number;
    }
    if (i % 3 == 0)
        std::reverse(inventory.begin(), inventory.end());
    for (QString &copy : inventory)
        f.push_back(field("949", u' ', u' ', std::move(copy)));
    return record;
}

// The record in the content form of the import: the leader as L.1, each field's content as
// tag + "Z.1.1." + occurrence + ".1", a data field's indicators under "A" and "B".
template<typename Add>
void contentForm(const MarcRecord &marc, Add add)
{
    add(QStringLiteral("L.1"), marc.leader);
    std::map<QString, int> occurrences;
    for (const MarcField &f : marc.fields) {
        const QString place = QStringLiteral(".1.1.") + QString::number(++occurrences[f.tag]) + QStringLiteral(".1");
        if (!isControlTag(f.tag)) {
            add(f.tag + u'A' + place, QString(f.ind1));
            add(f.tag + u'B' + place, QString(f.ind2));
        }
        add(f.tag + u'Z' + place, f.content);
    }
}

my_record buildRecord(const MarcRecord &marc)
{
    my_record record;
    contentForm(marc, [&](const QString &name, const QString &value) { record.add_field(name, value); });
    return record;
}

QString transferText(const MarcRecord &marc)
{
    QString text;
    contentForm(marc, [&](const QString &name, const QString &value) { text += name + u'=' + value + u'\r'; });
    return text;
}

// --- ISO 2709 --------------------------------------------------------------------------------------

QByteArray iso2709(QString leader, const std::vector<MarcField> &fields)
{
    QByteArray directory;
    QByteArray data;
    for (const MarcField &f : fields) {
        QByteArray bytes;
        if (isControlTag(f.tag)) {
            bytes = f.content.toUtf8();
        } else {
            bytes = QString(f.ind1).toUtf8() + QString(f.ind2).toUtf8() + f.content.toUtf8();
            bytes.replace('^', '\x1F');
        }
        bytes += '\x1E';
        directory += f.tag.toLatin1() + QByteArray::number(bytes.size()).rightJustified(4, '0')
                     + QByteArray::number(data.size()).rightJustified(5, '0');
        data += bytes;
    }
    const qsizetype base = 24 + directory.size() + 1;
    const qsizetype length = base + data.size() + 1;
    leader.replace(0, 5, digits(length, 5));
    leader.replace(12, 5, digits(base, 5));
    return leader.toLatin1() + directory + '\x1E' + data + '\x1D';
}

// The content form back to fields, in tag order and each tag's occurrences in order; a field left
// empty is not written, and an empty indicator is a blank.
QByteArray iso2709(const my_record &record)
{
    struct Parts
    {
        QChar ind1 = u' ';
        QChar ind2 = u' ';
        QString content;
    };
    QString leader;
    std::map<std::pair<QString, int>, Parts> parts;
    for (const auto &variable : record.fields()) {
        const QString &name = variable->name();
        if (name == QLatin1String("L.1")) {
            leader = variable->value();
            continue;
        }
        const QStringList dotted = name.split(u'.');
        if (dotted.size() != 5 || dotted[0].size() != 4)
            continue;
        Parts &p = parts[{dotted[0].left(3), dotted[3].toInt()}];
        const QChar kind = dotted[0][3];
        const QString &value = variable->value();
        if (kind == u'Z')
            p.content = value;
        else if (kind == u'A' && !value.isEmpty())
            p.ind1 = value[0];
        else if (kind == u'B' && !value.isEmpty())
            p.ind2 = value[0];
    }
    std::vector<MarcField> fields;
    for (const auto &[key, p] : parts)
        if (!p.content.isEmpty())
            fields.push_back(MarcField{key.first, p.ind1, p.ind2, p.content});
    return iso2709(leader, fields);
}

// --- the script ------------------------------------------------------------------------------------

const QString kImportScript = QString::fromUtf8(R"act({ Import of another catalogue's records. }

PROCEDURE dopisz
BEGIN
  { A new occurrence of field TAG after its last one: content TRESC, second indicator WSKAZNIK. }
  GRUPA(tag)
  WHILE OK SKIP ENDDO
  GRUPA('Z') POLE = tresc miejsce = POZYCJA BACK
  IF wskaznik # ''
    GRUPA('B') POZYCJA = miejsce POLE = wskaznik BACK
  ENDIF
  BACK
END

BEGIN
  { Publication: 260 becomes 264 with the second indicator 1, subfields a, b and c moved over. }
  GRUPA('260')
  WHILE OK
    GRUPA('Z') stare = POLE POLE = '' BACK
    GRUPA('A') POLE = '' BACK
    GRUPA('B') POLE = '' BACK
    nowe = PR('^a', SUBFIELD(stare, 'a')) + PR('^b', SUBFIELD(stare, 'b')) + PR('^c', SUBFIELD(stare, 'c'))
    IF nowe # ''
      wystapienie = POZYCJA
      BACK
      tag = '264' tresc = nowe wskaznik = '1' dopisz
      GRUPA('260') POZYCJA = wystapienie
    ENDIF
    SKIP
  ENDDO
  BACK

  { The heading of the main entry, "Given Surname (dates)", into the local field 980. }
  haslo = ''
  GRUPA('100Z')
  IF OK
    autor = POLE
    haslo = SEP(REVERSE(SUBFIELD(autor, 'a')), ' ', PR('(', TA(SUBFIELD(autor, 'd'), ')')))
  ENDIF
  BACK
  IF haslo # ''
    tag = '980' tresc = '^a' + haslo wskaznik = '' dopisz
  ENDIF

  { The copies' inventory numbers, runs collapsed, into 991. }
  numery = ''
  GRUPA('949')
  WHILE OK
    GRUPA('Z') numery = numery + SUBFIELD(POLE, 'i') + ';' BACK
    SKIP
  ENDDO
  BACK
  IF numery # ''
    tag = '991' tresc = '^a' + AGREGATE(numery, ';') wskaznik = '' dopisz
  ENDIF
END
)act");

std::shared_ptr<const Act::Program> compileOrDie(const QString &script)
{
    QStringList messages;
    auto program = Act::compileText(script, {}, QStringLiteral("import.apr"), false,
                                    [&](const QString &message) { messages << message; });
    if (!program) {
        std::fprintf(stderr, "%s\n", qPrintable(messages.join(u'\n')));
        std::abort();
    }
    return program;
}

// One run of the import script; a message from the run means the script or the record is wrong.
class Importer
{
public:
    Importer() : m_program(compileOrDie(kImportScript)) {}

    void run(my_record &record)
    {
        ACTInterpreter interpreter(record, nullptr, {}, [](const QString &message) {
            std::fprintf(stderr, "import script: %s\n", qPrintable(message));
            std::abort();
        });
        QStringList host;
        benchmark::DoNotOptimize(interpreter.run(*m_program, QString(), QString(), QString(), host));
    }

private:
    std::shared_ptr<const Act::Program> m_program;
};

// --- benchmarks ------------------------------------------------------------------------------------

// The records built in batches outside the measured time, the script run over each; 100 batches,
// so the whole set once. Items are records.
void ImportScript(benchmark::State &state)
{
    Importer importer;
    int next = 0;
    std::vector<my_record> batch;
    for (auto _ : state) {
        state.PauseTiming();
        batch.clear();
        for (int k = 0; k < kBatch; ++k, next = (next + 1) % kRecords)
            batch.push_back(buildRecord(generateRecord(next)));
        state.ResumeTiming();
        for (my_record &record : batch)
            importer.run(record);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// As an import step: transfer text in, the script, transfer text out.
void ImportScriptFromText(benchmark::State &state)
{
    Importer importer;
    int next = 0;
    std::vector<QString> texts;
    for (auto _ : state) {
        state.PauseTiming();
        texts.clear();
        for (int k = 0; k < kBatch; ++k, next = (next + 1) % kRecords)
            texts.push_back(transferText(generateRecord(next)));
        state.ResumeTiming();
        for (const QString &text : texts) {
            my_record record = my_record::parse_transfer_text(text);
            importer.run(record);
            benchmark::DoNotOptimize(record.full_text());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void CompileImportScript(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(compileOrDie(kImportScript));
}

// A loop of plain assignments: eight copies and the counter each time round. Items are statements
// executed (the loop's own test not counted).
constexpr int kLoopRounds = 10'000;
constexpr int kStatementsPerRound = 9;

void Statements(benchmark::State &state)
{
    const auto program = compileOrDie(QStringLiteral(
        "BEGIN\n"
        "  i = '0'\n"
        "  WHILE GT('%1', i)\n"
        "    a = 'x' b = a c = b d = c e = d f = e g = f h = g\n"
        "    i = SUCC(i)\n"
        "  ENDDO\n"
        "END\n").arg(kLoopRounds));
    my_record record;
    ACTInterpreter interpreter(record, nullptr, {}, [](const QString &message) {
        std::fprintf(stderr, "loop: %s\n", qPrintable(message));
        std::abort();
    });
    for (auto _ : state) {
        QStringList host;
        benchmark::DoNotOptimize(interpreter.run(*program, QString(), QString(), QString(), host));
    }
    state.SetItemsProcessed(state.iterations() * kLoopRounds * kStatementsPerRound);
}

// --- writing the records ---------------------------------------------------------------------------

int writeRecords(const char *fileName, bool edited)
{
    QFile file(QString::fromLocal8Bit(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "bench_act: cannot write %s\n", fileName);
        return 1;
    }
    Importer importer;
    for (int i = 0; i < kRecords; ++i) {
        const MarcRecord marc = generateRecord(i);
        if (edited) {
            my_record record = buildRecord(marc);
            importer.run(record);
            file.write(iso2709(record));
        } else {
            file.write(iso2709(marc.leader, marc.fields));
        }
    }
    return file.error() == QFileDevice::NoError ? 0 : 1;
}

// --- instruction counts ----------------------------------------------------------------------------

// The script over the first COUNT records, built beforehand, each record's run alone in a function
// of its own, so that valgrind --tool=callgrind counts the run and nothing else:
//   valgrind --tool=callgrind --toggle-collect='*runScriptOver*' bench_act --run-script 10000
// Instruction counts do not depend on what else the machine does, unlike any time.
[[gnu::noinline]] void runScriptOver(Importer &importer, std::vector<my_record> &records)
{
    for (my_record &record : records)
        importer.run(record);
}

// The same as an import step: transfer text in, the script, transfer text out.
[[gnu::noinline]] void runScriptOverTexts(Importer &importer, const std::vector<QString> &texts)
{
    for (const QString &text : texts) {
        my_record record = my_record::parse_transfer_text(text);
        importer.run(record);
        benchmark::DoNotOptimize(record.full_text());
    }
}

int runScript(const char *count, bool fromText)
{
    const int records = std::clamp(std::atoi(count), 1, kRecords);
    Importer importer;
    if (fromText) {
        std::vector<QString> texts;
        for (int i = 0; i < records; ++i)
            texts.push_back(transferText(generateRecord(i)));
        runScriptOverTexts(importer, texts);
    } else {
        std::vector<my_record> built;
        for (int i = 0; i < records; ++i)
            built.push_back(buildRecord(generateRecord(i)));
        runScriptOver(importer, built);
    }
    return 0;
}

} // namespace

BENCHMARK(ImportScript)->Iterations(kRecords / kBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportScriptFromText)->Iterations(kRecords / kBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(CompileImportScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(Statements)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-records") == 0)
        return writeRecords(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--write-edited") == 0)
        return writeRecords(argv[2], true);
    if (argc == 3 && std::strcmp(argv[1], "--run-script") == 0)
        return runScript(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--run-script-from-text") == 0)
        return runScript(argv[2], true);
    return runWithRatios(argc, argv, {});
}
