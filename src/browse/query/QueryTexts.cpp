/*
 * Builds the query strings the client sends to the server and the shorter descriptions kept in the
 * history, and reads the server's answer back. A query is a sortPrefix followed by a criterion
 * part. ElementaryExpression collects match-code and quoted-pattern parts joined by operators. The
 * index and criteria helpers wrap identifier|value lists in quotes, and combineByNumber joins
 * history numbers with + * /. criteriaDescription walks a built query and shows each quoted
 * parameter list as its values, and classifyAnswer turns the server's strings into a QueryAnswer
 * that answerMessage and recordCount render as a message.
 */
#include "browse/query/QueryTexts.h"
#include "session/messages/PolishPlural.h"

namespace QueryTexts {

namespace {

const QChar kQuote = u'"';
const QChar kEscape = QChar(27);

// Adds no escaping of its own, so callers pass the text through quoted() or quotedParameterList()
// first when it may hold a quote.
QString inQuotes(const QString &text)
{
    return kQuote + text + kQuote;
}

// The pairs of a parameter list: identifier, value, identifier, value…
QStringList listItems(const QString &pairs)
{
    // A closing bar leaves an empty last item: "A|x|" splits to A, x and an empty item, and
    // dropping it keeps identifiers and values in step. An empty input splits to one empty item,
    // which is dropped too, so the result is an empty list.
    QStringList items = pairs.split(u'|');
    if (!items.isEmpty() && items.back().isEmpty())
        items.removeLast(); // the bar that ends the list
    return items;
}

QString trimmedRight(QString text)
{
    // Only trailing blanks go; leading blanks stay part of the value.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

QString sortPrefix(bool catalogueHasSortKeys, const QString &key)
{
    if (!catalogueHasSortKeys)
        return {};
    // With sort keys, an empty key still gives SORTUJ "" followed by a blank, which is the form
    // for no sorting.
    return QStringLiteral("SORTUJ ") + inQuotes(key) + u' ';
}

QString quoted(const QString &text)
{
    static const QString special = QStringLiteral("\"#&()|\\");
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // Example: a(b)|c becomes a\(b\)\|c.
        if (special.contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

QString quotedParameterList(const QString &pairs)
{
    QString out = pairs;
    // Only double quotes get a backslash here. Bars stay bare because they separate the pairs, and
    // backslashes pass unchanged.
    out.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    return inQuotes(out);
}

QString matchCode(Match match)
{
    // Each code carries a blank on both sides, so callers concatenate it without adding
    // separators.
    switch (match) {
    case Match::Equal: return QStringLiteral(" RÓWNY ");
    case Match::Beginning: return QStringLiteral(" POCZĄTEK ");
    case Match::Word: return QStringLiteral(" SŁOWO ");
    case Match::Number: return QStringLiteral(" LICZBA ");
    case Match::Pattern: return QStringLiteral(" WZORZEC ");
    }
    return {};
}

QString operatorText(Operator op)
{
    switch (op) {
    case Operator::Or: return QStringLiteral(" LUB ");
    case Operator::And: return QStringLiteral(" I ");
    case Operator::Except: return QStringLiteral(" OPRÓCZ ");
    }
    return {};
}

// Joins the non-empty lines, each as its match code and quoted pattern, with op after a blank
// between them. For lines a and b with " LUB " and Beginning it gives: POCZĄTEK "a"  LUB  POCZĄTEK
// "b", with a doubled blank at each join. An empty result means no line held text.
QString ElementaryExpression::part(const QString &op, Match match, const QStringList &lines) const
{
    QString built;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        if (!built.isEmpty())
            built += u' ' + op;
        built += matchCode(match) + inQuotes(quoted(line));
    }
    return built;
}

// Existing text is wrapped in parentheses and followed by the operator, then the new part.
// Example: text X, Or, line a gives (X)  LUB  POCZĄTEK "a". An empty expression takes the part
// alone, except under Except, where DOWOLNY comes first so that OPRÓCZ has a left operand.
bool ElementaryExpression::add(Operator op, Match match, const QStringList &lines)
{
    const QString opText = operatorText(op);
    const QString added = part(opText, match, lines);
    // Returning before m_text is touched leaves the expression as it was when every line is empty.
    if (added.isEmpty())
        return false;
    QString expression = m_text;
    if (!expression.isEmpty())
        expression = u'(' + expression + QStringLiteral(") ") + opText;
    else if (op == Operator::Except)
        expression = QStringLiteral("DOWOLNY ") + opText;
    m_text = expression + added;
    return true;
}

void ElementaryExpression::addForOk(Match match, const QStringList &lines)
{
    // The bare word, without the blanks the buttons' operators have.
    const QString added = part(QStringLiteral("LUB"), match, lines);
    if (added.isEmpty())
        return;
    // Unlike add, existing text is followed directly by ") LUB"; the leading blank of the match
    // code separates the operator from the part.
    m_text = m_text.isEmpty() ? added : u'(' + m_text + QStringLiteral(") LUB") + added;
}

QString criterionQuery(const QString &criterion, const QString &expression)
{
    return inQuotes(criterion) + u' ' + expression;
}

QString indexCriterionQuery(const QString &criterion)
{
    // Passes true whatever the catalogue holds, so the query always starts with SORTUJ "".
    return sortPrefix(true, QString()) + inQuotes(criterion);
}

QString indexCriterionQuery(const QString &criterion, const QString &pairs)
{
    const QStringList items = listItems(pairs);
    QString list;
    // Steps by two to take an identifier with its value; an identifier left without a value is
    // dropped. Example: "A|x  |B|y|" becomes "A|x|B|y|".
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        list += items[i] + u'|' + trimmedRight(items[i + 1]) + u'|';
    return inQuotes(criterion) + u' ' + quotedParameterList(list);
}

QString indexCriterionDescription(const QString &criterion, const QString &pairs)
{
    const QStringList items = listItems(pairs);
    QString description = inQuotes(criterion);
    // Starts at 1 to take only the values. Criterion K with "A|x|B|y|" gives "K""x" "y" followed
    // by a blank.
    for (qsizetype i = 1; i < items.size(); i += 2)
        description += inQuotes(trimmedRight(items[i])) + u' ';
    return description;
}

QString expressionFromParameter(const QString &value)
{
    QString out = value;
    out.replace(QString(kEscape) + u'1', QStringLiteral("\\|"));
    return out;
}

QString combineByNumber(const QString &edit, Operator op, const QString &number)
{
    if (edit.isEmpty())
        return number;
    // Any operator other than Or or And maps to '/'. Example: edit 3, And, number 5 gives (3)*5.
    const QChar symbol = op == Operator::Or ? u'+' : op == Operator::And ? u'*' : u'/';
    return u'(' + edit + u')' + symbol + number;
}

QString joinCriteriaParts(const QStringList &parts)
{
    return parts.join(QStringLiteral(" * "));
}

QString indexItemPart(const QString &criterion, const QString &code, const QString &text)
{
    // An empty text gives an empty part, which the caller leaves out.
    if (text.isEmpty())
        return {};
    return inQuotes(criterion) + u' ' + code + u' ' + inQuotes(quoted(text));
}

QString criteriaDescription(const QString &query)
{
    QString out;
    qsizetype i = 0;
    while (i < query.size()) {
        // Characters outside quotes, such as criterion codes and operators, are copied as they
        // are.
        if (query[i] != kQuote) {
            out += query[i++];
            continue;
        }
        // A quoted text: to its closing quote, a backslash taking the next character.
        qsizetype end = i + 1;
        QString content;
        while (end < query.size() && query[end] != kQuote) {
            // The backslash itself is dropped from content but stays in segment, so a quoted text
            // that is not a list is shown exactly as written.
            if (query[end] == u'\\' && end + 1 < query.size())
                ++end;
            content += query[end++];
        }
        // With no closing quote, end equals the size and mid stops at the end of the query, so the
        // rest of the query is taken as one segment.
        const QString segment = query.mid(i, end + 1 - i);
        i = end + 1;
        // A parameter list ("*|*|") is shown as its values.
        const qsizetype bar = content.indexOf(u'|');
        // Counts as a list only when it ends with a bar and has an earlier bar, so "a|" alone
        // stays quoted. Example: "K" "A|x|B|y|" becomes "K" x y followed by a blank.
        if (bar >= 0 && content.endsWith(u'|') && bar < content.size() - 1) {
            const QStringList items = listItems(content);
            for (qsizetype v = 1; v < items.size(); v += 2)
                out += items[v] + u' ';
        } else {
            out += segment;
        }
    }
    return out;
}

QString recordListQuery(const QStringList &numbers)
{
    QString list;
    for (const QString &number : numbers)
        list += number + u'|';
    // Example: numbers 3 and 7 give REKORD "3|7|"; an empty list gives REKORD "".
    return QStringLiteral("REKORD ") + inQuotes(list);
}

QueryAnswer classifyAnswer(int count, const QStringList &strings)
{
    QueryAnswer answer;
    // A single string is the server's error text.
    if (count == 1 && strings.size() >= 1) {
        answer.kind = QueryAnswer::Kind::Error;
        answer.text = strings[0];
        return answer;
    }
    // Requires at least count strings before reading them.
    if ((count == 2 || count == 3) && strings.size() >= count) {
        bool ok = false;
        const int number = strings[0].trimmed().toInt(&ok);
        if (!ok) {
            // A number the client cannot read is no collection it could show or release.
            answer.kind = QueryAnswer::Kind::Error;
            answer.text = QStringLiteral("Niepoprawna odpowiedź serwera: ") + strings[0];
            return answer;
        }
        answer.collection = number;
        answer.count = strings[1].trimmed();
        answer.text = count == 3 ? strings[2] : QString();
        // A third string that is empty is treated as no note.
        answer.kind = answer.text.isEmpty() ? QueryAnswer::Kind::Collection : QueryAnswer::Kind::CollectionWithNote;
        return answer;
    }
    // Any other count, or too few strings, leaves the default kind Nothing with collection 0.
    return answer;
}

QString recordCount(const QString &count)
{
    bool number = false;
    const qint64 n = count.trimmed().toLongLong(&number);
    // Example: " 12 " is passed as 12 to PolishPlural::records, while "wiele" becomes "wiele
    // rekordów".
    return number ? PolishPlural::records(n) : count.trimmed() + QStringLiteral(" rekordów");
}

QString answerMessage(const QueryAnswer &answer)
{
    QString message = QStringLiteral("Kolekcja zdalna zawiera ") + recordCount(answer.count);
    // The note goes on its own line after CR LF.
    if (answer.kind == QueryAnswer::Kind::CollectionWithNote)
        message += QStringLiteral("\r\n") + answer.text;
    return message;
}

} // namespace QueryTexts
