#pragma once

#include "import/z3950/Ber.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

struct Z3950ScanTerm;

// The answers of a Z39.50 server read from their element trees. Each reader gives its result or an
// error text; none of them trusts the tree's shape.
namespace Z3950Answers {

// A record position the server gave no (whole) record for.
inline const QByteArray kMissing = QByteArrayLiteral("00000");

// Whether the bytes hold a whole ISO 2709 record: five digits of length, no more than the bytes.
bool isWholeRecord(const QByteArray &record);
// Whether the bytes are an XML record (MARC XML asked for with the XML syntax).
bool isXmlRecord(const QByteArray &record);

// The text of a Close the server sent ("Serwer zakończył połączenie" and its reason); empty when
// the answer is no Close.
QString closeText(const BerElement &pdu);

struct InitResult {
    QString error; // empty: accepted
    bool scan = false; // the server offers the scan service
};
InitResult readInit(const BerElement &pdu);

struct SearchResult {
    QString error;
    qint64 count = 0;
};
SearchResult readSearch(const BerElement &pdu);

struct PresentResult {
    QString error;
    // In order from the start position: the record's octets (ISO 2709, or MARC XML when the server
    // sent XML); kMissing for a diagnostic, a fragment or a record that is not whole.
    std::vector<QByteArray> records;
    // For each record, the record syntax the server named for it (empty when none).
    std::vector<QString> syntaxes;
    // The first diagnostic sent in place of a record, as a message; empty when none came.
    QString firstDiagnostic;
};
PresentResult readPresent(const BerElement &pdu);

struct ScanResult {
    QString error;
    QList<Z3950ScanTerm> terms;
};
ScanResult readScan(const BerElement &pdu);

} // namespace Z3950Answers
