/*
 * Turns the BER element trees of Z39.50 answers (Init, Search, Present, Scan and Close) into
 * result structs that carry either data or a Polish error text. Every reader first checks for a
 * Close, then for the expected PDU tag and its required children. A missing or ill-typed part
 * becomes one of the fixed structure messages, and a server diagnostic becomes a Bib-1 message
 * through Diagnostics. readPresent keeps its records and syntaxes vectors parallel and clears both
 * on any failure. readScan explains an empty term list by its scan status.
 */
#include "import/z3950/Z3950Answers.h"

#include "import/z3950/Diagnostics.h"
#include "import/z3950/Z3950Client.h"

namespace {

using Ber::Context;
using Ber::Universal;

// The suffix tells the cases apart: (1) a required part is missing or malformed, (2) the records
// choice is unknown, (3) a record's form is unknown.
const QString kStructure1 = QStringLiteral("Błędna struktura odpowiedzi (1)");
const QString kStructure2 = QStringLiteral("Nieznana struktura odpowiedzi (2)");
const QString kStructure3 = QStringLiteral("Nieznana struktura odpowiedzi (3)");

QString text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// A DefaultDiagFormat (or a DiagRec holding one) as a message.
QString diagnosticText(const BerElement &diagnostic)
{
    // Only the first integer counts as the condition. When several strings appear, the last one
    // becomes the additional information.
    std::optional<qint64> condition;
    QString addinfo;
    for (const BerElement &part : diagnostic.children) {
        if (part.is(Universal, Ber::Integer) && !condition)
            condition = part.integer();
        else if (!part.constructed && (part.is(Universal, Ber::VisibleString) || part.is(Universal, Ber::GeneralString)))
            addinfo = text(part.value);
    }
    // Without a condition number the message is generic, with any additional information in
    // brackets.
    if (condition)
        return Diagnostics::bib1Message(*condition, addinfo);
    QString message = QStringLiteral("Serwer Z39.50 zgłosił błąd");
    if (!addinfo.isEmpty())
        message += QStringLiteral(" (") + addinfo + u')';
    return message;
}

// The first diagnostic of a Records choice: nonSurrogateDiagnostic [130] or
// multipleNonSurDiagnostics [205]; empty when it is neither.
QString recordsDiagnostic(const BerElement &pdu)
{
    // A single diagnostic [130] is looked for before the list [205].
    if (const BerElement *one = pdu.child(Context, 130))
        return diagnosticText(*one);
    if (const BerElement *many = pdu.child(Context, 205)) {
        for (const BerElement &each : many->children)
            if (each.is(Universal, Ber::Sequence))
                return diagnosticText(each);
        // A [205] without any SEQUENCE still yields the generic, non-empty message, so callers see
        // an error rather than no diagnostic.
        return diagnosticText(BerElement());
    }
    return {};
}

// The element must also be constructed; a primitive element with the right tag is not taken as
// that PDU.
bool isPdu(const BerElement &pdu, quint32 tag)
{
    return pdu.is(Context, tag) && pdu.constructed;
}

// The record syntax an EXTERNAL names (its direct reference), or empty.
QString externalSyntax(const BerElement &external)
{
    for (const BerElement &part : external.children)
        if (part.is(Universal, Ber::ObjectIdentifier))
            return part.oid();
    return {};
}

// The octets of an EXTERNAL: octet-aligned [1], or single-ASN1-type [0] holding an OCTET STRING
// (or any primitive element).
std::optional<QByteArray> externalOctets(const BerElement &external)
{
    // The first part that matches decides the result. An octet-aligned [1] that is primitive gives
    // its bytes directly, and a constructed one joins its pieces.
    for (const BerElement &part : external.children) {
        if (part.is(Context, 1)) {
            if (!part.constructed)
                return part.value;
            QByteArray joined; // a constructed octet string: its pieces in order
            for (const BerElement &piece : part.children)
                joined += piece.value;
            return joined;
        }
        // For [0], only a primitive first child is accepted as the record's octets.
        if (part.is(Context, 0) && part.constructed && !part.children.empty() && !part.children.front().constructed)
            return part.children.front().value;
    }
    return std::nullopt;
}

} // namespace

namespace Z3950Answers {

// Leading spaces, line ends, tabs and the UTF-8 byte-order-mark bytes are skipped. At the first
// '<', the whole buffer only has to contain "record" anywhere. Any other leading byte, or an empty
// buffer, gives false.
bool isXmlRecord(const QByteArray &record)
{
    for (const char c : record) {
        if (c == '<')
            return record.contains("record");
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\xef' && c != '\xbb' && c != '\xbf')
            return false;
    }
    return false;
}

// For example, "00123" followed by more bytes claims length 123, so at least 123 bytes are needed.
// A claimed length under 24, the size of the leader, is rejected.
bool isWholeRecord(const QByteArray &record)
{
    if (record.size() < 24)
        return false;
    int length = 0;
    for (int i = 0; i < 5; ++i) {
        const char c = record.at(i);
        if (c < '0' || c > '9')
            return false;
        length = length * 10 + (c - '0');
    }
    return length >= 24 && length <= record.size();
}

QString closeText(const BerElement &pdu)
{
    // A Close is context tag 48, and its optional diagnostic text is element [3].
    if (!isPdu(pdu, 48))
        return {};
    QString message = QStringLiteral("Serwer zakończył połączenie");
    if (const BerElement *info = pdu.child(Context, 3); info && !info->value.isEmpty())
        message += QStringLiteral(": ") + text(info->value);
    return message;
}

InitResult readInit(const BerElement &pdu)
{
    InitResult result;
    if (const QString closed = closeText(pdu); !closed.isEmpty()) {
        result.error = closed;
        return result;
    }
    // An InitResponse is tag 21, and its result boolean is [12]. A missing or false result means
    // the init was refused.
    const BerElement *accepted = isPdu(pdu, 21) ? pdu.child(Context, 12) : nullptr;
    if (!accepted || !accepted->boolean()) {
        result.error = QStringLiteral("Błąd odpowiedzi na polecenie inicjujace");
        return result;
    }
    // Options: the bit 7 is scan.
    if (const BerElement *options = pdu.child(Context, 4); options && options->value.size() >= 2)
        result.scan = (static_cast<unsigned char>(options->value.at(1)) & 0x01) != 0;
    return result;
}

SearchResult readSearch(const BerElement &pdu)
{
    SearchResult result;
    if (const QString closed = closeText(pdu); !closed.isEmpty()) {
        result.error = closed;
        return result;
    }
    // In a SearchResponse (tag 23), [23] holds the hit count and [22] the search status. A
    // negative count or a missing status counts as a malformed answer.
    const BerElement *count = isPdu(pdu, 23) ? pdu.child(Context, 23) : nullptr;
    const BerElement *status = isPdu(pdu, 23) ? pdu.child(Context, 22) : nullptr;
    const std::optional<qint64> hits = count ? count->integer() : std::nullopt;
    if (!hits || *hits < 0 || !status) {
        result.error = kStructure1;
        return result;
    }
    // A failed search reports the server's diagnostic when it sent one, otherwise a generic text.
    if (!status->boolean()) {
        result.error = recordsDiagnostic(pdu);
        if (result.error.isEmpty())
            result.error = QStringLiteral("Serwer Z39.50 nie wykonał wyszukiwania");
        return result;
    }
    result.count = *hits;
    return result;
}

PresentResult readPresent(const BerElement &pdu)
{
    PresentResult result;
    if (const QString closed = closeText(pdu); !closed.isEmpty()) {
        result.error = closed;
        return result;
    }
    // A PresentResponse is tag 25 and must carry [24].
    if (!isPdu(pdu, 25) || !pdu.child(Context, 24)) {
        result.error = kStructure1;
        return result;
    }
    // A diagnostic in place of the records ends the present, even when records follow.
    if (const QString diagnostic = recordsDiagnostic(pdu); !diagnostic.isEmpty()) {
        result.error = diagnostic;
        return result;
    }
    const BerElement *records = pdu.child(Context, 28);
    if (!records) {
        // No records at all is a present of none; a records choice we do not know is not.
        for (const BerElement &part : pdu.children)
            if (part.tagClass == Context && part.tag != 24 && part.tag != 25 && part.tag != 27 && part.tag != 201) {
                // Tags 24, 25, 27 and 201 are the known non-record parts; any other context tag
                // here means a records choice this code cannot read.
                result.error = kStructure2;
                return result;
            }
        return result;
    }
    if (!records->constructed) {
        result.error = kStructure2;
        return result;
    }
    // Each NamePlusRecord must hold its record choice in [1], or the whole answer is discarded.
    for (const BerElement &namePlusRecord : records->children) {
        const BerElement *record = namePlusRecord.constructed ? namePlusRecord.child(Context, 1) : nullptr;
        if (!record || !record->constructed || record->children.empty()) {
            result.error = kStructure1;
            result.records.clear();
            result.syntaxes.clear();
            return result;
        }
        const BerElement &choice = record->children.front();
        // [1] is a retrieval record wrapped in EXTERNAL. Octets that are neither a whole ISO 2709
        // record nor XML become kMissing, but their syntax is still recorded so both vectors stay
        // aligned.
        if (choice.is(Context, 1)) {
            const BerElement *external = choice.constructed ? choice.child(Universal, Ber::External) : nullptr;
            const std::optional<QByteArray> octets = external ? externalOctets(*external) : std::nullopt;
            if (!octets) {
                result.error = kStructure3;
                result.records.clear();
                result.syntaxes.clear();
                return result;
            }
            result.records.push_back(isWholeRecord(*octets) || isXmlRecord(*octets) ? *octets : kMissing);
            result.syntaxes.push_back(externalSyntax(*external));
        } else if (choice.tagClass == Context && choice.tag >= 2 && choice.tag <= 5) {
            // Tags 2–5 fill their position with kMissing. Only the first of them that carries a
            // diagnostic sets firstDiagnostic.
            result.records.push_back(kMissing); // a diagnostic or a fragment
            result.syntaxes.push_back(QString());
            if (result.firstDiagnostic.isEmpty() && choice.constructed && !choice.children.empty())
                result.firstDiagnostic = diagnosticText(choice.children.front());
        } else {
            // An unknown record choice discards every record already read.
            result.error = kStructure3;
            result.records.clear();
            result.syntaxes.clear();
            return result;
        }
    }
    return result;
}

ScanResult readScan(const BerElement &pdu)
{
    ScanResult result;
    if (const QString closed = closeText(pdu); !closed.isEmpty()) {
        result.error = closed;
        return result;
    }
    // A ScanResponse is tag 36, and its scan status is the integer in [4].
    const BerElement *status = isPdu(pdu, 36) ? pdu.child(Context, 4) : nullptr;
    const std::optional<qint64> scanStatus = status ? status->integer() : std::nullopt;
    if (!scanStatus) {
        result.error = kStructure1;
        return result;
    }
    // The terms sit in the list [1] inside the entries [7]. Entries other than a constructed [1]
    // are skipped.
    if (const BerElement *entries = pdu.child(Context, 7); entries && entries->constructed) {
        if (const BerElement *list = entries->child(Context, 1)) {
            for (const BerElement &entry : list->children) {
                if (!entry.is(Context, 1) || !entry.constructed)
                    continue; // a diagnostic in place of a term
                Z3950ScanTerm term;
                bool found = false;
                QString display;
                // [45] or [216] holds the term's value, [0] its display text and [2] its count; a
                // count outside 0 to INT_MAX leaves the term's own default.
                for (const BerElement &part : entry.children) {
                    if (part.is(Context, 45) || part.is(Context, 216)) {
                        term.term = text(part.value);
                        found = true;
                    } else if (part.is(Context, 0) && !part.constructed) {
                        display = text(part.value);
                    } else if (part.is(Context, 2)) {
                        if (const std::optional<qint64> n = part.integer(); n && *n >= 0 && *n <= INT_MAX)
                            term.count = int(*n);
                    }
                }
                // The display text, when present, replaces the raw term. An entry with neither is
                // dropped.
                if (!display.isEmpty())
                    term.term = display;
                if (found || !display.isEmpty())
                    result.terms.append(term);
            }
        }
    }
    // Any term found is returned whatever the status says.
    if (!result.terms.isEmpty())
        return result;
    // Nothing to show: why.
    switch (*scanStatus) {
    case 0:
    case 4:
    case 5:
        return result; // the index has no terms there
    case 1:
        result.error = QStringLiteral("Serwer Z39.50 nie pozwala na wyświetlenie listy haseł");
        return result;
    case 2:
    case 3:
        result.error = QStringLiteral("Lista haseł spełniających krterium jest zbyt duża");
        return result;
    // A status outside 0–5 gets only the generic error text.
    default:
        result.error = QStringLiteral("Wystąpił błąd");
        return result;
    }
}

} // namespace Z3950Answers
