/*
 * Builds the BER-encoded Z39.50 requests the client sends: initialisation, search, present and
 * scan, each wrapped in its own context-tagged constructed element. A search turns the query tree
 * into a type-1 query by recursing through rpn(). Each criterion leaf becomes attributesPlusTerm()
 * and each inner node becomes an operator element over its two operands. Attributes come from
 * attributesFor(), and terms are encoded in the server entry's term character set through
 * TermEncoding, while the database, user and password go as UTF-8. Search and present name the
 * same result set, kResultSet, which is how a present reaches the records of the last search.
 */
#include "import/z3950/Z3950Requests.h"

#include "import/z3950/Ber.h"
#include "import/z3950/TermEncoding.h"
#include "import/marcrecord/MarcRecord.h"

namespace {

using Ber::Context;
using Ber::Universal;

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// One attribute as a SEQUENCE of two context-tagged integers, its type and its value;
// attributesPlusTerm() passes type 1 for use, 4 for structure and 5 for truncation.
QByteArray attributeElement(int type, int value)
{
    return Codec::constructed(Universal, Ber::Sequence, Codec::integer(Context, 120, type) + Codec::integer(Context, 121, value));
}

// The tag is the caller's because it differs by request: 18 in a search, 3 in a scan. Only the
// entry's one database is ever named.
QByteArray databaseNames(int tag, const Z3950Server &server)
{
    return Codec::constructed(Context, quint32(tag), Codec::string(Context, 105, utf8(server.database)));
}

QByteArray rpn(const QueryTree &node, const QList<Z3950Criterion> &criteria, const QString &charset)
{
    if (node->kind == QueryNode::Kind::Criterion) {
        // Criterion numbers in the tree start at 1, so leaf 1 is criteria[0]. For a number out of
        // range, QList::value gives a default criterion with a null code and an empty term, which
        // attributesFor() maps to the last row.
        const Z3950Criterion criterion = criteria.value(node->criterion - 1);
        return Codec::constructed(Context, 0, Z3950Requests::attributesPlusTerm(criterion, true, charset));
    }
    // And gives 0, Or gives 1 and any other inner kind 2. The operator goes after both operands as
    // a null element tagged with that number. For example, A AND (B OR C) becomes [1]{A, [1]{B, C,
    // op 1}, op 0}.
    const int op = node->kind == QueryNode::Kind::And ? 0 : node->kind == QueryNode::Kind::Or ? 1 : 2;
    return Codec::constructed(Context, 1,
                              rpn(node->left, criteria, charset) + rpn(node->right, criteria, charset)
                                  + Codec::constructed(Context, 46, Codec::null(Context, quint32(op))));
}

} // namespace

namespace Z3950Requests {

// A null or unlisted code takes the default row, which equals the field defaults of
// Z3950Attributes.
Z3950Attributes attributesFor(QChar code)
{
    switch (code.unicode()) {
    case u'@': return {1003, 1, 1};
    case u'!': return {4, 1, 1};
    case u'&': return {21, 1, 1};
    case u'$': return {7, 1, 100};
    case u'#': return {8, 1, 100};
    case u'^': return {1018, 1, 1};
    case u'*': return {1016, 6, 1};
    case u'=': return {12, 1, 100};
    case u'%': return {31, 1, 100};
    default: return {1016, 1, 1};
    }
}

QByteArray initialize(const Z3950Server &server)
{
    // Only the authentication below depends on the server entry; the options, versions and the two
    // sizes are the same for every server.
    QByteArray body = Codec::bitString(Context, 3, "11100000") + Codec::bitString(Context, 4, "1100000110100010")
                      + Codec::integer(Context, 5, 100000) + Codec::integer(Context, 6, 100000);
    if (!server.user.isEmpty()) {
        QByteArray authentication;
        if (server.password.isEmpty())
            authentication = Codec::string(Universal, Ber::VisibleString, utf8(server.user));
        else
            authentication = Codec::constructed(Universal, Ber::Sequence,
                                                Codec::string(Context, 1, utf8(server.user)) + Codec::string(Context, 2, utf8(server.password)));
        body += Codec::constructed(Context, 7, authentication);
    }
    body += Codec::string(Context, 110, "81") + Codec::string(Context, 111, "VESK-software")
            + Codec::string(Context, 112, "Klient VESK v.10.2016");
    return Codec::constructed(Context, 20, body);
}

QByteArray attributesPlusTerm(const Z3950Criterion &criterion, bool withTruncation, const QString &termCharset)
{
    const Z3950Attributes a = attributesFor(criterion.code);
    QByteArray list = attributeElement(1, a.use);
    // A zero means "not sent", so structure and truncation are added only when nonzero. A scan
    // also leaves truncation out through withTruncation false.
    if (a.structure)
        list += attributeElement(4, a.structure);
    if (withTruncation && a.truncation)
        list += attributeElement(5, a.truncation);
    return Codec::constructed(Context, 102,
                              Codec::constructed(Context, 44, list) + Codec::string(Context, 45, TermEncoding::encode(criterion.term, termCharset)));
}

QByteArray search(const Z3950Server &server, const QueryTree &tree, const QList<Z3950Criterion> &criteria)
{
    // The query names the Bib-1 attribute set before the RPN tree, and the whole is wrapped as a
    // type-1 query under tag 21 of the body.
    const QByteArray query = Codec::constructed(Context, 1, Codec::oid(Universal, Ber::ObjectIdentifier, QString::fromLatin1(kBib1))
                                                           + rpn(tree, criteria, server.termCharset));
    const QByteArray body = Codec::integer(Context, 13, 0) + Codec::integer(Context, 14, 1) + Codec::integer(Context, 15, 0)
                            + Codec::boolean(Context, 16, true) + Codec::string(Context, 17, kResultSet) + databaseNames(18, server)
                            + Codec::oid(Context, 104, server.syntax) + Codec::constructed(Context, 21, query);
    return Codec::constructed(Context, 22, body);
}

QByteArray present(const Z3950Server &server, int start, int count)
{
    // Delegates with the entry's own syntax; the four-argument form does not read the server
    // argument.
    return present(server, start, count, server.syntax);
}

QByteArray present(const Z3950Server &, int start, int count, const QString &syntax)
{
    // An exact string match with MarcRecords::xmlSyntax() gives "marcxml"; MARC 21 or any other
    // identifier gives "F".
    const QByteArray elementSet = syntax == MarcRecords::xmlSyntax() ? QByteArrayLiteral("marcxml") : QByteArrayLiteral("F");
    // start is 1-based: start 11 with count 10 asks for records 11 to 20 of the result set named
    // by the last search.
    const QByteArray body = Codec::string(Context, 31, kResultSet) + Codec::integer(Context, 30, start) + Codec::integer(Context, 29, count)
                            + Codec::constructed(Context, 19, Codec::string(Context, 0, elementSet)) + Codec::oid(Context, 104, syntax);
    return Codec::constructed(Context, 24, body);
}

QByteArray scan(const Z3950Server &server, const Z3950Criterion &criterion, int count)
{
    // The trailing 2 is the position the given term takes among the count terms returned.
    const QByteArray body = databaseNames(3, server) + Codec::oid(Universal, Ber::ObjectIdentifier, QString::fromLatin1(kBib1))
                            + attributesPlusTerm(criterion, false, server.termCharset) + Codec::integer(Context, 6, count)
                            + Codec::integer(Context, 7, 2);
    return Codec::constructed(Context, 35, body);
}

} // namespace Z3950Requests
