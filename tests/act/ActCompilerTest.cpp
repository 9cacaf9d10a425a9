/*
 * Tests the ACT compiler on texts, files and form event sections. A compile returns the program
 * and hands each message to a callback; the program is null after a syntax error, while include
 * problems are reported and skipped, so tests compare both the exact Polish messages and the
 * emitted instructions. Syntax errors come as pairs: the source name with the token expected and
 * the one found, then the line number and the line. Included files are written into temporary
 * folders to check nesting, cycles and how far server form programs may reach.
 */
#include "act/ActCompiler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Act;

namespace {

// What compileText returned, with every message its callback received, in order.
struct Compiled
{
    std::shared_ptr<const Program> program;
    QStringList messages;
};

// Compiles under the name 't.act', which opens each error message; with listing the compiler also
// reports its variable table.
Compiled compile(const QString &text, const QStringList &hostNames = {}, bool listing = false)
{
    Compiled result;
    result.program = compileText(text, hostNames, QStringLiteral("t.act"), listing,
                                 [&](const QString &message) { result.messages << message; });
    return result;
}

// ASSERT in a void helper only returns from the helper, so a file that fails to open lets the test
// go on and fail at a later check.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ActCompiler, EveryMessageWithItsLine)
{
    struct Case
    {
        const char *script;
        QStringList messages;
    };
    // In an error case both the expected token and the one found are quoted; a missing '=' or '('
    // leaves the next token to be read as a statement, giving a second pair. An unclosed string
    // runs to the end of the text, swallowing END, which is then reported missing.
    const Case cases[] = {
        {"x = 'a'\nEND", {"t.act: Spodziewany BEGIN [jest: x]", "Linia 1: \"x = 'a'\""}},
        {"BEGIN\nx = 'a'", {"t.act: Spodziewany END [jest: ]", "Linia 2: \"x = 'a'\""}},
        {"PROCEDURE IF BEGIN END BEGIN END",
         {"t.act: Spodziewana nazwa podprogramu [jest: IF]", "Linia 1: \"PROCEDURE IF BEGIN END BEGIN END\""}},
        {"PROCEDURE p PRINT('x') END BEGIN END",
         {"t.act: Spodziewany BEGIN (podprogram} [jest: PRINT]", "Linia 1: \"PROCEDURE p PRINT('x') END BEGIN END\""}},
        {"BEGIN WHILE '' PRINT('x') END", {"t.act: Spodziewane ENDDO [jest: END]", "Linia 1: \"BEGIN WHILE '' PRINT('x') END\""}},
        {"BEGIN IF '' ELSE END", {"t.act: Spodziewane ENDIF [jest: END]", "Linia 1: \"BEGIN IF '' ELSE END\""}},
        {"BEGIN x 'a' END",
         {"t.act: Spodziewany znak przypisania [jest: 'a']", "Linia 1: \"BEGIN x 'a' END\"",
          "t.act: Błędna instrukcja 'a' [jest: 'a']", "Linia 1: \"BEGIN x 'a' END\""}},
        {"BEGIN EDYTOWALNE END", {"t.act: Spodziewany znak przypisania [jest: END]", "Linia 1: \"BEGIN EDYTOWALNE END\""}},
        {"BEGIN POZYCJA END", {"t.act: Spodziewany znak przypisania wartości [jest: END]", "Linia 1: \"BEGIN POZYCJA END\""}},
        {"BEGIN POLE END", {"t.act: Spodziewany znak przypisania polu wartości [jest: END]", "Linia 1: \"BEGIN POLE END\""}},
        {"BEGIN\n  OR\nEND", {"t.act: Błędna instrukcja OR [jest: OR]", "Linia 2: \"  OR\""}},
        {"BEGIN x = 5 END", {"t.act: Błędne wyrażenie 5 [jest: 5]", "Linia 1: \"BEGIN x = 5 END\""}},
        {"BEGIN PRINT 'a' END", {"t.act: Spodziewany  ( [jest: 'a']", "Linia 1: \"BEGIN PRINT 'a' END\"",
                                 "t.act: Błędna instrukcja 'a' [jest: 'a']", "Linia 1: \"BEGIN PRINT 'a' END\""}},
        {"BEGIN x = UP 'a' END", {"t.act: Spodziewany  ( [jest: 'a']", "Linia 1: \"BEGIN x = UP 'a' END\"",
                                  "t.act: Błędna instrukcja 'a' [jest: 'a']", "Linia 1: \"BEGIN x = UP 'a' END\""}},
        // Too few and too many arguments.
        {"BEGIN x = HEAD('a') END", {"t.act: Spodziewany przecinek [jest: )]", "Linia 1: \"BEGIN x = HEAD('a') END\""}},
        {"BEGIN x = UP('a', 'b') END", {"t.act: Spodziewany ) [jest: ,]", "Linia 1: \"BEGIN x = UP('a', 'b') END\""}},
        {"BEGIN x = ('a' END", {"t.act: Spodziewany ) [jest: END]", "Linia 1: \"BEGIN x = ('a' END\""}},
        {"BEGIN x = 'unclosed END", {"t.act: Błędne wyrażenie 'unclosed END [jest: 'unclosed END]", "Linia 1: \"BEGIN x = 'unclosed END\"",
                                     "t.act: Spodziewany END [jest: ]", "Linia 1: \"BEGIN x = 'unclosed END\""}},
    };
    // No case may yield a program, even where one pair is the only message.
    for (const Case &c : cases) {
        const Compiled result = compile(QString::fromUtf8(c.script));
        EXPECT_EQ(result.messages, c.messages) << c.script;
        EXPECT_FALSE(result.program) << c.script;
    }
}

TEST(ActCompiler, AScriptWithErrorsReportsThemAllAndGivesNoProgram)
{
    // Reading goes on after each error: the missing ')' is reported at q, and q = 2 is still
    // parsed and gets its own pair, so three pairs in all; y = 'ok' is fine.
    const Compiled result = compile(QStringLiteral("BEGIN\n x = 1\n y = 'ok'\n PRINT(z\n q = 2\nEND"));
    EXPECT_FALSE(result.program);
    // Even indexes are the error texts, odd ones their lines, which this test checks only for the
    // third pair.
    ASSERT_EQ(result.messages.size(), 6) << result.messages.join(u'\n').toStdString();
    EXPECT_EQ(result.messages[0], QStringLiteral("t.act: Błędne wyrażenie 1 [jest: 1]"));
    EXPECT_EQ(result.messages[2], QStringLiteral("t.act: Spodziewany ) [jest: q]"));
    EXPECT_EQ(result.messages[3], QStringLiteral("Linia 5: \" q = 2\""));
    EXPECT_EQ(result.messages[4], QStringLiteral("t.act: Błędne wyrażenie 2 [jest: 2]"));
}

TEST(ActCompiler, TokensStringsAndComments)
{
    // Braces make a comment over lines; a backslash and a decimal code add a character to a
    // string, joining string parts into one constant; words are case-insensitive; the text after
    // the final END is not read.
    const Compiled result = compile(QStringLiteral("{ a comment\n over lines } begin x = 'it'\\39's' + 'A'\\13\\10'B' + \\185 end after END"));
    ASSERT_TRUE(result.program) << result.messages.join(u'\n').toStdString();
    const Instructions &main = result.program->main;
    // Only main[0], main[1], main[3] and main[5] are checked.
    ASSERT_EQ(main.size(), 6u);
    EXPECT_EQ(main[0].text, QStringLiteral("it's"));
    EXPECT_EQ(main[1].text, QStringLiteral("A\r\nB"));
    EXPECT_EQ(main[3].text, QStringLiteral("ą")); // codes below 256 are Windows-1250 bytes
    EXPECT_EQ(main[5].op, Op::Assign);
    // Lower-case words are the same keywords, functions and variables.
    EXPECT_TRUE(compile(QStringLiteral("begin X = up(x) if x = 'A' print(x) endif end")).program);
}

// Variables are numbered from 1: the built-in LP, HEADER and REKORD, then the host's names
// upper-cased in the order given, then procedures and script variables as first met. Names ignore
// case, so the script's 'rok' is the host's 'Rok' at 5.
TEST(ActCompiler, VariablesAreNumberedHostNamesFirst)
{
    const Compiled result = compile(QStringLiteral("PROCEDURE pokaz BEGIN PRINT(tytul) END\nBEGIN tytul = rok pokaz autor = tytul END"),
                                    {QStringLiteral("pole"), QStringLiteral("Rok")}, true);
    ASSERT_TRUE(result.program);
    EXPECT_EQ(result.program->variableNames,
              QStringList({"LP", "HEADER", "REKORD", "POLE", "ROK", "POKAZ", "TYTUL", "AUTOR"}));
    // hostVariables counts only the names passed in, not the three built-in ones.
    EXPECT_EQ(result.program->hostVariables, 2);
    EXPECT_EQ(result.messages, QStringList({"** t.act **", "1: LP", "2: HEADER", "3: REKORD", "4: POLE", "5: ROK", "6: POKAZ",
                                            "7: TYTUL", "8: AUTOR"}));
    // "pokaz" alone is a call once declared.
    EXPECT_EQ(result.program->main[2].op, Op::Call);
    // A call refers to the procedure by its variable number, the 6 of POKAZ.
    EXPECT_EQ(result.program->main[2].number, 6);
}

TEST(ActCompiler, NestingBeyondAnyRealScriptIsReported)
{
    // 5000 nested IFs are refused with one message pair and no program.
    const Compiled blocks = compile(QStringLiteral("BEGIN ") + QStringLiteral("IF '' ").repeated(5000) + QStringLiteral("ENDIF ").repeated(5000) + QStringLiteral("END"));
    EXPECT_FALSE(blocks.program);
    ASSERT_EQ(blocks.messages.size(), 2);
    EXPECT_TRUE(blocks.messages[0].startsWith(QStringLiteral("t.act: Za głębokie zagnieżdżenie instrukcji"))) << blocks.messages[0].toStdString();
    // 100000 open brackets likewise give one pair; their wording is not checked.
    const Compiled brackets = compile(QStringLiteral("BEGIN x = ") + QStringLiteral("(").repeated(100000) + QStringLiteral(" END"));
    EXPECT_FALSE(brackets.program);
    EXPECT_EQ(brackets.messages.size(), 2);
}

TEST(ActCompiler, OperatorsApplyLeftToRight)
{
    // No precedence between + and =: this compiles as ('a' + 'b') = 'ab', operands before their
    // operator, Concat before Equal, then the assignment.
    const Compiled result = compile(QStringLiteral("BEGIN x = 'a' + 'b' = 'ab' END"));
    ASSERT_TRUE(result.program);
    const Instructions &main = result.program->main;
    ASSERT_EQ(main.size(), 6u);
    EXPECT_EQ(main[2].op, Op::Concat);
    EXPECT_EQ(main[4].op, Op::Equal);
}

TEST(ActCompiler, SumsThatBeginWithTheirOwnVariableGrowInPlace)
{
    struct Case
    {
        const char *statement;
        bool inPlace;
    };
    // The flag is set only for x = x + ... with x first, read nowhere else in the expression, the
    // whole right side a sum that adds something, and x a script variable, not the host's.
    const Case cases[] = {
        {"x = x + 'a'", true},
        {"x = x + SUBFIELD(y, 'a') + ';'", true},
        {"x = x + ('a' = y) + UP(POLE)", true},
        {"x = x", false},                      // nothing added
        {"x = x + 'a' = 'b'", false},          // the sum is compared
        {"x = x + SUBFIELD(x, 'a')", false},   // x read again
        {"x = SUBFIELD(x, 'a') + 'b'", false}, // x is an argument
        {"x = 'a' + x", false},
        {"x = !x + 'a'", false},
        {"y = x + 'a'", false},
        {"pole = pole + 'a'", false},          // the host's variable
    };
    for (const Case &c : cases) {
        const Compiled result = compile(QStringLiteral("BEGIN ") + QString::fromUtf8(c.statement) + QStringLiteral(" END"),
                                        {QStringLiteral("pole")});
        ASSERT_TRUE(result.program) << c.statement;
        const Instructions &main = result.program->main;
        ASSERT_FALSE(main.empty());
        // The flag is looked for in any instruction, so the test does not tie it to one place.
        bool moved = false;
        for (const Instruction &instruction : main)
            moved = moved || instruction.moveOut;
        EXPECT_EQ(moved, c.inPlace) << c.statement;
    }
}

TEST(ActCompiler, IncludedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("wspolne"));
    // '[PLIK name]' splices a file's text in place; names resolve against the including file's
    // folder, so a.act finds b.act beside it in wspolne.
    writeFile(dir.filePath(QStringLiteral("main.act")),
              "BEGIN\r\n  [PLIK wspolne/a.act]\r\n  PRINT('main')\r\n  [PLIK brak.act]\r\nEND\r\n");
    // Nested, relative to the file that includes; Windows-1250 text.
    writeFile(dir.filePath(QStringLiteral("wspolne/a.act")), "PRINT('a \xB3')\r\n[PLIK b.act]\r\n");
    writeFile(dir.filePath(QStringLiteral("wspolne/b.act")), "PRINT('b') x = 7\r\n");
    QStringList messages;
    // The error inside b.act carries b's own name and line, and a missing include is reported with
    // the includer's full path.
    const auto program = compileFile(dir.filePath(QStringLiteral("main.act")), {}, false, [&](const QString &m) { messages << m; });
    // The syntax error in b.act, not the missing include, is why no program is given here.
    EXPECT_FALSE(program);
    EXPECT_EQ(messages, QStringList({QStringLiteral("b.act: Błędne wyrażenie 7 [jest: 7]"),
                                     QStringLiteral("Linia 1: \"PRINT('b') x = 7\""),
                                     dir.filePath(QStringLiteral("main.act")) + QStringLiteral(": brak pliku \"brak.act\"")}))
        << messages.join(u'\n').toStdString();

    writeFile(dir.filePath(QStringLiteral("wspolne/b.act")), "PRINT('b')\r\n");
    messages.clear();
    const auto fixed = compileFile(dir.filePath(QStringLiteral("main.act")), {}, false, [&](const QString &m) { messages << m; });
    ASSERT_TRUE(fixed);
    // Each PRINT of a constant takes two instructions, so six are a's, b's and main's PRINTs in
    // that order, and main[0] shows the byte read as Windows-1250.
    ASSERT_EQ(fixed->main.size(), 6u);
    EXPECT_EQ(fixed->main[0].text, QStringLiteral("a ł"));
    EXPECT_EQ(fixed->main[2].text, QStringLiteral("b"));
    EXPECT_EQ(messages.size(), 1); // the missing include, reported and skipped
}

TEST(ActCompiler, IncludeCyclesAreReportedAndSkipped)
{
    QTemporaryDir dir;
    // Each include of a file already being included is reported and skipped; the rest still
    // compiles.
    writeFile(dir.filePath(QStringLiteral("self.act")), "BEGIN\n[PLIK self.act]\nPRINT('x')\nEND\n");
    writeFile(dir.filePath(QStringLiteral("a.act")), "[PLIK b.act]\nPRINT('a')\n");
    writeFile(dir.filePath(QStringLiteral("b.act")), "[PLIK a.act]\nPRINT('b')\n");
    writeFile(dir.filePath(QStringLiteral("cycle.act")), "BEGIN\n[PLIK a.act]\nEND\n");
    QStringList messages;
    const auto self = compileFile(dir.filePath(QStringLiteral("self.act")), {}, false, [&](const QString &m) { messages << m; });
    ASSERT_TRUE(self);
    // Only PRINT('x') is left, as two instructions.
    EXPECT_EQ(self->main.size(), 2u);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral(": plik dołącza sam siebie \"self.act\"")));
    messages.clear();
    const auto cycle = compileFile(dir.filePath(QStringLiteral("cycle.act")), {}, false, [&](const QString &m) { messages << m; });
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->main.size(), 4u); // b's PRINT, then a's
    // cycle.act includes a, a includes b, and b's include of a comes round again, so the message
    // names b.act as the includer and a.act as the file.
    EXPECT_EQ(messages, QStringList({QStringLiteral("b.act: plik dołącza sam siebie \"a.act\"")}));
}

// A form program file from the server ("ACT-" + kind + ".TMP" in the working folder) tries to
// include files outside its folder: by "..", by an absolute name, through a link. Each include is
// refused with a message and nothing of those files becomes program text; an include inside the
// folder still works. A script the user chose is not confined.
TEST(ActCompiler, ServerProgramsIncludeOnlyFromTheirOwnFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("praca"));
    writeFile(dir.filePath(QStringLiteral("sekret.act")), "PRINT('sekret')\r\n");
    const QString secret = dir.filePath(QStringLiteral("sekret.act"));
    // The link's own name lies inside praca while its target is outside; the include is still
    // refused below, so the check goes by where the link leads.
    ASSERT_TRUE(QFile::link(secret, dir.filePath(QStringLiteral("praca/link.act"))));
    writeFile(dir.filePath(QStringLiteral("praca/wspolne.act")), "PRINT('wspolne')\r\n");
    const QString program = dir.filePath(QStringLiteral("praca/ACT-U.TMP"));
    // One ENTER section whose five includes try '..', the absolute path, the link, a path leaving
    // through a subfolder, and last a file in the folder.
    writeFile(program, ("[ENTER 245*]\r\nBEGIN\r\n  [PLIK ../sekret.act]\r\n  [PLIK " + secret.toUtf8()
                        + "]\r\n  [PLIK link.act]\r\n  [PLIK podfolder/../../sekret.act]\r\n  [PLIK wspolne.act]\r\nEND\r\n")
                           .constData());
    QStringList messages;
    const Sections sections = compileEventFile(program, [&](const QString &m) { messages << m; });
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_TRUE(sections[0].program);
    // Only the include inside the folder: PRINT('wspolne'), then the end.
    ASSERT_EQ(sections[0].program->main.size(), 2u);
    EXPECT_EQ(sections[0].program->main[0].text, QStringLiteral("wspolne"));
    // Each refusal names the program file and the include as written, in the order of the
    // includes, and does not withhold the program.
    const QString refused = program + QStringLiteral(": niedozwolona nazwa pliku dołączanego \"");
    EXPECT_EQ(messages, QStringList({refused + QStringLiteral("../sekret.act\""), refused + secret + u'"',
                                     refused + QStringLiteral("link.act\""), refused + QStringLiteral("podfolder/../../sekret.act\"")}))
        << messages.join(u'\n').toStdString();

    // Lines that were never a file (a report's or criterion's program) include nothing at all.
    messages.clear();
    // With no file behind the lines, even a plain name is refused, and the message carries the
    // name given in place of a path.
    compileEventLines({QStringLiteral("[ENTER *]"), QStringLiteral("BEGIN"), QStringLiteral("[PLIK wspolne.act]"), QStringLiteral("END")},
                      QStringLiteral("Autor"), [&](const QString &m) { messages << m; });
    EXPECT_EQ(messages, QStringList{QStringLiteral("Autor: niedozwolona nazwa pliku dołączanego \"wspolne.act\"")});

    // The user's own script may include what it likes.
    writeFile(dir.filePath(QStringLiteral("praca/import.apr")), "BEGIN\r\n[PLIK ../sekret.act]\r\nEND\r\n");
    messages.clear();
    // compileFile with a user's script follows the '..' that the event file was refused.
    const auto own = compileFile(dir.filePath(QStringLiteral("praca/import.apr")), {}, false, [&](const QString &m) { messages << m; });
    ASSERT_TRUE(own) << messages.join(u'\n').toStdString();
    EXPECT_EQ(own->main[0].text, QStringLiteral("sekret"));
}

TEST(ActCompiler, MissingAndUnnamedFiles)
{
    QStringList messages;
    const auto sink = [&](const QString &m) { messages << m; };
    // An empty name and a missing file each give one message with no line, and no program.
    EXPECT_FALSE(compileFile(QString(), {}, false, sink));
    EXPECT_FALSE(compileFile(QStringLiteral("/nonexistent/x.act"), {}, false, sink));
    EXPECT_EQ(messages, QStringList({"Pusta nazwa pliku skryptu", "Brak pliku \"/nonexistent/x.act\""}));
}

TEST(ActCompiler, EventSections)
{
    // splitScriptLines cuts the text into lines; compileEventLines starts a section at each
    // bracketed event line and compiles what follows up to the next. Text after a section's END is
    // not read, a section with errors keeps its event with no program, and a malformed pattern
    // gives a message without a line.
    const QStringList lines = splitScriptLines(QStringLiteral(
        "{ Programy formularza }\n"
        "\n"
        "[ENTER 245<podpole>.1.1.<nr>.1]\n"
        "BEGIN PRINT(PODPOLE + NR) END\n"
        "[SHOW PODGLAD] [CHANGE x]\n"
        "PROCEDURE p BEGIN END\n"
        "BEGIN p END trailing text is not read\n"
        "[EXIT 100]\n"
        "BEGIN x = 1 END\n"
        "[HELP 1>00<a>]\n"
        "BEGIN END\n"
        "[CHANGE *]\n"
        "BEGIN END\n"));
    QStringList messages;
    const Sections sections = compileEventLines(lines, QStringLiteral("ACT-A.TMP"), [&](const QString &m) { messages << m; });
    // Five event lines give five sections; the line with SHOW and CHANGE makes one.
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].event, Enter);
    // Each '<name>' in the pattern becomes '&', so '245<podpole>.1.1.<nr>.1' keeps its digits and
    // dots around two captures.
    EXPECT_EQ(sections[0].pattern, QStringLiteral("245&.1.1.&.1"));
    EXPECT_EQ(sections[0].captureNames, QStringList({"PODPOLE", "NR"}));
    ASSERT_TRUE(sections[0].program);
    // Captures become variables upper-cased, right after the three built-in ones, at indexes 3 and
    // 4.
    EXPECT_EQ(sections[0].program->variableNames.mid(3, 2), QStringList({"PODPOLE", "NR"}));
    // Of several event words the last in the order ENTER, CHANGE, EXIT, HELP, SHOW counts.
    EXPECT_EQ(sections[1].event, Show);
    EXPECT_EQ(sections[1].pattern, QStringLiteral("PODGLAD"));
    EXPECT_TRUE(sections[1].program);
    EXPECT_EQ(sections[2].event, Exit);
    EXPECT_FALSE(sections[2].program);
    EXPECT_EQ(sections[3].event, Help);
    EXPECT_FALSE(sections[3].program);
    EXPECT_EQ(sections[4].event, Change);
    EXPECT_TRUE(sections[4].program);
    EXPECT_EQ(messages, QStringList({"ACT-A.TMP: Błędne wyrażenie 1 [jest: 1]", "Linia 9: \"BEGIN x = 1 END\"",
                                     "Błąd we wzorcu \"1>00<a>\""}));
}
