// The authority windows over the development server's heading lists: what selecting, typing and
// double-clicking do, the tabs of a file, and the record buttons.
#include "browse/authoritygui/AuthorityWindows.h"

#include "browse/gui/LMBrowser.h"
#include "browse/gui/PictureCache.h"
#include "session/catalogue/vesk_files.h"

#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"
#include "support/QtPrinters.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AuthorityWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        PictureCache::instance().setFolder(QStringLiteral(KATALOG_SOURCE_DIR "/data/pictures"));
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        catalogue.open({QStringLiteral("127.0.0.1"), server.port(), {}, true, QString(), {}, {}, true, 0, {}});
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
        format = KHWserwer::headingFormat(catalogue);
    }

    // A file with the name headings and the subject headings as its two indexes.
    vesk_KHW twoIndexes() const
    {
        return {QStringLiteral("Hasła"), QStringLiteral("A"),
                {{QStringLiteral("Osoby"), 22, 2, QStringLiteral("A")}, {QStringLiteral("Tematy"), 22, 2, QStringLiteral("C")}}};
    }

    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files catalogue;
    qint32 format = 0;
    MessageCapture messages;
};

} // namespace

TEST_F(AuthorityWindows, TheSimpleSearchFollowsTheTextAndHandsBackTheHeading)
{
    TOknoSzukaj window(KHWserwer::simpleSearchCursor(catalogue.client(), catalogue.databaseType(), QStringLiteral("C"), format),
                       QStringLiteral("con"), nullptr);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Szukaj"));
    // The start text was searched and the entry selected, the text left as it was.
    ASSERT_TRUE(window.browser()->selectedKey().has_value());
    EXPECT_EQ(window.source().fallbackHeading(*window.browser()->selectedKey()), QStringLiteral("Concert programs"));
    EXPECT_EQ(window.edit()->text(), QStringLiteral("con"));

    window.edit()->end(false);
    QTest::keyClicks(window.edit(), QStringLiteral("du"));
    EXPECT_EQ(window.edit()->text(), QStringLiteral("condu"));
    const QString conducting = *window.browser()->selectedKey();
    EXPECT_EQ(window.source().fallbackHeading(conducting), QStringLiteral("Conducting"));

    // Selecting an entry puts its heading into the edit; a double-click closes with it.
    window.source().action(conducting, QStringLiteral("!"));
    EXPECT_EQ(window.edit()->text(), QStringLiteral("Conducting"));
    window.edit()->setText(QStringLiteral("x"));
    window.source().action(conducting, QStringLiteral("*"));
    EXPECT_EQ(window.result(), QStringLiteral("Conducting"));
    EXPECT_EQ(window.result(), std::optional<QString>(QStringLiteral("Conducting")));
}

TEST_F(AuthorityWindows, TheSimpleSearchGivesNothingWhenClosed)
{
    TOknoSzukaj window(KHWserwer::simpleSearchCursor(catalogue.client(), catalogue.databaseType(), QStringLiteral("A"), format),
                       QStringLiteral("wat"), nullptr);
    window.show();
    // The keys of the list work from the edit.
    const std::optional<QString> before = window.browser()->selectedKey();
    QTest::keyClick(window.edit(), Qt::Key_Down);
    window.reject();
    EXPECT_FALSE(window.result().has_value());
    EXPECT_TRUE(before.has_value());
}

TEST_F(AuthorityWindows, TheAuthorityFileWindowShowsOneIndexATab)
{
    std::vector<QString> queries, reports;
    AuthorityServices services;
    services.runQuery = [&queries](const QString &query) { queries.push_back(query); };
    services.runReport = [&reports](const QString &action, const QString &heading) { reports.push_back(action + u'=' + heading); };
    TOknoKHW window(catalogue.client(), format, twoIndexes(), HeadingResult::Full, QStringLiteral("wat"), services);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Hasła"));
    ASSERT_EQ(window.tabs()->count(), 2);
    EXPECT_TRUE(window.foundEdit()->text().startsWith(QStringLiteral("Watson")));
    // The buttons of the authority records wait for the kind's form.
    EXPECT_FALSE(window.button(QStringLiteral("Otwórz rekord wzorcowy"))->isEnabled());
    EXPECT_FALSE(window.recordToOpen().isEmpty());

    // Another tab starts at its first entry, over its own index.
    window.tabs()->setCurrentIndex(1);
    EXPECT_EQ(window.source().cursor().restriction, QStringLiteral("C"));
    const std::optional<QString> first = window.source().first();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(window.source().fallbackHeading(*first), QStringLiteral("American flying squirrels"));

    // The entries' links: a jump within the list, a query, a report.
    window.source().action(*first, QStringLiteral("C|Er hu"));
    EXPECT_EQ(window.searchEdit()->text(), QStringLiteral("Er hu"));
    EXPECT_EQ(window.foundEdit()->text(), QStringLiteral("Er hu"));
    window.source().action(*first, QStringLiteral("A|Er hu")); // another list's: nothing
    window.source().action(*first, QStringLiteral("zapytanie \"Temat\" RÓWNY \"Er hu\""));
    window.source().action(*first, QStringLiteral("RAPORT 3"));
    EXPECT_EQ(queries, std::vector<QString>{QStringLiteral(" \"Temat\" RÓWNY \"Er hu\"")});
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("RAPORT 3=American flying squirrels")});

    // A double-click closes with the entry's full heading: for a reference, the heading it
    // refers to.
    window.source().action(*first, QStringLiteral("*"));
    EXPECT_EQ(window.result(), QStringLiteral("Glaucomys"));
}

TEST_F(AuthorityWindows, TheRecordButtonsWorkOnTheRememberedRecord)
{
    QStringList calls;
    AuthorityServices services;
    services.kindAvailable = [](const QString &kind) { return kind == QLatin1String("A"); };
    services.openRecord = [&calls](const QString &kind, const QString &record) {
        calls << kind + u' ' + record;
        return true;
    };
    services.deleteRecord = [&calls](const QString &record) {
        calls << QStringLiteral("usuń ") + record;
        return false;
    };
    {
        // Publishers' headings name no authority record: the user is told.
        const vesk_KHW publishers{QStringLiteral("Wydawcy"), QStringLiteral("A"), {{QStringLiteral("Wydawca"), 22, 2, QStringLiteral("W")}}};
        TOknoKHW window(catalogue.client(), format, publishers, HeadingResult::Key, QString(), services);
        window.show();
        EXPECT_TRUE(window.recordToOpen().isEmpty());
        ASSERT_TRUE(window.button(QStringLiteral("Otwórz rekord wzorcowy"))->isEnabled());
        window.button(QStringLiteral("Usuń rekord wzorcowy"))->click();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Nie wskazano rekordu")});
    }
    TOknoKHW window(catalogue.client(), format, twoIndexes(), HeadingResult::Key, QStringLiteral("wat"), services);
    window.show();
    const QString record = window.recordToOpen();
    ASSERT_TRUE(record.startsWith(u'A'));
    window.button(QStringLiteral("Usuń rekord wzorcowy"))->click();
    EXPECT_TRUE(window.isVisible()); // refused: the window stays
    // Opened in the edit window, which takes over: the window closes without a choice.
    window.button(QStringLiteral("Otwórz rekord wzorcowy"))->click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("usuń ") + record, QStringLiteral("A ") + record}));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.result().has_value());
}
