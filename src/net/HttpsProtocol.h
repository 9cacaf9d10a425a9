#pragma once

#include "net/JsonValue.h"
#include "net/VeskRequest.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The JSON form of the catalogue server's requests and answers, for the HTTPS carrier: what goes
// into the request document, how texts are escaped on the way out and unescaped on the way in, and
// the checks every answer document must pass. No networking here.
namespace HttpsProtocol {

// Request strings: an escaped-ANSI sequence ESC "U" hhhh SUB becomes "\u" and the same digits,
// the usual control escapes, a backslash before '"', '/' and '\', and "\u" with four upper-case
// hexadecimal digits for any other character below 32 or from 128 up.
QString escape(const QString &text);

// Answer strings. Fails with "Backslash conversion error" and the place, for a backslash that
// starts no known escape.
bool unescape(const QString &text, QString &result, QString &error);

// The document posted for one request; `upload` is a file's or a text's bytes sent along as one
// block item.
QByteArray requestDocument(const QString &connectionId, const VeskRequest &request,
                           const std::optional<QByteArray> &upload = std::nullopt);

// The URL as sent: UTF-8, with every byte outside letters, digits and % & + - . / : = ? written
// as "%" and two upper-case hexadecimal digits.
QByteArray encodeUrl(const QString &url);

// The address of a second connection of the same catalogue on another server (the report server,
// which the catalogue names by host and port): the catalogue's own address with that host, and that
// port when it is not 0. The scheme stays the catalogue's, and only HTTPS is taken: a catalogue
// reached over TLS never has its user's credentials sent in the clear to a server it named. A host
// that is not a plain name or address is refused too. Empty with *error on refusal.
QString sameCatalogueAddress(const QString &catalogueUrl, const QString &host, int port, QString *error);

// An answer document that passed its checks: the connection id to send next, and the results.
class Answer
{
public:
    // Parses the text and checks it; on failure errorText() holds the text the connection breaks with.
    bool read(const QString &text);
    const QString &errorText() const { return m_error; }
    const QString &connectionId() const { return m_connectionId; }
    const TJSONArray &results() const;

    // The count announced by results[0][1]; nothing when it is not there.
    std::optional<int> count() const;
    // The text of the result pair at `index` (1-based, as the answer's lines): a number as its
    // decimal text, a text or block unescaped. False with errorText() for anything else.
    bool line(int index, QString &text);
    // The bytes of the first block pair [3, text]: unescaped and decoded from Base64.
    std::optional<QByteArray> block(int index);

private:
    std::unique_ptr<TJSONValue> m_document;
    const TJSONArray *m_results = nullptr;
    QString m_connectionId;
    QString m_error;
};

} // namespace HttpsProtocol
