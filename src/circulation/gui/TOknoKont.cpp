/*
 * Reader's account dialog. open stores the card, name, folder and password, builds the three tabs
 * and the account-program menu, runs modally, and then release forgets the reader. Cell actions
 * from the browsers arrive at accountAction. It either sends an operation through Services.perform
 * and refreshes the affected tabs, or it runs an account program. Programs go through run under
 * LongOperation's waiting window, with their parameters edited in Services.askParameters. The
 * password is held both in m_password and in m_hiddenPassword until release, and changePassword
 * replaces both.
 */
#include "circulation/gui/TOknoKont.h"

#include "circulation/AccountActions.h"
#include "circulation/BookingText.h"
#include "circulation/gui/TOknoNowegoHasla.h"

#include "browse/PickListSource.h"
#include "browse/gui/LMBrowser.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"
#include "session/widgets/BusyCursor.h"

#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr int kCellHeight = 50;
const QString kRunning = QStringLiteral("Trwa realizacja operacji");
} // namespace

TOknoKont::TOknoKont(vesk_files &catalogue, Services services, QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_services(std::move(services))
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);
    m_menuBar->addAction(QStringLiteral("Zmień hasło"), this, &TOknoKont::changePassword);
    m_operations = m_menuBar->addMenu(QStringLiteral("Operacja"));
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    // The menu bar's height is added so the tab area itself keeps the 465 height.
    resize(586, 465 + m_menuBar->sizeHint().height());
}

TOknoKont::~TOknoKont()
{
    // The browsers refer to the sources, but as children of the tab widget they would be deleted
    // only after the m_sources members are already gone; release deletes them first.
    release();
}

std::array<vesk_order, 3> TOknoKont::cursors(vesk_files &catalogue, const QString &card)
{
    const qint32 selector = catalogue.formatIdByType(QStringLiteral("konta"));
    // All three cursors share the "konta" display format as selector and mode 1; only the label,
    // index and restriction differ.
    auto cursor = [&](const QString &label, quint8 code, const QString &restriction) {
        vesk_order c;
        c.label = label;
        c.client = catalogue.client();
        c.indexCode = code;
        c.mode = 1;
        c.selector = selector;
        c.restriction = restriction;
        return c;
    };
    // The order matches Tab (Reserved, Ordered, Borrowed). For card "123" the restrictions are "
    // 123" on index 16, " 123" on index 15 and "W123" on index 17.
    return {cursor(QStringLiteral("Zarezerwowane"), 16, u' ' + card), cursor(QStringLiteral("Zamówione"), 15, u' ' + card),
            cursor(QStringLiteral("Wypożyczone"), 17, u'W' + card)};
}

void TOknoKont::build()
{
    const std::array<vesk_order, 3> made = cursors(m_catalogue, m_card);
    for (int tab = 0; tab < 3; ++tab) {
        m_sources[tab] = std::make_unique<PickListSource>(
            m_catalogue, made[tab], [this](const QString &kind, const QString &text, const QString &key) {
                if (kind == QStringLiteral("L"))
                    accountAction(text, key);
            });
        // The first two start with no entry selected; the loans with the first.
        const std::optional<QString> start = tab == Borrowed ? m_sources[tab]->first() : std::nullopt;
        m_browsers[tab] = new LMBrowser(*m_sources[tab], false, start, kCellHeight, m_tabs);
        m_tabs->addTab(m_browsers[tab], made[tab].label);
    }
    // build runs on every open, so the menu is emptied before the programs are added again.
    m_operations->clear();
    for (const vesk_programm *program : AccountActions::menuPrograms(m_catalogue.description().programs)) {
        // The program is copied by value so the menu action does not keep a pointer into the
        // catalogue's program list.
        const vesk_programm copy = *program;
        m_operations->addAction(program->name, this, [this, copy] { runMenuProgram(copy); });
    }
    // The "Operacja" menu is hidden when there are no menu programs.
    m_operations->menuAction()->setVisible(!m_operations->isEmpty());
}

void TOknoKont::release()
{
    // The tabs are removed first so the tab widget holds no pages while they are deleted; the
    // browsers are deleted before their sources.
    m_tabs->clear();
    for (int tab = 0; tab < 3; ++tab) {
        delete m_browsers[tab];
        m_browsers[tab] = nullptr;
        m_sources[tab].reset();
    }
    m_password.clear();
    // The hidden form is emptied at the same time as m_password. The folder is the only reader
    // value left set.
    m_hiddenPassword.reset({});
    m_card.clear();
    m_name.clear();
}

void TOknoKont::open(const QString &card, const QString &name, const QString &folder, const QString &password)
{
    m_card = card;
    m_name = name;
    m_folder = folder;
    m_password = password;
    m_hiddenPassword.reset(BookingText::forms(password));
    setWindowTitle(QStringLiteral("Czytelnik: ") + name);
    build();
    // release follows exec directly, so the reader's data is dropped however the dialog was
    // closed.
    exec();
    release();
}

void TOknoKont::refresh(Tab tab, const std::optional<QString> &key)
{
    LMBrowser *browser = m_browsers[tab];
    // The browsers exist only between build and release; outside that this does nothing.
    if (!browser)
        return;
    // The cursor's current entry is dropped before the browser is repositioned. With a key the
    // browser goes to that key, which keeps the prolonged loan in view; without one it goes home.
    m_sources[tab]->cursor().dropCurrent();
    if (key)
        browser->go_to(*key);
    else
        browser->home();
    browser->redraw();
}

void TOknoKont::refreshAll()
{
    for (const Tab tab : {Reserved, Ordered, Borrowed})
        refresh(tab);
}

void TOknoKont::accountAction(const QString &text, const QString &key)
{
    const AccountActions::Action action = AccountActions::classify(text);
    switch (action.kind) {
    case AccountActions::Action::Kind::Delete:
        // The question defaults to No, so only an explicit Yes sends the delete.
        if (Messages::question(QStringLiteral("Czy rzeczywiście chcesz usunąć ten wiersz?"), Messages::kNo)
            != Messages::kYes)
            return;
        m_services.perform(m_card, m_password, action.operation);
        // A delete concerns reserved or ordered copies, so only those two tabs are refreshed,
        // whether or not perform succeeded.
        refresh(Reserved);
        refresh(Ordered);
        return;
    case AccountActions::Action::Kind::Prolong:
        m_services.perform(m_card, m_password, action.operation);
        refresh(Borrowed, key);
        return;
    case AccountActions::Action::Kind::Ordered:
        Messages::showInformation(QStringLiteral("Pozycja jest zamówiona"));
        return;
    case AccountActions::Action::Kind::Program:
        // A '|' is appended to the rest of the action text before it is passed as the program's
        // text. All tabs are refreshed only when the program ran without an error.
        if (runAccountProgram(action.program, action.rest + u'|'))
            refreshAll();
        return;
    case AccountActions::Action::Kind::None:
        return;
    }
}

std::optional<QString> TOknoKont::run(const vesk_programm &program, const QString &text)
{
    TVeskClient *client = m_catalogue.client();
    // With no client the server is never called, and kNotRun comes back as the error text.
    if (!client)
        return QString::fromUtf16(kNotRun);
    QString answer;
    // The answer is captured by reference and filled inside the job.
    const bool ran = LongOperation::instance().runAndWait(kRunning, false, [&] {
        answer = client->RunProgram(program.id, text, QString());
    });
    // A failed job reports the server's answer if there is one, otherwise kNotRun. After a
    // successful run an empty answer means success, and any text is an error.
    if (!ran)
        return answer.isEmpty() ? QString::fromUtf16(kNotRun) : answer;
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

bool TOknoKont::runAccountProgram(const QString &name, const QString &text)
{
    const vesk_programm *found = AccountActions::findProgram(m_catalogue.description().programs, name);
    if (!found) {
        Messages::showError(QStringLiteral("Operacja nie jest dostępna"));
        return false;
    }
    const vesk_programm program = *found;
    QString defaults;
    // Servers give default values since this version; an answer without a values entry is the
    // server's complaint and ends the operation, as it does for the main window's programs.
    TVeskClient *client = m_catalogue.client();
    // The version is compared as text, so the check holds only while version strings keep the same
    // fixed-width digit layout.
    if (client && client->serverParameter(QStringLiteral("wersja")) >= QLatin1String("2008.01.23")) {
        defaults = client->DefaultParams(program.id);
        if (!defaults.isEmpty() && !defaults.contains(u'|')) {
            Messages::showError(defaults);
            return false;
        }
    }
    // The initial values are the server's defaults, then the action's text, then the filled
    // template, in that order.
    const QString values =
        defaults + text + AccountActions::programTemplate(program.callName, m_card, m_password, m_name);
    // Each round reopens the parameter window with the same initial values. Cancel returns false
    // and a clean run returns true; an error is shown and the window comes back.
    for (;;) {
        const QString edited = m_services.askParameters(program, values, m_folder);
        if (edited.isEmpty())
            return false;
        const std::optional<QString> error = run(program, edited);
        if (!error)
            return true;
        Messages::showError(*error);
    }
}

void TOknoKont::runMenuProgram(const vesk_programm &program)
{
    const QString values = AccountActions::programTemplate(program.callName, m_card, m_password, m_name);
    // A program with no parameters runs once without the parameter window. Its answer is shown as
    // information, and the tabs are refreshed either way.
    if (program.parameters.isEmpty()) {
        // The filled template is what names the reader to the server: without it a program such
        // as "Przedłuż wszystkie" has nobody to act for.
        const std::optional<QString> error = run(program, values);
        if (error)
            Messages::showInformation(*error);
        refreshAll();
        return;
    }
    for (;;) {
        const QString edited = m_services.askParameters(program, values, m_folder);
        if (edited.isEmpty())
            return;
        const std::optional<QString> error = run(program, edited);
        // The tabs are refreshed after every run, failed or not, before the message is shown and
        // the window reopens.
        refreshAll();
        if (!error)
            return;
        Messages::showInformation(*error);
    }
}

void TOknoKont::changePassword()
{
    TOknoNowegoHasla window(this);
    const std::optional<TOknoNowegoHasla::Entered> entered = window.ask();
    if (!entered)
        return;
    if (entered->first != entered->second) { // the window does not let this happen; nothing is sent
        Messages::showError(TOknoNowegoHasla::mismatchMessage());
        return;
    }
    // The operation text carries "op" set to "H" and "nowe" set to the new password; the old
    // password goes with the call as authentication.
    const QString action = BookingText::pairs({{QStringLiteral("op"), QStringLiteral("H")}, {QStringLiteral("nowe"), entered->first}});
    const bool changed = [&] {
        // The busy cursor lives only inside the lambda, so it is restored as soon as perform
        // returns.
        BusyCursor busy;
        return m_services.perform(m_card, m_password, action);
    }();
    // Later operations of this account go with the new password.
    if (changed) {
        m_password = entered->first;
        // The hidden form is rebuilt from the new password so that it matches what m_password now
        // holds.
        m_hiddenPassword.reset(BookingText::forms(m_password));
    }
}
