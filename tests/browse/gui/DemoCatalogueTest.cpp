// The browser over the development server's demo catalogue: what a person paging through an index
// sees, with the pictures the cells fetch from the server.
#include "browse/IndexSource.h"
#include "browse/gui/EntryActions.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMklatka.h"
#include "browse/gui/PictureCache.h"
#include "browse/gui/Tjpg_form.h"
#include "session/catalogue/vesk_files.h"

#include "net/TVeskClient.h"

#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class DemoCatalogue : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        vesk_files::OpenArguments arguments;
        arguments.address = QStringLiteral("127.0.0.1");
        arguments.port = server.port();
        catalogue.open(arguments);
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
        // The picture folder holds the program's own pictures; the server's come when needed.
        const QDir bundled(QStringLiteral(KATALOG_SOURCE_DIR "/data/pictures"));
        for (const QString &name : bundled.entryList({QStringLiteral("*.bmp")}))
            QFile::copy(bundled.filePath(name), QDir(pictures.path()).filePath(name));
        PictureCache::instance().setFolder(pictures.path());
        PictureCache::instance().setCacheFolder(fetched.path());
        PictureCache::instance().clear();
        previousFetcher = PictureCache::instance().setFetcher(EntryActions::serverPictures(*catalogue.client()));
    }
    void TearDown() override
    {
        PictureCache::instance().setFetcher(previousFetcher);
        PictureCache::instance().setCacheFolder({});
    }

    const vesk_order &index(const QString &label)
    {
        for (const vesk_order &order : catalogue.description().indexes)
            if (order.label == label)
                return order;
        ADD_FAILURE() << "no index " << label.toStdString();
        return catalogue.description().indexes.first();
    }

    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files catalogue;
    QTemporaryDir pictures;
    QTemporaryDir fetched;
    QTemporaryDir working;
    MessageCapture messages;
    PictureCache::Fetcher previousFetcher;
};

int inkIn(const QImage &image, const QRect &area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixelColor(x, y) != QColor(Qt::white);
    return ink;
}

} // namespace

TEST_F(DemoCatalogue, PagesThroughAnIndexWithItsPictures)
{
    vesk_serwer source(catalogue, index(QStringLiteral("Numer rekordu")));
    LMBrowser browser(source, false, std::nullopt, 80);
    browser.resize(600, 500);
    browser.show();
    QApplication::processEvents();

    // (500 − 1) div 83 + 2 = 8 cells, each with text in it.
    const std::vector<LMklatka *> cells = browser.cells();
    ASSERT_EQ(cells.size(), 8u);
    const QImage shot = browser.grab().toImage();
    for (LMklatka *cell : cells) {
        ASSERT_TRUE(cell->key().has_value());
        const QRect visible = cell->geometry().intersected(QRect(0, 0, 580, 500));
        if (visible.height() > 40) {
            EXPECT_GT(inkIn(shot, visible), 200) << cell->key()->toStdString();
        }
    }
    // Cover pictures the folder lacked came from the server, into the cache folder, not the
    // picture folder.
    EXPECT_FALSE(QDir(fetched.path()).entryList({QStringLiteral("okladka*")}).isEmpty());
    EXPECT_TRUE(QDir(pictures.path()).entryList({QStringLiteral("okladka*")}).isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();

    browser.page_down();
    EXPECT_EQ(browser.cells().front()->key(), cells.back()->key());
}

TEST_F(DemoCatalogue, ShowsAServerPictureInThePictureWindow)
{
    IndexActionRouter router;
    EntryActions::plugPictures(router, *catalogue.client(), working.path(), [] { return true; }, nullptr);
    QSize shown;
    // The picture window is modal: look at it and close it as soon as it is up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *window = qobject_cast<Tjpg_form *>(QApplication::activeModalWidget())) {
            shown = window->picture().size();
            window->close();
        }
    });
    closer.start(20);
    router.perform(IndexAction::parse(QStringLiteral("JPG okladka-3.jpg")), {});
    EXPECT_TRUE(QFile::exists(QDir(working.path()).filePath(QStringLiteral("tmp.jpg"))));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();

    // A picture the server does not have is reported, and no window opens.
    shown = {};
    router.perform(IndexAction::parse(QStringLiteral("JPG brak.jpg")), {});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(messages.texts().size(), 1);
}
