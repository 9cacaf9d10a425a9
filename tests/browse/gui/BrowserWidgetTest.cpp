/*
 * Drives an LMBrowser over a FakeSource and checks what a user sees and causes: the layout of
 * cells and side buttons, painted text, scrolling by buttons, keys and wheel, selection, queued
 * link and double-click actions, check marks, deferred work while ConnectionGate::Hold is held,
 * and how missing pictures are reported or fetched. The fixture points the shared PictureCache at
 * the bundled pictures and captures messages, and the FakeSource records the actions and steps the
 * browser asks of it.
 */
#include "FakeSource.h"

#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMbutton.h"
#include "browse/gui/LMklatka.h"
#include "browse/gui/PictureCache.h"

#include "net/ConnectionGate.h"

#include "support/MarkupText.h"
#include "support/MessageCapture.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Short alias for the markup helper that builds the entries' text.
const auto m = markup;

class BrowserWidget : public testing::Test
{
protected:
    // PictureCache is one shared instance, so its folder is set again before every test; this
    // undoes a test such as MissingGlyphIsReportedOnce that points it elsewhere.
    void SetUp() override { PictureCache::instance().setFolder(QStringLiteral(KATALOG_SOURCE_DIR "/data/pictures")); }

    // A 300 × 200 browser with 30-pixel cells: (200 − 1) div 33 + 2 = 8 cells, 280 pixels wide.
    std::unique_ptr<LMBrowser> browser(FakeSource &source, const std::optional<QString> &initialKey = std::nullopt)
    {
        // The 33 above is the 30-pixel cell plus a 3-pixel gap; the 20 pixels right of the
        // 280-pixel cells hold a 3-pixel gap and the 17-pixel buttons.
        auto b = std::make_unique<LMBrowser>(source, false, initialKey, 30);
        b->resize(300, 200);
        b->show();
        return b;
    }

    MessageCapture messages;
};

// The keys of the cells from top to bottom, with "-" for a cell that holds no entry.
std::vector<QString> keysOf(const LMBrowser &b)
{
    std::vector<QString> out;
    for (LMklatka *cell : b.cells())
        out.push_back(cell->key().value_or(QStringLiteral("-")));
    return out;
}


} // namespace

TEST_F(BrowserWidget, ShowsTheModelsCellsAndButtons)
{
    FakeSource source(20);
    auto b = browser(source);
    const auto cells = b->cells();
    ASSERT_EQ(cells.size(), 8u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cell i starts i × 33 pixels down: the seventh, at 198, shows two pixels and the eighth,
        // at 231, lies below the 200-pixel widget.
        EXPECT_EQ(cells[i]->geometry(), QRect(0, int(i) * 33, 280, 30)) << i;
        EXPECT_EQ(cells[i]->key(), source.keys[i]);
    }
    // Buttons 0 to 3 stack down from the top in 17-pixel steps; 4 to 6 stack up from the bottom,
    // 183 being 200 − 17.
    const std::array<int, 7> tops{0, 17, 34, 51, 183, 166, 149};
    for (int i = 0; i < LMBrowser::kButtonCount; ++i) {
        EXPECT_EQ(b->button(i)->geometry(), QRect(283, tops[std::size_t(i)], 17, 17)) << i;
        EXPECT_FALSE(b->button(i)->glyph().isNull()) << i;
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(BrowserWidget, RendersTextIntoEveryCell)
{
    FakeSource source(20, [](const QString &key) { return QStringList{m("{SB}") + key + m("{S}{/}{CR}drugi wiersz")}; });
    auto b = browser(source);
    const QImage shot = b->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(300, 200));
    // Every cell that shows has dark pixels (its text) on its white background, and red ones.
    for (LMklatka *cell : b->cells()) {
        // Only full cells over the cell column count: the seventh, at top 198, keeps a 2-pixel
        // strip and is skipped.
        const QRect r = cell->geometry().intersected(QRect(0, 0, 280, 200));
        if (r.height() < 30)
            continue;
        int dark = 0;
        int red = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x < r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                dark += c.lightness() < 100;
                red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        EXPECT_GT(dark, 20) << cell->key()->toStdString();
        EXPECT_GT(red, 10) << cell->key()->toStdString();
    }
}

TEST_F(BrowserWidget, ButtonsActWhenPressed)
{
    FakeSource source(40);
    auto b = browser(source);
    // Page down acts on the press itself; k008 was the eighth and last cell, and the new first
    // cell sits 3 pixels down.
    QTest::mousePress(b->button(5), Qt::LeftButton); // LMpgdn: the last cell becomes the first
    EXPECT_EQ(keysOf(*b).front(), QStringLiteral("k008"));
    EXPECT_EQ(b->cells().front()->geometry().top(), 3);
    QTest::mouseRelease(b->button(5), Qt::LeftButton);
    QTest::mousePress(b->button(4), Qt::LeftButton); // LMend
    QTest::mouseRelease(b->button(4), Qt::LeftButton);
    EXPECT_EQ(keysOf(*b).back(), QStringLiteral("k040"));
    QTest::mousePress(b->button(1), Qt::LeftButton); // LMhome
    QTest::mouseRelease(b->button(1), Qt::LeftButton);
    EXPECT_EQ(keysOf(*b).front(), QStringLiteral("k001"));
    QTest::mousePress(b->button(6), Qt::LeftButton); // LMdol: 10 pixels at once
    QTest::mouseRelease(b->button(6), Qt::LeftButton);
    // From top 0 one press moves the cells 10 pixels up, the same step Ctrl+Down takes in
    // KeysAndWheelScroll.
    EXPECT_EQ(b->cells().front()->geometry().top(), -10);
}

TEST_F(BrowserWidget, ClickSelectsAndColoursTheCell)
{
    FakeSource source(20);
    auto b = browser(source);
    LMklatka *third = b->cells()[2];
    // A click away from any link selects: the source gets the entry's key with the action "!".
    QTest::mouseClick(third->viewport(), Qt::LeftButton, {}, QPoint(200, 15));
    ASSERT_EQ(source.actions.size(), 1u);
    EXPECT_EQ(source.actions[0], std::make_pair(QStringLiteral("k003"), QStringLiteral("!")));
    EXPECT_TRUE(third->isSelected());
    const QImage shot = third->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(250, 25), QColor(0, 255, 255)); // white without its red
    // The selection survives scrolling it off and back.
    b->page_down();
    b->home();
    EXPECT_TRUE(b->cells()[2]->isSelected());
    EXPECT_FALSE(b->cells()[1]->isSelected());
}

TEST_F(BrowserWidget, LinksAndDoubleClicksAreQueued)
{
    // Each entry starts with one link; the action handed over is the link's part before its ||, as
    // the expectation below shows.
    FakeSource source(20, [](const QString &key) { return QStringList{m("{Lzapytanie Autor||Mickiewicz}") + key}; });
    auto b = browser(source);
    LMklatka *first = b->cells()[0];
    const QRect link = first->content().items.at(0).rect;
    QTest::mousePress(first->viewport(), Qt::LeftButton, {}, link.center());
    // Handed over after the click was handled, not during it.
    EXPECT_TRUE(source.actions.empty());
    QApplication::processEvents();
    ASSERT_EQ(source.actions.size(), 1u);
    EXPECT_EQ(source.actions[0], std::make_pair(QStringLiteral("k001"), QStringLiteral("zapytanie Autor")));

    source.actions.clear();
    // A double click may bring other actions before its own, so only the last is checked: "*" with
    // k002.
    QTest::mouseDClick(b->cells()[1]->viewport(), Qt::LeftButton, {}, QPoint(250, 20));
    QApplication::processEvents();
    ASSERT_FALSE(source.actions.empty());
    EXPECT_EQ(source.actions.back(), std::make_pair(QStringLiteral("k002"), QStringLiteral("*")));
}

TEST_F(BrowserWidget, AnActionOutlivingItsBrowserIsDropped)
{
    FakeSource source(20, [](const QString &) { return QStringList{m("{Lkolekcja5||w kolekcji}")}; });
    auto b = browser(source);
    LMklatka *first = b->cells()[0];
    QTest::mousePress(first->viewport(), Qt::LeftButton, {}, first->content().items.at(0).rect.center());
    b.reset(); // a refresh destroys the browsers before the action comes round
    QApplication::processEvents();
    EXPECT_TRUE(source.actions.empty());
}

TEST_F(BrowserWidget, CheckMarksFollowTheSource)
{
    QStringList inCollection{QStringLiteral("k002")};
    // The mark's state comes from source.checked, here true only for keys in inCollection whose
    // action starts with kolekcja.
    FakeSource source(20, [](const QString &key) { return QStringList{key + m("{?kolekcja|") + key + m("||kolekcja.bmp}")}; });
    source.checked = [&](const QString &key, const QString &action) {
        return action.startsWith(QStringLiteral("kolekcja")) && inCollection.contains(key);
    };
    auto b = browser(source);
    EXPECT_FALSE(b->cells()[0]->isChecked(1));
    EXPECT_TRUE(b->cells()[1]->isChecked(1));
    inCollection = {QStringLiteral("k001")};
    // refresh_checks asks the source again for the cells already shown, moving the mark from k002
    // to k001 without scrolling.
    b->refresh_checks();
    EXPECT_TRUE(b->cells()[0]->isChecked(1));
    EXPECT_FALSE(b->cells()[1]->isChecked(1));
}

TEST_F(BrowserWidget, WaitsWhileAJobHoldsTheConnection)
{
    FakeSource source(40);
    auto b = browser(source);
    {
        // While the hold lives, paging and resizing ask nothing of the source, the first key stays
        // k001 and a new cell height is refused; once it ends the page down is applied and 300
        // pixels give (300 − 1) div 33 + 2 = 11 cells of the old height.
        ConnectionGate::Hold job;
        const int steps = source.steps;
        b->page_down();
        b->resize(300, 300);
        EXPECT_EQ(source.steps, steps);
        EXPECT_EQ(keysOf(*b).front(), QStringLiteral("k001"));
        EXPECT_FALSE(b->set_cell_height(40));
    }
    EXPECT_EQ(keysOf(*b).front(), QStringLiteral("k008"));
    EXPECT_EQ(b->cells().size(), std::size_t((300 - 1) / 33 + 2));
}

TEST_F(BrowserWidget, KeysAndWheelScroll)
{
    FakeSource source(40);
    auto b = browser(source);
    QTest::keyClick(b.get(), Qt::Key_PageDown);
    EXPECT_EQ(keysOf(*b).front(), QStringLiteral("k008"));
    // Ctrl+Down scrolls by a line, as the button does; Down alone moves the current entry.
    QTest::keyClick(b.get(), Qt::Key_Down, Qt::ControlModifier);
    // The page down left the first cell at 3, as in ButtonsActWhenPressed; one line is 10 pixels,
    // giving −7, and one wheel notch of 120 moves 20 more, giving −27.
    EXPECT_EQ(b->cells().front()->geometry().top(), -7);
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(b.get(), &down);
    EXPECT_EQ(b->cells().front()->geometry().top(), -27);
}

// The keyboard's current entry: Down and Up move it, Home and End go to the ends of the index,
// Enter is the entry's double click (queued), a letter is handed on for the search text.
TEST_F(BrowserWidget, CurrentEntryByKeys)
{
    FakeSource source(40);
    auto b = browser(source);
    b->setFocus();
    // The first Down picks k001 and the second k002.
    QTest::keyClick(b.get(), Qt::Key_Down);
    QTest::keyClick(b.get(), Qt::Key_Down);
    EXPECT_EQ(b->selectedKey(), QStringLiteral("k002"));
    ASSERT_NE(b->currentCell(), nullptr);
    EXPECT_TRUE(b->currentCell()->isSelected());
    QTest::keyClick(b.get(), Qt::Key_End);
    EXPECT_EQ(b->selectedKey(), QStringLiteral("k040"));
    QTest::keyClick(b.get(), Qt::Key_Up);
    EXPECT_EQ(b->selectedKey(), QStringLiteral("k039"));
    QTest::keyClick(b.get(), Qt::Key_Home);
    EXPECT_EQ(b->selectedKey(), QStringLiteral("k001"));
    source.actions.clear();
    QTest::keyClick(b.get(), Qt::Key_Return);
    EXPECT_TRUE(source.actions.empty()); // after the key's event
    QApplication::processEvents();
    EXPECT_EQ(source.actions, (std::vector<std::pair<QString, QString>>{{QStringLiteral("k001"), QStringLiteral("*")}}));
    QStringList typed;
    QObject::connect(b.get(), &LMBrowser::typedAhead, b.get(), [&typed](const QString &text) { typed << text; });
    QTest::keyClicks(b.get(), QStringLiteral("p7"));
    QTest::keyClick(b.get(), Qt::Key_Space);
    EXPECT_EQ(typed, (QStringList{QStringLiteral("p"), QStringLiteral("7")}));
}

TEST_F(BrowserWidget, MissingGlyphIsReportedOnce)
{
    PictureCache::instance().setFolder(QStringLiteral(KATALOG_SOURCE_DIR "/no-such-folder"));
    FakeSource source(3);
    auto b = browser(source);
    // Seven messages, as many as the buttons, the first naming the first glyph missing from the
    // folder.
    ASSERT_EQ(messages.texts().size(), 7);
    EXPECT_EQ(messages.texts()[0], QStringLiteral("Brak pliku " KATALOG_SOURCE_DIR "/no-such-folder/toselect.bmp"));
    auto again = browser(source);
    EXPECT_EQ(messages.texts().size(), 7);
    EXPECT_TRUE(again->button(0)->glyph().isNull());
}

// Pictures the server names are fetched when the picture folder lacks them; check marks are the
// program's own and are not.
TEST_F(BrowserWidget, FetchesMissingPicturesButNotCheckMarks)
{
    QStringList asked;
    // The fetcher records each name asked for and fetches nothing; the previous one is put back at
    // once because the cache is shared by all tests.
    const PictureCache::Fetcher previousFetcher = PictureCache::instance().setFetcher([&](const QString &name, const QString &) {
        asked << name;
        return false;
    });
    FakeSource source(1, [](const QString &) { return QStringList{m("{Bokladka-nowa.png}{?kolekcja|1||znak-nowy.bmp}")}; });
    auto b = browser(source);
    PictureCache::instance().setFetcher(previousFetcher);
    EXPECT_EQ(asked, QStringList{QStringLiteral("okladka-nowa.png")});
    // The program's own check mark is missing, and said once; the server's cover it does not have
    // is simply not shown.
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().value(0).endsWith(QStringLiteral("znak-nowy.bmp"))) << messages.texts().join(u'\n').toStdString();
}

// Half notches add up: a fine-grained wheel scrolls once it has turned a whole notch.
TEST_F(BrowserWidget, FineWheelStepsAddUp)
{
    FakeSource source(40);
    auto b = browser(source);
    // Half a notch (60 of 120) leaves the cells at 0; the second half completes a notch and
    // scrolls the usual 20 pixels.
    b->wheelBy(-60);
    EXPECT_EQ(b->cells().front()->geometry().top(), 0);
    b->wheelBy(-60);
    EXPECT_EQ(b->cells().front()->geometry().top(), -20);
}
