/*
 * Builds the JSON documents posted to the catalogue server and checks and reads its answers, on
 * top of the TJSON value types. TJSON strings are held exactly as written between the quotes. For
 * that reason requestDocument passes every text through escape before storing it, and Answer
 * passes every text it hands out through unescape. Answer::read parses and checks a document once,
 * then keeps it together with a pointer to its results array. count, line and block read [type,
 * value] pairs from that array, which stays valid until the next read. sameCatalogueAddress and
 * encodeUrl deal only with addresses.
 */
#include "net/HttpsProtocol.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace HttpsProtocol {
namespace {

constexpr char16_t kEsc = 0x1B;
constexpr char16_t kSub = 0x1A;

QString hex4(unsigned value)
{
    // The value is zero-padded to four upper-case digits: 0xE9 gives "00E9" and 0x1F gives "001F".
    return QStringLiteral("%1").arg(value, 4, 16, QChar(u'0')).toUpper();
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

std::unique_ptr<TJSONValue> pair(int type, std::unique_ptr<TJSONValue> value)
{
    TJSONArray item;
    item.add(TJSONValue::createNumber(type));
    item.add(std::move(value));
    return TJSONValue::createArray(std::move(item));
}

} // namespace

QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A character already in escaped-ANSI form keeps its code.
        if (c == kEsc && i + 6 < text.size() && text[i + 1] == u'U' && text[i + 6] == kSub) {
            out += QStringLiteral("\\u") + text.mid(i + 2, 4);
            i += 6;
            continue;
        }
        switch (c) {
        case u'\b': out += QStringLiteral("\\b"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\f': out += QStringLiteral("\\f"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'"': out += QStringLiteral("\\\""); break;
        case u'/': out += QStringLiteral("\\/"); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        default:
            if (c < 32 || c >= 128)
                out += QStringLiteral("\\u") + hex4(c);
            else
                out += QChar(c);
        }
    }
    return out;
}

bool unescape(const QString &text, QString &result, QString &error)
{
    result.clear();
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            result += c;
            continue;
        }
        // A backslash as the last character sees QChar() here and fails in the default branch.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        QChar plain;
        switch (next.unicode()) {
        case u'"': plain = u'"'; break;
        case u'/': plain = u'/'; break;
        case u'\\': plain = u'\\'; break;
        case u'b': plain = u'\b'; break;
        case u'f': plain = u'\f'; break;
        case u'n': plain = u'\n'; break;
        case u'r': plain = u'\r'; break;
        case u't': plain = u'\t'; break;
        case u'u':
            if (i + 5 < text.size() && isHexDigit(text[i + 2]) && isHexDigit(text[i + 3]) && isHexDigit(text[i + 4])
                && isHexDigit(text[i + 5])) {
                result += QChar(char16_t(text.mid(i + 2, 4).toUInt(nullptr, 16)));
                i += 5;
                continue;
            }
            [[fallthrough]];
        default:
            // The message quotes up to ten characters after the backslash: "a\qbc" gives Backslash
            // conversion error "\qbc...".
            error = QStringLiteral("Backslash conversion error \"\\") + text.mid(i + 1, 10) + QStringLiteral("...\"");
            return false;
        }
        result += plain;
        ++i;
    }
    return true;
}

QByteArray requestDocument(const QString &connectionId, const VeskRequest &request, const std::optional<QByteArray> &upload)
{
    TJSONArray items;
    for (const VeskRequest::Item &item : request.items()) {
        switch (item.kind) {
        case VeskRequest::ItemKind::Code:
            // Each item is a two-element array [type, value]: 0 for a code, 1 for an integer, 2
            // for an escaped string. The upload uses type 3.
            items.add(pair(0, TJSONValue::createNumber(item.number)));
            break;
        case VeskRequest::ItemKind::Integer:
            items.add(pair(1, TJSONValue::createNumber(item.number)));
            break;
        case VeskRequest::ItemKind::String:
            items.add(pair(2, TJSONValue::createString(escape(item.text))));
            break;
        }
    }
    if (upload)
        items.add(pair(3, TJSONValue::createString(escape(QString::fromLatin1(upload->toBase64())))));

    // The document has the shape {"exec": ["veskLegacyProtocol", [connectionId, label, [[type,
    // value], ...]]]}. It is written in TJSONWriter's CR LF layout and returned as UTF-8.
    TJSONArray call;
    call.add(TJSONValue::createString(escape(connectionId)));
    call.add(TJSONValue::createString(escape(request.label())));
    call.add(TJSONValue::createArray(std::move(items)));
    TJSONArray exec;
    exec.add(TJSONValue::createString(QStringLiteral("veskLegacyProtocol")));
    exec.add(TJSONValue::createArray(std::move(call)));
    TJSONObject document;
    document.add(TJSONMember::withArray(QStringLiteral("exec"), std::move(exec)));
    return TJSONValue::createObject(std::move(document))->toText().toUtf8();
}

QByteArray encodeUrl(const QString &url)
{
    // Keeping '%' lets an address that is already percent-encoded pass unchanged instead of being
    // encoded twice, while '#', blanks and non-ASCII bytes are encoded: "a b" gives "a%20b" and
    // "ł" (UTF-8 C5 82) gives "%C5%82".
    static const QByteArray kKept = QByteArrayLiteral("%&+-./:=?");
    QByteArray out;
    for (const char byte : url.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        const bool kept = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || kKept.contains(byte);
        if (kept) {
            out += byte;
        } else {
            out += '%';
            // QByteArray::number writes lower-case hex and only one digit below 16, hence the
            // padding and upper-casing: 0x0A gives "a", then "0A".
            out += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        }
    }
    return out;
}

QString sameCatalogueAddress(const QString &catalogueUrl, const QString &host, int port, QString *error)
{
    const auto refuse = [error](const QString &text) {
        if (error)
            *error = text;
        return QString();
    };
    // StrictMode rejects malformed addresses. The scheme is compared case-insensitively, so
    // "HTTPS" passes as well.
    QUrl url(catalogueUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("Serwer zestawień: połączenie bez szyfrowania (HTTP) jest niedozwolone"));
    const QString name = host.trimmed();
    // Only ASCII letters, digits, dots and hyphens are allowed. An empty host, a bracketed IPv6
    // address, or a host with a port, a path or user info attached is refused.
    const bool plain = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
    });
    if (!plain || port < 0 || port > 65535)
        return refuse(QStringLiteral("Niepoprawny adres serwera zestawień \"") + host + u':' + QString::number(port) + u'"');
    // User info is cleared so that a name or password in the catalogue address is not carried to
    // the other server. Path and query stay. A port of 0 leaves the catalogue's own port, or the
    // scheme default.
    url.setUserInfo(QString());
    url.setHost(name);
    if (port > 0)
        url.setPort(port);
    return url.toString();
}

// --- answers --------------------------------------------------------------------------------

bool Answer::read(const QString &text)
{
    m_error.clear();
    m_results = nullptr;
    try {
        // The document starts as an array, so parse requires an array at the top. Empty text
        // leaves it an empty array, which then fails the status check.
        m_document = std::make_unique<TJSONValue>(TJSONKind::Array);
        m_document->parse(text);
    } catch (const TJSONError &error) {
        // The TJSONError message already ends with the line reached, such as "Colon error (3)".
        m_error = QStringLiteral("Błąd połączenia (") + error.message() + u')';
        return false;
    }
    const TJSONArray &top = m_document->asArray();
    const TJSONValue *head = top.count() > 0 ? &top.element(0) : nullptr;
    const TJSONObject *object = head && head->kind() == TJSONKind::Object ? &head->asObject() : nullptr;
    const TJSONMember *status = object ? object->member(QStringLiteral("status")) : nullptr;
    // The status must be a number equal to 200; the string "200" is refused.
    if (!status || status->value().kind() != TJSONKind::Number || status->value().asNumber() != 200) {
        m_error = QStringLiteral("Błąd odpowiedzi (status)");
        return false;
    }
    const TJSONMember *data = object->member(QStringLiteral("data"));
    if (!data || data->value().kind() != TJSONKind::Object) {
        m_error = QStringLiteral("Błąd odpowiedzi (data)");
        return false;
    }
    const TJSONObject &dataObject = data->value().asObject();
    const TJSONMember *id = dataObject.member(QStringLiteral("connection_id"));
    QString unescaped;
    // A failure from unescape is reported with the same generic text, replacing unescape's own
    // message.
    if (!id || id->value().kind() != TJSONKind::String || !unescape(id->value().asString(), unescaped, m_error)) {
        m_error = QStringLiteral("Błąd odpowiedzi (connection_id)");
        return false;
    }
    m_connectionId = unescaped;
    const TJSONMember *results = dataObject.member(QStringLiteral("results"));
    if (!results || results->value().kind() != TJSONKind::Array) {
        m_error = QStringLiteral("Błąd odpowiedzi (results)");
        return false;
    }
    // m_results points into m_document. read sets it to nullptr at its start, so after a failed
    // read count, line and block report nothing.
    m_results = &results->value().asArray();
    return true;
}

const TJSONArray &Answer::results() const
{
    // Meant only after read returned true: the pointer is dereferenced without a check.
    return *m_results;
}

std::optional<int> Answer::count() const
{
    if (!m_results || m_results->count() == 0)
        return std::nullopt;
    const TJSONValue &head = m_results->element(0);
    if (head.kind() != TJSONKind::Array || head.asArray().count() < 2)
        return std::nullopt;
    const TJSONValue &count = head.asArray().element(1);
    if (count.kind() != TJSONKind::Number)
        return std::nullopt;
    // Only whole numbers within ±1e9 are taken, which fit an int: 12 gives 12, while 3.5 or 2e10
    // give nothing.
    const long double value = count.asNumber();
    if (value != std::floor(value) || value < -1e9 || value > 1e9)
        return std::nullopt;
    return int(value);
}

bool Answer::line(int index, QString &text)
{
    if (!m_results || index >= m_results->count()) {
        m_error = QStringLiteral("Zła wielkość odpowiedzi (") + QString::number(index) + u')';
        return false;
    }
    const TJSONValue &item = m_results->element(index);
    if (item.kind() == TJSONKind::Array && item.asArray().count() >= 2) {
        const TJSONValue &type = item.asArray().element(0);
        const TJSONValue &value = item.asArray().element(1);
        // A type-1 number is truncated to qint64 and written in decimal: 42 gives "42".
        if (type.kind() == TJSONKind::Number && type.asNumber() == 1 && value.kind() == TJSONKind::Number) {
            text = QString::number(qint64(value.asNumber()));
            return true;
        }
        // Types 2 and 3 are unescaped. A failure leaves unescape's own message in m_error.
        if (type.kind() == TJSONKind::Number && (type.asNumber() == 2 || type.asNumber() == 3)
            && value.kind() == TJSONKind::String)
            return unescape(value.asString(), text, m_error);
    }
    m_error = QStringLiteral("Not a string");
    return false;
}

std::optional<QByteArray> Answer::block(int index)
{
    if (!m_results || index >= m_results->count())
        return std::nullopt;
    const TJSONValue &item = m_results->element(index);
    if (item.kind() != TJSONKind::Array || item.asArray().count() < 2)
        return std::nullopt;
    const TJSONValue &type = item.asArray().element(0);
    const TJSONValue &value = item.asArray().element(1);
    // Only type 3 qualifies. unescape first turns the writer's "\/" back into '/', so the Base64
    // decodes.
    if (type.kind() != TJSONKind::Number || type.asNumber() != 3 || value.kind() != TJSONKind::String)
        return std::nullopt;
    QString text;
    if (!unescape(value.asString(), text, m_error))
        return std::nullopt;
    return QByteArray::fromBase64(text.toLatin1());
}

} // namespace HttpsProtocol
