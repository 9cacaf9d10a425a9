/*
 * Runs ACT scripts end to end: compileText turns the text into a Program, and ACTInterpreter
 * executes it against a my_record. Each test checks the PRINT lines, the messages handed to the
 * sink and what the record holds afterwards. The helpers compiled and run put compiler messages
 * into a failed expectation and interpreter messages into RunResult. They also feed fixed values
 * that scripts read as REKORD, LP and HEADER, and host variables go in as a list that the run
 * writes back into. The last tests compile sectioned event files and check which sections
 * runEventSections picks for an event and a field path.
 */
#include "act/ActCompiler.h"
#include "act/ActInterpreter.h"
#include "records/model/my_record.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Act;

namespace {

// What one run left behind, kept apart so cases can compare output and messages separately.
struct RunResult
{
    QStringList output;
    QStringList messages;
    // Holds the host values passed in and, because run hands this very list to the interpreter,
    // the values the script left in them afterwards.
    QStringList hostValues;
};

// Compiles under the name "t.act" and collects every compiler message. A failed compile shows
// those messages in the expectation's failure text and still returns the empty pointer, so callers
// can stop.
std::shared_ptr<const Program> compiled(const QString &script, const QStringList &hostNames = {})
{
    QStringList messages;
    auto program = compileText(script, hostNames, QStringLiteral("t.act"), false, [&](const QString &m) { messages << m; });
    EXPECT_TRUE(program) << messages.join(u'\n').toStdString();
    return program;
}

// Compiles and runs in one step. mostSteps lets error cases lower the step budget, while the call
// limit stays at 50, the figure the nested-procedure error message reports.
RunResult run(my_record &record, const QString &script, const QStringList &hostNames = {}, const QStringList &hostValues = {},
        qint64 mostSteps = ACTInterpreter::kMostSteps)
{
    RunResult result;
    const auto program = compiled(script, hostNames);
    // A compile failure is already reported by compiled, so an empty result is returned instead of
    // running.
    if (!program)
        return result;
    // The third argument is the EXTERNAL hook, left empty so EXTERNAL yields an empty string; the
    // last argument gathers every interpreter message into the result.
    ACTInterpreter interpreter(record, nullptr, {}, [&](const QString &m) { result.messages << m; });
    interpreter.setLimits(mostSteps, 50);
    result.hostValues = hostValues;
    // The three fixed strings are what scripts read as REKORD, LP and HEADER: printing LP, HEADER
    // and REKORD gives "7|nagłówek|rekord".
    result.output = interpreter.run(*program, QStringLiteral("rekord"), QStringLiteral("7"), QStringLiteral("nagłówek"), result.hostValues);
    return result;
}

// Convenience form for scripts that need only an empty record and no host variables.
RunResult run(const QString &script)
{
    my_record record;
    return run(record, script);
}

// Subfield Z of field 245 exists at occurrences 1 and 3 but not 2, plus one 100A field; the
// walking tests rely on that gap.
my_record occurrencesOneAndThree()
{
    return my_record::parse_transfer_text(QStringLiteral("245Z.1.1.1.1=pierwsze\r*245Z.1.1.3.1=trzecie\r100A.1.1.1.1=Kowalski, Jan\r"));
}

} // namespace

TEST(ActRun, ValuesAndTruth)
{
    // Each case lists the lines its script must PRINT, in order, on an empty record.
    struct Case
    {
        const char *script;
        QStringList output;
    };
    // Traces worth knowing: the empty string is true and 'N' false. HEAD('a-b-c','-') gives "a"
    // and TAIL gives "b-c", while TAIL without the separator returns the whole "abc". DIV rounds
    // 7/2 = 3.5 to "4" but 5/2 = 2.5 to "2", writes 1/3 to two places as "0,33", and writes
    // division by zero as "-". The catalogue built-ins with no catalogue all give empty strings.
    const Case cases[] = {
        // All operators bind alike, left to right: ('a' + 'b') = 'ab' is true, the empty string.
        {"BEGIN x = 'a' + 'b' = 'ab' PRINT('[' + x + ']') END", {"[]"}},
        {"BEGIN IF '' PRINT('then') ELSE PRINT('else') ENDIF END", {"then"}},
        {"BEGIN IF 'N' PRINT('then') ELSE PRINT('else') ENDIF END", {"else"}},
        {"BEGIN IF 'a' # 'b' PRINT('#') ENDIF IF !'' PRINT('!') ELSE PRINT('not') ENDIF END", {"#", "not"}},
        {"BEGIN PRINT('[' + ('N' OR '') + '][' + ('N' OR 'N') + ']') END", {"[][N]"}},
        {"BEGIN IF 'b' > 'a' PRINT('>') ENDIF IF 'Łoś' > 'Lis' PRINT('Ł') ENDIF IF 'a' > 'a' PRINT('=') ENDIF END", {">", "Ł"}},
        {"BEGIN PRINT(nieznana) END", {"*** brak wartości ***"}},
        {"BEGIN PRINT(LP + '|' + HEADER + '|' + REKORD) END", {"7|nagłówek|rekord"}},
        {"BEGIN i = '' WHILE !(i = 'xxx') i = i + 'x' PRINT(i) ENDDO END", {"x", "xx", "xxx"}},
        {"PROCEDURE dwa BEGIN PRINT('2') END PROCEDURE jeden BEGIN PRINT('1') dwa END BEGIN jeden END", {"1", "2"}},
        {"BEGIN PRINT(HEAD('a-b-c', '-') + TAIL('a-b-c', '-') + TAIL('abc', '-')) END", {"ab-cabc"}},
        {"BEGIN PRINT(DIV('7', '2', '0') + DIV('5', '2', '0') + DIV('1', '3', '2') + DIV('1', '0', '0')) END", {"420,33-"}},
        {"BEGIN PRINT(SORT('b;a;c', ';')) PRINT(REVERSE('Kowalski, Jan')) END", {"a;b;", "Jan Kowalski"}},
        {"BEGIN IF MATCHES('Kowalski', 'K*i') PRINT('tak') ENDIF END", {"tak"}},
        {"BEGIN PRINT(SELECT('', '', '') + CFG('x') + EXTERNAL('x') + LAST('a', 'b') + REFS('1', 'A')) END", {""}},
    };
    for (const Case &c : cases) {
        const RunResult result = run(QString::fromUtf8(c.script));
        EXPECT_EQ(result.output, c.output) << c.script;
        // No message is allowed, so an unset variable or a built-in without its catalogue must
        // turn into a value silently.
        EXPECT_TRUE(result.messages.isEmpty()) << c.script << ": " << result.messages.join(u'\n').toStdString();
    }
}

// x grows in place through repeated sums, yet y, copied from x at "abc", must keep that value. z
// and s are never assigned first, so their sums start from the no-value text.
TEST(ActRun, SumsGrowingInPlaceLeaveOtherCopiesAlone)
{
    const RunResult result = run(QStringLiteral(
        "BEGIN x = 'a' x = x + 'b' + 'c' PRINT(x) y = x x = x + 'd' PRINT(x + '|' + y)\n"
        "z = z + 'q' PRINT(z) i = '' WHILE !(i = 'xxx') i = i + 'x' s = s + i + ';' ENDDO PRINT(s) END"));
    EXPECT_EQ(result.output, QStringList({"abc", "abcd|abc", "*** brak wartości ***q", "*** brak wartości ***x;xx;xxx;"}));
    EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join(u'\n').toStdString();
}

// Walks 245 and its Z subfield with GRUPA, SKIP and BACK. SKIP from occurrence 1 lands on 3
// because 2 does not exist. A further SKIP leaves OK false and POZYCJA at ".1.1.9999", and writing
// POLE there creates occurrence 4. Inside IF, GRUPA('Z') serves as the condition, and EDYTOWALNE
// of the third occurrence reads "N". After the final BACK, OK is false again.
TEST(ActRun, WalkingGroupsAndOccurrences)
{
    my_record record = occurrencesOneAndThree();
    const RunResult result = run(record, QStringLiteral(
        "BEGIN\n"
        "  GRUPA('245') PRINT(POZYCJA)\n"
        "  GRUPA('Z') PRINT(GRUPA + POZYCJA) PRINT(POLE) BACK\n"
        "  SKIP PRINT(POZYCJA)\n"
        "  IF GRUPA('Z') PRINT(POLE + ' ' + EDYTOWALNE + PIERWOTNE) ENDIF BACK\n"
        "  SKIP PRINT(POZYCJA) IF OK PRINT('jest') ELSE PRINT('koniec') ENDIF\n"
        "  POLE = 'nowe   '\n"
        "  PRINT(POZYCJA)\n"
        "  BACK\n"
        "  IF OK ELSE PRINT('przed GRUPA') ENDIF\n"
        "END"));
    EXPECT_EQ(result.output, QStringList({".1.1.1", "245Z.1.1.1.1", "pierwsze", ".1.1.3", "trzecie Ntrzecie", ".1.1.9999", "koniec",
                                           ".1.1.4", "przed GRUPA"}));
    EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join(u'\n').toStdString();
    // One more than the largest occurrence, trailing blanks removed.
    EXPECT_EQ(record.get_value(QStringLiteral("245.1.1.4")), QStringLiteral("nowe"));
}

// Entering a group with no fields shows POZYCJA ".9999.9999.9999.9999". The first POLE write
// creates 650A.1.1.1.1, and EDYTOWALNE = 'x' is expected to mark it read-only. In 100A, SKIP past
// the only occurrence makes the write land on 100A.1.1.1.2.
TEST(ActRun, WritingUnderLevelsThatDoNotExistYet)
{
    my_record record = occurrencesOneAndThree();
    const RunResult result = run(record, QStringLiteral(
        "BEGIN GRUPA('650A') PRINT(POZYCJA) POLE = 'Historia' EDYTOWALNE = 'x' PRINT(POZYCJA) BACK\n"
        "GRUPA('100A') SKIP POLE = 'Nowak' BACK END"));
    EXPECT_EQ(result.output, QStringList({".9999.9999.9999.9999", ".1.1.1.1"}));
    EXPECT_EQ(record.get_value(QStringLiteral("650A.1.1.1.1")), QStringLiteral("Historia"));
    EXPECT_TRUE(record.is_read_only(QStringLiteral("650A.1.1.1.1")));
    EXPECT_EQ(record.get_value(QStringLiteral("100A.1.1.1.2")), QStringLiteral("Nowak"));
}

// With no GRUPA entered, each of the two assignments yields one message and adds no field, and the
// run still reaches PRINT.
TEST(ActRun, WritingBeforeAnyGroupInventsNothing)
{
    my_record record = occurrencesOneAndThree();
    const std::size_t before = record.fields().size();
    const RunResult result = run(record, QStringLiteral("BEGIN POLE = 'x' EDYTOWALNE = 'N' PRINT('dalej') END"));
    EXPECT_EQ(result.output, QStringList({"dalej"}));
    EXPECT_EQ(record.fields().size(), before);
    EXPECT_EQ(result.messages.size(), 2);
}

// Host names bind to the values by position: licznik starts at "41" and SUCC gives "42", and nazwa
// "a" becomes "a!", both in the same list.
TEST(ActRun, HostVariablesGoInAndComeBack)
{
    my_record record;
    const RunResult result = run(record, QStringLiteral("BEGIN licznik = SUCC(licznik) nazwa = nazwa + '!' END"),
                           {QStringLiteral("licznik"), QStringLiteral("nazwa")}, {QStringLiteral("41"), QStringLiteral("a")});
    EXPECT_EQ(result.hostValues, QStringList({"42", "a!"}));
}

// Each case runs on a fresh record with a 10000-step budget. Output printed before the failure
// stays, and later statements do not run. Too many BACKs is reported but the run goes on to print
// "dalej"; too few is reported at the end. TRACE sends its text as a message. The endless doubling
// loop stops on the length limit rather than the step limit.
TEST(ActRun, ErrorsEndTheRunAndKeepTheOutput)
{
    struct Case
    {
        const char *script;
        QStringList output;
        QStringList messages;
    };
    // In the REPLACE case the loop doubles x 13 times, to 8192 a's. Replacing each a with x would
    // give 8192 × 8192 = 67108864 characters, above the 16777216 in the message.
    const Case cases[] = {
        {"BEGIN PRINT('przed') OPEN('x') PRINT('po') END", {"przed"}, {"INTERPRETE: OPEN: instrukcja niedostępna"}},
        {"BEGIN PRINT('a') x = FIRST('a', 'b') END", {"a"}, {"INTERPRETE: FIRST: funkcja niedostępna"}},
        {"BEGIN BACK PRINT('dalej') END", {"dalej"}, {"ACT: błąd skryptu: za dużo BACK"}},
        {"BEGIN GRUPA('245') END", {}, {"ACT_TCP: za mało BACK"}},
        {"BEGIN TRACE('ślad') PRINT('po') END", {"po"}, {"ślad"}},
        {"BEGIN WHILE '' ENDDO END", {}, {"INTERPRETE: przerwano po 10000 krokach (pętla bez końca?)"}},
        {"PROCEDURE p BEGIN p END BEGIN p END", {}, {"INTERPRETE: przekroczono 50 zagnieżdżonych wywołań podprogramów"}},
        {"BEGIN x = 'ab' WHILE '' x = x + x ENDDO END", {}, {"INTERPRETE: wartość dłuższa niż 16777216 znaków"}},
        // Refused before the result is built.
        {"BEGIN x = 'a' i = '' WHILE !(i = 'xxxxxxxxxxxxx') x = x + x i = i + 'x' ENDDO x = REPLACE(x, 'a', x) END", {},
         {"INTERPRETE: REPLACE: wynik dłuższy niż 16777216 znaków"}},
    };
    for (const Case &c : cases) {
        my_record record = occurrencesOneAndThree();
        const RunResult result = run(record, QString::fromUtf8(c.script), {}, {}, 10000);
        EXPECT_EQ(result.output, c.output) << c.script;
        EXPECT_EQ(result.messages, c.messages) << c.script;
    }
}

// The message sink is empty here; TRACE must not end the run, so the IF after it still prints
// "ok".
TEST(ActRun, TraceWithoutASinkStillTakesItsValue)
{
    my_record record;
    const auto program = compiled(QStringLiteral("BEGIN TRACE('x') IF '' PRINT('ok') ENDIF END"));
    ASSERT_TRUE(program);
    ACTInterpreter interpreter(record, nullptr, {}, {});
    QStringList host;
    EXPECT_EQ(interpreter.run(*program, {}, {}, {}, host), QStringList({"ok"}));
}

// The third constructor argument supplies EXTERNAL: here it upper-cases, so EXTERNAL('słowo')
// prints "SŁOWO", Polish letters included.
TEST(ActRun, ExternalHook)
{
    my_record record;
    const auto program = compiled(QStringLiteral("BEGIN PRINT(EXTERNAL('słowo')) END"));
    ACTInterpreter interpreter(record, nullptr, [](const QString &s) { return s.toUpper(); }, {});
    QStringList host;
    EXPECT_EQ(interpreter.run(*program, {}, {}, {}, host), QStringList({"SŁOWO"}));
}

// runEventSections runs, in file order, each section whose event and pattern both match. It passes
// <name> captures as variables, read as PODPOLE, NR, A and X in the scripts, and the record name
// as REKORD. On 245Z.1.1.3.1, <podpole> takes "Z" and <nr> takes "3". On 100A.1, <a> takes the
// shortest run, empty, and & takes "A.1", so A prints empty. On 100AB.1, & takes nothing and <x>
// takes "AB".
TEST(ActEventSections, RunEverySectionOfTheEventWhoseNameMatches)
{
    QStringList messages;
    const Sections sections = compileEventLines(splitScriptLines(QStringLiteral(
        "[ENTER 245<podpole>.1.1.<nr>.1]\n"
        "BEGIN PRINT('wejście ' + PODPOLE + ' ' + NR) PODPOLE = 'zmienione' END\n"
        "[EXIT 245*]\n"
        "BEGIN PRINT('wyjście') END\n"
        "[ENTER *]\n"
        "BEGIN PRINT('każde ' + REKORD) END\n"
        "[ENTER 100<a>&]\n"
        "BEGIN PRINT(A + '|' + x) END\n"
        "[CHANGE 100&<x>.1]\n"
        "BEGIN PRINT('x=' + X) END\n")),
        QStringLiteral("ACT-A.TMP"), [&](const QString &m) { messages << m; });
    // Any compile message would leave the section list incomplete, so the test stops here.
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    my_record record = occurrencesOneAndThree();
    const auto sink = [&](const QString &m) { messages << m; };
    EXPECT_EQ(runEventSections(sections, Enter, QStringLiteral("245Z.1.1.3.1"), QStringLiteral("A0001"), record, nullptr, {}, sink),
              QStringList({"wejście Z 3", "każde A0001"}));
    EXPECT_EQ(runEventSections(sections, Exit, QStringLiteral("245Z.1.1.3.1"), QString(), record, nullptr, {}, sink),
              QStringList({"wyjście"}));
    // The capture "&" without a name does not reach the script's own variable x.
    EXPECT_EQ(runEventSections(sections, Enter, QStringLiteral("100A.1"), QString(), record, nullptr, {}, sink),
              QStringList({"każde ", "|*** brak wartości ***"}));
    // A "&" of the pattern's own before a named capture does not shift the values.
    EXPECT_EQ(runEventSections(sections, Change, QStringLiteral("100AB.1"), QString(), record, nullptr, {}, sink),
              QStringList({"x=AB"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Recursion through nested IFs with a ten-million-step budget must end the run with a single
// message starting "INTERPRETE: przekroczono" and no output, while the process carries on.
TEST(ActRun, DeepNestingEndsTheRunInsteadOfTheProgram)
{
    my_record record;
    const RunResult result = run(record, QStringLiteral("PROCEDURE p BEGIN IF '' IF '' p ENDIF ENDIF END BEGIN p END"), {}, {}, 10'000'000);
    EXPECT_TRUE(result.output.isEmpty());
    ASSERT_EQ(result.messages.size(), 1);
    EXPECT_TRUE(result.messages[0].startsWith(QStringLiteral("INTERPRETE: przekroczono"))) << result.messages[0].toStdString();
}
