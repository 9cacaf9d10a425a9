#pragma once

#include "import/z3950/QueryExpression.h"
#include "import/z3950/Z3950Server.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The SRU side of a search: the criteria as a CQL query, the searchRetrieve request, and the
// answer read.
//
// The criteria become CQL indexes of the common context sets, each term quoted (a quotation mark
// or backslash of the term escaped, and "*", "?" and "^", which CQL would read as masks and
// anchors), and cut short on the right where the Z39.50 search cuts it:
//
//   kind  criterion            CQL
//   "@"   author               dc.creator = "term*"
//   "!"   title                dc.title = "term*"
//   "&"   subject heading      dc.subject = "term*"
//   "$"   ISBN                 bath.isbn = "term"
//   "#"   ISSN                 bath.issn = "term"
//   "^"   publisher            dc.publisher = "term*"
//   "*"   any word             cql.serverChoice all "term"
//   "="   control number       rec.id = "term"
//   "%"   year of publication  dc.date = "term"
//
// The expression's "*" is "and", "+" "or" and "/" "not", each pair in parentheses.
namespace SruQuery {

QString cql(const QueryTree &tree, const QList<Z3950Criterion> &criteria);
QString clause(const Z3950Criterion &criterion);

// The names a server may know MARC XML by, tried in this order: "marcxml", then the schema's
// identifier "info:srw/schema/1/marcxml-v1.1".
QStringList marcXmlSchemas();

// The address of a searchRetrieve (version 1.2, records in the schema named, packed in the
// answer's XML) on the server's base address, from record `start` (1-based), at most `count`
// records.
QString searchUrl(const QString &baseUrl, const QString &cql, int start, int count, const QString &schema = QStringLiteral("marcxml"));

struct Record {
    int position = 0;  // 1-based
    QByteArray xml;    // one MARC record as an XML document of its own; empty: none came
};

struct Answer {
    QString error;               // the answer cannot be read, or the server refused the search
    qint64 diagnostic = 0;       // the SRU diagnostic's number, when one came; 0 otherwise
    qint64 count = 0;            // numberOfRecords
    std::vector<Record> records; // in order
    QString notice;              // a diagnostic that came with records
};

// A searchRetrieveResponse whose records start at `start` (for those without a recordPosition).
Answer read(const QByteArray &body, int start);

} // namespace SruQuery
