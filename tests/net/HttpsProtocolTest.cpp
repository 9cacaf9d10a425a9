#include "net/HttpsProtocol.h"

#include <gtest/gtest.h>

using namespace HttpsProtocol;

TEST(HttpsEscape, RequestStrings)
{
    struct Case {
        QString text;
        QString escaped;
    };
    const Case cases[] = {
        {QStringLiteral("Ala"), QStringLiteral("Ala")},
        {QStringLiteral("a\"b/c\\d"), QStringLiteral("a\\\"b\\/c\\\\d")},
        {QStringLiteral("\b\t\n\f\r"), QStringLiteral("\\b\\t\\n\\f\\r")},
        {QStringLiteral("\x01\x1f"), QStringLiteral("\\u0001\\u001F")},
        {QStringLiteral("ł€"), QStringLiteral("\\u0142\\u20AC")},
        // A character already in escaped-ANSI form keeps its code.
        {QStringLiteral("x\x1bU0150\x1ay"), QStringLiteral("x\\u0150y")},
        {QStringLiteral("\x1bU01"), QStringLiteral("\\u001BU01")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(escape(c.text), c.escaped) << c.text.toStdString();
}

TEST(HttpsUnescape, AnswerStrings)
{
    QString result;
    QString error;
    ASSERT_TRUE(unescape(QStringLiteral("a\\\"b\\/c\\\\d\\n\\u0142\\u20ac"), result, error)) << error.toStdString();
    EXPECT_EQ(result, QStringLiteral("a\"b/c\\d\nł€"));
    EXPECT_FALSE(unescape(QStringLiteral("ab\\x0123456789abc"), result, error));
    EXPECT_EQ(error, QStringLiteral("Backslash conversion error \"\\x012345678...\"")); // ten characters after the backslash
    EXPECT_FALSE(unescape(QStringLiteral("\\u12"), result, error));
    EXPECT_FALSE(unescape(QStringLiteral("end\\"), result, error));
}

TEST(HttpsRequest, DocumentLayout)
{
    VeskRequest request(QStringLiteral("Get Entry"));
    request.code(50).integer(3).string(QStringLiteral("Łódź"));
    const QByteArray expected =
        "{\r\n"
        "  \"exec\": [\r\n"
        "    \"veskLegacyProtocol\",\r\n"
        "    [\r\n"
        "      \"id7\",\r\n"
        "      \"Get Entry\",\r\n"
        "      [\r\n"
        "        [\r\n"
        "          0,\r\n"
        "          50\r\n"
        "        ],\r\n"
        "        [\r\n"
        "          1,\r\n"
        "          3\r\n"
        "        ],\r\n"
        "        [\r\n"
        "          2,\r\n"
        "          \"\\u0141\\u00F3d\\u017A\"\r\n"
        "        ],\r\n"
        "        [\r\n"
        "          3,\r\n"
        "          \"SlBFRw==\"\r\n"
        "        ]\r\n"
        "      ]\r\n"
        "    ]\r\n"
        "  ]\r\n"
        "}\r\n";
    EXPECT_EQ(requestDocument(QStringLiteral("id7"), request, QByteArray("JPEG")), expected);
}

TEST(HttpsRequest, UrlIsPercentEncoded)
{
    EXPECT_EQ(encodeUrl(QStringLiteral("https://katalog.pl:8443/vesk?a=1&b=x+y%20")),
              QByteArray("https://katalog.pl:8443/vesk?a=1&b=x+y%20"));
    EXPECT_EQ(encodeUrl(QStringLiteral("https://h/ścieżka_1 ~")), QByteArray("https://h/%C5%9Bcie%C5%BCka%5F1%20%7E"));
}

// The report server's address, from the host and port the catalogue server names: the
// catalogue's own scheme and path, HTTPS only, and only a plain host.
TEST(HttpsRequest, SameCatalogueAddressKeepsTheSchemeAndRefusesTheRest)
{
    const struct {
        const char *catalogue;
        const char *host;
        int port;
        const char *address; // empty: refused
    } cases[] = {
        {"https://katalog.pl:8443/vesk?a=1", "raporty.katalog.pl", 0, "https://raporty.katalog.pl:8443/vesk?a=1"},
        {"HTTPS://katalog.pl/vesk", "10.0.0.7", 9443, "https://10.0.0.7:9443/vesk"},
        {"https://jan:haslo@katalog.pl/", "inny.pl", 0, "https://inny.pl/"},
        {"http://katalog.pl/vesk", "raporty.katalog.pl", 0, ""},
        {"HTTP://katalog.pl/vesk", "katalog.pl", 8080, ""},
        {"katalog.pl:8000", "katalog.pl", 0, ""},
        {"https://katalog.pl/", "zly.pl/inna/sciezka", 0, ""},
        {"https://katalog.pl/", "uzytkownik@zly.pl", 0, ""},
        {"https://katalog.pl/", "", 0, ""},
        {"https://katalog.pl/", "host", 70000, ""},
    };
    for (const auto &c : cases) {
        QString error;
        const QString address = sameCatalogueAddress(QString::fromUtf8(c.catalogue), QString::fromUtf8(c.host), c.port, &error);
        EXPECT_EQ(address, QString::fromUtf8(c.address)) << c.catalogue << " " << c.host;
        EXPECT_EQ(error.isEmpty(), *c.address != 0) << c.catalogue << " " << c.host;
    }
    QString error;
    sameCatalogueAddress(QStringLiteral("http://katalog.pl/"), QStringLiteral("r"), 0, &error);
    EXPECT_EQ(error, QStringLiteral("Serwer zestawień: połączenie bez szyfrowania (HTTP) jest niedozwolone"));
}

struct AnswerCase {
    const char *name;
    const char *document;
    const char *error; // empty: the document passes its checks
};

void PrintTo(const AnswerCase &c, std::ostream *out)
{
    *out << c.name;
}

class HttpsAnswerChecks : public testing::TestWithParam<AnswerCase> {};

TEST_P(HttpsAnswerChecks, GiveTheirTexts)
{
    Answer answer;
    const bool ok = answer.read(QString::fromUtf8(GetParam().document));
    EXPECT_EQ(ok, QString::fromUtf8(GetParam().error).isEmpty());
    EXPECT_EQ(answer.errorText(), QString::fromUtf8(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpsAnswerChecks, testing::Values(
    AnswerCase{"good", R"([{"status": 200, "data": {"connection_id": "c1", "results": [[0, 0]]}}])", ""},
    AnswerCase{"object_at_the_top", R"({"status": 200})", "Błąd połączenia (Type mismatch (1))"},
    AnswerCase{"status_500", R"([{"status": 500, "data": {}}])", "Błąd odpowiedzi (status)"},
    AnswerCase{"no_status", R"([{"data": {}}])", "Błąd odpowiedzi (status)"},
    AnswerCase{"empty_array", R"([])", "Błąd odpowiedzi (status)"},
    AnswerCase{"no_data", R"([{"status": 200}])", "Błąd odpowiedzi (data)"},
    AnswerCase{"data_not_an_object", R"([{"status": 200, "data": [1]}])", "Błąd odpowiedzi (data)"},
    AnswerCase{"no_connection_id", R"([{"status": 200, "data": {"results": []}}])", "Błąd odpowiedzi (connection_id)"},
    AnswerCase{"no_results", R"([{"status": 200, "data": {"connection_id": "c"}}])", "Błąd odpowiedzi (results)"},
    AnswerCase{"truncated", R"([{"status": 200, "data": {"connection_id": "c", "res)", "Błąd połączenia (Object member name ending error (1))"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(HttpsAnswer, LinesAndBlocks)
{
    Answer answer;
    ASSERT_TRUE(answer.read(QStringLiteral(
        R"([{"status": 200, "data": {"connection_id": "c\u0105", "results": [[0, 3], [1, 42], [2, "\u0141\n"], [3, "SlBFRw=="]]}}])")));
    EXPECT_EQ(answer.connectionId(), QStringLiteral("cą"));
    EXPECT_EQ(answer.count(), std::optional<int>(3));
    QString line;
    ASSERT_TRUE(answer.line(1, line));
    EXPECT_EQ(line, QStringLiteral("42"));
    ASSERT_TRUE(answer.line(2, line));
    EXPECT_EQ(line, QStringLiteral("Ł\n"));
    EXPECT_EQ(answer.block(3), std::optional<QByteArray>("JPEG"));
    EXPECT_EQ(answer.block(2), std::nullopt); // a text where a block is expected
    EXPECT_FALSE(answer.line(4, line));
}
