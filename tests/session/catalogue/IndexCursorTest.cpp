// The index cursor's moves and its record searches, against a scripted server.
#include "session/catalogue/DescriptionTypes.h"

#include "net/VeskClientHarness.h"

namespace {

using namespace wire;

vesk_order cursorOn(TVeskClient &client, int indexCode, int mode, const QString &restriction = {}, int selector = 0)
{
    vesk_order order;
    order.client = &client;
    order.indexCode = quint8(indexCode);
    order.mode = mode;
    order.restriction = restriction;
    order.selector = selector;
    return order;
}

} // namespace

TEST(IndexCursor, MovesAndTheirRequests)
{
    ClientHarness harness;
    vesk_order order = cursorOn(*harness.client, 3, 2, QStringLiteral("T"), 1);
    EXPECT_FALSE(order.go_next()); // nowhere to move from: nothing is asked

    harness.expect(bytes({b(55), i(3), i(1), i(2), s("T"), s("")}), answer({"k1", "a"}));
    ASSERT_TRUE(order.go_first());
    EXPECT_EQ(order.currentKey(), QStringLiteral("k1"));
    harness.expect(bytes({b(56), i(3), i(1), i(2), s("k1"), s("T")}), answer({"k2"}));
    ASSERT_TRUE(order.go_next());
    harness.expect(bytes({b(58), i(3), i(1), i(2), s("k2"), s("T")}), answer({}));
    EXPECT_FALSE(order.go_previous());
    EXPECT_FALSE(order.hasCurrent()); // the answer "none" is the new current entry
    harness.expect(bytes({b(57), i(3), i(1), i(2), s("T"), s("")}), answer({"k9"}));
    ASSERT_TRUE(order.go_last());
    // go_from sends the text as the key of "the first entry".
    harness.expect(bytes({b(55), i(3), i(1), i(2), s("T"), s("Pan")}), answer({"Pan Tadeusz"}));
    ASSERT_TRUE(order.go_from(QStringLiteral("Pan")));
    EXPECT_EQ(order.currentKey(), QStringLiteral("Pan Tadeusz"));

    const QByteArray expected = bytes({b(55), i(3), i(1), i(2), s("T"), s(""), b(56), i(3), i(1), i(2), s("k1"), s("T"),
                                       b(58), i(3), i(1), i(2), s("k2"), s("T"), b(57), i(3), i(1), i(2), s("T"), s(""),
                                       b(55), i(3), i(1), i(2), s("T"), s("Pan")});
    EXPECT_EQ(harness.peer.take(int(expected.size())).toHex(' '), expected.toHex(' '));
}

TEST(IndexCursor, GoToKeyAsksOnlyWhenItMust)
{
    ClientHarness harness;
    vesk_order order = cursorOn(*harness.client, 2, 2);
    harness.expect(bytes({b(50), i(2), i(0), i(2), s("Mickiewicz")}), answer({"Mickiewicz", "x"}));
    ASSERT_TRUE(order.go_to_key(QStringLiteral("Mickiewicz")));
    EXPECT_TRUE(order.go_to_key(QStringLiteral("Mickiewicz"))); // already there: nothing asked
    order.selector = 2; // another display format: asked again
    harness.expect(bytes({b(50), i(2), i(2), i(2), s("Mickiewicz")}), answer({"Mickiewicz", "y"}));
    ASSERT_TRUE(order.go_to_key(QStringLiteral("Mickiewicz")));
    EXPECT_EQ(order.currentEntry->line(2), QStringLiteral("y"));
    harness.expect(bytes({b(50), i(2), i(2), i(2), s("Brak")}), answer({}));
    EXPECT_FALSE(order.go_to_key(QStringLiteral("Brak")));
    EXPECT_EQ(order.currentKey(), QStringLiteral("Mickiewicz")); // kept
    EXPECT_FALSE(order.go_to_key(QString()));
}

struct RecordSearch {
    const char *name;
    int indexCode;
    int mode;
    const char *restriction;
    const char *typed;
    std::vector<std::pair<QByteArray, QByteArray>> exchange; // requests and their answers
    QString key;                                              // where the cursor ends; empty: not found
};

void PrintTo(const RecordSearch &c, std::ostream *out)
{
    *out << c.name;
}

class GoToRecord : public testing::TestWithParam<RecordSearch> {};

TEST_P(GoToRecord, FollowsTheRuleOfItsIndexCode)
{
    const RecordSearch &c = GetParam();
    ClientHarness harness("VESK2&wersja=2006.05.01");
    vesk_order order = cursorOn(*harness.client, c.indexCode, c.mode, QString::fromUtf8(c.restriction), 3);
    QByteArray requests;
    for (const auto &[request, answer] : c.exchange) {
        harness.expect(request, answer);
        requests += request;
    }
    EXPECT_EQ(order.go_to_record(QString::fromUtf8(c.typed)), !c.key.isEmpty());
    EXPECT_EQ(order.currentKey(), c.key);
    EXPECT_EQ(harness.peer.take(int(requests.size()), 1000).toHex(' '), requests.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Cases, GoToRecord, testing::Values(
    RecordSearch{"title_index", 3, 2, "", "U8",
                 {{bytes({b(55), i(3), i(0), i(1), s("U8"), s("")}), answer({"k8", "U8"})},
                  {bytes({b(50), i(3), i(3), i(2), s("k8")}), answer({"k8", "U8", "x"})}},
                 QStringLiteral("k8")},
    RecordSearch{"title_index_no_record", 3, 2, "", "U9",
                 {{bytes({b(55), i(3), i(0), i(1), s("U9"), s("")}), answer({})}}, QString()},
    // Code 4: entries of the typed record until one of the cursor's family (line 3).
    RecordSearch{"family_index", 4, 2, "R", "8",
                 {{bytes({b(55), i(4), i(3), i(1), s("8"), s("")}), answer({"h1", "8", "H"})},
                  {bytes({b(56), i(4), i(3), i(1), s("h1"), s("8")}), answer({"r1", "8", "R"})}},
                 QStringLiteral("r1")},
    // Code 40: "d" and four digits, blanks as zeros, padded with zeros on the left.
    RecordSearch{"dates", 40, 1, "", "d 12",
                 {{bytes({b(55), i(40), i(3), i(2), s("0012"), s("")}), answer({"d12"})}}, QStringLiteral("d12")},
    RecordSearch{"dates_need_d", 40, 1, "", "x12", {}, QString()},
    // Code 50: "c", then 4 and 5 characters with leading zeros as blanks.
    RecordSearch{"copies", 50, 1, "", "c001200345",
                 {{bytes({b(55), i(50), i(3), i(2), s("  12  345"), s("")}), answer({"c"})}}, QStringLiteral("c")},
    RecordSearch{"by_key_z", 51, 3, "", "z123",
                 {{bytes({b(50), i(51), i(3), i(3), s("123")}), answer({"z123"})}}, QStringLiteral("z123")},
    RecordSearch{"by_first_r", 52, 3, "", "r55",
                 {{bytes({b(55), i(52), i(3), i(1), s("55"), s("")}), answer({"r55"})}}, QStringLiteral("r55")},
    // Code 21 on an older server: the entry with the smallest line 4 in dotted order among the first
    // and up to eleven following ones.
    RecordSearch{"index21_dotted_order", 21, 5, "ROK", "U8",
                 {{bytes({b(55), i(21), i(0), i(4), s("U8XROK"), s("")}), answer({"e1", "", "", "a.10"})},
                  {bytes({b(56), i(21), i(0), i(4), s("e1"), s("U8XROK")}), answer({"e2", "", "", "a.9"})},
                  {bytes({b(56), i(21), i(0), i(4), s("e2"), s("U8XROK")}), answer({})},
                  {bytes({b(50), i(21), i(3), i(4), s("e2")}), answer({"e2"})}},
                 QStringLiteral("e2")},
    RecordSearch{"remote_collection", 99, 7, "", "U8",
                 {{bytes({b(55), i(99), i(3), i(7), s("U8"), s("")}), answer({"U8"})}}, QStringLiteral("U8")},
    RecordSearch{"index_without_rule", 12, 1, "", "U8", {}, QString()}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(DottedOrder, FirstPartsAsTextTheRestAsNumbers)
{
    EXPECT_LT(DottedOrder(QStringLiteral("a.9"), QStringLiteral("a.10")), 0);
    EXPECT_GT(DottedOrder(QStringLiteral("b.1"), QStringLiteral("a.9")), 0);
    EXPECT_EQ(DottedOrder(QStringLiteral("a.1.2"), QStringLiteral("a.1.2")), 0);
    EXPECT_LT(DottedOrder(QStringLiteral("a.1.2"), QStringLiteral("a.1.3")), 0);
    // A part the second text lacks, or one that is no number, counts as 0; parts the second text
    // has beyond the first's are not compared.
    EXPECT_GT(DottedOrder(QStringLiteral("a.1.2"), QStringLiteral("a.1")), 0);
    EXPECT_EQ(DottedOrder(QStringLiteral("a.0"), QStringLiteral("a")), 0);
    EXPECT_EQ(DottedOrder(QStringLiteral("a.x"), QStringLiteral("a.0")), 0);
    EXPECT_LT(DottedOrder(QStringLiteral("a.x"), QStringLiteral("a.1")), 0);
    EXPECT_EQ(DottedOrder(QStringLiteral("a"), QStringLiteral("a.5")), 0);
}
