#pragma once

#include "import/z3950/QueryExpression.h"
#include "import/z3950/Z3950Server.h"

#include <QByteArray>
#include <QList>

// The Bib-1 attributes sent for a criterion kind: use, structure and truncation (0: not sent).
//
//   kind  criterion            use   structure    truncation
//   "@"   author               1003  1 phrase     1 right
//   "!"   title                   4  1 phrase     1 right
//   "&"   subject heading        21  1 phrase     1 right
//   "$"   ISBN                    7  1 phrase     100 none
//   "#"   ISSN                    8  1 phrase     100 none
//   "^"   publisher            1018  1 phrase     1 right
//   "*"   any word             1016  6 word list  1 right
//   "="   control number         12  1 phrase     100 none
//   "%"   year of publication    31  1 phrase     100 none
//   other any                  1016  1 phrase     1 right
//
// A phrase finds the words of the term next to one another anywhere in the field, so a surname
// alone finds "surname, given names", and right truncation lets the last word be cut short
// ("Mickiew"). "Any word" finds records that hold every word of the term in any field, in any
// order. Numbers and years are looked up whole. A scan sends the use and structure attributes
// only. Search and scan terms are sent in the server entry's character set (UTF-8 unless it
// names another). Zebra answers all nine kinds this way (a surname alone, "Wall, Larry", the
// start of a title "CGI prog", a subject phrase, a whole ISBN or ISSN, a publisher's name, words
// from different fields, a control number, a year); yaz-ztest accepts any attributes.
//
// The initialisation sends the user and password in the "idPass" form (a SEQUENCE of [1] userId
// and [2] password, no groupId), or the user alone as "open" text when there is no password. A
// scan names the Bib-1 attribute set before its attributes and term.
struct Z3950Attributes {
    int use = 1016;
    int structure = 1;
    int truncation = 1;
};

namespace Z3950Requests {

constexpr const char *kBib1 = "1.2.840.10003.3.1";
constexpr const char *kResultSet = "Default";

Z3950Attributes attributesFor(QChar code);

// InitializeRequest: versions 1–3, the options search, present, scan, sort, extended services
// and named result sets, message and record size 100000, the user and password when a user is
// set (as "open" text when the password is empty), and the implementation's name and version.
QByteArray initialize(const Z3950Server &server);

// AttributesPlusTerm [102] of one criterion (withTruncation false for a scan), its term in the
// character set named (see TermEncoding).
QByteArray attributesPlusTerm(const Z3950Criterion &criterion, bool withTruncation, const QString &termCharset = QStringLiteral("utf-8"));

// SearchRequest with a type-1 query over the tree; criterion n of the tree is criteria[n − 1].
QByteArray search(const Z3950Server &server, const QueryTree &tree, const QList<Z3950Criterion> &criteria);

// PresentRequest of count records from start (1-based) in the server's record syntax, element
// set "F"; for XML the element set "marcxml", which asks for MARC XML.
QByteArray present(const Z3950Server &server, int start, int count);
// The same in another record syntax.
QByteArray present(const Z3950Server &server, int start, int count, const QString &syntax);

// ScanRequest of count terms from the criterion's term, the term second in the answer.
QByteArray scan(const Z3950Server &server, const Z3950Criterion &criterion, int count);

} // namespace Z3950Requests
