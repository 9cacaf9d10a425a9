// The main window's links window and record picker against development servers of their own, on
// the offscreen platform: a volume's structure shown and changed, the picker where the edit window
// and the form programs ask for a record (in this catalogue and in another one), and a heading
// chosen in the authority file landing in the form field that asked for it.
#include "app/katalog/MainWindowFixture.h"
#include "app/katalog/controllers/RecordPickingController.h"

#include "browse/authoritygui/AuthorityWindows.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMklatka.h"
#include "browse/linksgui/LinksWindows.h"
#include "browse/pickergui/TSmallBrowser.h"
#include "records/gui/EditorHost.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/TOknoParametrow.h"
#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "records/gui/edit_sheet.h"
#include "session/catalogue/vesk_files.h"

#include "support/DevServerProcess.h"

#include <QComboBox>

#include <algorithm>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kReply = QStringLiteral("599Z.1.1.1.1");

class LinksAndPickers : public MainWindowFixture
{
protected:
    LinksAndPickers() : MainWindowFixture({QStringLiteral("--services")}) {}
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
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

    // Opens a record in the edit window and gives its tab.
    edit_sheet *openRecord(const QString &number)
    {
        window->desk()->goToField()->setEditText(number);
        control(*window, MainWindowAction::OpenRecordButton)->trigger();
        edit_sheet *sheet = editWindow(*window)->activeSheet();
        return sheet && sheet->identifier() == number ? sheet : nullptr;
    }

    // Presses a button of the services form; the reply the form program wrote into its field.
    static QString press(edit_sheet &sheet, const QString &selector)
    {
        sheet.tcp_action(EditorHost::Event::Action, QStringLiteral("USLUGA.") + selector);
        return sheet.record().get_value(kReply);
    }

    // Works in the record picker once it has come to its start. The picker looks for its start
    // inside a job of its own, so the work waits for it between events rather than inside them.
    static void inPicker(const std::function<void(TSmallBrowser &)> &work)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, work] {
            auto *picker = qobject_cast<TSmallBrowser *>(QApplication::activeModalWidget());
            if (!picker || !picker->positioned())
                return;
            poll->stop();
            poll->deleteLater();
            work(*picker);
            // A check that failed before the window was closed must not leave it open.
            if (picker->isVisible())
                picker->reject();
        });
        poll->start(20);
    }

    // Puts a record number into the picker's "Idź do" and goes there.
    static void goTo(TSmallBrowser &picker, const QString &number)
    {
        picker.history()->setEditText(number);
        picker.goToRecord();
    }

    // The structure of the record, opened as an entry's "STRUKTURA" link opens it; none when the
    // record's entry or the window is missing.
    TSchematPowiazan *showStructure(const QString &number)
    {
        window->desk()->goToField()->setEditText(number);
        window->desk()->goToRecord();
        LMBrowser *browser = window->desk()->activeBrowser();
        if (!browser || !browser->selectedKey())
            return nullptr;
        browser->source().action(*browser->selectedKey(), QStringLiteral("STRUKTURA") + number + QStringLiteral("|struktura"));
        return window->area<RecordPickingController>().linksWindow();
    }

    static QTreeWidgetItem *node(TSchematPowiazan &links, const QString &number)
    {
        QTreeWidgetItemIterator it(links.view()->tree());
        for (; *it; ++it)
            if ((*it)->data(0, StructureView::kNumberRole).toString() == number)
                return *it;
        return nullptr;
    }

    static QStringList childCaptions(QTreeWidgetItem *item)
    {
        QStringList captions;
        for (int i = 0; item && i < item->childCount(); ++i)
            captions << item->child(i)->text(0);
        return captions;
    }

    static int nodeCount(TSchematPowiazan &links)
    {
        int count = 0;
        for (QTreeWidgetItemIterator it(links.view()->tree()); *it; ++it)
            ++count;
        return count;
    }

    std::unique_ptr<TForm1> window;
};

} // namespace

// An entry's "STRUKTURA" link opens the structure of its record; a volume's chapter is unlinked,
// put back from the local collection with "Dodaj powiązania", and the chapters sorted by title.
TEST_F(LinksAndPickers, TheStructureOfAVolumeIsShownAndChanged)
{
    TSchematPowiazan *links = showStructure(QStringLiteral("U902"));
    ASSERT_NE(links, nullptr);
    EXPECT_TRUE(links->isVisible());
    EXPECT_EQ(links->windowTitle(), QStringLiteral("Struktura rekordu"));
    EXPECT_EQ(nodeCount(*links), 7);
    EXPECT_EQ(links->view()->selectedNumber(), QStringLiteral("U902"));
    EXPECT_EQ(childCaptions(node(*links, QStringLiteral("U902"))),
              (QStringList{QStringLiteral("Szkice węglem"), QStringLiteral("Janko Muzykant")}));
    // The selected record became the main window's current record.
    EXPECT_EQ(window->desk()->goToField()->currentText(), QStringLiteral("U902"));

    // "Usuń z powiązań": the chapter stands alone.
    links->view()->select(node(*links, QStringLiteral("U906")));
    links->command(QStringLiteral("Usuń z powiązań"))->trigger();
    EXPECT_EQ(nodeCount(*links), 1);
    EXPECT_EQ(links->view()->selectedNumber(), QStringLiteral("U906"));

    // A double-click puts it into the local collection; "Dodaj powiązania" puts it back under the
    // volume, skipping the volume itself, which the collection also holds.
    QTreeWidgetItem *alone = node(*links, QStringLiteral("U906"));
    emit links->view()->tree()->itemDoubleClicked(alone, 0);
    links->showLinks(*window->session().catalogue(), QStringLiteral("U902"), QStringLiteral("struktura"));
    emit links->view()->tree()->itemDoubleClicked(node(*links, QStringLiteral("U902")), 0);
    links->view()->select(node(*links, QStringLiteral("U902")));
    messages.answerWith(Messages::kYes);
    links->command(QStringLiteral("Dodaj powiązania"))->trigger();
    EXPECT_EQ(nodeCount(*links), 7);
    EXPECT_EQ(childCaptions(node(*links, QStringLiteral("U902"))),
              (QStringList{QStringLiteral("Szkice węglem"), QStringLiteral("Janko Muzykant")}));
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("pominięte: 1"))) << messages.texts().last().toStdString();

    // "Sortuj składniki" by title.
    links->view()->select(node(*links, QStringLiteral("U902")));
    QAction *byTitle = links->command(QStringLiteral("Tytuł"));
    ASSERT_NE(byTitle, nullptr);
    byTitle->trigger();
    EXPECT_EQ(childCaptions(node(*links, QStringLiteral("U902"))),
              (QStringList{QStringLiteral("Janko Muzykant"), QStringLiteral("Szkice węglem")}));

    // "Dodaj rekord": a new record below the volume, linked at once.
    links->view()->select(node(*links, QStringLiteral("U904")));
    links->button(QStringLiteral("Dodaj rekord"))->click();
    EXPECT_EQ(childCaptions(node(*links, QStringLiteral("U904"))), QStringList{QStringLiteral("Nowy rekord")})
        << messages.texts().join(u'\n').toStdString();
    links->showLinks(*window->session().catalogue(), QStringLiteral("U904"), QStringLiteral("struktura"));
    EXPECT_EQ(childCaptions(node(*links, QStringLiteral("U904"))), QStringList{QStringLiteral("Nowy rekord")});

    // A record whose parent the catalogue lacks.
    const int before = int(messages.texts().size());
    links->showLinks(*window->session().catalogue(), QStringLiteral("U908"), QStringLiteral("struktura"));
    ASSERT_GT(messages.texts().size(), before);
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Wykryto niespójność bazy"));
}

// "Otwórz" of the edit window points at the record to open in the picker.
TEST_F(LinksAndPickers, TheEditWindowOpensTheRecordPickedInThePicker)
{
    ASSERT_NE(openRecord(QStringLiteral("U2")), nullptr) << messages.texts().join(u'\n').toStdString();
    TOknoEdycji *edit = editWindow(*window);
    inPicker([](TSmallBrowser &picker) {
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Wybierz rekord"));
        // It starts at the record being edited.
        EXPECT_EQ(picker.history()->itemText(0), QStringLiteral("U2"));
        goTo(picker, QStringLiteral("U5"));
        EXPECT_EQ(picker.chosen(), QStringLiteral("U5"));
        picker.okButton()->click();
    });
    QAction *open = nullptr;
    for (QAction *action : edit->findChildren<QAction *>())
        if (plainCaption(action->text()) == QStringLiteral("Otwórz"))
            open = action;
    ASSERT_NE(open, nullptr);
    open->trigger();
    EXPECT_EQ(edit->tabCount(), 2);
    ASSERT_NE(edit->activeSheet(), nullptr);
    EXPECT_EQ(edit->activeSheet()->identifier(), QStringLiteral("U5"));
}

// The services form's buttons: R, cR, W and QV answer with what was picked (or the start on
// cancel), X with the heading chosen in the authority file.
TEST_F(LinksAndPickers, FormProgramsPickRecordsAndHeadings)
{
    edit_sheet *sheet = openRecord(QStringLiteral("P118"));
    ASSERT_NE(sheet, nullptr) << messages.texts().join(u'\n').toStdString();

    inPicker([](TSmallBrowser &picker) {
        EXPECT_EQ(picker.mode(), TSmallBrowser::Mode::Index);
        goTo(picker, QStringLiteral("U2"));
        picker.okButton()->click();
    });
    EXPECT_EQ(press(*sheet, QStringLiteral("R")), QStringLiteral("U2"));

    inPicker([](TSmallBrowser &picker) {
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Wybierz czytelnika"));
        picker.reject();
    });
    EXPECT_EQ(press(*sheet, QStringLiteral("cR")), QStringLiteral("A11"));

    // W: the copies of the record the form names, one of them chosen.
    sheet->setVariable(QStringLiteral("597Z.1.1.1.1"), QStringLiteral("U902"));
    inPicker([](TSmallBrowser &picker) {
        EXPECT_EQ(picker.mode(), TSmallBrowser::Mode::Tree);
        ASSERT_EQ(picker.tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *copies = picker.tree()->topLevelItem(0);
        EXPECT_EQ(copies->text(0), QStringLiteral("Egzemplarze"));
        ASSERT_EQ(copies->childCount(), 2);
        picker.tree()->setCurrentItem(copies->child(1));
        picker.okButton()->click();
    });
    EXPECT_EQ(press(*sheet, QStringLiteral("W")), QStringLiteral("30010902"));

    // QV: the records of a query; the first one chosen.
    inPicker([](TSmallBrowser &picker) {
        EXPECT_EQ(picker.mode(), TSmallBrowser::Mode::Collection);
        EXPECT_TRUE(picker.windowTitle().startsWith(QStringLiteral("Kolekcja "))) << picker.windowTitle().toStdString();
        EXPECT_TRUE(picker.okPanel()->isVisible());
        ASSERT_FALSE(picker.browser()->cells().empty());
        picker.source()->action(*picker.browser()->cells().front()->key(), QStringLiteral("!"));
        EXPECT_FALSE(picker.chosen().isEmpty());
        picker.okButton()->click();
    });
    const QString fromQuery = press(*sheet, QStringLiteral("QV"));
    EXPECT_TRUE(fromQuery.startsWith(u'U')) << fromQuery.toStdString();

    // X: the heading chosen in "Kartoteka wzorcowa" lands in the field.
    QString heading;
    inNextModal([&heading](QWidget *modal) {
        auto *khw = qobject_cast<TOknoKHW *>(modal);
        ASSERT_NE(khw, nullptr) << modal->metaObject()->className();
        // The form's start text was searched at once; the heading found there is chosen.
        EXPECT_EQ(khw->searchEdit()->text().isEmpty(), false);
        heading = khw->foundEdit()->text();
        khw->button(QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(press(*sheet, QStringLiteral("X")), heading);
    EXPECT_FALSE(heading.isEmpty());
}

// CV: a record picked in another catalogue comes back in its export format.
TEST_F(LinksAndPickers, ARecordIsTakenFromAnotherCatalogue)
{
    DevServerProcess other{QStringLiteral(KATALOG_SOURCE_DIR)};
    ASSERT_TRUE(other.start()) << other.log().toStdString();
    edit_sheet *sheet = openRecord(QStringLiteral("P118"));
    ASSERT_NE(sheet, nullptr);
    sheet->setVariable(QStringLiteral("596Z.1.1.1.1"), other.address());
    inPicker([&other](TSmallBrowser &picker) {
        // The picker browses the other catalogue, at the start text the form gave.
        EXPECT_EQ(picker.searchField()->text(), QStringLiteral("Perl"));
        goTo(picker, QStringLiteral("U5"));
        EXPECT_EQ(picker.chosen(), QStringLiteral("U5"));
        picker.okButton()->click();
        (void)other;
    });
    const QString record = press(*sheet, QStringLiteral("CV"));
    EXPECT_TRUE(record.contains(QStringLiteral("245Z.1.1.1.1="))) << record.toStdString();

    // A catalogue nobody answers at: the form hears nothing, the user is told.
    sheet->setVariable(QStringLiteral("596Z.1.1.1.1"), QStringLiteral("127.0.0.1:1"));
    EXPECT_EQ(press(*sheet, QStringLiteral("CV")), QStringLiteral("(odpowiedź pusta)"));
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("Błąd połączenia z ZODI"))) << messages.texts().join(u'\n').toStdString();
}

// "CV" waits for the other catalogue as long as the current catalogue's answers are waited for:
// a server that accepts and never answers does not hold the form for the carriers' hour.
TEST_F(LinksAndPickers, AnotherCatalogueIsWaitedForAsLongAsTheCurrentOne)
{
    window->close();
    window.reset();
    writeConfiguration(QStringLiteral("[TCP]\nczekaj=1\n\n"));
    window = startWindow(QStringLiteral("katalog"));
    ASSERT_EQ(window->session().target().answerWaitSeconds, 1);
    // A listening socket nobody reads: the system accepts the connection, nothing ever answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    const auto closeSilent = qScopeGuard([silent] { ::close(silent); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length), 0);
    edit_sheet *sheet = openRecord(QStringLiteral("P118"));
    ASSERT_NE(sheet, nullptr);
    sheet->setVariable(QStringLiteral("596Z.1.1.1.1"), QStringLiteral("127.0.0.1:") + QString::number(ntohs(address.sin_port)));
    EXPECT_EQ(press(*sheet, QStringLiteral("CV")), QStringLiteral("(odpowiedź pusta)"));
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("Błąd połączenia z ZODI"))) << messages.texts().join(u'\n').toStdString();
}

// "powiazania" in an entry of any index opens the structure of the entry's record.
TEST_F(LinksAndPickers, AnEntrysRelationsShowItsRecordsStructure)
{
    QTabWidget *tabs = window->desk()->tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Tytuł"))
            tabs->setCurrentIndex(i);
    window->desk()->searchField()->setText(QStringLiteral("Latarnik"));
    window->desk()->search();
    LMBrowser *browser = window->desk()->activeBrowser();
    ASSERT_TRUE(browser && browser->selectedKey());
    browser->source().action(*browser->selectedKey(), QStringLiteral("powiazania"));
    TSchematPowiazan *links = window->area<RecordPickingController>().linksWindow();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->view()->selectedNumber(), QStringLiteral("U907"));
    EXPECT_EQ(nodeCount(*links), 7);
}

// The picker's authority search may run a heading's query: its records come in a picker of
// their own, and the first picker goes on as it was.
TEST_F(LinksAndPickers, AHeadingsQueryFromThePickerOpensASecondPicker)
{
    vesk_files &catalogue = *window->session().catalogue();
    bool nestedShown = false;
    inPicker([&nestedShown](TSmallBrowser &picker) {
        for (int i = 0; i < picker.tabs()->count(); ++i)
            if (picker.tabs()->tabText(i) == QStringLiteral("Autor"))
                picker.tabs()->setCurrentIndex(i);
        picker.searchField()->setText(QStringLiteral("wall"));
        inNextModal([&nestedShown, &picker](QWidget *modal) {
            auto *khw = qobject_cast<TOknoKHW *>(modal);
            ASSERT_NE(khw, nullptr) << modal->metaObject()->className();
            inPicker([&nestedShown, &picker](TSmallBrowser &nested) {
                EXPECT_NE(&nested, &picker);
                EXPECT_TRUE(nested.windowTitle().startsWith(QStringLiteral("Kolekcja "))) << nested.windowTitle().toStdString();
                nestedShown = true;
                nested.reject();
            });
            ASSERT_TRUE(khw->browser()->selectedKey());
            khw->source().action(*khw->browser()->selectedKey(), QStringLiteral("zapytanietytul=perl"));
            khw->reject();
        });
        picker.searchInAuthorityFile();
        // The first picker still has its tabs and browser, and still chooses.
        ASSERT_NE(picker.browser(), nullptr);
        EXPECT_GT(picker.tabs()->count(), 1);
        goTo(picker, QStringLiteral("U2"));
        picker.okButton()->click();
    });
    EXPECT_EQ(window->area<RecordPickingController>().recordPicker().pickRecord(catalogue, QStringLiteral("U5"), QString(), true), QStringLiteral("U2"));
    EXPECT_TRUE(nestedShown);
}

// "Okno" lists the windows that are open after its fixed items, and brings the chosen one forward,
// restored when it was minimised; a window closed since is no longer listed.
TEST_F(LinksAndPickers, TheWindowMenuBringsAnOpenWindowForward)
{
    window->show();
    QMenu *menu = window->windowActions().menu(MainWindowAction::WindowMenu);
    const auto itemNamed = [menu](const QString &caption) -> QAction * {
        emit menu->aboutToShow();
        for (QAction *item : menu->actions())
            if (item->text() == caption)
                return item;
        return nullptr;
    };
    EXPECT_EQ(itemNamed(QStringLiteral("Struktura rekordu")), nullptr);

    TSchematPowiazan *links = showStructure(QStringLiteral("U902"));
    ASSERT_NE(links, nullptr);
    links->showMinimized();
    QAction *item = itemNamed(QStringLiteral("Struktura rekordu"));
    ASSERT_NE(item, nullptr);
    // The same window is listed once however often the menu opens.
    item = itemNamed(QStringLiteral("Struktura rekordu"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::count_if(menu->actions().cbegin(), menu->actions().cend(),
                            [](QAction *each) { return each->text() == QStringLiteral("Struktura rekordu"); }),
              1);
    item->trigger();
    EXPECT_TRUE(links->isVisible());
    EXPECT_FALSE(links->isMinimized());

    // The edit window is listed by its title while it is shown.
    ASSERT_NE(openRecord(QStringLiteral("U902")), nullptr);
    EXPECT_NE(itemNamed(editWindow(*window)->windowTitle()), nullptr);

    links->close();
    EXPECT_EQ(itemNamed(QStringLiteral("Struktura rekordu")), nullptr);
    QCoreApplication::processEvents(); // the dropped items go
}

// The check mark in the description of a record of the local collection goes to that record's
// entry in the "Kolekcja lokalna" tab.
TEST_F(LinksAndPickers, TheCollectionLinkOfTheLinksWindowGoesToTheRecordsEntry)
{
    TSchematPowiazan *links = showStructure(QStringLiteral("U902"));
    ASSERT_NE(links, nullptr);
    // Two records in the collection, so that its first entry is not the one asked for.
    for (const QString &number : {QStringLiteral("U902"), QStringLiteral("U906")})
        emit links->view()->tree()->itemDoubleClicked(node(*links, number), 0);
    links->view()->select(node(*links, QStringLiteral("U906")));
    // "Idź do" naming another record of the collection must not win over the link's record.
    window->desk()->goToField()->setEditText(QStringLiteral("U902"));
    const QString counted = QString::number(links->view()->selectedValue());
    const QString link = QStringLiteral("kolekcja|") + counted;
    ASSERT_TRUE(links->view()->descriptionSource().shown().last().contains(link))
        << links->view()->descriptionSource().shown().join(u'\n').toStdString();
    links->view()->descriptionSource().action(QString(), link);
    LMBrowser *collection = window->desk()->localCollectionBrowser();
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(window->desk()->activeBrowser(), collection);
    ASSERT_TRUE(collection->selectedKey());
    EXPECT_EQ(*collection->selectedKey(), counted);
}

// The links window offers the catalogue's programs that run over one record, and runs the chosen
// one over the record it shows, as "Operacja" → "bieżący rekord" would.
TEST_F(LinksAndPickers, TheLinksWindowRunsAProgramOverItsRecord)
{
    TSchematPowiazan *links = showStructure(QStringLiteral("U902"));
    ASSERT_NE(links, nullptr);
    ASSERT_TRUE(links->programsMenu()->menuAction()->isVisible());
    QStringList offered;
    for (QAction *item : links->programsMenu()->actions())
        offered << item->text();
    EXPECT_EQ(offered, QStringList{QStringLiteral("Dopisz uwagę")});

    links->view()->select(node(*links, QStringLiteral("U906")));
    // The program asks for its note; the record list it is given names the chapter.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto *form = qobject_cast<TOknoParametrow *>(QApplication::activeModalWidget());
        if (!form)
            return;
        poll->stop();
        poll->deleteLater();
        form->executeButton()->click();
    });
    poll->start(20);
    links->programsMenu()->actions().first()->trigger();
    TAnswer answer;
    window->session().catalogue()->client()->OpenRecord(QStringLiteral("U906"), answer);
    EXPECT_TRUE(answer.line(2).contains(QStringLiteral("Sprawdzono"))) << answer.line(2).toStdString();
    window->session().catalogue()->client()->LeaveRecord(QStringLiteral("U906"), answer);
    TAnswer other;
    window->session().catalogue()->client()->OpenRecord(QStringLiteral("U902"), other);
    EXPECT_FALSE(other.line(2).contains(QStringLiteral("Sprawdzono")));
    window->session().catalogue()->client()->LeaveRecord(QStringLiteral("U902"), other);
}
