// "Protokół Z39.50" from the main window against a development server and yaz-ztest: the import
// source is offered because the server list names a server, the window searches it, a record is
// looked up in the catalogue and goes into the edit window as a new record from import, and the
// chosen server is remembered in the configuration.
#include "app/katalog/MainWindowFixture.h"
#include "app/katalog/controllers/ImportController.h"
#include "import/z3950gui/TOknoZ3950.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/edit_sheet.h"
#include "session/TMultiIniFile.h"
#include "session/messages/Messages.h"

#include "../../import/z3950/YazZtest.h"

#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The demo catalogue, and a server list naming yaz-ztest and a server that does not answer.
class Z3950FromMainWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (!YazZtest::available())
            GTEST_SKIP() << "yaz-ztest is not installed";
        ASSERT_TRUE(ztest.start());
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        QFile list(folder.filePath(QStringLiteral("z3950.ini")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(QStringLiteral("[INNY]\nnazwa=Serwer, który nie działa\nip=127.0.0.1\nport=1\n\n"
                                  "[YAZ]\nnazwa=Serwer testowy\nip=127.0.0.1\nport=%1\nbaza=Default\n"
                                  "grupa=Serwery lokalne\n")
                       .arg(ztest.port())
                       .toUtf8());
        list.close();
        window = startWindow(QStringLiteral("katalog"));
        ASSERT_TRUE(window->session().isLoggedIn());
    }
    void TearDown() override
    {
        if (window) {
            editWindow(*window)->closeAll();
            window->close();
        }
    }

    YazZtest ztest;
    std::unique_ptr<TForm1> window;
};

TEST_F(Z3950FromMainWindow, ASearchedRecordGoesToTheEditWindowAndTheServerIsRemembered)
{
    QMenu *record = window->menu(MainWindowAction::RecordMenu);
    QAction *fetch = menuItem(record, QStringLiteral("Pobierz"));
    ASSERT_NE(fetch, nullptr);
    QAction *z3950 = menuItem(fetch->menu(), QStringLiteral("Protokół Z39.50"));
    ASSERT_NE(z3950, nullptr);
    EXPECT_TRUE(z3950->isVisible());
    z3950->trigger();
    TOknoZ3950 *import = window->area<ImportController>().z3950Window();
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isVisible());
    ASSERT_TRUE(import->chooseSource(QStringLiteral("YAZ")));
    import->queryDialog = [](const QString &initial) {
        EXPECT_TRUE(initial.startsWith(QStringLiteral("Q.1|@|Q.2|!|Q.3|&|")));
        return QStringLiteral("Q.1|!|T.1|5|");
    };
    import->askQuery();
    EXPECT_EQ(import->statusText()->text(), QStringLiteral("Znaleziono: 5"));
    // The record is looked up in the catalogue before it is taken: the demo catalogue holds it
    // (the same control number and LCCN); "Pokaż" takes it as it would have been taken without.
    QStringList offered;
    import->duplicateDialog = [&offered](const my_record &, const std::vector<FoundDuplicate> &found) {
        for (const FoundDuplicate &duplicate : found)
            offered << duplicate.number + u':' + duplicate.matchedBy.join(u',');
        return DuplicateAnswer{DuplicateAction::Show, 0};
    };
    const int before = editWindow(*window)->tabCount();
    ASSERT_TRUE(import->takeRecord(2));
    EXPECT_EQ(offered, QStringList{QStringLiteral("U75:001,010")});
    ASSERT_EQ(editWindow(*window)->tabCount(), before + 1);
    edit_sheet *sheet = editWindow(*window)->sheet(before);
    EXPECT_EQ(sheet->importName(), QStringLiteral("#UZ3950-2"));
    messages.answerWith(Messages::kNo); // the new record is not saved
    ASSERT_TRUE(editWindow(*window)->closeAll());

    // Logging out closes the window; the configuration keeps the server for the next time.
    window->logout();
    EXPECT_EQ(window->area<ImportController>().z3950Window(), nullptr);
    window->close();
    window.reset();
    const TMultiIniFile saved(configuration());
    EXPECT_EQ(saved.readString(QStringLiteral("Z3950"), QStringLiteral("Z3950_KATALOG")), QStringLiteral("YAZ"));
    EXPECT_EQ(saved.readString(QStringLiteral("Z3950"), QStringLiteral("Z3950_GRUPA")), QStringLiteral("Serwery lokalne"));
}

TEST_F(Z3950FromMainWindow, AServerThatCannotBeReachedIsReportedAndNothingElseHappens)
{
    window->area<ImportController>().showZ3950Window();
    TOknoZ3950 *import = window->area<ImportController>().z3950Window();
    ASSERT_NE(import, nullptr);
    ASSERT_TRUE(import->chooseSource(QStringLiteral("INNY")));
    import->queryDialog = [](const QString &) { return QStringLiteral("Q.1|!|T.1|5|"); };
    messages.clear();
    import->askQuery();
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().back().contains(QStringLiteral("Nie można nawiązać połączenia"))) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(import->browser(), nullptr);
}

} // namespace
