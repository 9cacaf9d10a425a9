/*
 * Tests that IndexActionRouter hands each parsed IndexAction, together with the entry's record, to
 * the handler plugged in for its kind. Kinds with no handler are reported to the user in a message
 * that names what was asked for, never the action's raw text. Plain message actions are shown as
 * they are, and selection is dropped without a word. MessageCapture in the fixture collects every
 * message shown, so the tests can count and compare them. A handler can be unplugged again with an
 * empty function, and serves() reflects that.
 */
#include "browse/IndexActionRouter.h"

#include "support/MessageCapture.h"

#include <gtest/gtest.h>

namespace {

class Router : public testing::Test
{
protected:
    // gtest builds a new fixture for each test, so every test starts with an empty capture.
    MessageCapture messages;
};

} // namespace

TEST_F(Router, HandsEachKindToItsHandler)
{
    IndexActionRouter router;
    QStringList seen;
    // The handler joins the action's text and the record key with '@'. The expected value then
    // shows two things: the keyword was cut off with its following blank kept, and the record
    // reached the handler.
    router.plug(IndexAction::Kind::Query, [&](const IndexAction &a, const EntryRecord &r) { seen << a.text + u'@' + r.key; });
    router.perform(IndexAction::parse(QStringLiteral("zapytanie Autor RÓWNY \"X\"")), EntryRecord{QStringLiteral("k1"), 1, {}});
    EXPECT_EQ(seen, QStringList{QStringLiteral(" Autor RÓWNY \"X\"@k1")});
    // A served action must produce no message at all.
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(Router, ReportsWhatNobodyServesAndShowsPlainMessages)
{
    IndexActionRouter router;
    router.perform(IndexAction::parse(QStringLiteral("RAPORT karta|x")), {});
    router.perform(IndexAction::parse(QStringLiteral("Wypożyczone do 2026-12-31")), {});
    // Selecting an entry happens at every click and is quietly ignored.
    router.perform(IndexAction::parse(QStringLiteral("!")), {});
    // Only the unserved report and the plain message produce texts; the selection adds none.
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.texts()[0], IndexActionRouter::unavailableText(IndexAction::parse(QStringLiteral("RAPORT karta|x"))));
    // What was asked for, never the action's own text.
    EXPECT_EQ(messages.texts()[0], QStringLiteral("Ta funkcja nie jest dostępna w tej wersji programu: zestawienie „karta”."));
    EXPECT_EQ(messages.texts()[1], QStringLiteral("Wypożyczone do 2026-12-31"));

    router.plug(IndexAction::Kind::Report, [](const IndexAction &, const EntryRecord &) {});
    EXPECT_TRUE(router.serves(IndexAction::Kind::Report));
    // Plugging an empty function removes the handler rather than storing one that does nothing.
    router.plug(IndexAction::Kind::Report, {});
    EXPECT_FALSE(router.serves(IndexAction::Kind::Report));
}

TEST_F(Router, NobodyEverSeesAnActionsInternalText)
{
    const struct {
        const char *action;
        const char *asked;
    } cases[] = {
        {"OPERACJAPrzebuduj indeksy|#.1|U1", "operacja „Przebuduj indeksy”"},
        {"BLOBspis.pdf", "plik „spis.pdf”"},
        {"PBLOBskan.jpg", "plik „skan.jpg”"},
        {"BAR\x1b" "20000008\x1b" "Sygn. 12", "wydruk naklejki z kodem kreskowym"},
        {"@mapa|x", "program zewnętrzny „mapa”"},
        {"JPG okladka-83-duza.jpg", "obraz „okladka-83-duza.jpg”"},
    };
    for (const auto &c : cases) {
        const IndexAction action = IndexAction::parse(QString::fromUtf8(c.action));
        EXPECT_EQ(IndexActionRouter::askedFor(action), QString::fromUtf8(c.asked)) << c.action;
        // action.action is the raw text. The message shown must not contain it, for example the
        // barcode case's ESC-separated pairs.
        EXPECT_FALSE(IndexActionRouter::unavailableText(action).contains(action.action)) << c.action;
    }
}
