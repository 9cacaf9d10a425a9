#include "records/model/RecordTexts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// A transfer line as the test tables write it: "*" first for a read-only one.
QString written(const RecordTexts::TransferLine &line)
{
    return (line.readOnly ? QStringLiteral("*") : QString()) + line.name.toString() + u'=' + line.value.toString();
}

} // namespace

TEST(TransferText, LinesThatNameVariables)
{
    struct Case {
        const char *text;
        std::vector<const char *> lines; // as written(): "*" name "=" value
    };
    const Case cases[] = {
        // The first "=" ends the name; the rest, "=" included, is the value.
        {"*245Z.1.1.1.1=^aTitle=x", {"*245Z.1.1.1.1=^aTitle=x"}},
        {"a==", {"a=="}},
        // Empty lines and lines without "=" are skipped.
        {"a=1\r\rb=2", {"a=1", "b=2"}},
        {"a=1\rbez znaku\rb=2", {"a=1", "b=2"}},
        {"*", {}},
        {"", {}},
        {"\r\r", {}},
        // No separator is needed after the last line, and one there opens no further line.
        {"a=1\rb=2\r", {"a=1", "b=2"}},
        {"a=1\rb=2", {"a=1", "b=2"}},
        // Empty values and empty names are kept as the server wrote them.
        {"a=", {"a="}},
        {"=x", {"=x"}},
        {"*=", {"*="}},
        // Only the first "*" is the mark.
        {"**a=1", {"**a=1"}},
        // Repeated names stay two lines.
        {"a=1\ra=2", {"a=1", "a=2"}},
        // CR alone separates lines: an LF belongs to the text around it.
        {"a=1\r\nb=2", {"a=1", "\nb=2"}},
        {"a=x\ny", {"a=x\ny"}},
        {"245Z.1.1.1.1=^aZażółć gęślą jaźń", {"245Z.1.1.1.1=^aZażółć gęślą jaźń"}},
    };
    for (const Case &c : cases) {
        const QString text = q(c.text);
        const std::vector<RecordTexts::TransferLine> lines = RecordTexts::readTransferText(text);
        std::vector<QString> got;
        for (const auto &line : lines)
            got.push_back(written(line));
        std::vector<QString> expected;
        for (const char *line : c.lines)
            expected.push_back(q(line));
        EXPECT_EQ(got, expected) << c.text;
    }
    const QString text = QStringLiteral("**a=1");
    const auto lines = RecordTexts::readTransferText(text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].readOnly);
    EXPECT_EQ(lines[0].name, u"*a");
}

TEST(ErrorText, ReadInPairs)
{
    struct Case {
        const char *text;
        std::vector<std::pair<const char *, const char *>> errors;
    };
    const Case cases[] = {
        {"Brak tytułu\r245Z*\rZły rok\r008Z*", {{"Brak tytułu", "245Z*"}, {"Zły rok", "008Z*"}}},
        // A last message without its spec line gets an empty spec.
        {"Brak tytułu\r245Z*\rRekord niepełny", {{"Brak tytułu", "245Z*"}, {"Rekord niepełny", ""}}},
        {"Rekord niepełny", {{"Rekord niepełny", ""}}},
        {"", {}},
        // A final CR ends the last line; it opens no new one.
        {"Brak tytułu\r245Z*\r", {{"Brak tytułu", "245Z*"}}},
        // An empty line is a line: here an empty spec.
        {"A\r\rB\r*", {{"A", ""}, {"B", "*"}}},
        {"Uwaga\x1bpoz=3\r100Z*|110Z*", {{"Uwaga\x1bpoz=3", "100Z*|110Z*"}}},
    };
    for (const Case &c : cases) {
        const auto errors = RecordTexts::readErrorText(q(c.text));
        ASSERT_EQ(errors.size(), c.errors.size()) << c.text;
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].message, q(c.errors[i].first)) << c.text;
            EXPECT_EQ(errors[i].fieldSpec, q(c.errors[i].second)) << c.text;
        }
    }
}

TEST(LineBreakMarks, EveryLineBreakBecomesEscSlash)
{
    const std::pair<const char *, const char *> cases[] = {
        {"jeden\rdwa", "jeden\x1b/dwa"},
        {"jeden\r\ndwa", "jeden\x1b/dwa"},
        {"jeden\ndwa", "jeden\x1b/dwa"},
        {"\r\r\n\n", "\x1b/\x1b/\x1b/"},
        {"\n\r", "\x1b/\x1b/"},
        {"koniec\r", "koniec\x1b/"},
        {"już\x1b/oznaczone", "już\x1b/oznaczone"},
        {"", ""},
    };
    for (const auto &[value, marked] : cases)
        EXPECT_EQ(RecordTexts::withLineBreakMarks(q(value)), q(marked)) << value;
}
