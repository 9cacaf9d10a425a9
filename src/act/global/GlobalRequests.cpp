#include "act/global/GlobalRequests.h"

#include "browse/collections/LMcollection.h"
#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "session/catalogue/RecordNumbers.h"

#include <QRegularExpression>

namespace GlobalRequests {

QString unreliableResult()
{
    return QStringLiteral("Wynik operacji nie jest wiarygodny");
}

QString administratorsOnly()
{
    return QStringLiteral("Operacja dostępna jedynie dla administratora");
}

QString administratorRight()
{
    return QStringLiteral("administrowanie");
}

QString initialProgram()
{
    return QStringLiteral("begin\r\nend");
}

QStringList editorLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // "a" CR LF is one line, as a memo shows it; the break after the last line starts none.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString programText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += u'\r';
    }
    return text;
}

QString recordList(const QStringList &keys)
{
    QString text;
    for (const QString &key : keys) {
        text += key;
        text += u'|';
    }
    return text;
}

QStringList localCollectionKeys(const LMcollection &collection, const RecordNumbers &numbers)
{
    QStringList keys;
    for (std::uint32_t n = collection.first(); n != 0; n = collection.next(n))
        keys << numbers.displayForm(numbers.numberToKey(n));
    return keys;
}

CheckedKey checkRecordKey(const QString &typed, const RecordNumbers &numbers)
{
    const QString given = typed.trimmed();
    const auto refused = [&given] {
        return CheckedKey{QString(), QStringLiteral("„%1” nie jest numerem rekordu tego katalogu").arg(given)};
    };
    if (given.isEmpty() || given.contains(u'|'))
        return refused();
    // The display form goes to the key the server knows (the index form is that key, except for
    // the blanks a first-generation key is padded with), from there to the record's number, and
    // back: only what comes back unchanged is a record key of this catalogue.
    const qint64 number = numbers.keyToNumber(numbers.indexForm(given));
    if (number <= 0)
        return refused();
    const QString shown = numbers.displayForm(numbers.numberToKey(number));
    if (shown != given)
        return refused();
    return CheckedKey{shown, QString()};
}

QString result(bool broken, const QString &errorText, bool reconnected, const TAnswer &answer)
{
    // A broken connection that says nothing leaves the outcome unknown, never a success.
    if (broken)
        return errorText.isEmpty() ? unreliableResult() : errorText;
    if (reconnected || answer.count == 0)
        return unreliableResult();
    return answer.line(1);
}

QString result(const TVeskClient &client, const TAnswer &answer)
{
    return result(client.IsBroken(), client.GetErrorText(), client.WasReconnected(), answer);
}

QString send(TVeskClient &client, const Run &run, QString *data)
{
    TAnswer answer;
    if (run.scope == GlobalScope::RemoteCollection)
        client.UpdateCollection(run.collection, run.program, answer);
    else
        client.UpdateList(run.records, run.program, answer);
    const QString outcome = result(client, answer);
    if (data)
        *data = outcome.isEmpty() && answer.count >= 2 ? answer.line(2) : QString();
    return outcome;
}

} // namespace GlobalRequests
