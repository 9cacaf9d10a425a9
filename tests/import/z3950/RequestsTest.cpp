/*
 * Pins the exact BER bytes that Z3950Requests builds for initialize, search, present and scan, and
 * the attribute values attributesFor gives each criterion code. Expected messages are written
 * through the bytes helper as hex with quoted text pieces. Both sides are compared as spaced hex,
 * so a mismatch shows byte by byte. Requests start from a default Z3950Server; some tests set
 * user, password, syntax or termCharset first.
 */
#include "import/z3950/Z3950Requests.h"

#include <gtest/gtest.h>

namespace {

// Hexadecimal bytes with 'text' pieces between apostrophes.
QByteArray bytes(const char *written)
{
    QByteArray out;
    const QByteArray text(written);
    // Text between apostrophes is copied as is, spaces are skipped, and everything else is read
    // two hex digits at a time. For example, "9F 6E 02 '81'" gives the bytes 9F, 6E and 02,
    // followed by the characters 8 and 1. Every quoted piece needs its closing apostrophe.
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) == '\'') {
            const qsizetype end = text.indexOf('\'', i + 1);
            out += text.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (text.at(i) == ' ') {
            ++i;
        } else {
            out += QByteArray::fromHex(text.mid(i, 2));
            i += 2;
        }
    }
    return out;
}

// Appended after the fixed head of every initialize request, with or without a user.
const char *const kImplementation = "9F 6E 02 '81' 9F 6F 0D 'VESK-software' 9F 70 15 'Klient VESK v.10.2016'";

TEST(Z3950Requests, InitializeWithoutUser)
{
    const QByteArray expected = bytes("B4 40 83 02 00 E0 84 03 00 C1 A2 85 03 01 86 A0 86 03 01 86 A0") + bytes(kImplementation);
    // A default Z3950Server has no user, so nothing sits between the head and the implementation
    // tail.
    EXPECT_EQ(Z3950Requests::initialize(Z3950Server()).toHex(' '), expected.toHex(' '));
}

TEST(Z3950Requests, InitializeWithUser)
{
    Z3950Server server;
    server.user = QStringLiteral("jan");
    server.password = QStringLiteral("tajne");
    // Shared by both forms below. Only the outer length and the element that carries the user
    // differ.
    const QByteArray head = bytes("83 02 00 E0 84 03 00 C1 A2 85 03 01 86 A0 86 03 01 86 A0");
    EXPECT_EQ(Z3950Requests::initialize(server).toHex(' '),
              (bytes("B4 50") + head + bytes("A7 0E 30 0C 81 03 'jan' 82 05 'tajne'") + bytes(kImplementation)).toHex(' '));
    // With the password cleared, the user is sent alone in a shorter element, and the outer length
    // shrinks by the difference.
    server.password.clear();
    EXPECT_EQ(Z3950Requests::initialize(server).toHex(' '),
              (bytes("B4 47") + head + bytes("A7 05 1A 03 'jan'") + bytes(kImplementation)).toHex(' '));
}

TEST(Z3950Requests, SearchAuthorAndTitle)
{
    const QByteArray expected = bytes(
        "B6 81 9F"
        " 8D 01 00 8E 01 01 8F 01 00 90 01 FF 91 07 'Default'"
        " B2 0A 9F 69 07 'default'"
        " 9F 68 07 2A 86 48 CE 13 05 0A"
        " B5 72 A1 70 06 07 2A 86 48 CE 13 03 01"
        "  A1 65"
        "   A0 32 BF 66 2F BF 2C 1F 30 09 9F 78 01 01 9F 79 02 03 EB"
        "                       30 08 9F 78 01 04 9F 79 01 01"
        "                       30 08 9F 78 01 05 9F 79 01 01"
        "                 9F 2D 0A 'Mickiewicz'"
        "   A0 2A BF 66 27 BF 2C 1E 30 08 9F 78 01 01 9F 79 01 04"
        "                       30 08 9F 78 01 04 9F 79 01 01"
        "                       30 08 9F 78 01 05 9F 79 01 01"
        "                 9F 2D 03 'Pan'"
        "   BF 2E 02 80 00");
    QString error;
    // Criteria are numbered from 1 in list order, so "1*2" joins the '@' term and the '!' term.
    const QueryTree tree = QueryExpression::parse(QStringLiteral("1*2"), &error);
    ASSERT_TRUE(tree);
    const QList<Z3950Criterion> criteria{{u'@', QStringLiteral("Mickiewicz")}, {u'!', QStringLiteral("Pan")}};
    EXPECT_EQ(Z3950Requests::search(Z3950Server(), tree, criteria).toHex(' '), expected.toHex(' '));
}

TEST(Z3950Requests, OperatorsOfTheQuery)
{
    const QList<Z3950Criterion> criteria{{u'$', QStringLiteral("1")}, {u'#', QStringLiteral("2")}};
    // Only the operator element at the very end changes between the three expressions, so only the
    // request's tail is compared.
    for (const auto &[expression, op] : {std::pair{"1*2", "80 00"}, std::pair{"1+2", "81 00"}, std::pair{"1/2", "82 00"}}) {
        const QByteArray request = Z3950Requests::search(Z3950Server(), QueryExpression::parse(QString::fromLatin1(expression), nullptr), criteria);
        EXPECT_TRUE(request.endsWith(bytes("BF 2E 02") + bytes(op))) << expression;
    }
}

TEST(Z3950Requests, Present)
{
    EXPECT_EQ(Z3950Requests::present(Z3950Server(), 1, 24).toHex(' '),
              bytes("B8 1F 9F 1F 07 'Default' 9E 01 01 9D 01 18 B3 03 80 01 'F' 9F 68 07 2A 86 48 CE 13 05 0A").toHex(' '));
    // From record 128 on the start point takes two bytes.
    EXPECT_EQ(Z3950Requests::present(Z3950Server(), 128, 50).mid(12, 4).toHex(' '), "9e 02 00 80");
}

TEST(Z3950Requests, PresentOfMarcXml)
{
    Z3950Server server;
    server.syntax = QStringLiteral("1.2.840.10003.5.109.10");
    // Naming the XML syntax changes both the element-set text and the syntax OID, and the outer
    // length follows.
    EXPECT_EQ(Z3950Requests::present(server, 1, 24).toHex(' '),
              bytes("B8 26 9F 1F 07 'Default' 9E 01 01 9D 01 18 B3 09 80 07 'marcxml' 9F 68 08 2A 86 48 CE 13 05 6D 0A").toHex(' '));
    // Asked in another syntax, MARC 21 with its element set "F".
    EXPECT_EQ(Z3950Requests::present(server, 1, 24, QStringLiteral("1.2.840.10003.5.10")), Z3950Requests::present(Z3950Server(), 1, 24));
}

// The term in the character set the server entry names; the attributes stay as they are.
TEST(Z3950Requests, TermsInTheServersCharacterSet)
{
    struct Case {
        const char *charset;
        const char *term;
    } const cases[] = {
        {"utf-8", "9F 2D 07 'W' C4 85 'w' C3 B3 'z'"},
        {"iso-8859-2", "9F 2D 05 'W' B1 'w' F3 'z'"},
        {"windows-1250", "9F 2D 05 'W' B9 'w' F3 'z'"},
        // MARC-8: the ogonek F1 and the acute E2 before their letters.
        {"marc-8", "9F 2D 07 'W' F1 'aw' E2 'oz'"},
        // A letter Latin-1 lacks is sent as "?".
        {"iso-8859-1", "9F 2D 05 'W?w' F3 'z'"},
    };
    for (const Case &c : cases) {
        // Only the trailing term element is compared. Its length follows the encoding: "Wąwóz" is
        // 5 characters, 7 bytes in UTF-8 and MARC-8, and 5 in the single-byte sets.
        const QByteArray term = Z3950Requests::attributesPlusTerm({u'!', QStringLiteral("Wąwóz")}, true, QString::fromLatin1(c.charset));
        EXPECT_TRUE(term.endsWith(bytes(c.term))) << c.charset << " " << term.toHex(' ').toStdString();
    }
    Z3950Server server;
    server.termCharset = QStringLiteral("iso-8859-2");
    // scan and search take the encoding from server.termCharset instead of an argument, so the
    // same encoded term appears inside both requests.
    EXPECT_TRUE(Z3950Requests::scan(server, {u'@', QStringLiteral("Łódź")}, 5).contains(bytes("9F 2D 04 A3 F3 'd' BC")));
    QString error;
    EXPECT_TRUE(Z3950Requests::search(server, QueryExpression::parse(QStringLiteral("1"), &error), {{u'@', QStringLiteral("Łódź")}})
                    .contains(bytes("9F 2D 04 A3 F3 'd' BC")));
}

TEST(Z3950Requests, Scan)
{
    const QByteArray expected = bytes(
        "BF 23 3D A3 0A 9F 69 07 'default' 06 07 2A 86 48 CE 13 03 01"
        " BF 66 1F BF 2C 15 30 09 9F 78 01 01 9F 79 02 03 EB 30 08 9F 78 01 04 9F 79 01 01 9F 2D 04 'adam'"
        " 86 01 14 87 01 02");
    // The count of 20 shows at the end as the byte 14 in hex.
    EXPECT_EQ(Z3950Requests::scan(Z3950Server(), {u'@', QStringLiteral("adam")}, 20).toHex(' '), expected.toHex(' '));
}

TEST(Z3950Requests, AttributesOfTheCriteria)
{
    struct Case {
        char16_t code;
        int use, structure, truncation;
    } const cases[] = {{u'@', 1003, 1, 1}, {u'!', 4, 1, 1},   {u'&', 21, 1, 1},   {u'$', 7, 1, 100},  {u'#', 8, 1, 100},
                       {u'^', 1018, 1, 1}, {u'*', 1016, 6, 1}, {u'=', 12, 1, 100}, {u'%', 31, 1, 100}};
    for (const Case &c : cases) {
        // Only the codes in this table are checked. The values for any other character are not
        // covered here.
        const Z3950Attributes a = Z3950Requests::attributesFor(QChar(c.code));
        EXPECT_EQ(a.use, c.use);
        EXPECT_EQ(a.structure, c.structure);
        EXPECT_EQ(a.truncation, c.truncation);
    }
}

} // namespace
