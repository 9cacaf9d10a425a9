/*
 * Checks what the popup for adding files to a record offers and which files a record carries. The
 * server's file list is replaced by a lambda that counts its calls. Names come from the
 * structure's blob entries for the key's kind, or else from the server when the version is
 * 2007.10.30 or later. Otherwise the two fixed items for any file and a scan are offered.
 */
#include "app/katalog/rules/FilesPopup.h"

#include "MainWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Action = FilesPopup::AddItem::Action;

// Parameters as the client would receive them: blob entries name files for keys of kind U and N,
// and there is none for K.
const QString kParameters = QStringLiteral(
    "VESK3&wersja=2024.01.15&rekordy=UNK&struktura={x={nam=Autor}{tab=21}{ind=5}}"
    "{blob={id=U}{nam=okładka}{nam=spis treści}}{blob={id=N}{nam=nagranie}}");

// Reduces the items to their captions so whole lists compare in one expectation.
QStringList captions(const QList<FilesPopup::AddItem> &items)
{
    QStringList list;
    for (const FilesPopup::AddItem &item : items)
        list << item.caption;
    return list;
}

// A server that answers with this list and counts the questions.
struct Server {
    QString answer;
    int asked = 0;
    // The returned callable captures this, so the Server must outlive the call that uses it; each
    // call counts one question.
    FilesPopup::ServerList list()
    {
        return [this](const QString &) {
            ++asked;
            return answer;
        };
    }
};

} // namespace

TEST(FilesPopup, NamesOfTheKeysKindFromTheStructureText)
{
    // The structure's names win: with a U key the server is not asked, although the version is new
    // enough.
    Server server{QStringLiteral("inny|"), 0};
    const QList<FilesPopup::AddItem> items =
        FilesPopup::addItems(kParameters, QStringLiteral("U12"), QStringLiteral("2024.01.15"), server.list());
    EXPECT_EQ(captions(items), (QStringList{QStringLiteral("okładka"), QStringLiteral("spis treści")}));
    EXPECT_EQ(items[1].action, Action::Named);
    EXPECT_EQ(items[1].fileName, QStringLiteral("spis treści"));
    EXPECT_EQ(server.asked, 0);
    // An empty version still gets the names for an N key from the structure.
    EXPECT_EQ(captions(FilesPopup::addItems(kParameters, QStringLiteral("N7"), {}, server.list())),
              QStringList{QStringLiteral("nagranie")});
}

TEST(FilesPopup, TheServerIsAskedFromVersion20071030)
{
    Server server{QStringLiteral("zdjęcie|skan|"), 0};
    EXPECT_EQ(captions(FilesPopup::addItems(kParameters, QStringLiteral("K5"), QStringLiteral("2007.10.30"), server.list())),
              (QStringList{QStringLiteral("zdjęcie"), QStringLiteral("skan")}));
    EXPECT_EQ(server.asked, 1);

    // One day before the threshold the server is not asked, which the unchanged count below shows,
    // and the fixed items come back.
    const QList<FilesPopup::AddItem> old =
        FilesPopup::addItems(kParameters, QStringLiteral("K5"), QStringLiteral("2007.10.29"), server.list());
    EXPECT_EQ(server.asked, 1);
    EXPECT_EQ(captions(old), (QStringList{QStringLiteral("załącznik do rekordu"), QStringLiteral("skan dokumentu")}));
    EXPECT_EQ(old[0].action, Action::AnyFile);
    EXPECT_EQ(old[1].action, Action::Scan);
}

TEST(FilesPopup, AnyFileAndScanWhenNoNameIsFound)
{
    // An answer without the "|" separator is a message and gives no names, so the fixed items are
    // offered.
    Server server{QStringLiteral("Bład odpowiedzi"), 0}; // a message, not a list
    EXPECT_EQ(captions(FilesPopup::addItems(QStringLiteral("VESK1&wersja=2010.01.01"), QStringLiteral("       1"),
                                            QStringLiteral("2010.01.01"), server.list())),
              (QStringList{QStringLiteral("załącznik do rekordu"), QStringLiteral("skan dokumentu")}));
    EXPECT_EQ(server.asked, 1);
}

TEST(FilesPopup, CarriedFilesFromTheServersList)
{
    Server server{QStringLiteral("okładka|spis treści|"), 0};
    EXPECT_EQ(FilesPopup::carriedFiles(QStringLiteral("U12"), server.list()),
              (QStringList{QStringLiteral("okładka"), QStringLiteral("spis treści")}));
    // A lone separator gives no names, and a message gives none either.
    server.answer = QStringLiteral("|");
    EXPECT_TRUE(FilesPopup::carriedFiles(QStringLiteral("U12"), server.list()).isEmpty());
    server.answer = QStringLiteral("Rekord nie istnieje");
    EXPECT_TRUE(FilesPopup::carriedFiles(QStringLiteral("U12"), server.list()).isEmpty());
}
