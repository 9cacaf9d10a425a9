/*
 * Builds the CQL query and the searchRetrieve address from the criteria, and reads the XML answer
 * with a streaming reader. read() walks the response's top elements once: numberOfRecords,
 * diagnostics and records. Each record's data goes through recordData(), which either copies the
 * MARC element with copyElement() or takes the string packed in it. Diagnostics become messages
 * through diagnosticOf().
 */
#include "import/targets/SruQuery.h"

#include "import/z3950/Diagnostics.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kBadAnswer = QStringLiteral("Błędna odpowiedź serwera SRU");
const QLatin1StringView kDiagnosticPrefix("info:srw/diagnostic/1/");

QString quoted(const QString &term, bool truncated)
{
    // Each mark CQL treats specially gets a backslash, and truncation adds one bare star after
    // escaping. So the term a"b* truncated becomes "a\"b\**".
    QString out(u'"');
    for (const QChar c : term) {
        if (c == u'"' || c == u'\\' || c == u'*' || c == u'?' || c == u'^')
            out += u'\\';
        out += c;
    }
    if (truncated)
        out += u'*';
    return out + u'"';
}

// One record element and everything in it, as a document of its own: the namespaces it uses
// declared on it.
QByteArray copyElement(QXmlStreamReader &xml)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    // The reader starts on the record's StartElement: depth becomes 1 there and returns to 0 on
    // its own EndElement. The loop stops with the reader still on that end tag, so the caller's
    // next readNextStartElement goes on with the siblings.
    int depth = 0;
    do {
        if (xml.tokenType() == QXmlStreamReader::StartElement)
            ++depth;
        else if (xml.tokenType() == QXmlStreamReader::EndElement)
            --depth;
        writer.writeCurrentToken(xml);
        if (depth == 0)
            break;
    } while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid);
    writer.writeEndDocument();
    return out;
}

// A diagnostic element as a message; *condition gets its number when it has one.
QString diagnosticOf(QXmlStreamReader &xml, qint64 *condition = nullptr)
{
    QString uri;
    QString details;
    QString message;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        if (name == QLatin1String("uri"))
            uri = text;
        else if (name == QLatin1String("details"))
            details = text;
        else if (name == QLatin1String("message"))
            message = text;
    }
    bool numbered = false;
    // Only a uri under the SRU diagnostic prefix followed by a number counts as numbered, and then
    // the number picks the message while the free text goes unused. Otherwise the message follows
    // the fixed opening, or the uri when there is no message.
    const qint64 number = uri.startsWith(kDiagnosticPrefix) ? QStringView(uri).mid(kDiagnosticPrefix.size()).toLongLong(&numbered) : 0;
    if (numbered && condition)
        *condition = number;
    if (numbered)
        return Diagnostics::sruMessage(number, details);
    QString text = QStringLiteral("Serwer SRU zgłosił błąd");
    const QString said = message.isEmpty() ? uri : message;
    if (!said.isEmpty())
        text += QStringLiteral(": ") + said;
    if (!details.isEmpty())
        text += QStringLiteral(" (") + details + u')';
    return text;
}

// The data of one record of the answer: MARC XML, or nothing for a diagnostic in its place.
QByteArray recordData(QXmlStreamReader &xml, bool packedAsString, QString *diagnostic)
{
    if (packedAsString) {
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        // A string-packed record that names an SRU diagnostic and holds no record tag stands for a
        // diagnostic and yields no data.
        if (text.contains(QLatin1String("info:srw/diagnostic")) && !text.contains(QLatin1String("<record")))
            return {};
        return text.toUtf8();
    }
    QByteArray record;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("diagnostic")) {
            // Only the first diagnostic of a record is turned into text, and only the first other
            // element is kept as the record. Any further ones are skipped.
            if (diagnostic && diagnostic->isEmpty())
                *diagnostic = diagnosticOf(xml);
            else
                xml.skipCurrentElement();
        } else if (record.isEmpty()) {
            record = copyElement(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    return record;
}

} // namespace

namespace SruQuery {

QString clause(const Z3950Criterion &criterion)
{
    const QString term = criterion.term.trimmed();
    switch (criterion.code.unicode()) {
    case u'@': return QStringLiteral("dc.creator = ") + quoted(term, true);
    case u'!': return QStringLiteral("dc.title = ") + quoted(term, true);
    case u'&': return QStringLiteral("dc.subject = ") + quoted(term, true);
    case u'$': return QStringLiteral("bath.isbn = ") + quoted(term, false);
    case u'#': return QStringLiteral("bath.issn = ") + quoted(term, false);
    case u'^': return QStringLiteral("dc.publisher = ") + quoted(term, true);
    case u'*': return QStringLiteral("cql.serverChoice all ") + quoted(term, false);
    case u'=': return QStringLiteral("rec.id = ") + quoted(term, false);
    case u'%': return QStringLiteral("dc.date = ") + quoted(term, false);
    default: return QStringLiteral("cql.serverChoice = ") + quoted(term, true);
    }
}

QString cql(const QueryTree &tree, const QList<Z3950Criterion> &criteria)
{
    if (!tree)
        return {};
    // Criterion numbers are 1-based; SruTarget prunes the tree to numbers within the list before
    // calling this.
    if (tree->kind == QueryNode::Kind::Criterion)
        return clause(criteria.value(tree->criterion - 1));
    // Any node that is neither And nor Or is taken as not. Each pair is parenthesised, so criteria
    // 1 and (2 or 3) give (A and (B or C)), each letter a clause.
    const char *op = tree->kind == QueryNode::Kind::And ? " and " : tree->kind == QueryNode::Kind::Or ? " or " : " not ";
    return u'(' + cql(tree->left, criteria) + QLatin1String(op) + cql(tree->right, criteria) + u')';
}

QStringList marcXmlSchemas()
{
    return {QStringLiteral("marcxml"), QStringLiteral("info:srw/schema/1/marcxml-v1.1")};
}

QString searchUrl(const QString &baseUrl, const QString &cql, int start, int count, const QString &schema)
{
    QString url = baseUrl;
    // A base address that already has a query string gets the parameters after an ampersand. The
    // query and the schema are both percent-encoded. For start 11 and count 10 the address carries
    // startRecord=11&maximumRecords=10.
    url += url.contains(u'?') ? u'&' : u'?';
    url += QStringLiteral("version=1.2&operation=searchRetrieve&query=") + QString::fromLatin1(QUrl::toPercentEncoding(cql))
           + QStringLiteral("&startRecord=%1&maximumRecords=%2&recordSchema=").arg(start).arg(count)
           + QString::fromLatin1(QUrl::toPercentEncoding(schema)) + QStringLiteral("&recordPacking=xml");
    return url;
}

Answer read(const QByteArray &body, int start)
{
    Answer answer;
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("searchRetrieveResponse")) {
        answer.error = kBadAnswer;
        return answer;
    }
    bool counted = false;
    QString diagnostic;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("numberOfRecords")) {
            answer.count = xml.readElementText().trimmed().toLongLong(&counted);
            if (!counted || answer.count < 0) {
                answer.error = kBadAnswer;
                return answer;
            }
        } else if (name == QLatin1String("diagnostics")) {
            while (xml.readNextStartElement()) {
                // Only the first diagnostic is kept, with its number stored in answer.diagnostic.
                if (xml.name() == QLatin1String("diagnostic") && diagnostic.isEmpty())
                    diagnostic = diagnosticOf(xml, &answer.diagnostic);
                else
                    xml.skipCurrentElement();
            }
        } else if (name == QLatin1String("records")) {
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("record")) {
                    xml.skipCurrentElement();
                    continue;
                }
                Record record;
                // Records without a recordPosition are numbered from start in the order they come,
                // so start 21 gives 21, 22, 23. A recordPosition of 1 or more overrides this.
                record.position = start + int(answer.records.size());
                bool asString = false;
                while (xml.readNextStartElement()) {
                    const QStringView part = xml.name();
                    if (part == QLatin1String("recordPacking")) {
                        asString = xml.readElementText().trimmed() == QLatin1String("string");
                    } else if (part == QLatin1String("recordData")) {
                        QString ignored;
                        // A diagnostic in place of a record's data is read and dropped. The
                        // record's xml stays empty, meaning no record came for that position.
                        record.xml = recordData(xml, asString, &ignored);
                    } else if (part == QLatin1String("recordPosition")) {
                        bool ok = false;
                        const int position = xml.readElementText().trimmed().toInt(&ok);
                        if (ok && position >= 1)
                            record.position = position;
                    } else {
                        xml.skipCurrentElement();
                    }
                }
                answer.records.push_back(record);
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // A broken document returns no records at all, not even those read before the error.
    if (xml.hasError()) {
        answer.error = kBadAnswer + QStringLiteral(": ") + xml.errorString();
        answer.records.clear();
        return answer;
    }
    // A diagnostic with no records means the server refused the search; with records it only
    // becomes the notice. A missing count still makes the answer an error, whether or not records
    // came.
    if (!diagnostic.isEmpty() && answer.records.empty()) {
        answer.error = diagnostic;
        return answer;
    }
    answer.notice = diagnostic;
    if (!counted)
        answer.error = kBadAnswer;
    return answer;
}

} // namespace SruQuery
