// Compiles arbitrary bytes, read as UTF-8, as an ACT script and runs what compiles over a small
// record (two occurrences of 245 with a gap, copies in 949, a read-only and a technical variable),
// without a catalogue, with an external hook and with low limits; then reads the same text as a
// form program file and runs its sections for two variable names and every event. A run ends
// however the script behaves, gives the host back one value for each host variable, and leaves
// the record with every variable it had and no name twice.
//
// Included files come from a folder of this target's own; an input that names a file anywhere else
// is not compiled, so that no run ever reads the machine's files.
#include "act/ActCompiler.h"
#include "act/ActInterpreter.h"
#include "act/ActPatterns.h"
#include "records/model/my_record.h"

#include "ActFuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 kMostSteps = 100000;
constexpr int kDeepestCall = 200;
// Sections run with the limits above; more than these in one input would only repeat the work.
constexpr int kMostSectionRuns = 8;

using ActFuzz::includesStayInside;
using ActFuzz::require;

const QString kRecord = QStringLiteral(
    "L.1=00000nam a2200000 i 4500\r"
    "001Z.1.1.1.1=kat00000042\r"
    "100A.1.1.1.1=1\r"
    "100Z.1.1.1.1=^aKowalski, Jan [red.]^d1901-1980\r"
    "245A.1.1.1.1=1\r"
    "245B.1.1.1.1=0\r"
    "245Z.1.1.1.1=^aPan Tadeusz^bczyli ostatni zajazd na Litwie^cAdam Mickiewicz\r"
    "*245Z.1.1.3.1=^aZażółć gęślą jaźń\r"
    "260Z.1.1.1.1=^aWarszawa :^bCzytelnik,^c1999\r"
    "650B.1.1.1.1=4\r"
    "650Z.1.1.1.1=^aPoezja polska\r"
    "650Z.1.1.2.1=^aEpopeja\r"
    "949Z.1.1.1.1=^aBG^iW 0000001\r"
    "949Z.1.1.2.1=^aBG^iW 0000002\r"
    "949Z.1.1.4.1=^aBG^iC 0000007\r"
    "#stan=0\r");

const QString &includeFolder()
{
    return ActFuzz::includeFolder({{"wspolne.act", "PROCEDURE wspolna BEGIN GRUPA('245Z') PRINT(POLE) BACK END\r\n"}});
}

QString external(const QString &text)
{
    return QStringLiteral("zewnętrzne:") + text.left(64);
}

void checkRecord(const my_record &record, std::size_t before)
{
    require(record.fields().size() >= before);
    QSet<QString> names;
    for (const auto &field : record.fields()) {
        require(!names.contains(field->name()));
        names.insert(field->name());
    }
}

// Whether a program's length bounds its run: no loop and no call.
bool straight(const Act::Instructions &instructions)
{
    for (const Act::Instruction &instruction : instructions) {
        if (instruction.op == Act::Op::While || instruction.op == Act::Op::Call)
            return false;
        if (!straight(instruction.condition) || !straight(instruction.body) || !straight(instruction.elsePart))
            return false;
    }
    return true;
}

bool allStraight(const Act::Sections &sections)
{
    for (const Act::Section &section : sections)
        if (section.program && (!straight(section.program->main) || !section.program->subprograms.empty()))
            return false;
    return true;
}

// The sections of one event that match the name, each run as the form does it, but with the low
// limits; at most `budget` runs.
void runSectionsLimited(const Act::Sections &sections, int event, const QString &name, my_record &record, int &budget)
{
    for (const Act::Section &section : sections) {
        if (section.event != event || !section.program || budget <= 0)
            continue;
        const std::optional<QStringList> captures = ActPatterns::matchEventPattern(name, section.pattern);
        if (!captures)
            continue;
        --budget;
        QStringList values = captures->mid(0, section.captureNames.size());
        ACTInterpreter interpreter(record, nullptr, external, [](const QString &) {});
        interpreter.setLimits(kMostSteps, kDeepestCall);
        interpreter.run(*section.program, QStringLiteral("A0000042"), QString(), QString(), values);
        require(values.size() == section.program->hostVariables);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = Act::splitScriptLines(text);
    if (!includesStayInside(lines))
        return 0;
    const QString fileName = QDir(includeFolder()).filePath(QStringLiteral("fuzz.act"));
    const auto discard = [](const QString &) {};

    const QStringList hostNames = {QStringLiteral("licznik")};
    if (const auto program = Act::compileText(text, hostNames, fileName, false, discard)) {
        my_record record = my_record::parse_transfer_text(kRecord);
        const std::size_t before = record.fields().size();
        ACTInterpreter interpreter(record, nullptr, external, discard);
        interpreter.setLimits(kMostSteps, kDeepestCall);
        QStringList hostValues = {QStringLiteral("41")};
        interpreter.run(*program, QStringLiteral("A0000042"), QStringLiteral("1"), QStringLiteral("nagłówek"), hostValues);
        require(hostValues.size() == hostNames.size());
        checkRecord(record, before);
        // The same interpreter runs again from a clean state.
        hostValues = QStringList();
        interpreter.run(*program, QString(), QString(), QString(), hostValues);
        require(hostValues.size() == hostNames.size());
        checkRecord(record, before);
    }

    const Act::Sections sections = Act::compileEventLines(lines, fileName, discard);
    if (sections.empty())
        return 0;
    // Sections that cannot loop go through the form's own runner; the others through the same
    // steps with the low limits.
    const bool fewAndStraight = sections.size() <= std::size_t(kMostSectionRuns) && allStraight(sections);
    int budget = kMostSectionRuns;
    for (const QString &name : {QStringLiteral("245Z.1.1.3.1"), QStringLiteral("100A.1.1.1.1")}) {
        my_record record = my_record::parse_transfer_text(kRecord);
        const std::size_t before = record.fields().size();
        for (int event = Act::Show; event <= Act::Help; ++event) {
            if (fewAndStraight)
                Act::runEventSections(sections, event, name, QStringLiteral("A0000042"), record, nullptr, external, discard);
            else
                runSectionsLimited(sections, event, name, record, budget);
        }
        checkRecord(record, before);
    }
    return 0;
}
