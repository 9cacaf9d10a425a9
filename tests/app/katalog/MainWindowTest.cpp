// The program's main window against a development server of its own, on the offscreen platform:
// start-up from a configuration file, the login, the tabs, browsing, logging out.
#include "app/katalog/BarcodeWindow.h"
#include "app/katalog/MainWindowFixture.h"
#include "app/katalog/controllers/ImportController.h"
#include "app/katalog/controllers/OperationsController.h"
#include "browse/authoritygui/AuthorityWindows.h"
#include "import/gui/TOknoImportu.h"
#include "records/gui/edit_sheet.h"
#include "browse/querygui/QueryWindows.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/TOknoParametrow.h"

#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMklatka.h"
#include "session/gui/LoginWindow.h"
#include "app/katalog/rules/MainWindowTexts.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "session/catalogue/vesk_files.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The demo catalogue, and in the group "Inne" the legacy catalogue and the demo one over HTTPS.
class MainWindow : public MainWindowFixture
{
protected:
    MainWindow()
        : MainWindowFixture({QStringLiteral("--legacy-port"), QStringLiteral("0"), QStringLiteral("--https-port"), QStringLiteral("0")})
    {
    }
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (!HasFatalFailure())
            writeCatalogues();
    }
    // The configuration with the group's catalogues, then `extra`.
    void writeCatalogues(const QString &extra = {})
    {
        writeConfiguration(QStringLiteral("[GRUPA2]\nnazwa=Inne\n\n"
                                          "[KATALOG2A]\nnazwa=Stary katalog\nip=127.0.0.1\nport=%1\n\n"
                                          "[KATALOG2B]\nnazwa=Przez HTTPS\nip=%2\nport=%3\ncertyfikat=%4\n\n")
                               .arg(server.legacyPort())
                               .arg(server.httpsUrl())
                               .arg(server.httpsPort())
                               .arg(server.certificate())
                           + extra);
    }
};

QStringList tabCaptions(const TForm1 &window)
{
    QStringList captions;
    for (int i = 0; i < window.desk()->tabs()->count(); ++i)
        captions << window.desk()->tabs()->tabText(i);
    return captions;
}

// The tool bar's buttons as shown: hint, and "(wyłączony)" after a disabled one.
QStringList toolButtons(const TForm1 &window)
{
    QStringList shown;
    for (QAction *action : window.findChild<QToolBar *>(QStringLiteral("toolBar"))->actions())
        if (action->isVisible())
            shown << action->toolTip() + (action->isEnabled() ? QString() : QStringLiteral(" (wyłączony)"));
    return shown;
}

QStringList menuCaptions(const TForm1 &window)
{
    QStringList captions;
    for (QAction *action : window.menuBar()->actions())
        if (action->isVisible())
            captions << plainCaption(action->text());
    return captions;
}

void saveShot(QWidget &widget, const char *name)
{
    const QString folder = qEnvironmentVariable("KATALOG_SHOTS_DIR");
    if (!folder.isEmpty())
        widget.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

} // namespace

TEST_F(MainWindow, StartsLoggedInAndBrowsesTheDemoCatalogue)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();

    EXPECT_EQ(window.mode(), InterfaceMode::LoggedIn);
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Demo {zalogowany: katalog; profil: ")))
        << window.windowTitle().toStdString();
    // One tab per index of the description, then the local collection.
    const QStringList tabs = tabCaptions(window);
    ASSERT_GE(tabs.size(), 2);
    EXPECT_EQ(tabs.back(), QStringLiteral("Kolekcja lokalna"));
    EXPECT_EQ(window.desk()->tabs()->tabPosition(), QTabWidget::South);
    EXPECT_TRUE(menuCaptions(window).contains(QStringLiteral("Widok")));
    EXPECT_TRUE(menuCaptions(window).contains(QStringLiteral("Logowanie")));

    // The first tab shows the server's entries; paging moves on.
    LMBrowser *browser = window.desk()->activeBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_FALSE(browser->cells().empty());
    const QString firstKey = browser->cells().front()->key().value_or(QString());
    EXPECT_FALSE(firstKey.isEmpty());
    browser->page_down();
    EXPECT_NE(browser->cells().front()->key().value_or(QString()), firstKey);
    browser->home();

    // A click on an entry puts its record into "Idź do".
    LMklatka *cell = browser->cells().front();
    QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(cell->width() / 2, cell->height() - 4));
    EXPECT_FALSE(window.desk()->goToField()->currentText().isEmpty());
    saveShot(window, "main-logged-in.png");

    // "Idź do" on another tab finds the same record there.
    const QString record = window.desk()->goToField()->currentText();
    window.desk()->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_NE(window.desk()->activeBrowser(), nullptr);
    ASSERT_TRUE(window.desk()->activeBrowser()->selectedKey().has_value());

    // Logged in: every record button but "Modyfikuj powiązania" (a VESK1 catalogue's); the import
    // sources' button for the MARC 21 file.
    EXPECT_EQ(toolButtons(window),
              (QStringList{QStringLiteral("Logowanie"), QStringLiteral("Wylogowanie"), QStringLiteral("Otwórz rekord"),
                           QStringLiteral("Usuń rekord"), QStringLiteral("Pokaż otwarte rekordy (wyłączony)"),
                           QStringLiteral("Dodaj rekord"), QStringLiteral("Pliki multimedialne"),
                           QStringLiteral("Pobieranie rekordów"), QStringLiteral("Wyszukaj wg kodu kreskowego")}));
    EXPECT_TRUE(menuCaptions(window).contains(QStringLiteral("Konto"))); // "Kon&to"

    window.logout();
    EXPECT_EQ(window.mode(), InterfaceMode::Anonymous);
    // Anonymous: only logging in is offered.
    EXPECT_EQ(toolButtons(window), (QStringList{QStringLiteral("Logowanie"), QStringLiteral("Wylogowanie (wyłączony)")}));
    EXPECT_FALSE(menuCaptions(window).contains(QStringLiteral("Rekord")));
    // The tab that was active stays so, and shows its entries again.
    EXPECT_EQ(window.desk()->tabs()->currentIndex(), 1);
    QApplication::processEvents();
    ASSERT_NE(window.desk()->activeBrowser(), nullptr);
    EXPECT_FALSE(window.desk()->activeBrowser()->cells().empty());
    EXPECT_TRUE(window.desk()->activeBrowser()->isVisible());
    EXPECT_TRUE(window.desk()->activeBrowser()->cells().front()->key().has_value());
    EXPECT_FALSE(window.windowTitle().contains(u'{'));
    saveShot(window, "main-logged-out.png");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(MainWindow, AWrongPasswordKeepsTheLoginWindowOpen)
{
    TForm1 window(program());
    window.startUp({configuration()});
    window.show();
    ASSERT_EQ(window.mode(), InterfaceMode::Anonymous);

    bool stillOpenAfterWrongPassword = false;
    QTimer::singleShot(0, [&] {
        auto *login = dynamic_cast<LoginWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(login, nullptr);
        login->userField()->setText(QStringLiteral("katalog"));
        login->passwordField()->setText(QStringLiteral("zle"));
        login->okButton()->click();
        stillOpenAfterWrongPassword = login->isVisible();
        login->reject();
    });
    EXPECT_FALSE(window.showLogin());
    EXPECT_TRUE(stillOpenAfterWrongPassword);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(window.mode(), InterfaceMode::Anonymous);
}

TEST_F(MainWindow, SwitchesCataloguesFormatsAndRemembersTheWindow)
{
    writeCatalogues(QStringLiteral("[MOJE]\n# uwaga dla administratora\nklucz=wartość\n"));
    {
        TForm1 window(program());
        window.startUp({configuration()});
        window.show();
        QApplication::processEvents();
        QFont font(QStringLiteral("DejaVu Serif"), 13);
        font.setBold(true);
        font.setItalic(true);
        window.setListFont(font);
        // The second catalogue, from its group in "Katalog".
        QMenu *catalogues = window.menu(MainWindowAction::CatalogueMenu);
        ASSERT_EQ(catalogues->actions().size(), 4); // the catalogue, the group, a separator, "Zakończ"
        QMenu *group = catalogues->actions()[1]->menu();
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->actions().size(), 2);
        // Over HTTPS the same catalogue shows the same tabs.
        const int tcpTabs = window.desk()->tabs()->count();
        group->actions()[1]->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(window.session().isOpen());
        EXPECT_EQ(window.desk()->tabs()->count(), tcpTabs);
        ASSERT_NE(window.desk()->activeBrowser(), nullptr);
        ASSERT_FALSE(window.desk()->activeBrowser()->cells().empty());
        EXPECT_TRUE(window.desk()->activeBrowser()->cells().front()->key().has_value());
        group->actions()[0]->trigger();
        EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Stary katalog [Inne]"))) << window.windowTitle().toStdString();
        EXPECT_TRUE(window.session().isOpen());
        // Another display format redraws the tab.
        QMenu *view = window.menu(MainWindowAction::ViewMenu);
        ASSERT_GE(view->actions().size(), 2);
        view->actions()[1]->trigger();
        EXPECT_TRUE(view->actions()[1]->isChecked());
        window.resize(800, 500);
        window.close();
    }
    // The next start opens the catalogue opened last, at the window size left.
    TForm1 again(program());
    again.startUp({configuration()});
    EXPECT_TRUE(again.windowTitle().startsWith(QStringLiteral("Stary katalog"))) << again.windowTitle().toStdString();
    EXPECT_EQ(again.size(), QSize(800, 500));
    EXPECT_EQ(again.settings().listFontName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(again.settings().listFontSize, 13);
    // So are the font's style and the display format chosen last.
    EXPECT_EQ(again.settings().listFontStyle, QStringLiteral("BI"));
    QMenu *view = again.menu(MainWindowAction::ViewMenu);
    ASSERT_GE(view->actions().size(), 2);
    EXPECT_TRUE(view->actions()[1]->isChecked());
    EXPECT_FALSE(view->actions()[0]->isChecked());
    // What the program does not know stays as it was.
    QFile file(configuration());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(saved.contains(QStringLiteral("[KATALOG2A]\nnazwa=Stary katalog"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("[MOJE]\n# uwaga dla administratora\nklucz=wartość"))) << saved.toStdString();
}

// Without a catalogue the window carries its own caption, has no desk (so no search bar) and
// offers the catalogues to open.
TEST_F(MainWindow, WithoutACatalogueOnlyTheCataloguesAreOffered)
{
    // The catalogue opened last is not opened again when the user says no.
    QFile file(configuration());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray asking = file.readAll().replace("[HISTORIA]\nid=KATALOG1\n", "[HISTORIA]\nid=KATALOG1\npytaj=1\n");
    file.resize(0);
    file.seek(0);
    file.write(asking);
    file.close();
    messages.answerWith(Messages::kNo);
    TForm1 window(program());
    window.startUp({configuration()});
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Czy połączyć z \"Demo\"?")});
    messages.clear();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Katalogowanie i wyszukiwanie"));
    EXPECT_EQ(window.mode(), InterfaceMode::NoEditing);
    EXPECT_EQ(window.desk(), nullptr);
    EXPECT_EQ(window.findChild<QToolBar *>(QStringLiteral("searchBar")), nullptr);
    EXPECT_FALSE(window.findChild<QToolBar *>(QStringLiteral("toolBar"))->isVisible());
    EXPECT_EQ(menuCaptions(window), (QStringList{QStringLiteral("Katalog"), QStringLiteral("Ustawienia"), QStringLiteral("Okno"),
                                                 QStringLiteral("Pomoc")}));
    // The two catalogues of the configuration, then a separator and "Zakończ".
    EXPECT_EQ(window.menu(MainWindowAction::CatalogueMenu)->actions().size(), 4);
    EXPECT_EQ(window.menu(MainWindowAction::CatalogueMenu)->actions().back(), window.windowActions().action(MainWindowAction::Quit));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();

    // The catalogue opened from the menu brings its desk, with the search bar above the tool bar.
    window.menu(MainWindowAction::CatalogueMenu)->actions().front()->trigger();
    QApplication::processEvents();
    ASSERT_NE(window.desk(), nullptr);
    EXPECT_EQ(window.desk()->searchBar()->objectName(), QStringLiteral("searchBar"));
    EXPECT_LT(window.desk()->searchBar()->y(), window.findChild<QToolBar *>(QStringLiteral("toolBar"))->y());
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Demo"))) << window.windowTitle().toStdString();
}

// A configuration that cannot be written at the end is reported, and the window closes anyway.
TEST_F(MainWindow, AConfigurationThatCannotBeSavedIsReported)
{
    TForm1 window(program());
    window.startUp({configuration()});
    window.show();
    // A folder now stands where the configuration file was.
    ASSERT_TRUE(QFile::remove(configuration()));
    ASSERT_TRUE(QDir().mkdir(configuration()));
    messages.clear();
    EXPECT_TRUE(window.close());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Błąd zapisu aktualnej konfiguracji programu")});
}

// A barcode read into the barcode window finds its copy's record and puts it into "Idź do".
TEST_F(MainWindow, FindsARecordByTheBarcodeOfACopy)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(window.state()[MainWindowAction::BarcodeSearchButton].visible);

    // A copy the catalogue holds: the first entry of its copy index.
    TVeskClient *client = window.session().catalogue()->client();
    const std::unique_ptr<TVeskRecord> copy = client->GetFirstEntry(6, 0, 3, QString());
    ASSERT_TRUE(copy);
    const QString copyId = copy->line(3).trimmed();

    window.area<OperationsController>().showBarcodeWindow();
    BarcodeWindow *barcodes = window.area<OperationsController>().barcodeWindow();
    ASSERT_NE(barcodes, nullptr);
    EXPECT_EQ(barcodes->windowTitle(), QStringLiteral("Kod kreskowy"));
    EXPECT_EQ(barcodes->operations()->itemText(0), QStringLiteral("Wyszukaj w katalogu"));
    QTest::keyClicks(barcodes->field(), QStringLiteral("x") + copyId); // a letter is no barcode's
    EXPECT_EQ(barcodes->field()->text(), copyId);
    QTest::keyClick(barcodes->field(), Qt::Key_Return);
    EXPECT_FALSE(barcodes->isVisible());
    EXPECT_FALSE(window.desk()->goToField()->currentText().isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();

    // An unknown barcode is reported and the window stays.
    window.area<OperationsController>().showBarcodeWindow();
    QTest::keyClicks(barcodes->field(), QStringLiteral("99999990"));
    EXPECT_EQ(barcodes->field()->text(), QStringLiteral("99999990")); // the first key cleared the last one
    QTest::keyClick(barcodes->field(), Qt::Key_Return);
    EXPECT_TRUE(barcodes->isVisible());
    EXPECT_EQ(messages.texts().size(), 1);

    // Pasted text goes through the same rules: digits only on this catalogue.
    QApplication::clipboard()->setText(QStringLiteral("12ab34"));
    barcodes->field()->clear();
    QTest::keyClick(barcodes->field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(barcodes->field()->text(), QStringLiteral("1234"));
}

// A program of "Operacja" without parameters runs behind the waiting window; the server's answer
// is shown when it is a message.
TEST_F(MainWindow, RunsACatalogueProgram)
{
    auto programItem = [](TForm1 &window) -> QAction * {
        for (QAction *action : window.menu(MainWindowAction::OperationMenu)->actions())
            if (action->text() == QStringLiteral("Przebuduj indeksy"))
                return action;
        return nullptr;
    };
    {
        TForm1 window(program());
        window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
        QAction *item = programItem(window);
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_EQ(messages.texts().size(), 1); // the demo cataloguer may not rebuild the indexes
        window.close();
    }
    messages.clear();
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=admin/admin")});
    programItem(window)->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}


// The cataloguer's road from an index tab: "Idź do" names the record, "Otwórz rekord" opens it
// in "Otwarte rekordy", the title is changed and saved, and the index shows the new title.
TEST_F(MainWindow, OpensARecordFromTheIndexAndSavesIt)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    ASSERT_TRUE(window.session().isLoggedIn());
    TOknoEdycji *edit = editWindow(window);
    ASSERT_EQ(edit->kinds().size(), 5u);
    window.desk()->goToField()->setEditText(QStringLiteral("U2"));
    QAction *open = control(window, MainWindowAction::OpenRecordButton);
    ASSERT_NE(open, nullptr);
    open->trigger();
    ASSERT_EQ(edit->tabCount(), 1) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(control(window, MainWindowAction::ShowOpenRecordsButton)->isEnabled());

    // Logging out with the record open asks first; "Zrezygnuj" keeps it.
    edit->activeSheet()->setVariable(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aZmieniony tytuł"));
    messages.answerWith(Messages::kCancel);
    window.logout();
    EXPECT_TRUE(window.session().isLoggedIn());
    EXPECT_EQ(edit->tabCount(), 1);

    messages.answerWith(Messages::kOk);
    ASSERT_TRUE(edit->saveActive(true));
    EXPECT_EQ(edit->tabCount(), 0);
    EXPECT_FALSE(control(window, MainWindowAction::ShowOpenRecordsButton)->isEnabled());
    // The index tab went to the saved record, which has its new title.
    EXPECT_EQ(window.desk()->goToField()->currentText(), QStringLiteral("U2"));
    ASSERT_NE(window.desk()->activeBrowser(), nullptr);
    EXPECT_TRUE(window.desk()->activeBrowser()->selectedKey());
    TAnswer answer;
    window.session().catalogue()->client()->OpenRecord(QStringLiteral("U2"), answer);
    EXPECT_TRUE(answer.line(2).contains(QStringLiteral("Zmieniony tytuł")));
    window.session().catalogue()->client()->LeaveRecord(QStringLiteral("U2"), answer);
    window.close();
}

// A query from the elementary window shows its collection in "Kolekcja zdalna"; the complex window
// combines it with another by number; the local collection takes the result and gives it back
// as a query.
TEST_F(MainWindow, QueriesShowTheirCollectionsAndCombineByNumber)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    QMenu *query = window.menu(MainWindowAction::QueryMenu);
    QMenu *elementary = menuItem(query, QStringLiteral("Elementarne"))->menu();
    ASSERT_NE(elementary, nullptr);

    // An index criterion asks in its form: the text, and "początek słowa" for the match.
    const auto ask = [&](const QString &criterion, const QString &pattern) {
        inNextModal([pattern](QWidget *modal) {
            auto *w = qobject_cast<TOknoParametrow *>(modal);
            ASSERT_NE(w, nullptr);
            ASSERT_FALSE(w->formPanel()->findChildren<QLineEdit *>().isEmpty());
            w->formPanel()->findChildren<QLineEdit *>().first()->setText(pattern);
            QList<QComboBox *> combos = w->formPanel()->findChildren<QComboBox *>();
            ASSERT_FALSE(combos.isEmpty());
            // The sort choice starts at the one chosen last: none yet.
            for (QComboBox *combo : w->findChildren<QComboBox *>()) {
                if (!combos.contains(combo)) {
                    EXPECT_EQ(combo->currentText(), QStringLiteral("bez sortowania"));
                }
            }
            combos.first()->setCurrentIndex(1);
            w->executeButton()->click();
        });
        menuItem(elementary, criterion)->trigger();
    };
    ask(QStringLiteral("Tytuł"), QStringLiteral("perl"));
    const int remoteTab = window.desk()->tabs()->currentIndex();
    EXPECT_EQ(window.desk()->tabs()->tabText(remoteTab), QStringLiteral("Kolekcja zdalna"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Kolekcja zdalna zawiera "))) << messages.texts()[0].toStdString();
    const int perlCount = messages.texts()[0].section(u' ', 3, 3).toInt();
    EXPECT_GT(perlCount, 2);

    // A criterion that is not an index one: the elementary window, its patterns joined with "lub".
    inNextModal([](QWidget *modal) {
        auto *w = qobject_cast<TOknoElementarne *>(modal);
        ASSERT_NE(w, nullptr);
        w->patterns()->setPlainText(QStringLiteral("cgi"));
        w->choose(QueryTexts::Match::Word);
        w->button(QStringLiteral("Poszerz (lub)"))->click();
        EXPECT_EQ(w->expression()->toPlainText(), QStringLiteral(" SŁOWO \"cgi\""));
        w->accept();
    });
    menuItem(elementary, QStringLiteral("Słowa w opisie"))->trigger();
    ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(u'\n').toStdString();

    // Both lines of the history, the second double-clicked onto the first with "i".
    inNextModal([](QWidget *modal) {
        auto *w = qobject_cast<TOknoZlozone *>(modal);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->historyList()->count(), 2);
        w->takeLine(0);
        w->chooseOperator(1);
        w->takeLine(1);
        EXPECT_TRUE(w->edit()->text().startsWith(u'(')) << w->edit()->text().toStdString();
        w->accept();
    });
    menuItem(query, QStringLiteral("Złożone"))->trigger();
    ASSERT_EQ(messages.texts().size(), 3) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(messages.texts()[2], QStringLiteral("Kolekcja zdalna zawiera 1 rekord"));

    // The one record into the local collection with a double click, and back as a query.
    LMBrowser *browser = window.desk()->activeBrowser();
    ASSERT_NE(browser, nullptr);
    QApplication::processEvents();
    const QList<LMklatka *> cells = browser->findChildren<LMklatka *>();
    ASSERT_FALSE(cells.isEmpty());
    LMklatka *first = nullptr;
    for (LMklatka *cell : cells)
        if (cell->key() && (!first || cell->y() < first->y()))
            first = cell;
    ASSERT_NE(first, nullptr);
    QTest::mouseDClick(first->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QApplication::processEvents();
    QMenu *copy = menuItem(query, QStringLiteral("Skopiuj kolekcję"))->menu();
    menuItem(copy, QStringLiteral("Lokalną do zdalnej"))->trigger();
    ASSERT_EQ(messages.texts().size(), 4) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(messages.texts()[3], QStringLiteral("Kolekcja zdalna zawiera 1 rekord"));

    // The first query's collection again, from the history, copied into the local collection:
    // it replaces the one record held.
    inNextModal([](QWidget *modal) {
        auto *w = qobject_cast<TOknoZlozone *>(modal);
        ASSERT_NE(w, nullptr);
        w->takeLine(0);
        w->accept();
    });
    menuItem(query, QStringLiteral("Złożone"))->trigger();
    menuItem(copy, QStringLiteral("Zdalną do lokalnej"))->trigger();
    EXPECT_EQ(window.desk()->tabs()->tabText(window.desk()->tabs()->currentIndex()), QStringLiteral("Kolekcja lokalna"));
    ASSERT_NE(window.desk()->activeBrowser(), nullptr);
    int held = 0;
    for (LMklatka *cell : window.desk()->activeBrowser()->findChildren<LMklatka *>())
        held += cell->key() ? 1 : 0;
    EXPECT_EQ(held, std::min(perlCount, int(window.desk()->activeBrowser()->findChildren<LMklatka *>().size())));

    // A criterion that is not an index one asks for its expression in its own form; the
    // form's button searches.
    messages.clear();
    inNextModal([](QWidget *modal) {
        auto *w = qobject_cast<TOknoParametrow *>(modal);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Szukaj wg \"Wyrażenie\""));
        EXPECT_FALSE(w->executeButton()->isVisible());
        w->formPanel()->findChildren<QLineEdit *>().first()->setText(QStringLiteral("SŁOWO \"programming\" I SŁOWO \"perl\""));
        QPushButton *search = nullptr;
        for (QPushButton *button : w->formPanel()->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Szukaj"))
                search = button;
        ASSERT_NE(search, nullptr);
        search->click();
    });
    menuItem(elementary, QStringLiteral("Wyrażenie"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Kolekcja zdalna zawiera 3 rekordy")});

    // A bar in a value travels as ESC "1", not as the end of the value.
    messages.clear();
    ask(QStringLiteral("Tytuł"), QStringLiteral("perl|dbi"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Kolekcja zdalna zawiera 1 rekord")});
    window.close();
}

// "Podstawowe": an index item and a choice item give one query, and the items keep their states.
TEST_F(MainWindow, TheCriteriaWindowJoinsItsItemsAndKeepsThem)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    QMenu *query = window.menu(MainWindowAction::QueryMenu);
    inNextModal([](QWidget *modal) {
        auto *w = qobject_cast<TOknoKryteriow *>(modal);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->textOf(QStringLiteral("Autor")), nullptr);
        w->textOf(QStringLiteral("Autor"))->setText(QStringLiteral("wall"));
        EXPECT_EQ(w->matchOf(QStringLiteral("Autor"))->currentText(), QStringLiteral("początek pola"));
        ASSERT_NE(w->chooseButton(QStringLiteral("Słowa w opisie")), nullptr);
        w->chooseButton(QStringLiteral("Słowa w opisie"))->click();
        EXPECT_EQ(w->textOf(QStringLiteral("Słowa w opisie"))->text(), QStringLiteral("wybrane"));
        EXPECT_EQ(w->textOf(QStringLiteral("Słowa")), nullptr); // "N": not offered
        w->execute();
        EXPECT_EQ(w->query(), QStringLiteral("SORTUJ \"\" \"Autor\" POCZĄTEK \"wall\" * \"Słowa w opisie\""));
    });
    menuItem(query, QStringLiteral("Podstawowe"))->trigger();
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(messages.texts()[0], QStringLiteral("Kolekcja zdalna zawiera 1 rekord"));

    inNextModal([](QWidget *modal) {
        auto *w = qobject_cast<TOknoKryteriow *>(modal);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->textOf(QStringLiteral("Autor"))->text(), QStringLiteral("wall"));
        EXPECT_EQ(w->textOf(QStringLiteral("Słowa w opisie"))->text(), QStringLiteral("wybrane"));
        w->reject();
    });
    menuItem(query, QStringLiteral("Podstawowe"))->trigger();
    window.close();
    // Kept in the configuration.
    QFile saved(configuration());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("Autor=C.1|wall|C.2|POCZĄTEK|")));
}

namespace {

void showTab(TForm1 &window, const QString &caption)
{
    for (int i = 0; i < window.desk()->tabs()->count(); ++i)
        if (window.desk()->tabs()->tabText(i) == caption) {
            window.desk()->tabs()->setCurrentIndex(i);
            return;
        }
    ADD_FAILURE() << "no tab " << caption.toStdString();
}

QAction *authorityButton(TForm1 &window)
{
    QAction *button = window.desk()->authorityButton();
    EXPECT_EQ(button->text(), QStringLiteral("Wyszukaj w kartotece wzorcowej"));
    return button;
}

} // namespace

// "Wyszukaj w kartotece wzorcowej": the authority file of the active index, the heading list of
// its authority letter, or neither; a heading chosen is searched in the index.
TEST_F(MainWindow, TheSearchBarLooksHeadingsUpInTheAuthorityFiles)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    ASSERT_NE(authorityButton(window), nullptr);
    showTab(window, QStringLiteral("Autor"));
    window.desk()->searchField()->setText(QStringLiteral("wat"));
    QString chosen;
    inNextModal([&chosen](QWidget *modal) {
        auto *w = qobject_cast<TOknoKHW *>(modal);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Kartoteka haseł osobowych"));
        ASSERT_EQ(w->tabs()->count(), 1);
        EXPECT_EQ(w->tabs()->tabText(0), QStringLiteral("Hasło osobowe"));
        // The start text was searched at once: the heading found is the key of the entry.
        chosen = w->foundEdit()->text();
        EXPECT_TRUE(chosen.startsWith(QStringLiteral("Watson"))) << chosen.toStdString();
        EXPECT_EQ(w->searchEdit()->text(), chosen);
        w->button(QStringLiteral("OK"))->click();
    });
    authorityButton(window)->trigger();
    EXPECT_EQ(window.desk()->searchField()->text(), chosen);
    // "Szukaj" ran: the index stands on the heading.
    LMBrowser *browser = window.desk()->activeBrowser();
    ASSERT_TRUE(browser && browser->selectedKey());
    const std::optional<QStringList> lines = browser->source().lines(*browser->selectedKey());
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(lines->join(u'\n').contains(QStringLiteral("Watson")));

    // Publishers have no authority file but a heading list of the letter of "CFG_HELP_W".
    showTab(window, QStringLiteral("Wydawca"));
    window.desk()->searchField()->setText(QStringLiteral("zzz"));
    inNextModal([](QWidget *modal) {
        auto *w = qobject_cast<TOknoSzukaj *>(modal);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->source().cursor().restriction, QStringLiteral("W"));
        EXPECT_EQ(w->edit()->text(), QStringLiteral("zzz"));
        w->reject();
    });
    authorityButton(window)->trigger();
    EXPECT_EQ(window.desk()->searchField()->text(), QStringLiteral("zzz")); // nothing chosen

    // Titles have neither.
    showTab(window, QStringLiteral("Tytuł"));
    authorityButton(window)->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Brak kartoteki wzorcowej")});
}

// An index item of the criteria window takes its text from the criterion's authority file.
TEST_F(MainWindow, ACriterionTakesItsHeadingFromTheAuthorityFile)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    QMenu *query = window.menu(MainWindowAction::QueryMenu);
    inNextModal([](QWidget *modal) {
        auto *w = qobject_cast<TOknoKryteriow *>(modal);
        ASSERT_NE(w, nullptr);
        w->textOf(QStringLiteral("Temat"))->setText(QStringLiteral("x"));
        inNextModal([](QWidget *inner) {
            auto *khw = qobject_cast<TOknoKHW *>(inner);
            ASSERT_NE(khw, nullptr);
            EXPECT_EQ(khw->windowTitle(), QStringLiteral("Kartoteka haseł przedmiotowych"));
            // The user types: one search 800 ms after the last key.
            khw->searchEdit()->setText(QStringLiteral("conduct"));
            emit khw->searchEdit()->textEdited(QStringLiteral("conduct"));
            EXPECT_TRUE(khw->searchTimer().isActive());
            EXPECT_EQ(khw->searchTimer().interval(), 800);
            QTRY_VERIFY_WITH_TIMEOUT(!khw->searchTimer().isActive(), 3000);
            EXPECT_EQ(khw->foundEdit()->text(), QStringLiteral("Conducting"));
            // The text typed stays as it was.
            EXPECT_EQ(khw->searchEdit()->text(), QStringLiteral("conduct"));
            khw->accept();
        });
        w->authorityButton(QStringLiteral("Temat"))->click();
        EXPECT_EQ(w->textOf(QStringLiteral("Temat"))->text(), QStringLiteral("Conducting"));
        w->reject();
    });
    menuItem(query, QStringLiteral("Podstawowe"))->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// "Plik Marc 21": a file imported with every record shown in the edit window first; the
// cataloguer saves it there and closes its tab, and the import goes on.
TEST_F(MainWindow, ImportsAFileShowingEachRecord)
{
    // Where each file's import may go on is kept in the user's settings: this test's own, so that
    // a run before this one does not make the import skip the file's record.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    const auto restore = qScopeGuard([&configHome] {
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
    });
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    QAction *marcFile = nullptr;
    for (QAction *action : window.menu(MainWindowAction::RecordMenu)->findChildren<QAction *>())
        if (plainCaption(action->text()) == QStringLiteral("Plik Marc 21"))
            marcFile = action;
    ASSERT_NE(marcFile, nullptr);
    marcFile->trigger();
    TOknoImportu *import = window.area<ImportController>().importWindow();
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isVisible());
    ImportOptions options = import->options();
    options.file = QStringLiteral(KATALOG_SOURCE_DIR "/tests/data/marc/utf8.marc");
    options.charset = int(ImportOptions::charsetChoices().indexOf(QStringLiteral("UTF-8")));
    options.showEachRecord = true;
    options.logFile = folder.filePath(QStringLiteral("import.log"));
    import->setOptions(options);
    import->importButton()->click();
    TOknoEdycji *edit = editWindow(window);
    QTRY_COMPARE_WITH_TIMEOUT(edit->tabCount(), 1, 20000);
    EXPECT_EQ(edit->sheet(0)->importName(), QStringLiteral("#U1"));
    // The import waits while its record is shown: the windows, the edit window's tool bar
    // included, are the cataloguer's meanwhile.
    EXPECT_TRUE(window.menuBar()->isEnabled());
    for (QToolBar *bar : edit->findChildren<QToolBar *>())
        EXPECT_TRUE(bar->isEnabled());
    EXPECT_TRUE(edit->saveActive(true)) << messages.texts().join(u'\n').toStdString();
    edit->closeActive();
    QTRY_VERIFY_WITH_TIMEOUT(!import->isImporting(), 20000);
    EXPECT_EQ(import->lastCounts().saved, 1);
    // The log maps the file's record to the number the edit window saved it as.
    const QString number = import->lastCounts().lastSaved.trimmed();
    EXPECT_FALSE(number.isEmpty());
    QFile log(options.logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral(" w oknie edycji jako ") + number + u'\n'));
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("Czy kontynuować import?"))) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(window.menuBar()->isEnabled());
    import->close();
    window.close();
    // The options are kept in the configuration's "IMPORT" section.
    QFile saved(configuration());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("pokazuj=1")));
}

// The local collection kept in a "*.num" file and brought back, into the local collection and as
// a remote one.
TEST_F(MainWindow, ACollectionFileKeepsTheLocalCollection)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    QMenu *query = window.menu(MainWindowAction::QueryMenu);
    window.desk()->goToField()->setEditText(QStringLiteral("U8"));
    // "Dodaj do kolekcji lokalnej" of the browser popup.
    QMenu *popup = nullptr;
    for (QMenu *menu : window.findChildren<QMenu *>())
        if (menuItem(menu, QStringLiteral("Dodaj do kolekcji lokalnej")))
            popup = menu;
    ASSERT_NE(popup, nullptr);
    menuItem(popup, QStringLiteral("Dodaj do kolekcji lokalnej"))->trigger();
    window.desk()->goToField()->setEditText(QStringLiteral("U2"));
    menuItem(popup, QStringLiteral("Dodaj do kolekcji lokalnej"))->trigger();

    const QString file = folder.filePath(QStringLiteral("wybrane.num"));
    // The file the librarian picks in the file dialogs.
    QString picked;
    window.setFileChooser([&picked](bool, const QString &, const QString &, const QString &filter) {
        EXPECT_EQ(filter, QStringLiteral("Pliki kolekcji (*.num)"));
        return picked;
    });
    const auto choose = [&picked](const QString &path) { picked = path; };
    choose(file);
    menuItem(menuItem(query, QStringLiteral("Zachowaj kolekcję"))->menu(), QStringLiteral("Lokalną"))->trigger();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(saved.readAll(), QByteArray("U2\r\nU8\r\n"));

    menuItem(menuItem(query, QStringLiteral("Skasuj kolekcję"))->menu(), QStringLiteral("Lokalną"))->trigger();
    choose(file);
    menuItem(menuItem(query, QStringLiteral("Odtwórz kolekcję"))->menu(), QStringLiteral("Lokalną"))->trigger();
    EXPECT_EQ(window.desk()->tabs()->tabText(window.desk()->tabs()->currentIndex()), QStringLiteral("Kolekcja lokalna"));
    ASSERT_NE(window.desk()->activeBrowser(), nullptr);
    int held = 0;
    for (LMklatka *cell : window.desk()->activeBrowser()->findChildren<LMklatka *>())
        held += cell->key() ? 1 : 0;
    EXPECT_EQ(held, 2);

    messages.clear();
    choose(file);
    menuItem(menuItem(query, QStringLiteral("Odtwórz kolekcję"))->menu(), QStringLiteral("Zdalną"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Kolekcja zdalna zawiera 2 rekordy")});
    EXPECT_EQ(window.desk()->tabs()->tabText(window.desk()->tabs()->currentIndex()), QStringLiteral("Kolekcja zdalna"));
    window.close();
}

// A query kept as a file from the complex window and run again from it with "Z pliku".
TEST_F(MainWindow, AQueryFileKeepsAQueryForAnotherDay)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    QMenu *query = window.menu(MainWindowAction::QueryMenu);
    const QString file = folder.filePath(QStringLiteral("perl.squ"));
    window.setFileChooser([&file](bool, const QString &, const QString &, const QString &filter) {
        EXPECT_EQ(filter, QStringLiteral("Pliki zapytań VESK (*.squ)"));
        return file;
    });
    inNextModal([](QWidget *modal) {
        auto *w = qobject_cast<TOknoZlozone *>(modal);
        ASSERT_NE(w, nullptr);
        w->edit()->setText(QStringLiteral("\"Tytuł\" \"C.1|perl|C.2|SŁOWO|\""));
        QPushButton *save = nullptr;
        for (QPushButton *button : w->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Zapisz do pliku"))
                save = button;
        ASSERT_NE(save, nullptr);
        save->click();
        w->reject();
    });
    menuItem(query, QStringLiteral("Złożone"))->trigger();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Windows-1250, as query files have always been: "ł" and "Ł" one byte each.
    EXPECT_EQ(saved.readAll(), QByteArray("SORTUJ \"\" \"Tytu\xb3\" \"C.1|perl|C.2|S\xa3OWO|\"\r\n"));

    menuItem(query, QStringLiteral("Z pliku"))->trigger();
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Kolekcja zdalna zawiera ")));
    EXPECT_EQ(window.desk()->tabs()->tabText(window.desk()->tabs()->currentIndex()), QStringLiteral("Kolekcja zdalna"));

    // A combination of this login's collections is kept as the queries that made them: their
    // numbers mean nothing after the login.
    const QString combined = folder.filePath(QStringLiteral("razem.squ"));
    window.setFileChooser([&combined](bool, const QString &, const QString &, const QString &) { return combined; });
    inNextModal([](QWidget *modal) {
        auto *w = qobject_cast<TOknoZlozone *>(modal);
        ASSERT_NE(w, nullptr);
        w->takeLine(0);
        w->chooseOperator(0);
        w->takeLine(0);
        for (QPushButton *button : w->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Zapisz do pliku"))
                button->click();
        w->reject();
    });
    menuItem(query, QStringLiteral("Złożone"))->trigger();
    QFile kept(combined);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("SORTUJ \"\" ((\"Tytu\xb3\" \"C.1|perl|C.2|S\xa3OWO|\"))+(\"Tytu\xb3\" \"C.1|perl|C.2|S\xa3OWO|\")\r\n"));
    kept.close();
    // And it runs on another day as it is.
    messages.clear();
    menuItem(query, QStringLiteral("Z pliku"))->trigger();
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Kolekcja zdalna zawiera "))) << messages.texts()[0].toStdString();
    window.close();
}

// The sort choice of the query windows is kept in the configuration ("KOLEKCJA"/"sortowanie")
// and is where the next start's windows begin.
TEST_F(MainWindow, TheSortChoiceIsRememberedAcrossStarts)
{
    // Runs "Tytuł" in its parameter window; gives the sort choice it started at and sets `choose`.
    const auto runTitle = [this](TForm1 &window, int choose) {
        QString startedAt;
        inNextModal([&startedAt, choose](QWidget *modal) {
            auto *w = qobject_cast<TOknoParametrow *>(modal);
            ASSERT_NE(w, nullptr);
            w->formPanel()->findChildren<QLineEdit *>().first()->setText(QStringLiteral("perl"));
            const QList<QComboBox *> inForm = w->formPanel()->findChildren<QComboBox *>();
            for (QComboBox *combo : w->findChildren<QComboBox *>())
                if (!inForm.contains(combo)) {
                    startedAt = combo->currentText();
                    combo->setCurrentIndex(choose);
                }
            w->executeButton()->click();
        });
        QMenu *elementary = menuItem(window.menu(MainWindowAction::QueryMenu), QStringLiteral("Elementarne"))->menu();
        menuItem(elementary, QStringLiteral("Tytuł"))->trigger();
        return startedAt;
    };
    {
        TForm1 window(program());
        window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
        EXPECT_EQ(runTitle(window, 1), QStringLiteral("bez sortowania"));
        window.close();
    }
    QFile file(configuration());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("sortowanie=1")));
    file.close();
    TForm1 again(program());
    again.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    const QString startedAt = runTitle(again, 0);
    EXPECT_FALSE(startedAt.isEmpty());
    EXPECT_NE(startedAt, QStringLiteral("bez sortowania"));
    again.close();
}
