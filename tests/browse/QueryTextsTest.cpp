// The query texts the client writes, as tables of cases written out by hand: the blanks around
// the match codes and operators are kept exactly, so where two meet there are two.
#include "browse/query/QueryTexts.h"

#include <gtest/gtest.h>

using namespace QueryTexts;

namespace {

// In the parameter text given to expressionFromParameter, ESC followed by '1' becomes an escaped
// '|'.
const QString kEsc = QString(QChar(27));

} // namespace

TEST(QueryTexts, SortPrefix)
{
    // With sorting on, the prefix is SORTUJ, the quoted index name and one trailing blank. An
    // empty name still gives empty quotes; sorting off gives nothing.
    EXPECT_EQ(sortPrefix(true, QStringLiteral("Autor")), QStringLiteral("SORTUJ \"Autor\" "));
    EXPECT_EQ(sortPrefix(true, QString()), QStringLiteral("SORTUJ \"\" "));
    EXPECT_EQ(sortPrefix(false, QStringLiteral("Autor")), QString());
}

TEST(QueryTexts, Quoting)
{
    struct Case {
        const char *typed;
        const char *sent;
    };
    // quoted puts a backslash before the quote, '|', '#', '&', the parentheses and the backslash
    // itself, and leaves letters and blanks alone.
    const Case cases[] = {
        {"Pan Tadeusz", "Pan Tadeusz"},
        {"a\"b", "a\\\"b"},
        {"x|y", "x\\|y"},
        {"#&()", "\\#\\&\\(\\)"},
        // A pattern ending in a backslash cannot escape the closing quote.
        {"C:\\", "C:\\\\"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(quoted(QString::fromUtf8(c.typed)), QString::fromUtf8(c.sent)) << c.typed;
    // quotedParameterList quotes the whole list and escapes the inner quote, but leaves its '|'
    // separators as they are.
    EXPECT_EQ(quotedParameterList(QStringLiteral("C.1|a\"b|")), QStringLiteral("\"C.1|a\\\"b|\""));
}

TEST(QueryTexts, ElementaryExpression)
{
    ElementaryExpression expression;
    // Patterns that are all empty add nothing and report false, so the text stays empty.
    EXPECT_FALSE(expression.add(Operator::Or, Match::Word, {QString(), QString()}));
    EXPECT_EQ(expression.text(), QString());

    // Empty patterns among others are skipped. "a" and "b" give two terms joined by LUB with
    // blanks on both sides, so two blanks meet at each join.
    ASSERT_TRUE(expression.add(Operator::Or, Match::Word, {QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(expression.text(), QStringLiteral(" SŁOWO \"a\"  LUB  SŁOWO \"b\""));

    // Adding under a different operator wraps everything so far in parentheses first, keeping its
    // leading blank, and then appends " I " and the new term.
    ASSERT_TRUE(expression.add(Operator::And, Match::Equal, {QStringLiteral("c")}));
    EXPECT_EQ(expression.text(), QStringLiteral("( SŁOWO \"a\"  LUB  SŁOWO \"b\")  I  RÓWNY \"c\""));

    ElementaryExpression except;
    // Except as the first term has nothing to subtract from, so the text starts with DOWOLNY.
    ASSERT_TRUE(except.add(Operator::Except, Match::Beginning, {QStringLiteral("x")}));
    EXPECT_EQ(except.text(), QStringLiteral("DOWOLNY  OPRÓCZ  POCZĄTEK \"x\""));

    ElementaryExpression ok;
    // addForOk joins with single blanks around LUB, where add puts two.
    ok.addForOk(Match::Number, {QStringLiteral("1990"), QStringLiteral("1995-2000")});
    EXPECT_EQ(ok.text(), QStringLiteral(" LICZBA \"1990\" LUB LICZBA \"1995-2000\""));

    ElementaryExpression special;
    // The pattern text goes through quoted, so the quote and '|' arrive escaped.
    special.add(Operator::Or, Match::Pattern, {QStringLiteral("a\"b|c")});
    EXPECT_EQ(special.text(), QStringLiteral(" WZORZEC \"a\\\"b\\|c\""));
}

TEST(QueryTexts, CriteriaAndIndexQueries)
{
    // The index name is quoted, one blank follows, and the expression's own leading blank makes
    // two.
    EXPECT_EQ(criterionQuery(QStringLiteral("Tytuł"), QStringLiteral(" SŁOWO \"perl\"")),
              QStringLiteral("\"Tytuł\"  SŁOWO \"perl\""));
    // With no parameters, the index criterion is a sort by that index with empty sort quotes.
    EXPECT_EQ(indexCriterionQuery(QStringLiteral("Nowości")), QStringLiteral("SORTUJ \"\" \"Nowości\""));
    // The blanks after 1990 are dropped before the list is quoted.
    EXPECT_EQ(indexCriterionQuery(QStringLiteral("Rok"), QStringLiteral("OD|1990  |DO|2000|")),
              QStringLiteral("\"Rok\" \"OD|1990|DO|2000|\""));
    // The description keeps the quoted name, then only the values, each quoted and followed by a
    // blank.
    EXPECT_EQ(indexCriterionDescription(QStringLiteral("Rok"), QStringLiteral("OD|1990  |DO|2000|")),
              QStringLiteral("\"Rok\"\"1990\" \"2000\" "));
    EXPECT_EQ(expressionFromParameter(QStringLiteral(" SŁOWO \"a") + kEsc + QStringLiteral("1b\"")),
              QStringLiteral(" SŁOWO \"a\\|b\""));
    EXPECT_EQ(indexItemPart(QStringLiteral("Autor"), QStringLiteral("POCZĄTEK"), QStringLiteral("Wall")),
              QStringLiteral("\"Autor\" POCZĄTEK \"Wall\""));
    // An empty value gives no part at all, so the criterion is left out.
    EXPECT_EQ(indexItemPart(QStringLiteral("Autor"), QStringLiteral("POCZĄTEK"), QString()), QString());
    // Parts are joined with " * ".
    EXPECT_EQ(joinCriteriaParts({QStringLiteral("\"A\" RÓWNY \"x\""), QStringLiteral("\"B\"")}),
              QStringLiteral("\"A\" RÓWNY \"x\" * \"B\""));
    // Each quoted parameter list is replaced by its values, each followed by a blank.
    EXPECT_EQ(criteriaDescription(QStringLiteral("\"Autor\" POCZĄTEK \"Wall\" * \"Rok\" \"OD|1990|DO|2000|\"")),
              QStringLiteral("\"Autor\" POCZĄTEK \"Wall\" * \"Rok\" 1990 2000 "));
    // Each record number is followed by '|', all inside one REKORD quote.
    EXPECT_EQ(recordListQuery({QStringLiteral("U1"), QStringLiteral("U7")}), QStringLiteral("REKORD \"U1|U7|\""));
}

TEST(QueryTexts, CombiningByNumber)
{
    // With no expression yet, the number stands alone. Otherwise the earlier expression goes in
    // parentheses and the operator's sign follows: '/' for Except, '+' for Or, '*' for And. So
    // "(3)/7" Or 9 gives "((3)/7)+9".
    EXPECT_EQ(combineByNumber(QString(), Operator::And, QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(combineByNumber(QStringLiteral("3"), Operator::Except, QStringLiteral("7")), QStringLiteral("(3)/7"));
    EXPECT_EQ(combineByNumber(QStringLiteral("(3)/7"), Operator::Or, QStringLiteral("9")), QStringLiteral("((3)/7)+9"));
    EXPECT_EQ(combineByNumber(QStringLiteral("3"), Operator::And, QStringLiteral("4")), QStringLiteral("(3)*4"));
}

TEST(QueryTexts, Answers)
{
    struct Case {
        int count;
        QStringList strings;
        QueryAnswer::Kind kind;
        int collection;
        const char *message; // of answerMessage, or the error
    };
    // The number of strings chooses the kind. One string is an error text. Two are the collection
    // number and record count. Three add a note, and an empty note still gives a plain collection.
    // Zero or four give Nothing. A first string that is not a number gives an error naming it. The
    // noun follows the count: 1 rekord, 3 rekordy, 0 or 12 rekordów.
    const Case cases[] = {
        {1, {QStringLiteral("Błąd składni")}, QueryAnswer::Kind::Error, 0, "Błąd składni"},
        {2, {QStringLiteral("7"), QStringLiteral("12")}, QueryAnswer::Kind::Collection, 7, "Kolekcja zdalna zawiera 12 rekordów"},
        {3, {QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("Wynik obcięty")}, QueryAnswer::Kind::CollectionWithNote, 8,
         "Kolekcja zdalna zawiera 3 rekordy\r\nWynik obcięty"},
        {3, {QStringLiteral("9"), QStringLiteral("0"), QString()}, QueryAnswer::Kind::Collection, 9, "Kolekcja zdalna zawiera 0 rekordów"},
        {2, {QStringLiteral("6"), QStringLiteral("1")}, QueryAnswer::Kind::Collection, 6, "Kolekcja zdalna zawiera 1 rekord"},
        {2, {QStringLiteral("x"), QStringLiteral("1")}, QueryAnswer::Kind::Error, 0, "Niepoprawna odpowiedź serwera: x"},
        {0, {}, QueryAnswer::Kind::Nothing, 0, ""},
        {4, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, QueryAnswer::Kind::Nothing, 0, ""},
    };
    for (const Case &c : cases) {
        const QueryAnswer answer = classifyAnswer(c.count, c.strings);
        EXPECT_EQ(answer.kind, c.kind) << c.count;
        EXPECT_EQ(answer.collection, c.collection) << c.count;
        // Errors are compared by their own text and Nothing by an empty string; answerMessage is
        // checked only for collection answers.
        const QString shown = answer.kind == QueryAnswer::Kind::Error       ? answer.text
                              : answer.kind == QueryAnswer::Kind::Nothing ? QString()
                                                                            : answerMessage(answer);
        EXPECT_EQ(shown, QString::fromUtf8(c.message)) << c.count;
    }
}

#include "browse/query/QueryHistory.h"

TEST(QueryHistory, EachEntryKeepsItsOwnTextAndTheNewestRunsAgain)
{
    QueryHistory history;
    // Each entry keeps its collection number, the text shown in the list and the query that reruns
    // it.
    history.add(3, QStringLiteral("\"Tytuł\"  SŁOWO \"perl\""), QStringLiteral("\"Tytuł\"  SŁOWO \"perl\""));
    // A restored collection: its own text, not the last query's.
    history.add(5, QStringLiteral("\"wynik.num\""), QStringLiteral("REKORD \"U1|U2|\""));
    // Each line is the number, a dot and a blank, then the shown text, oldest first.
    EXPECT_EQ(history.lines(), (QStringList{QStringLiteral("3. \"Tytuł\"  SŁOWO \"perl\""), QStringLiteral("5. \"wynik.num\"")}));

    QStringList ran;
    QList<int> released;
    // This stub run always succeeds with collection 9.
    const auto run = [&ran](const QString &text) -> std::optional<int> {
        ran << text;
        return 9;
    };
    const auto release = [&released](int number) { released << number; };
    // Runs the newest entry's query, releases its old collection 5, renumbers the entry to 9 and
    // returns 9.
    EXPECT_EQ(history.rerunNewest(run, release), 9);
    EXPECT_EQ(ran, QStringList{QStringLiteral("REKORD \"U1|U2|\"")});
    EXPECT_EQ(released, QList<int>{5});
    EXPECT_EQ(history.entries().back().number, 9);
    // A failed run changes nothing.
    EXPECT_EQ(history.rerunNewest([](const QString &) { return std::optional<int>(); }, release), std::nullopt);
    EXPECT_EQ(history.entries().back().number, 9);

    // Releases the remaining collections in order, 3 and then 9, after the earlier 5, and leaves
    // the history empty.
    history.releaseAll(release);
    EXPECT_EQ(released, (QList<int>{5, 3, 9}));
    EXPECT_TRUE(history.isEmpty());
}

// A combination by number kept for another day: the numbers of the history's collections become
// their queries, in parentheses, without their sort prefixes.
TEST(QueryHistory, ACombinationTakesItsQueriesTextsInsteadOfNumbers)
{
    QueryHistory history;
    // The sort prefix holds an escaped quote, so stripping the prefix must not stop at that quote.
    history.add(3, QStringLiteral("perl"), QStringLiteral("SORTUJ \"tytu\\\"ł\" \"Tytuł\" SŁOWO \"perl\""));
    history.add(5, QStringLiteral("cgi"), QStringLiteral("SŁOWO \"cgi 3\""));
    history.add(7, QStringLiteral("(3)*5"), QStringLiteral("SORTUJ \"\" (3)*5"));
    history.add(8, QStringLiteral("plik"), QString()); // cannot run again
    // Each bare number naming an entry with a query becomes that query in parentheses. 12 names no
    // entry and 8 has no query, so both stay as they are.
    const struct {
        const char *expression;
        const char *saved;
    } cases[] = {
        {"3", "(\"Tytuł\" SŁOWO \"perl\")"},
        {"(3)*5", "((\"Tytuł\" SŁOWO \"perl\"))*(SŁOWO \"cgi 3\")"},
        {"(3) / 5+12", "((\"Tytuł\" SŁOWO \"perl\")) / (SŁOWO \"cgi 3\")+12"},
        // An earlier combination is expanded in turn.
        {"7+8", "(((\"Tytuł\" SŁOWO \"perl\"))*(SŁOWO \"cgi 3\"))+8"},
        // Quoted texts and words with digits stay as they are.
        {"\"Rok\" LICZBA \"3\" * ISBN3 * 3a", "\"Rok\" LICZBA \"3\" * ISBN3 * 3a"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(history.withQueryTexts(QString::fromUtf8(c.expression)), QString::fromUtf8(c.saved)) << c.expression;
}

TEST(FilterStates, LettersBoxesAndSummary)
{
    // Each letter gives one filter: T or t is on, N or n is off, and a capital means changeable.
    // Only as many letters are read as the count asks for.
    const auto filters = FilterStates::read(QStringLiteral("TNtn"), 3);
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_TRUE(filters[0].on && filters[0].changeable);
    EXPECT_TRUE(!filters[1].on && filters[1].changeable);
    EXPECT_TRUE(filters[2].on && !filters[2].changeable);
    auto changed = filters;
    changed[0].on = false;
    changed[1].on = true;
    // write turns the states back into letters in the same scheme.
    EXPECT_EQ(FilterStates::write(changed), QStringLiteral("NTt"));
    const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Identical states summarise as "domyślny".
    EXPECT_EQ(FilterStates::summary(names, QStringLiteral("TNt"), QStringLiteral("TNt")), QStringLiteral("domyślny"));
    // Otherwise the summary is built from the filters whose letters differ. Here A and B differ,
    // and C, unchanged, is left out.
    EXPECT_EQ(FilterStates::summary(names, QStringLiteral("TNt"), QStringLiteral("NTt")), QStringLiteral("A NIE B"));
}
