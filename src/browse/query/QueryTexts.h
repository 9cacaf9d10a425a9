#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The query texts the client writes for the server, without windows: the sort prefix, the two
// quoting flavours, the elementary window's expression, the criteria window's parts, the complex
// window's combinations by number, and the history's descriptions. The server evaluates them;
// the client passes a typed complex query through unchanged.
namespace QueryTexts {

// "SORTUJ "key" " for a chosen key, "SORTUJ "" " for "bez sortowania" (an empty key); nothing
// when the catalogue has no sort keys.
QString sortPrefix(bool catalogueHasSortKeys, const QString &key);

// A typed text put between double quotes: a backslash before each '"', '#', '&', '(', ')', '|'
// and '\' (the elementary window escapes a backslash too, so that a pattern ending in one cannot
// escape the closing quote).
QString quoted(const QString &text);
// A parameter list (identifier|value pairs) between double quotes: each '"' preceded by a
// backslash.
QString quotedParameterList(const QString &pairs);

// The match codes of the elementary window's options, with their blanks.
enum class Match { Equal, Beginning, Word, Number, Pattern };
QString matchCode(Match match);
// The operators of its buttons, with their blanks.
enum class Operator { Or, And, Except };
QString operatorText(Operator op);

// The expression memo of the elementary window: each button adds the non-empty pattern lines.
class ElementaryExpression
{
public:
    // Adds the lines with the operator and match code; false (and nothing changes) when no line
    // holds text, so that the pattern memo keeps what it holds.
    bool add(Operator op, Match match, const QStringList &lines);
    // "OK" on a blank expression adds the lines with a bare "LUB" first.
    void addForOk(Match match, const QStringList &lines);
    const QString &text() const { return m_text; }
    void setText(QString text) { m_text = std::move(text); }
    bool isBlank() const { return m_text.trimmed().isEmpty(); }

private:
    QString part(const QString &op, Match match, const QStringList &lines) const;
    QString m_text;
};

// Criterion name in double quotes, a blank, and the expression: the query of the elementary
// window and of a criterion asked through its parameter window (after the sort prefix).
QString criterionQuery(const QString &criterion, const QString &expression);
// An INDEX criterion without parameters: always the prefix for "bez sortowania".
QString indexCriterionQuery(const QString &criterion);
// An INDEX criterion with parameters: the pairs (values trimmed on the right) in quotes.
QString indexCriterionQuery(const QString &criterion, const QString &pairs);
// Its history description: the name in quotes, then each value in quotes and a blank.
QString indexCriterionDescription(const QString &criterion, const QString &pairs);

// "Q.1" of a criterion's parameter window as the expression: ESC "1" becomes "\|".
QString expressionFromParameter(const QString &value);

// The complex window's double click on history number n: the edit becomes n, or
// "(" + edit + ")" + op + n with op "+", "*" or "/".
QString combineByNumber(const QString &edit, Operator op, const QString &number);

// The criteria window's parts, joined with " * ".
QString joinCriteriaParts(const QStringList &parts);
// Its index item's part: name in quotes, blank, code, blank, the quoted text; none for no text.
QString indexItemPart(const QString &criterion, const QString &code, const QString &text);
// The history description of a criteria-window query: the query without its sort prefix, each
// quoted parameter list shown as its values, each followed by a blank.
QString criteriaDescription(const QString &queryWithoutPrefix);

// The query of a list of record numbers (each followed by "|"): REKORD "…".
QString recordListQuery(const QStringList &numbers);

// What the server answered to a query.
struct QueryAnswer {
    enum class Kind { Error, Collection, CollectionWithNote, Nothing } kind = Kind::Nothing;
    int collection = 0;
    QString count;
    QString text; // the error, or the note with a collection
};
// One string: an error; two: the collection's number and count; three: the same and a note
// (an empty note counts as none). Anything else (a failed exchange) is nothing.
QueryAnswer classifyAnswer(int count, const QStringList &strings);
// "Kolekcja zdalna zawiera N rekordów", with the note after CR LF when there is one.
QString answerMessage(const QueryAnswer &answer);
// A count of records the server sent as text, with the noun in its form ("1 rekord", "4 rekordy",
// "5 rekordów"); a text that is not a number keeps the plural of many.
QString recordCount(const QString &count);

} // namespace QueryTexts
