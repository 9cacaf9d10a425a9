// Circulation from the main window against a development server of its own, on the offscreen
// platform: readers identified by name and by card, a wrong password, reservations and orders from
// the actions of an index entry, the reader's account with its actions (deleting a reservation,
// prolonging a loan), an account program with parameters, the password change, the closed orders
// of the form programs, and a reservation slip printed to a PDF file and read back.
#include "app/katalog/MainWindowFixture.h"
#include "app/katalog/controllers/CirculationController.h"

#include "browse/DisplayMarkup.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMklatka.h"
#include "circulation/gui/SlipPrinter.h"
#include "circulation/gui/TOknoKont.h"
#include "circulation/gui/TOknoListyZamowien.h"
#include "circulation/gui/TOknoNowegoHasla.h"
#include "circulation/gui/TOknoZamawiania.h"
#include "records/gui/TOknoParametrow.h"
#include "records/model/my_record.h"
#include "reports/gui/ReportPrinters.h"
#include "reports/table/ReportDescription.h"
#include "reports/table/ReportFiles.h"
#include "reports/table/tbl_report.h"
#include "net/ConnectionLog.h"
#include "session/catalogue/vesk_files.h"

#include "support/ModalWindows.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills in the ordering window and presses "OK".
void identify(const QString &reader, const QString &password, bool byCard = false)
{
    whenModal<TOknoZamawiania>([=](TOknoZamawiania &w) {
        EXPECT_TRUE(w.passwordField()->text().isEmpty());
        EXPECT_TRUE(w.byNameButton()->isChecked());
        w.readerField()->setText(reader);
        (byCard ? w.byCardButton() : w.byNameButton())->setChecked(true);
        w.passwordField()->setText(password);
        w.okButton()->click();
    });
}

// The texts of an entry's links, in its display lines.
QStringList linkActions(LMserwer &source, const QString &key)
{
    QStringList actions;
    const std::optional<QStringList> lines = source.lines(key);
    if (!lines)
        return actions;
    for (const DisplayMarkup::Element &element : DisplayMarkup::parse(*lines))
        if (const auto *link = std::get_if<DisplayMarkup::Link>(&element))
            actions << link->action;
    return actions;
}

// Every entry's keys of a source, first to last (bounded).
QStringList keys(LMserwer &source)
{
    QStringList found;
    for (std::optional<QString> key = source.first(); key && found.size() < 100; key = source.next(*key))
        found << *key;
    return found;
}

// The entry's key whose links include the action, empty when none does.
QString entryWithAction(LMserwer &source, const QString &action)
{
    for (const QString &key : keys(source))
        if (linkActions(source, key).contains(action))
            return key;
    return {};
}

// The demo catalogue with its reservation slip, logged in as the demo cataloguer.
class Circulation : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The slip's description as the demo installation has it.
        QProcess python;
        python.setWorkingDirectory(QStringLiteral(KATALOG_SOURCE_DIR "/devserver"));
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), QStringLiteral("import sys; from vesk.catalogue.table_reports import slip_description; "
                                                           "open(sys.argv[1], 'wb').write(slip_description())"),
                      slipDescription()});
        ASSERT_TRUE(python.waitForFinished(20000));
        ASSERT_TRUE(QFile::exists(slipDescription())) << python.readAllStandardError().toStdString();
        writeConfiguration(QStringLiteral("[REZERWACJA]\nkwit=%INI%praca/REWERS.TXT\ndrukarka=Rewersy\n"
                                          "nalepka1=Biblioteka & Czytelnia\nnalepka2=ul. Długa 1\n\n"));
        savedRoute = SlipPrinter::route();
        window = startWindow(QStringLiteral("katalog"));
        ASSERT_TRUE(window->session().isLoggedIn());
    }
    void TearDown() override
    {
        SlipPrinter::route() = savedRoute;
        if (window)
            window->close();
    }

    QString slipDescription() const { return folder.filePath(QStringLiteral("praca/REWERS.TXT")); }

    // Opens the account of the reader and works in it; false when no account opened.
    bool inAccount(const QString &reader, const QString &password, const std::function<void(TOknoKont &)> &work,
                   bool byCard = false)
    {
        bool opened = false;
        identify(reader, password, byCard);
        whenModal<TOknoKont>([&](TOknoKont &account) {
            opened = true;
            work(account);
            account.reject();
        });
        EXPECT_FALSE(window->area<CirculationController>().handleOrderAction(QStringLiteral("&op=A")));
        return opened;
    }

    // Sends an entry's action as a click on a link of its cell in the active tab.
    void clickInActiveTab(const QString &action)
    {
        LMBrowser *browser = window->desk()->activeBrowser();
        ASSERT_NE(browser, nullptr);
        const std::optional<QString> key = browser->source().first();
        ASSERT_TRUE(key);
        browser->source().action(*key, action);
    }

    std::unique_ptr<TForm1> window;
    SlipPrinter::Route savedRoute;
};

TEST_F(Circulation, TheAccountMenuOpensTheReadersAccountByName)
{
    QAction *account = nullptr;
    for (QAction *action : window->menuBar()->actions())
        if (action->text() == QStringLiteral("Kon&to"))
            account = action;
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(account->isVisible());
    bool opened = false;
    identify(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"));
    whenModal<TOknoKont>([&](TOknoKont &w) {
        opened = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Czytelnik: Kowalski Jan"));
        ASSERT_EQ(w.tabs()->count(), 3);
        EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("Zarezerwowane"));
        EXPECT_EQ(w.tabs()->tabText(1), QStringLiteral("Zamówione"));
        EXPECT_EQ(w.tabs()->tabText(2), QStringLiteral("Wypożyczone"));
        EXPECT_EQ(w.browser(TOknoKont::Reserved)->cellHeight(), 50);
        // The reader's reservation, order and loans, with their actions.
        EXPECT_FALSE(entryWithAction(w.browser(TOknoKont::Reserved)->source(), QStringLiteral("usuwanie&op=U&sn=20000002")).isEmpty());
        EXPECT_FALSE(entryWithAction(w.browser(TOknoKont::Ordered)->source(), QStringLiteral("usuwanie&op=S&sn=20000005")).isEmpty());
        EXPECT_EQ(keys(w.browser(TOknoKont::Borrowed)->source()).size(), 2);
        // The reservations and orders start with no entry selected, the loans at their first.
        EXPECT_FALSE(w.browser(TOknoKont::Reserved)->selectedKey());
        EXPECT_FALSE(w.browser(TOknoKont::Ordered)->selectedKey());
        const std::optional<QString> firstLoan = w.browser(TOknoKont::Borrowed)->source().first();
        ASSERT_TRUE(firstLoan);
        EXPECT_EQ(w.browser(TOknoKont::Borrowed)->selectedKey(), firstLoan);
        // The catalogue's account programs.
        EXPECT_TRUE(w.operationMenu()->menuAction()->isVisible());
        QStringList programs;
        for (QAction *action : w.operationMenu()->actions())
            programs << action->text();
        EXPECT_EQ(programs, (QStringList{QStringLiteral("Przedłuż wszystkie"), QStringLiteral("Zmień adres e-mail")}));
        EXPECT_TRUE(w.holdsPassword());
        w.reject();
    });
    account->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(window->area<CirculationController>().accountWindow(), nullptr);
}

TEST_F(Circulation, ByCardTheNameComesFromTheServer)
{
    QString title;
    EXPECT_TRUE(inAccount(QStringLiteral("C0002"), QStringLiteral("anna"),
                          [&](TOknoKont &w) { title = w.windowTitle(); }, true));
    EXPECT_EQ(title, QStringLiteral("Czytelnik: Nowak Anna"));
}

TEST_F(Circulation, AWrongPasswordShowsTheServersMessageAndNoAccount)
{
    bool opened = false;
    QTimer *account = whenModal<TOknoKont>([&](TOknoKont &w) {
        opened = true;
        w.reject();
    });
    // The refused reader is asked for again, in the window as it was typed; the test closes it.
    QString typedAgain;
    whenModal<TOknoZamawiania>([&](TOknoZamawiania &first) {
        first.readerField()->setText(QStringLiteral("Kowalski Jan"));
        first.passwordField()->setText(QStringLiteral("zle"));
        whenModal<TOknoZamawiania>([&](TOknoZamawiania &second) {
            typedAgain = second.readerField()->text() + u'/' + second.passwordField()->text();
            second.reject();
        });
        first.okButton()->click();
    });
    EXPECT_FALSE(window->area<CirculationController>().handleOrderAction(QStringLiteral("&op=A")));
    EXPECT_EQ(typedAgain, QStringLiteral("Kowalski Jan/zle"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Błędne hasło lub nieznany czytelnik")});
    EXPECT_EQ(messages.kinds(), std::vector{MessageRequest::Kind::Error});
    // The account window was never shown: the poll still waiting for it is stopped by hand.
    EXPECT_FALSE(opened);
    delete account;
}

TEST_F(Circulation, ReserveAndOrderFromAnEntrysActions)
{
    // A copy on the shelf is reserved; a copy out on loan is ordered.
    identify(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"));
    clickInActiveTab(QStringLiteral("&op=R&sn=20000008"));
    identify(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"));
    clickInActiveTab(QStringLiteral("&op=W&sn=20000010"));
    // The same copy again: the server says why not.
    identify(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"));
    clickInActiveTab(QStringLiteral("&op=r&sn=20000008"));
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Zarezerwowano egzemplarz 20000008"),
                                             QStringLiteral("Zamówienie zostało przyjęte"),
                                             QStringLiteral("Egzemplarz 20000008 jest już zarezerwowany")}));
    // The account shows both.
    messages.clear();
    EXPECT_TRUE(inAccount(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"), [](TOknoKont &w) {
        EXPECT_FALSE(entryWithAction(w.browser(TOknoKont::Reserved)->source(), QStringLiteral("usuwanie&op=U&sn=20000008")).isEmpty());
        EXPECT_FALSE(entryWithAction(w.browser(TOknoKont::Ordered)->source(), QStringLiteral("usuwanie&op=S&sn=20000010")).isEmpty());
    }));
}

TEST_F(Circulation, DeletingAReservationAndProlongingALoanInTheAccount)
{
    messages.answerWith(Messages::kYes);
    EXPECT_TRUE(inAccount(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"), [](TOknoKont &w) {
        LMserwer &reserved = w.browser(TOknoKont::Reserved)->source();
        const QString action = QStringLiteral("usuwanie&op=U&sn=20000002");
        const QString key = entryWithAction(reserved, action);
        ASSERT_FALSE(key.isEmpty());
        reserved.action(key, action);
        EXPECT_TRUE(entryWithAction(reserved, action).isEmpty());
        // A loan another reader has ordered is not prolonged.
        LMserwer &borrowed = w.browser(TOknoKont::Borrowed)->source();
        const QString prolong = QStringLiteral("prolongata&op=P&sn=20000007");
        const QString loan = entryWithAction(borrowed, prolong);
        ASSERT_FALSE(loan.isEmpty());
        borrowed.action(loan, prolong);
    }));
    ASSERT_EQ(messages.texts().size(), 3);
    EXPECT_EQ(messages.texts()[0], QStringLiteral("Czy rzeczywiście chcesz usunąć ten wiersz?"));
    EXPECT_EQ(messages.texts()[1], QStringLiteral("Operacja została wykonana"));
    EXPECT_EQ(messages.texts()[2], QStringLiteral("Egzemplarz 20000007 zamówił inny czytelnik: nie można przedłużyć"));

    messages.clear();
    EXPECT_TRUE(inAccount(QStringLiteral("Nowak Anna"), QStringLiteral("anna"), [](TOknoKont &w) {
        LMserwer &borrowed = w.browser(TOknoKont::Borrowed)->source();
        const QString prolong = QStringLiteral("prolongata&op=P&sn=20000010");
        const QString loan = entryWithAction(borrowed, prolong);
        ASSERT_FALSE(loan.isEmpty());
        const QString before = borrowed.lines(loan).value_or(QStringList()).join(u'\r');
        borrowed.action(loan, prolong);
        const QString after = borrowed.lines(loan).value_or(QStringList()).join(u'\r');
        EXPECT_NE(before, after); // the new due date
    }));
    // The message names the new date of return the server sent.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].contains(QRegularExpression(
        QStringLiteral("^Operacja została wykonana\\. Nowy termin zwrotu: \\d{4}-\\d{2}-\\d{2}$"))))
        << messages.texts()[0].toStdString();
}

// Whether each of the account's browsers shows its first entry at the top.
void expectAtFirstEntries(TOknoKont &w)
{
    for (const TOknoKont::Tab tab : {TOknoKont::Reserved, TOknoKont::Ordered, TOknoKont::Borrowed}) {
        LMBrowser *browser = w.browser(tab);
        const std::vector<LMklatka *> cells = browser->cells();
        ASSERT_FALSE(cells.empty()) << tab;
        EXPECT_EQ(cells.front()->key(), browser->source().first()) << tab;
    }
}

TEST_F(Circulation, AnAccountProgramWithParameters)
{
    // The connection log is on: the reader's password, which the program's values carry, must not
    // reach it.
    ConnectionLog::setDirectory(folder.path());
    ConnectionLog::setEnabled(true);
    EXPECT_TRUE(inAccount(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"), [&](TOknoKont &w) {
        QAction *mail = nullptr;
        for (QAction *action : w.operationMenu()->actions())
            if (action->text() == QStringLiteral("Zmień adres e-mail"))
                mail = action;
        ASSERT_NE(mail, nullptr);
        // A wrong address first: the server's message, and the window comes back.
        int asked = 0;
        std::function<void(TOknoParametrow &)> fill = [&](TOknoParametrow &p) {
            ++asked;
            QList<QLineEdit *> fields = p.formPanel()->findChildren<QLineEdit *>();
            ASSERT_FALSE(fields.isEmpty());
            fields.first()->setText(asked == 1 ? QStringLiteral("zly adres") : QStringLiteral("jan@example.org"));
            if (asked == 1)
                whenModal<TOknoParametrow>(fill);
            p.executeButton()->click();
        };
        whenModal<TOknoParametrow>(fill);
        mail->trigger();
        EXPECT_EQ(asked, 2);
        // The program's error was a plain message; the browsers were read anew from their first
        // entries.
        ASSERT_EQ(messages.kinds().size(), 1u);
        EXPECT_EQ(messages.kinds()[0], MessageRequest::Kind::Information);
        expectAtFirstEntries(w);

        // A program without parameters runs at once; the browsers are read anew.
        QAction *prolongAll = nullptr;
        for (QAction *action : w.operationMenu()->actions())
            if (action->text() == QStringLiteral("Przedłuż wszystkie"))
                prolongAll = action;
        ASSERT_NE(prolongAll, nullptr);
        std::vector<quint64> before;
        for (LMklatka *cell : w.browser(TOknoKont::Reserved)->cells())
            before.push_back(cell->id());
        prolongAll->trigger();
        expectAtFirstEntries(w);
        const std::vector<LMklatka *> after = w.browser(TOknoKont::Reserved)->cells();
        ASSERT_FALSE(after.empty());
        EXPECT_TRUE(std::find(before.begin(), before.end(), after.front()->id()) == before.end());
        EXPECT_EQ(messages.texts().size(), 1);

        // The same program from a cell's "OPERACJA" action: the reader's values and the
        // action's own go to the parameter window.
        QString given;
        whenModal<TOknoParametrow>([&](TOknoParametrow &p) {
            given = p.record() ? p.record()->get_value(QStringLiteral("KARTA")) : QString();
            p.formPanel()->findChildren<QLineEdit *>().first()->setText(QStringLiteral("jan.k@example.org"));
            p.executeButton()->click();
        });
        w.accountAction(QStringLiteral("OPERACJA Zmień adres e-mail|ZRODLO|konto"), QString());
        EXPECT_EQ(given, QStringLiteral("C0001"));
        w.accountAction(QStringLiteral("OPERACJA Brak takiej|"), QString());
    }));
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Niepoprawny adres e-mail"))) << messages.texts()[0].toStdString();
    EXPECT_EQ(messages.texts()[1], QStringLiteral("Operacja nie jest dostępna"));
    EXPECT_EQ(messages.kinds(), (std::vector{MessageRequest::Kind::Information, MessageRequest::Kind::Error}));

    const QString logFile = ConnectionLog::currentFile();
    ConnectionLog::setEnabled(false);
    ConnectionLog::setDirectory(QString());
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << logFile.toStdString();
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(logged.contains(QStringLiteral("tajne")));
    // The program runs with values (request 201 "X"): each shows the mask where the password went,
    // in the bytes as they went out.
    int runs = 0;
    for (const QString &line : logged.split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("dziesiętnie: 201 88 ")) && line.split(u' ').size() > 8) {
            ++runs;
            EXPECT_TRUE(line.contains(QStringLiteral(" 42 42 42 "))) << line.toStdString();
        }
    EXPECT_EQ(runs, 4); // the address twice, "Przedłuż wszystkie", the address from the cell
    EXPECT_TRUE(ConnectionLog::secrets().isEmpty());
}

// "Przedłuż wszystkie" has no parameters: it sends its filled template, which names the reader,
// and the loans that may be prolonged are.
TEST_F(Circulation, ProlongingEveryLoanNamesTheReader)
{
    EXPECT_TRUE(inAccount(QStringLiteral("Nowak Anna"), QStringLiteral("anna"), [&](TOknoKont &w) {
        QAction *prolongAll = menuItem(w.operationMenu(), QStringLiteral("Przedłuż wszystkie"));
        ASSERT_NE(prolongAll, nullptr);
        LMserwer &borrowed = w.browser(TOknoKont::Borrowed)->source();
        const QString loan = entryWithAction(borrowed, QStringLiteral("prolongata&op=P&sn=20000010"));
        ASSERT_FALSE(loan.isEmpty());
        const QString before = borrowed.lines(loan).value_or(QStringList()).join(u'\r');
        prolongAll->trigger();
        const QString after = borrowed.lines(loan).value_or(QStringList()).join(u'\r');
        EXPECT_NE(after, before);
        EXPECT_TRUE(after.contains(QStringLiteral("przedłużony 1"))) << after.toStdString();
    }));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(Circulation, ChangingTheReadersPassword)
{
    EXPECT_TRUE(inAccount(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"), [&](TOknoKont &w) {
        // Two different texts: the window stays open with what was typed, and the second is put
        // right there.
        whenModal<TOknoNowegoHasla>([&](TOknoNowegoHasla &p) {
            EXPECT_EQ(p.firstField()->maxLength(), 10);
            p.firstField()->setText(QStringLiteral("nowe1"));
            p.secondField()->setText(QStringLiteral("nowe2"));
            p.okButton()->click();
            EXPECT_TRUE(p.isVisible());
            EXPECT_EQ(p.firstField()->text(), QStringLiteral("nowe1"));
            EXPECT_EQ(p.secondField()->text(), QStringLiteral("nowe2"));
            p.secondField()->setText(QStringLiteral("nowe1"));
            p.okButton()->click();
        });
        w.changePassword();
    }));
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Nowe hasło zostało źle powtórzone"),
                                             QStringLiteral("Operacja została wykonana")}));
    messages.clear();
    // An operation the ordering window does not offer asks nobody.
    EXPECT_FALSE(window->area<CirculationController>().handleOrderAction(QStringLiteral("&op=T")));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Błąd serwera: zły kod operacji")});
    messages.clear();
    EXPECT_TRUE(inAccount(QStringLiteral("Kowalski Jan"), QStringLiteral("nowe1"), [](TOknoKont &) {}));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(Circulation, ClosedOrdersForTheFormPrograms)
{
    QStringList shown;
    whenModal<TOknoListyZamowien>([&](TOknoListyZamowien &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Zamknięte zamówienia"));
        LMserwer &source = w.browser()->source();
        for (const QString &key : keys(source))
            shown << source.lines(key).value_or(QStringList()).join(u'|');
        const std::optional<QString> second = source.next(*source.first());
        ASSERT_TRUE(second);
        source.action(*second, QStringLiteral("*"));
    });
    const QString chosen = window->area<EditingController>().formServices(QStringLiteral("Zdomyślny"));
    // One cell per group of orders (the first 15 characters of their texts), the group's first.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("2026-11-03 C0001 II-1201"), QStringLiteral("2026-11-03 C0011 II-1203"),
                                  QStringLiteral("2026-11-04 C0001 II-1201/1"), QStringLiteral("2026-11-05 C0002 MT95 .T36")}));
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(chosen, shown[1]);

    whenModal<TOknoListyZamowien>([](TOknoListyZamowien &w) { w.reject(); });
    EXPECT_EQ(window->area<EditingController>().formServices(QStringLiteral("Zdomyślny")), QStringLiteral("domyślny"));
}

TEST_F(Circulation, AReservationPrintsItsSlip)
{
    // The slip printer: a PDF file in the test's folder.
    const QString pdf = folder.filePath(QStringLiteral("rewers.pdf"));
    int printed = 0;
    SlipPrinter::Route route;
    route.installedPrinters = [] { return QStringList{QStringLiteral("Rewersy")}; };
    route.choose = [](const QString &, const QString &, QWidget *) { return QString(); };
    route.print = [&](const QString &title, const QString &description, const QStringList &rows, const QString &,
                      const QString &printer, const QString &) {
        ++printed;
        EXPECT_EQ(title, QStringLiteral("rewers"));
        EXPECT_EQ(printer, QStringLiteral("Rewersy"));
        QStringList lines;
        QString error;
        if (!ReportFiles::readDescription(description, &lines, &error))
            return false;
        tbl_report report(ReportDescription::parse(lines), rows);
        report.title = title;
        QPrinter &out = ReportPrinters::instance().printer();
        out.setOutputFormat(QPrinter::PdfFormat);
        out.setOutputFileName(pdf);
        const bool done = ReportPrinters::instance().print(report);
        out.setOutputFileName(QString());
        out.setOutputFormat(QPrinter::NativeFormat);
        return done;
    };
    SlipPrinter::route() = route;

    // Slips are off: nothing is printed.
    identify(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"));
    clickInActiveTab(QStringLiteral("&op=R&sn=20000008"));
    EXPECT_EQ(printed, 0);

    QAction *slips = menuItem(window->menu(MainWindowAction::ReservationSlipsMenu), QStringLiteral("Drukuj rewersy"));
    ASSERT_NE(slips, nullptr);
    QAction *printerItem = menuItem(window->menu(MainWindowAction::ReservationSlipsMenu), QStringLiteral("Drukarka rewersów"));
    ASSERT_NE(printerItem, nullptr);
    // The slip printer is offered only while slips are printed.
    EXPECT_FALSE(printerItem->isEnabled());
    slips->setChecked(true);
    EXPECT_TRUE(window->settings().printReservationSlips);
    EXPECT_TRUE(printerItem->isEnabled());
    slips->setChecked(false);
    EXPECT_FALSE(printerItem->isEnabled());
    slips->setChecked(true);
    EXPECT_TRUE(printerItem->isEnabled());
    identify(QStringLiteral("Kamińska & Syn"), QStringLiteral("50%&więcej"));
    clickInActiveTab(QStringLiteral("&op=R&sn=20000080"));
    EXPECT_EQ(printed, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString slip = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(slip.contains(QStringLiteral("Kamińska & Syn"))) << slip.toStdString();
    EXPECT_TRUE(slip.contains(QStringLiteral("Biblioteka & Czytelnia"))) << slip.toStdString();
    EXPECT_TRUE(slip.contains(QStringLiteral("C0003"))) << slip.toStdString();
    EXPECT_TRUE(slip.contains(QStringLiteral("Computer science & technology"))) << slip.toStdString();
    EXPECT_TRUE(slip.contains(QStringLiteral("20000080"))) << slip.toStdString();
}

TEST_F(Circulation, ASlipPrinterThatIsNotInstalledIsChosenOrNamedMissing)
{
    SlipPrinter::Route route = SlipPrinter::defaultRoute();
    route.installedPrinters = [] { return QStringList(); };
    QString asked;
    route.choose = [&](const QString &preselected, const QString &, QWidget *) {
        asked = preselected;
        return QStringLiteral("Zniknęła");
    };
    SlipPrinter::route() = route;
    menuItem(window->menu(MainWindowAction::ReservationSlipsMenu), QStringLiteral("Drukuj rewersy"))->setChecked(true);
    identify(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"));
    clickInActiveTab(QStringLiteral("&op=R&sn=20000008"));
    EXPECT_EQ(asked, QStringLiteral("Rewersy"));
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Zarezerwowano egzemplarz 20000008"),
                                             QStringLiteral("W systemie brak drukarki \"Zniknęła\"")}));
    EXPECT_EQ(window->settings().reservationPrinter, QStringLiteral("Zniknęła"));

    // No printer chosen: nothing is printed and nothing said.
    messages.clear();
    route.choose = [](const QString &, const QString &, QWidget *) { return QString(); };
    route.print = [](const QString &, const QString &, const QStringList &, const QString &, const QString &,
                     const QString &) {
        ADD_FAILURE() << "printed without a printer";
        return false;
    };
    SlipPrinter::route() = route;
    identify(QStringLiteral("Kowalski Jan"), QStringLiteral("tajne"));
    clickInActiveTab(QStringLiteral("&op=R&sn=20000009"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Zarezerwowano egzemplarz 20000009")});
}

} // namespace
