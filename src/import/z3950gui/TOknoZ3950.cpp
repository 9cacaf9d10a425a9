/*
 * Runs a window for finding catalogue records on Z39.50 and SRU servers and bringing them into the
 * catalogue. The source menu picks one server, a whole group or servers ticked one by one. A
 * single server is searched through m_client, with m_source as the list. Several servers are
 * searched by a ParallelSearch on its own threads, which a ParallelResultSource presents. An
 * LMBrowser shows whichever list is current, and it must be deleted before that list changes or
 * goes. Found records can be opened in the edit window, converted by a plug-in and saved, or
 * written to a file, each after a duplicate check against the catalogue. setServices and
 * setSettings supply what reloadSources reads, so they come before it.
 */
#include "import/z3950gui/TOknoZ3950.h"

#include "browse/gui/LMBrowser.h"
#include "import/charset/SharedConverters.h"
#include "import/marc/Iso2709Record.h"
#include "import/marcrecord/MarcRecord.h"
#include "import/targets/TargetRecords.h"
#include "import/z3950list/Z3950ServerList.h"
#include "import/z3950view/Z3950Query.h"
#include "records/form/FormDescription.h"
#include "records/gui/EditorHost.h"
#include "records/gui/TOknoListy.h"
#include "records/gui/TOknoParametrow.h"
#include "records/gui/my_editor.h"
#include "records/model/my_record.h"
#include "session/jobs/JobError.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"
#include "session/messages/PolishPlural.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <atomic>

namespace {

constexpr int kFirstFetch = 20;  // records fetched with the search
constexpr int kMoreFetch = 50;   // and with each "Pobierz następne rekordy"
// Number of terms asked of the server for each scan a query form button starts.
constexpr int kScanTerms = 20;
// Base height of a browser cell in pixels, multiplied by m_settings.cellScale; the browser never
// gets less than 24.
constexpr int kCellHeight = 120;

// Put before the client's error text when connecting from the source menu fails, so the message
// says where it came from.
QString menuFailurePrefix() { return QStringLiteral("Import Z39.50: "); }

// The data of the source menu's entries that choose several servers (a server's is its id).
QString groupEntry(const QString &group) { return QChar(1) + group; }
// checkChoiceInMenu compares each source-menu action's data with a server id, a groupEntry or this
// value to decide which entry is ticked.
QString tickedEntry() { return QString(QChar(2)); }

// Shown whenever no record is marked and none is under the cursor.
QString noRecordChosen() { return QStringLiteral("Najpierw trzeba wskazać rekord"); }

// The query form's receiver: a criterion's button lists the server's terms from the typed one on,
// and the term chosen replaces the typed one.
class QueryFormHost : public EditorHost
{
public:
    // Holds references only; runQueryDialog creates the host next to the dialog on the stack, so
    // both live for the whole dialog run.
    QueryFormHost(TOknoZ3950 &window, TOknoParametrow &dialog) : m_window(window), m_dialog(dialog) {}

    // Reacts only to Action events whose text Z3950Query::scanButton maps to a criterion number,
    // and returns an empty list on every path. For criterion 2, the kind is read from field "Q.2"
    // and the term from "T.2".
    QStringList editorEvent(Event event, my_record &record, const QString &text) override
    {
        if (event != Event::Action)
            return {};
        const std::optional<int> n = Z3950Query::scanButton(text);
        if (!n)
            return {};
        const QString number = QString::number(*n);
        const QString kind = record.get_value(QStringLiteral("Q.") + number);
        const QString termName = QStringLiteral("T.") + number;
        // An empty kind field falls back to '@'. The typed term is trimmed before it is scanned
        // from.
        const Z3950Criterion criterion{kind.isEmpty() ? QChar(u'@') : kind.front(), record.get_value(termName).trimmed()};
        // Goes through the window, so the scan uses the window's connection and is interrupted
        // like its other jobs.
        const std::optional<QList<Z3950ScanTerm>> terms = m_window.scan(criterion);
        if (!terms || terms->isEmpty())
            return {};
        // Each term adds two pieces, each ended by QChar(1): the term itself, then the term
        // followed by its count when the server sent one. For example, term "ABC" with count 12
        // adds "ABC", QChar(1), "ABC (12)", QChar(1).
        QString description;
        for (const Z3950ScanTerm &term : *terms) {
            description += term.term + QChar(1) + term.term;
            if (term.count)
                description += QStringLiteral(" (%1)").arg(*term.count);
            description += QChar(1);
        }
        const QString chosen = TOknoListy::chooseSingle(description, QString(), &m_dialog);
        // An empty answer means the list was closed without a choice, so the typed term is left as
        // it was.
        if (chosen.isEmpty())
            return {};
        // The term written back is the first piece of the chosen pair, not the label with its
        // count.
        record.set_value(termName, chosen);
        // The editor widgets must be refreshed, or they would keep showing the old term; the
        // dialog may have none.
        if (my_editor *editors = m_dialog.editors())
            editors->refresh(termName);
        return {};
    }

private:
    TOknoZ3950 &m_window;
    TOknoParametrow &m_dialog;
};

} // namespace

// Builds the menus, the tool bar, the per-server status table and the status bar, then wires
// m_source's callbacks. setPresentation needs m_presentationGroup, and updateCommands needs every
// tool bar action, so both calls come last.
TOknoZ3950::TOknoZ3950(QWidget *parent) : QMainWindow(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Import Z39.50"));
    resize(760, 600);

    m_sourceMenu = menuBar()->addMenu(QStringLiteral("&Źródło"));
    QAction *query = menuBar()->addAction(QStringLiteral("&Zapytanie"));
    connect(query, &QAction::triggered, this, &TOknoZ3950::askQuery);
    QMenu *results = menuBar()->addMenu(QStringLiteral("&Wyniki"));
    QMenu *presentation = menuBar()->addMenu(QStringLiteral("Standard znaków - prezentacja"));
    // The three presentation actions tick each other off. Each one's data is the choice string
    // that setPresentation compares against.
    m_presentationGroup = new QActionGroup(this);
    for (const QString &choice : {QStringLiteral("1-1"), QStringLiteral("ALA"), QStringLiteral("UTF-8")}) {
        QAction *action = presentation->addAction(choice);
        action->setCheckable(true);
        action->setData(choice);
        m_presentationGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, choice] { setPresentation(choice); });
    }
    m_serverList = menuBar()->addAction(QStringLiteral("&Lista serwerów"));
    connect(m_serverList, &QAction::triggered, this, &TOknoZ3950::editServerList);
    QAction *update = menuBar()->addAction(QStringLiteral("&Aktualizacja"));
    connect(update, &QAction::triggered, this, &TOknoZ3950::updateSources);

    QToolBar *bar = addToolBar(QStringLiteral("Z39.50"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(query);
    // Hidden until a search over several servers exists; updateCommands shows it and enables it
    // while servers are still working.
    m_abort = bar->addAction(QStringLiteral("Przerwij"), this, &TOknoZ3950::abortSearch);
    m_abort->setVisible(false);
    m_take = bar->addAction(QStringLiteral("Pobierz"), this, [this] { takeRecords(); });
    m_convert = bar->addAction(QStringLiteral("Konwertuj"), this, [this] { convertRecords(); });
    m_save = bar->addAction(QStringLiteral("Zapisz zaznaczone"), this, &TOknoZ3950::saveRecordsAs);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Sortuj: "), bar));
    m_sortChoice = new QComboBox(bar);
    // The first entry has no data. currentData is then invalid, which sortAsChosen passes on as no
    // column, meaning the order the search returned.
    m_sortChoice->addItem(QStringLiteral("kolejność wyszukania"));
    for (const ResultColumn column : {ResultColumn::Source, ResultColumn::Title, ResultColumn::Author, ResultColumn::Year})
        m_sortChoice->addItem(ResultColumns::label(column).toLower(), int(column));
    bar->addWidget(m_sortChoice);
    m_descending = bar->addAction(QStringLiteral("malejąco"));
    m_descending->setCheckable(true);
    // The ascending flag is the opposite of the "malejąco" check. Both the combo box and the check
    // call this lambda.
    const auto sortAsChosen = [this] {
        const QVariant column = m_sortChoice->currentData();
        sortResults(column.isValid() ? std::optional<ResultColumn>(ResultColumn(column.toInt())) : std::nullopt, !m_descending->isChecked());
    };
    connect(m_sortChoice, &QComboBox::activated, this, sortAsChosen);
    connect(m_descending, &QAction::toggled, this, sortAsChosen);
    bar->addSeparator();
    // The factors 1.25 and 0.8 multiply to 1, so zooming in and then out gives back the same
    // scale, unless zoomCells clamped it in between.
    bar->addAction(QStringLiteral("Powiększ klatki"), this, [this] { zoomCells(1.25); });
    bar->addAction(QStringLiteral("Zmniejsz klatki"), this, [this] { zoomCells(0.8); });

    QAction *mark = results->addAction(QStringLiteral("Zaznacz / odznacz"), this, &TOknoZ3950::toggleMark);
    mark->setShortcut(QKeySequence(Qt::Key_Insert));
    QAction *markAllAction = results->addAction(QStringLiteral("Zaznacz wszystkie"), this, [this] { markAll(true); });
    QAction *unmarkAll = results->addAction(QStringLiteral("Odznacz wszystkie"), this, [this] { markAll(false); });
    results->addSeparator();
    results->addAction(m_take);
    results->addAction(m_convert);
    results->addAction(m_save);
    // These three are enabled and disabled together with the take, convert and save commands, only
    // while records are shown.
    m_resultCommands = {mark, markAllAction, unmarkAll};

    auto *central = new QWidget(this);
    m_layout = new QVBoxLayout(central);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // One row per server of a search over several servers, filled by updateStatusPanel. The table
    // is read-only, takes no selection or focus, and stays hidden otherwise.
    m_panel = new QTableWidget(0, 3, central);
    m_panel->setHorizontalHeaderLabels({QStringLiteral("Źródło"), QStringLiteral("Adres"), QStringLiteral("Stan")});
    m_panel->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_panel->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_panel->horizontalHeader()->setStretchLastSection(true);
    m_panel->verticalHeader()->setVisible(false);
    m_panel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_panel->setSelectionMode(QAbstractItemView::NoSelection);
    m_panel->setFocusPolicy(Qt::NoFocus);
    m_panel->hide();
    m_layout->addWidget(m_panel);
    setCentralWidget(central);
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);

    // The single-server list asks for more records through fetchMore, and choosing an entry takes
    // that record at once. Marking an entry redraws the browser and the count in the status bar.
    m_source.onMoreWanted = [this] { fetchMore(); };
    m_source.onChosen = [this](int position) { takeRecord(position); };
    m_source.onMarked = [this](int, bool) {
        if (m_browser)
            m_browser->redraw();
        updateStatusText();
    };
    // Every window starts with ALA; setSettings may change it later.
    setPresentation(QStringLiteral("ALA"));
    updateCommands();
}

TOknoZ3950::~TOknoZ3950()
{
    delete m_browser; // before the sources it reads
    m_browser = nullptr;
    // The parallel list was built over *m_parallel, so it must go before the search does.
    m_parallelSource.reset();
    m_parallel.reset(); // stops and waits for the servers' threads
}

void TOknoZ3950::setServices(Services services)
{
    // The enabled state of the convert and server-list commands depends on the services, so the
    // commands are updated here.
    m_services = std::move(services);
    updateCommands();
}

void TOknoZ3950::setSettings(const Z3950WindowSettings &settings)
{
    m_settings = settings;
    // An empty remembered question gets the form's default one.
    if (m_settings.question.isEmpty())
        m_settings.question = Z3950Query::defaultQuestion();
    m_client.setLogFile(m_settings.logFile);
    // A choice this window does not offer is not kept either.
    const QString presentation = m_settings.presentation;
    // If setPresentation rejects the stored choice, it returns without changing anything. For
    // example, a stored choice outside the three offered leaves "ALA" in the settings.
    m_settings.presentation = QStringLiteral("ALA");
    setPresentation(presentation);
}

// Rebuilds the source menu and its exclusive action group from the sources service, then restores
// a choice. The choice remembered in the settings is tried first, then the one held before the
// reload, then the list's first server.
void TOknoZ3950::reloadSources()
{
    // Without a sources service, the list is empty and the menu only says so.
    m_sources = m_services.sources ? m_services.sources() : std::vector<Z3950Source>();
    // The group submenus are children of the menu, which clear() leaves in place.
    for (QMenu *group : m_sourceMenu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        group->deleteLater();
    m_sourceMenu->clear();
    // A fresh group is needed because the old one still refers to the actions that clear()
    // removed.
    delete m_sourceGroup;
    m_sourceGroup = new QActionGroup(this);
    // One submenu per distinct non-empty group name, created when the first source of that group
    // is met; later sources of the group go into it.
    std::map<QString, QMenu *> groups;
    for (const Z3950Source &source : m_sources) {
        QMenu *menu = m_sourceMenu;
        if (!source.group.isEmpty()) {
            QMenu *&group = groups[source.group];
            if (!group)
                group = m_sourceMenu->addMenu(source.group);
            menu = group;
        }
        QAction *action = menu->addAction(source.server.name);
        action->setCheckable(true);
        action->setData(source.id);
        m_sourceGroup->addAction(action);
        const QString id = source.id;
        // Chosen by the user from the menu, so the connection is opened at once.
        connect(action, &QAction::triggered, this, [this, id] { chooseSource(id, true); });
    }
    if (m_sources.empty())
        m_sourceMenu->addAction(QStringLiteral("(lista katalogów jest pusta)"))->setEnabled(false);
    // Several servers at once: a whole group, or servers ticked one by one.
    if (m_sources.size() > 1) {
        m_sourceMenu->addSeparator();
        // One "whole group" entry for each name that ServerChoice::groupsOfSeveral returns for
        // this list.
        for (const QString &group : ServerChoice::groupsOfSeveral(m_sources)) {
            QAction *action = m_sourceMenu->addAction(QStringLiteral("Cała grupa „%1”").arg(group));
            action->setCheckable(true);
            action->setData(groupEntry(group));
            m_sourceGroup->addAction(action);
            connect(action, &QAction::triggered, this, [this, group] { chooseGroup(group); });
        }
        QAction *ticked = m_sourceMenu->addAction(QStringLiteral("Kilka serwerów…"));
        ticked->setCheckable(true);
        ticked->setData(tickedEntry());
        m_sourceGroup->addAction(ticked);
        connect(ticked, &QAction::triggered, this, &TOknoZ3950::tickServers);
    }
    // applyChoice returns false when a choice resolves to no servers, for example when the
    // remembered server was removed from the list. The next fallback is then tried.
    if (const std::optional<ServerChoice> remembered = ServerChoice::remembered(m_settings.lastServer, m_settings.lastGroup, m_sources))
        if (applyChoice(*remembered, false))
            return;
    // The choice in force before the reload is tried again, for example after the server list was
    // edited.
    if (m_choice && applyChoice(*m_choice, false))
        return;
    // Neither choice resolves, so the old ones are cleared and the title and status no longer name
    // servers that are gone.
    m_choice.reset();
    m_chosen.clear();
    m_current.reset();
    // Nothing remembered (or the remembered server has left the list): the list's first server.
    if (!m_sources.empty())
        chooseSource(m_sources.front().id);
    updateCommands();
}

namespace {

// The server's name is not compared, so a server that was only renamed counts as the same. Its
// connection and its results are then kept.
bool sameServer(const Z3950Server &a, const Z3950Server &b)
{
    return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user && a.password == b.password
           && a.syntax == b.syntax && a.timeoutSeconds == b.timeoutSeconds && a.termCharset == b.termCharset;
}

// Both lists must have the same length, with the same ids and servers in the same order. The same
// servers in another order count as different.
bool sameServers(const std::vector<Z3950Source> &a, const std::vector<Z3950Source> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Z3950Source &x, const Z3950Source &y) { return x.id == y.id && sameServer(x.server, y.server); });
}

} // namespace

bool TOknoZ3950::chooseSource(const QString &id, bool connectNow)
{
    return applyChoice(ServerChoice::server(id), connectNow);
}

bool TOknoZ3950::chooseGroup(const QString &group)
{
    return applyChoice(ServerChoice::group(group), false);
}

bool TOknoZ3950::chooseServers(const QStringList &ids)
{
    // A single ticked id becomes a plain server choice, so it behaves like choosing that server
    // from the menu: it sets m_current and ticks the server's own entry.
    return applyChoice(ids.size() == 1 ? ServerChoice::server(ids.front()) : ServerChoice::ticked(ids), false);
}

// Returns false and changes nothing when the choice resolves to no servers. When the servers
// differ from the current ones, the shown results are dropped. Otherwise they stay, for example
// when the menu entry changes but the same server is meant.
bool TOknoZ3950::applyChoice(const ServerChoice &choice, bool connectNow)
{
    const std::vector<Z3950Source> chosen = choice.resolve(m_sources);
    if (chosen.empty())
        return false;
    if (!sameServers(chosen, m_chosen)) {
        // Other servers: the results shown are not theirs.
        dropParallelSearch();
        // With m_searched false, rebuildBrowser deletes the browser and builds none.
        m_searched = false;
        rebuildBrowser();
    }
    m_choice = choice;
    m_chosen = chosen;
    // m_current is set only for a single-server choice; group and ticked choices leave it empty.
    if (choice.kind() == ServerChoice::Kind::Server)
        m_current = chosen.front();
    else
        m_current.reset();
    // The connection kept is for one Z39.50 server only.
    const std::optional<Z3950Source> connection = connectionSource();
    if (m_client.isConnected() && (!connection || !sameServer(m_client.server(), connection->server)))
        m_client.close();
    // Stored in the settings, which closeEvent hands to onClosed.
    m_settings.lastServer = choice.rememberedServer();
    m_settings.lastGroup = choice.rememberedGroup(m_sources);
    checkChoiceInMenu();
    setWindowTitle(QStringLiteral("Import Z39.50 - ") + choice.caption(m_sources));
    updateStatusText();
    updateCommands();
    // An SRU server is asked anew with each request, so no connection is opened for it ahead of
    // time.
    if (connectNow && m_current && !m_current->server.isSru())
        ensureConnected();
    return true;
}

// Ticks exactly the entry whose data matches the choice, and unticks every other. This also puts
// back the previous tick when the user triggered an entry but no new choice was made.
void TOknoZ3950::checkChoiceInMenu()
{
    if (!m_sourceGroup || !m_choice)
        return;
    QString entry;
    switch (m_choice->kind()) {
    case ServerChoice::Kind::Server: entry = m_choice->ids().value(0); break;
    case ServerChoice::Kind::Group: entry = groupEntry(m_choice->groupName()); break;
    case ServerChoice::Kind::Ticked: entry = tickedEntry(); break;
    }
    for (QAction *action : m_sourceGroup->actions())
        action->setChecked(action->data().toString() == entry);
}

// The first non-SRU server in the choice's order. With one Z39.50 server among several SRU
// servers, that one server is used for scans.
std::optional<Z3950Source> TOknoZ3950::connectionSource() const
{
    for (const Z3950Source &source : m_chosen)
        if (!source.server.isSru())
            return source;
    return std::nullopt;
}

void TOknoZ3950::tickServers()
{
    QStringList ticked;
    for (const Z3950Source &source : m_chosen)
        ticked << source.id;
    // The serversDialog hook, when set, replaces ServerTickDialog. The servers now chosen start
    // out ticked.
    const std::optional<QStringList> ids = serversDialog ? serversDialog(m_sources, ticked) : ServerTickDialog::ask(m_sources, ticked, this);
    if (ids && !ids->isEmpty())
        chooseServers(*ids);
    // Triggering "Kilka serwerów…" ticked it in the exclusive group. Without a new choice, the
    // previous entry must be ticked again.
    checkChoiceInMenu(); // a cancel leaves the choice as it was
}

// Runs work through LongOperation with an interrupt handler that aborts the client. An interrupt
// is reported only through m_lastError, without a message box. Otherwise, a run that did not
// happen or work that returned false shows the prefix plus the client's error text. Returns true
// only when the work succeeded.
bool TOknoZ3950::runJob(const QString &caption, const std::function<bool()> &work, const QString &failurePrefix)
{
    std::atomic<bool> interrupted{false};
    bool succeeded = false;
    // An earlier "Przerwij" stays in force until this job starts.
    m_client.resetAbort();
    const bool ran = LongOperation::instance().runInterruptible(
        caption,
        [&](const LongOperation::Report &report) {
            report(0, 0);
            succeeded = work();
        },
        [this, &interrupted] {
            // Set before the client is aborted, so a failure caused by the abort is reported as an
            // interrupt, not as an error.
            interrupted = true;
            m_client.abort();
        });
    if (interrupted) {
        m_lastError = QStringLiteral("Przerwano");
        return false;
    }
    if (!ran || !succeeded) {
        showFailure(failurePrefix + m_client.errorString());
        return false;
    }
    return true;
}

void TOknoZ3950::showFailure(const QString &text)
{
    // An empty error text still gives the user a message. m_lastError keeps the text shown.
    m_lastError = text.isEmpty() ? QStringLiteral("Wystąpił błąd") : text;
    Messages::showError(m_lastError);
}

// Fails with an information message when no source is chosen, or when every chosen server uses
// SRU. Otherwise it reuses the open connection if it goes to the same server, and connects through
// runJob if not.
bool TOknoZ3950::ensureConnected()
{
    if (m_chosen.empty()) {
        m_lastError = QStringLiteral("Nie wybrano katalogu źródłowego");
        Messages::showInformation(m_lastError);
        return false;
    }
    const std::optional<Z3950Source> source = connectionSource();
    if (!source) { // SRU servers only: they are asked anew each time, and they have no scan
        m_lastError = QStringLiteral("Serwer nie realizuje usługi SCAN");
        Messages::showInformation(m_lastError);
        return false;
    }
    if (m_client.isConnected() && sameServer(m_client.server(), source->server))
        return true;
    // Copied into the job, so the job does not depend on m_chosen while it runs.
    const Z3950Server server = source->server;
    // Opening the chosen source is the source menu's command: its failures say where they come from.
    return runJob(QStringLiteral("Łączenie z ") + server.name, [this, server] { return m_client.connect(server); },
                  menuFailurePrefix());
}

// The queryDialog hook, when set, replaces the whole form dialog. Otherwise the form description
// is parsed on each call. A parse failure shows its messages and returns an empty string, which
// askQuery treats as a cancel.
QString TOknoZ3950::runQueryDialog(const QString &initialValues)
{
    if (queryDialog)
        return queryDialog(initialValues);
    const ParsedForm form = FormDescription::parseText(Z3950Query::formDescription());
    if (!form.root) {
        Messages::showError(FormDescription::renderMessages(form.messages).trimmed());
        return {};
    }
    TOknoParametrow dialog(this);
    QueryFormHost host(*this, dialog);
    return dialog.runWithForm(Z3950Query::caption(), *form.root, Z3950Query::executeCaption(), initialValues, &host);
}

void TOknoZ3950::askQuery()
{
    if (m_chosen.empty()) {
        Messages::showInformation(QStringLiteral("Najpierw trzeba wybrać katalog źródłowy z menu \"Źródło\""));
        return;
    }
    // The dialog starts from the remembered question and from the values of the last query run in
    // this window.
    const QString values = runQueryDialog(Z3950Query::initialValues(m_settings.question, m_lastQueryValues));
    // Both an empty answer and the answer "||" end here without a search.
    if (values.isEmpty() || values == QLatin1String("||"))
        return;
    // Kept only when the dialog returned values, so a cancel does not wipe the last query.
    m_lastQueryValues = values;
    const Z3950Query::Request request = Z3950Query::fromValues(values);
    if (!request.anyTerm()) {
        Messages::showInformation(QStringLiteral("Nie podano szukanego tekstu"));
        return;
    }
    runSearch(request.expression, request.criteria);
}

// A choice searched on several servers at once goes to startParallelSearch. Otherwise any parallel
// search is dropped and the Z39.50 connection is searched. With 7 hits, records 1 to 7 are
// fetched; with 150 hits, 1 to kFirstFetch; with 0 hits, nothing is fetched and the search still
// succeeds.
bool TOknoZ3950::runSearch(const QString &expression, const QList<Z3950Criterion> &criteria)
{
    if (searchesTogether())
        return startParallelSearch(expression, criteria);
    dropParallelSearch();
    if (!ensureConnected())
        return false;
    // Clearing m_searched makes rebuildBrowser delete the browser before the job fills the records
    // it reads.
    m_searched = false;
    m_source.restart();
    rebuildBrowser();
    const bool found = runJob(QStringLiteral("Wyszukiwanie"), [this, expression, criteria] {
        const std::optional<int> hits = m_client.search(expression, criteria);
        if (!hits)
            return false;
        return *hits == 0 || m_client.present(1, std::min(*hits, kFirstFetch));
    });
    // A search that found hits but could not fetch them still counts as searched, so the hit count
    // is shown.
    m_searched = found || m_client.hitCount() > 0;
    m_source.restart();
    m_source.sortBy(m_sortColumn, m_sortAscending);
    // The browser opens on the first record in the chosen order, or with no cursor when nothing
    // was fetched.
    rebuildBrowser(m_source.fetchedCount() > 0 ? m_source.positionsInOrder().front() : std::optional<int>());
    return found;
}

// Replaces any earlier parallel search with a new one over the chosen servers, in m_chosen's
// order. A hit's target index is therefore an index into m_chosen, which hitAt relies on. Always
// returns true; each server's outcome shows in the status table.
bool TOknoZ3950::startParallelSearch(const QString &expression, const QList<Z3950Criterion> &criteria)
{
    dropParallelSearch();
    std::vector<Z3950Server> servers;
    for (const Z3950Source &source : m_chosen)
        servers.push_back(source.server);
    m_parallel = std::make_unique<ParallelSearch>(servers);
    m_parallelSource = std::make_unique<ParallelResultSource>(*m_parallel);
    m_parallelSource->setConverter(SharedConverters::record_source(), m_settings.presentation == QLatin1String("ALA"));
    m_parallelSource->sortBy(m_sortColumn, m_sortAscending);
    // Choosing an entry takes that one hit at once, under takeSeveral, so list updates wait until
    // it is done.
    m_parallelSource->onChosen = [this](int hit) { takeSeveral([this, hit](int, bool) { return takeHit(hit); }, true); };
    // target is passed on unchanged to ParallelSearch::fetchMore, which fetches kMoreFetch more
    // for it.
    m_parallelSource->onMoreWanted = [this](int target) {
        if (m_parallel)
            m_parallel->fetchMore(target, kMoreFetch);
    };
    m_parallelSource->onMarked = [this](int, bool) {
        if (m_browser)
            m_browser->redraw();
        updateStatusText();
    };
    // Called on the servers' threads: only a call queued to this window's thread, one at a time;
    // the window reads the search's state there.
    m_parallel->onChanged = [this](int) {
        // Only the first change since the last parallelChanged queues a call; changes arriving
        // before it runs are covered by that one call.
        if (!m_updateQueued.exchange(true))
            QMetaObject::invokeMethod(this, [this] { parallelChanged(); }, Qt::QueuedConnection);
    };
    // The browser is built at once, even before any server answers, so hits appear as they arrive.
    m_searched = true;
    m_panel->show();
    updateStatusPanel();
    rebuildBrowserAt(std::nullopt);
    m_parallel->start(expression, criteria, kFirstFetch);
    return true;
}

void TOknoZ3950::parallelChanged()
{
    // Cleared first, so a change arriving while this runs queues another call instead of being
    // lost.
    m_updateQueued = false;
    if (!m_parallel || !m_parallelSource)
        return;
    // takeSeveral calls this again once it has finished.
    if (m_holdUpdates) { // records are being taken from the list: after that
        m_updateHeld = true;
        return;
    }
    // The hit under the cursor is read before refresh, so the cursor can follow it to its new key.
    const int selected = cursorHit();
    const bool changed = m_parallelSource->refresh();
    updateStatusPanel();
    if (changed) {
        // A browser built while the list was still empty is rebuilt once entries come. One already
        // showing entries only relays them out and reselects the same hit.
        if (!m_browser || !m_browserShowsEntries) {
            rebuildBrowserAt(std::nullopt);
        } else {
            m_browser->relayout();
            if (selected >= 0)
                m_browser->select_key(m_parallelSource->keyOf(selected));
        }
    }
    updateStatusText();
    updateCommands();
}

// Does nothing without a parallel search. The browser goes first because it reads the list, then
// the search is aborted, and the list is released before the search it was built over.
void TOknoZ3950::dropParallelSearch()
{
    if (!m_parallel)
        return;
    delete m_browser; // it reads the list
    m_browser = nullptr;
    m_browserShowsEntries = false;
    m_parallel->abort();
    m_parallelSource.reset();
    m_parallel.reset();
    m_panel->setRowCount(0);
    m_panel->hide();
}

// Only parallel searches are aborted here. Single-server jobs are interrupted through runJob's
// LongOperation handler.
void TOknoZ3950::abortSearch()
{
    if (m_parallel)
        m_parallel->abort();
}

// Writes one row per server: name, address and state text, with tooltips, in dark red for servers
// that refused or timed out. Items are created once and reused on later calls.
void TOknoZ3950::updateStatusPanel()
{
    if (!m_parallelSource || !m_parallel)
        return;
    const std::vector<ParallelSearch::TargetStatus> statuses = m_parallel->statuses();
    m_panel->setRowCount(int(statuses.size()));
    for (int row = 0; row < int(statuses.size()); ++row) {
        const ParallelSearch::TargetStatus &status = statuses[std::size_t(row)];
        const QStringList texts{status.name, status.address, ParallelSearch::statusText(status)};
        const bool failed = status.state == ParallelSearch::State::Refused || status.state == ParallelSearch::State::TimedOut;
        for (int column = 0; column < 3; ++column) {
            QTableWidgetItem *item = m_panel->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_panel->setItem(row, column, item);
            }
            item->setText(texts[column]);
            item->setToolTip(texts[column]);
            item->setForeground(failed ? QBrush(Qt::darkRed) : QBrush());
        }
    }
    // As many rows as there are servers, up to six; more scroll.
    const int rows = std::min(int(statuses.size()), 6);
    // With 9 servers, the height fits the header, 6 rows and the frame on both sides; the other 3
    // rows scroll.
    m_panel->setFixedHeight(m_panel->horizontalHeader()->height() + rows * m_panel->verticalHeader()->defaultSectionSize() + 2 * m_panel->frameWidth());
}

// Fetches the next block after the records fetched so far. With 20 fetched and 73 hits, start is
// 21 and count is min(50, 53) = 50; next time start is 71 and count is 3. Returns false with no
// message once start passes the hit count.
bool TOknoZ3950::fetchMore()
{
    const int start = m_source.fetchedCount() + 1;
    if (start > m_client.hitCount())
        return false;
    if (!m_client.isConnected()) {
        showFailure(QStringLiteral("Połączenie zostało przerwane; trzeba wyszukać ponownie"));
        return false;
    }
    const int count = std::min(kMoreFetch, m_client.hitCount() - start + 1);
    // The worker adds to the records the browser reads: no browser while it does.
    delete m_browser;
    m_browser = nullptr;
    const bool fetched = runJob(QStringLiteral("Pobieranie rekordów"), [this, start, count] { return m_client.present(start, count); });
    // The browser reopens on the first new record if any arrived, and without a cursor otherwise.
    rebuildBrowser(start <= m_source.fetchedCount() ? std::optional<int>(start) : std::nullopt);
    return fetched;
}

// Returns nothing when there is no Z39.50 connection or the scan failed or was interrupted; the
// reason was already reported.
std::optional<QList<Z3950ScanTerm>> TOknoZ3950::scan(const Z3950Criterion &criterion)
{
    if (!ensureConnected())
        return std::nullopt;
    const bool scanned = runJob(QStringLiteral("Pobieranie listy haseł"),
                                [this, criterion] { return m_client.scan(criterion, kScanTerms).has_value(); });
    if (!scanned)
        return std::nullopt;
    return m_client.lastScan();
}

// A position becomes a browser key only for the single-server list and within the fetched records.
// Position 21 with 20 fetched gives no key.
void TOknoZ3950::rebuildBrowser(std::optional<int> position)
{
    std::optional<QString> key;
    if (!m_parallel && position && *position >= 1 && *position <= m_source.fetchedCount())
        key = QString::number(*position);
    rebuildBrowserAt(key);
}

// Always deletes the browser, and builds a new one only after a search, over the parallel list if
// there is one and m_source otherwise. A browser's current cell height carries over to its
// replacement; with no browser, the height comes from the settings.
void TOknoZ3950::rebuildBrowserAt(std::optional<QString> key)
{
    const int height = m_browser ? m_browser->cellHeight() : int(kCellHeight * m_settings.cellScale);
    delete m_browser;
    m_browser = nullptr;
    m_browserShowsEntries = false;
    updateStatusText();
    if (m_searched) {
        LMserwer &source = m_parallelSource ? static_cast<LMserwer &>(*m_parallelSource) : static_cast<LMserwer &>(m_source);
        // Records whether the list had entries when the browser was built, so parallelChanged
        // knows whether a relayout is enough.
        m_browserShowsEntries = source.first().has_value();
        std::optional<QString> shown = key;
        // The first record of a list of several servers is the one under the cursor, as it is
        // after the search of one.
        if (!shown && m_parallelSource && m_parallelSource->count() > 0)
            shown = QStringLiteral("1");
        // Added with stretch 1 below the status table, so it takes the free height.
        m_browser = new LMBrowser(source, false, shown, std::max(24, height), centralWidget());
        m_layout->addWidget(m_browser, 1);
        if (shown)
            m_browser->select_key(shown);
        m_browser->show();
        m_browser->setFocus();
    }
    updateCommands();
}

// Before a search, shows the choice's caption. After one, shows the hit count, or the parallel
// summary, plus the number marked when any.
void TOknoZ3950::updateStatusText()
{
    if (!m_searched) {
        m_status->setText(m_choice ? m_choice->caption(m_sources) : QString());
        return;
    }
    QString text;
    int marked = 0;
    if (m_parallelSource) {
        const std::vector<ParallelSearch::TargetStatus> &statuses = m_parallelSource->statuses();
        // The list has no statuses until its first refresh, so until then the search's own
        // statuses are summed up.
        text = ParallelResultSource::summary(statuses.empty() ? m_parallel->statuses() : statuses);
        marked = m_parallelSource->marks().count();
    } else {
        text = QStringLiteral("Znaleziono: %1").arg(m_client.hitCount());
        marked = m_source.marks().count();
    }
    if (marked > 0)
        text += QStringLiteral("; zaznaczono: %1").arg(marked);
    m_status->setText(text);
}

// Only for the single-server list. A key that positionOf does not map to a position above zero
// counts as no cursor.
std::optional<int> TOknoZ3950::cursorPosition() const
{
    if (m_parallel || !m_browser || !m_browser->selectedKey())
        return std::nullopt;
    const int position = m_source.positionOf(*m_browser->selectedKey());
    return position > 0 ? std::optional<int>(position) : std::nullopt;
}

// Returns -1 when there is no parallel list, no browser or no selected entry.
int TOknoZ3950::cursorHit() const
{
    if (!m_parallelSource || !m_browser || !m_browser->selectedKey())
        return -1;
    return m_parallelSource->hitOf(*m_browser->selectedKey());
}

void TOknoZ3950::updateCommands()
{
    // Take, convert, save and marking need records actually shown, not just hits counted.
    const bool haveRecords = m_searched && (m_parallelSource ? m_parallelSource->count() > 0 : m_source.fetchedCount() > 0);
    m_take->setEnabled(haveRecords);
    m_convert->setEnabled(haveRecords && m_services.canConvert && m_services.canConvert());
    m_save->setEnabled(haveRecords);
    for (QAction *action : m_resultCommands)
        action->setEnabled(haveRecords);
    bool running = false;
    if (m_parallelSource)
        for (const ParallelSearch::TargetStatus &status : m_parallelSource->statuses())
            running = running || status.state == ParallelSearch::State::Waiting || status.state == ParallelSearch::State::Searching;
    m_abort->setVisible(m_parallel != nullptr);
    // Before the list's first refresh there are no statuses yet, so the search counts as running.
    m_abort->setEnabled(m_parallel && (running || m_parallelSource->statuses().empty()));
    // The server list can only be edited when the services name a list file.
    m_serverList->setEnabled(!m_services.listFile.isEmpty());
}

// With once set, take is called just once, with 0 and true; the callers' lambdas ignore these
// arguments. Otherwise it takes the marked records in list order, or else the one under the
// cursor. Every record is tried even after a failure, and the result is true if any succeeded.
template<typename Take>
bool TOknoZ3950::takeSeveral(const Take &take, bool once)
{
    // The dialogs of the duplicate check let the list's updates in: they wait until it is over,
    // so that the entries being taken stay where they are.
    m_holdUpdates = true;
    bool any = false;
    if (once) {
        any = take(0, true);
    } else if (m_parallelSource) {
        std::vector<int> hits = m_parallelSource->markedInOrder();
        if (hits.empty() && cursorHit() >= 0)
            hits.push_back(cursorHit());
        if (hits.empty())
            Messages::showInformation(noRecordChosen());
        // Written this way so take is called for every hit even when any is already true.
        for (int hit : hits)
            any = take(hit, true) || any;
    } else {
        std::vector<int> positions = m_source.markedInOrder();
        if (positions.empty() && cursorPosition())
            positions.push_back(*cursorPosition());
        if (positions.empty())
            Messages::showInformation(noRecordChosen());
        for (int position : positions)
            any = take(position, false) || any;
    }
    m_holdUpdates = false;
    // An update that arrived while records were being taken is applied now, once.
    if (m_updateHeld) {
        m_updateHeld = false;
        parallelChanged();
    }
    return any;
}

bool TOknoZ3950::takeRecords()
{
    return takeSeveral([this](int which, bool hit) { return hit ? takeHit(which) : takeRecord(which); });
}

bool TOknoZ3950::convertRecords()
{
    return takeSeveral([this](int which, bool hit) { return hit ? convertHit(which) : convertRecord(which); });
}

// Every entry in list order is set the same way. For one server, only records already fetched are
// in the list.
void TOknoZ3950::markAll(bool marked)
{
    if (m_parallelSource) {
        for (int hit : m_parallelSource->hitsInOrder())
            m_parallelSource->marks().set(hit, marked);
    } else {
        for (int position : m_source.positionsInOrder())
            m_source.marks().set(position, marked);
    }
    if (m_browser)
        m_browser->redraw();
    updateStatusText();
}

void TOknoZ3950::toggleMark()
{
    if (!m_browser || !m_browser->selectedKey())
        return;
    // Marks or unmarks through the list's own action, so the list's onMarked callback applies as
    // for any other mark.
    m_browser->source().action(*m_browser->selectedKey(), ResultMarks::action());
}

void TOknoZ3950::sortResults(std::optional<ResultColumn> column, bool ascending)
{
    m_sortColumn = column;
    m_sortAscending = ascending;
    // The tool bar's choice follows when the order is set otherwise.
    const int index = column ? m_sortChoice->findData(int(*column)) : 0;
    // Blocking their signals keeps these settings from calling sortAsChosen again.
    const QSignalBlocker blockChoice(m_sortChoice);
    const QSignalBlocker blockDescending(m_descending);
    // findData returns -1 for a column the combo box does not offer; max turns that into the
    // search-order entry.
    m_sortChoice->setCurrentIndex(std::max(index, 0));
    m_descending->setChecked(!ascending);
    if (m_parallelSource) {
        // The cursor follows the same record through the new order. For one server, with no cursor
        // the browser opens on the first record of the new order.
        const int selected = cursorHit();
        m_parallelSource->sortBy(column, ascending);
        if (m_searched)
            rebuildBrowserAt(selected >= 0 ? m_parallelSource->keyOf(selected) : std::nullopt);
        return;
    }
    const std::optional<int> selected = cursorPosition();
    m_source.sortBy(column, ascending);
    if (m_searched) {
        const std::vector<int> order = m_source.positionsInOrder();
        rebuildBrowser(selected ? selected : (order.empty() ? std::optional<int>() : order.front()));
    }
}

// Without a position, the cursor's is used. The record must be one the client holds; otherwise the
// user is told and nothing is returned. Its name is the position number, for example "12".
std::optional<TOknoZ3950::Incoming> TOknoZ3950::recordAt(std::optional<int> position) const
{
    if (!position)
        position = cursorPosition();
    if (!position || !m_client.hasRecord(*position)) {
        Messages::showInformation(noRecordChosen());
        return std::nullopt;
    }
    return Incoming{m_source.targetRecord(*position), QString::number(*position)};
}

// Refuses a hit outside the list. The name is the server's id, a dash and the record's position on
// that server; source "abc" and position 3 give "abc-3". A target beyond m_chosen gives its
// 1-based number instead of an id.
std::optional<TOknoZ3950::Incoming> TOknoZ3950::hitAt(int hit) const
{
    if (!m_parallelSource || hit < 0 || hit >= m_parallelSource->hitCount()) {
        Messages::showInformation(noRecordChosen());
        return std::nullopt;
    }
    // Copied: the list may grow while the dialogs of the duplicate check are open.
    const ParallelSearch::Hit &found = m_parallelSource->hit(hit);
    const QString id = found.target < int(m_chosen.size()) ? m_chosen[std::size_t(found.target)].id : QString::number(found.target + 1);
    return Incoming{found.record, id + u'-' + QString::number(found.position)};
}

// Refuses a record the server did not send, a UNIMARC record, and a record already taken over into
// the catalogue; each refusal tells the user why.
bool TOknoZ3950::takeable(const TargetRecord &incoming) const
{
    if (incoming.form == TargetRecord::Form::Missing) {
        Messages::showInformation(QStringLiteral("Serwer nie przysłał tego rekordu"));
        return false;
    }
    // Read as MARC 21 a UNIMARC record would lose or misplace its fields.
    if (incoming.isUnimarc()) {
        Messages::showInformation(MarcRecords::unimarcNotice());
        return false;
    }
    return !takenOverBefore(incoming.bytes);
}

bool TOknoZ3950::takeRecord(std::optional<int> position)
{
    const std::optional<Incoming> incoming = recordAt(position);
    return incoming && takeIncoming(incoming->record, incoming->name);
}

bool TOknoZ3950::takeHit(int hit)
{
    const std::optional<Incoming> incoming = hitAt(hit);
    return incoming && takeIncoming(incoming->record, incoming->name);
}

bool TOknoZ3950::convertRecord(std::optional<int> position)
{
    const std::optional<Incoming> incoming = recordAt(position);
    return incoming && convertIncoming(incoming->record, incoming->name);
}

bool TOknoZ3950::convertHit(int hit)
{
    const std::optional<Incoming> incoming = hitAt(hit);
    return incoming && convertIncoming(incoming->record, incoming->name);
}

// Parses the record with the converter chosen for its bytes and gathers the reader's errors into
// one warning. It then checks for duplicates and opens the result in the edit window. The raw
// bytes are remembered under the import name, so recordSaved can mark them taken once that record
// is saved.
bool TOknoZ3950::takeIncoming(const TargetRecord &incoming, const QString &name)
{
    if (!takeable(incoming))
        return false;
    const QByteArray &bytes = incoming.bytes;
    QStringList messages;
    ReaderMessages readerMessages;
    readerMessages.error = [&messages](const QString &message) { messages << message; };
    my_record record = TargetRecords::catalogueRecord(incoming, *m_source.converterFor(bytes), m_services.catalogueHasFormat, readerMessages);
    if (!messages.isEmpty())
        Messages::showWarning(messages.join(u'\n'));
    // A record whose DOK_IDO value begins with "VESK #" is refused as already taken over, the same
    // marker m_takenOver stores.
    if (record.get_value(QStringLiteral("DOK_IDO")).startsWith(QLatin1String("VESK #"))) {
        Messages::showInformation(QStringLiteral("Rekord został przeniesiony wcześniej"));
        return false;
    }
    // Checked before the duplicate check, so no catalogue change is offered when the record could
    // not be opened.
    if (!m_services.openRecord)
        return false;
    switch (checkDuplicates(record, bytes)) {
    case Taking::Go: break;
    case Taking::Done: return true;
    case Taking::Stop: return false;
    }
    // For example, '#' plus the record's kind, then "Z3950-" and the name "12".
    const QString importName = u'#' + record_kind_of(record) + QStringLiteral("Z3950-") + name;
    if (!m_services.openRecord(record, importName))
        return false;
    m_openedInEditWindow.insert(importName, bytes);
    return true;
}

// Gives the record, in ISO 2709, to the conversion plug-in, parses the result and checks for
// duplicates. It then saves the record at once, and marks it taken over when saving returns a
// number.
bool TOknoZ3950::convertIncoming(const TargetRecord &incoming, const QString &name)
{
    if (!m_services.convert || !takeable(incoming))
        return false;
    const QByteArray &bytes = incoming.bytes;
    // Plug-ins read ISO 2709: a record that came as MARC XML goes to them in UTF-8.
    const std::optional<QByteArray> converted = m_services.convert(TargetRecords::iso2709(incoming));
    if (!converted)
        return false;
    QStringList messages;
    ReaderMessages readerMessages;
    readerMessages.error = [&messages](const QString &message) { messages << message; };
    // In MARC 21, leader position 9 set to 'a' means Unicode. A converted MARC XML record so
    // marked is read from UTF-8 through the shared converter. The no-op deleter keeps the
    // shared_ptr from freeing that object.
    const std::shared_ptr<const converter> source =
        incoming.form == TargetRecord::Form::MarcXml && converted->size() > 9 && converted->at(9) == 'a'
            ? std::shared_ptr<const converter>(&SharedConverters::utf8_to_windows(), [](const converter *) {})
            : m_source.converterFor(*converted);
    my_record record = parse_iso2709_string(*converted, *source, m_services.catalogueHasFormat, readerMessages);
    if (!messages.isEmpty())
        Messages::showWarning(messages.join(u'\n'));
    switch (checkDuplicates(record, bytes)) {
    case Taking::Go: break;
    case Taking::Done: return true;
    case Taking::Stop: return false;
    }
    // Converted and saved at once; a record the server refuses is shown in the edit window with
    // its errors, where it is saved once mended.
    const QString importName = u'#' + record_kind_of(record) + QStringLiteral("Z3950K-") + name;
    // Remembered before saving, so both recordSaved below and a later save from the edit window
    // can find it.
    m_openedInEditWindow.insert(importName, bytes);
    if (!m_services.saveRecord)
        return false;
    const std::optional<QString> number = m_services.saveRecord(record, importName);
    if (!number)
        return false;
    recordSaved(importName, *number);
    return true;
}

// Returns Go when there is no catalogue to check or no duplicate is found. A failed check only
// adds a warning and does not stop the record. Otherwise the user chooses: Show and AddAsNew go on
// to open or save the record, Skip stops, and Replace or AddHoldings change the chosen catalogue
// record here and return Done or Stop.
TOknoZ3950::Taking TOknoZ3950::checkDuplicates(my_record &record, const QByteArray &bytes)
{
    if (!m_services.catalogue)
        return Taking::Go;
    std::vector<FoundDuplicate> found;
    QString error;
    LongOperation::instance().runAndWait(QStringLiteral("Sprawdzanie, czy rekord jest już w katalogu"), false, [&] {
        DuplicateFinder finder(*m_services.catalogue);
        found = finder.find(record);
        error = finder.error();
    });
    if (found.empty()) {
        if (!error.isEmpty())
            Messages::showWarning(QStringLiteral("Nie udało się sprawdzić, czy rekord jest już w katalogu:\n") + error);
        return Taking::Go;
    }
    DuplicateAnswer answer;
    if (duplicateDialog) {
        answer = duplicateDialog(record, found);
    } else {
        DuplicateDialog dialog(record, found, this);
        dialog.exec();
        answer = dialog.answer();
    }
    // An index outside the list found, for example from a dialog closed without a choice, falls
    // back to the first duplicate.
    if (answer.duplicate < 0 || answer.duplicate >= int(found.size()))
        answer.duplicate = 0;
    const QString number = found[std::size_t(answer.duplicate)].number;
    switch (answer.action) {
    case DuplicateAction::Show:
        return Taking::Go;
    case DuplicateAction::AddAsNew:
        // Under a control number of its own, which the catalogue gives.
        record.set_value(QStringLiteral("001Z.1.1.1.1"), QStringLiteral("* nowy rekord *"));
        return Taking::Go;
    case DuplicateAction::Skip:
        return Taking::Stop;
    case DuplicateAction::Replace:
    case DuplicateAction::AddHoldings:
        break;
    }
    const bool onlyHoldings = answer.action == DuplicateAction::AddHoldings;
    CatalogueLookup::Stored stored;
    LongOperation::instance().runAndWait(QStringLiteral("Zapisywanie rekordu ") + number, false,
                                         [&] { stored = m_services.catalogue->replace(number, record, onlyHoldings); });
    if (!stored.ok) {
        showFailure(QStringLiteral("Nie zapisano rekordu ") + number + (stored.message.isEmpty() ? QString() : QStringLiteral(":\n") + stored.message));
        return Taking::Stop;
    }
    // Recorded as soon as the catalogue has the record, whether or not it changed, so the same
    // record is refused next time.
    m_takenOver.insert(bytes, QStringLiteral("VESK #") + number);
    if (stored.unchanged) {
        Messages::showInformation(QStringLiteral("Rekord %1 już jest taki, jakim zrobiłoby go „%2”; nie zmieniono go.")
                                      .arg(number, DuplicateDialog::actionCaption(answer.action)));
        return Taking::Done;
    }
    // Only a record that actually changed is reported to the services as replaced.
    if (m_services.recordReplaced)
        m_services.recordReplaced(number);
    Messages::showInformation(onlyHoldings ? QStringLiteral("Dodano pola 949 do rekordu ") + number
                                           : QStringLiteral("Zastąpiono rekord ") + number + QStringLiteral(" pobranym rekordem"));
    return Taking::Done;
}

// Keyed by the raw bytes as the server sent them, so the same record found again by another search
// is refused as well.
bool TOknoZ3950::takenOverBefore(const QByteArray &record) const
{
    if (!m_takenOver.contains(record))
        return false;
    Messages::showInformation(QStringLiteral("Rekord został przeniesiony wcześniej"));
    return true;
}

// Does nothing for a name this window did not open or convert, or for an empty number. Otherwise
// it moves the bytes from the opened records to the ones taken over, with the number trimmed.
void TOknoZ3950::recordSaved(const QString &importName, const QString &number)
{
    const auto opened = m_openedInEditWindow.constFind(importName);
    if (opened == m_openedInEditWindow.constEnd() || number.isEmpty())
        return;
    m_takenOver.insert(*opened, QStringLiteral("VESK #") + number.trimmed());
    m_openedInEditWindow.erase(opened);
}

// Collects the marked records, or the one under the cursor, as hits and writes them through
// TargetRecords::save. Single-server records all get target 0 and the client's server name.
// Parallel hits are named after their target's status row. Returns true only when at least one
// record was written.
bool TOknoZ3950::saveRecords(const SaveChoice &choice)
{
    std::vector<ParallelSearch::Hit> hits;
    std::function<QString(int)> sourceName;
    if (m_parallelSource) {
        std::vector<int> chosen = m_parallelSource->markedInOrder();
        if (chosen.empty() && cursorHit() >= 0)
            chosen.push_back(cursorHit());
        for (int hit : chosen)
            hits.push_back(m_parallelSource->hit(hit));
        const ParallelResultSource &list = *m_parallelSource;
        // Captures the list by reference; this is used only inside the runAndWait below, while the
        // list is still there.
        sourceName = [&list](int target) {
            const std::vector<ParallelSearch::TargetStatus> &statuses = list.statuses();
            return target >= 0 && target < int(statuses.size()) ? statuses[std::size_t(target)].name : QString();
        };
    } else {
        std::vector<int> chosen = m_source.markedInOrder();
        if (chosen.empty() && cursorPosition())
            chosen.push_back(*cursorPosition());
        for (int position : chosen)
            hits.push_back({0, position, m_source.targetRecord(position)});
        const QString name = m_client.server().name;
        sourceName = [name](int) { return name; };
    }
    if (hits.empty()) {
        Messages::showInformation(noRecordChosen());
        return false;
    }
    TargetRecords::Saved saved;
    LongOperation::instance().runAndWait(QStringLiteral("Zapisywanie rekordów"), false, [&] {
        saved = TargetRecords::save(hits, sourceName, choice.path, choice.layout, choice.encoding);
    });
    if (!saved.error.isEmpty()) {
        showFailure(QStringLiteral("Nie zapisano pliku \"%1\": %2").arg(choice.path, saved.error));
        return false;
    }
    QString text = QStringLiteral("Zapisano w pliku \"%1\" rekordów: %2").arg(choice.path).arg(saved.written);
    if (!saved.messages.isEmpty())
        text += u'\n' + saved.messages.join(u'\n');
    // Any messages from the writer turn the report into a warning.
    if (saved.messages.isEmpty())
        Messages::showInformation(text);
    else
        Messages::showWarning(text);
    return saved.written > 0;
}

void TOknoZ3950::saveRecordsAs()
{
    // The saveDialog hook, when set, replaces the file dialog; a cancel writes nothing.
    const std::optional<SaveChoice> choice = saveDialog ? saveDialog() : RecordFileDialog::ask(this);
    if (choice)
        saveRecords(*choice);
}

void TOknoZ3950::updateSources()
{
    if (!m_services.updateList)
        return;
    // The question defaults to no; the list is reloaded only when the update reports success.
    if (Messages::question(QStringLiteral("Czy chcesz zaktualizować listę katalogów źródłowych?"), Messages::kNo) != Messages::kYes)
        return;
    if (m_services.updateList())
        reloadSources();
}

void TOknoZ3950::editServerList()
{
    if (m_services.listFile.isEmpty())
        return;
    // The dialog works through these callbacks. Each add, change or remove edits the list file and
    // then reloads the sources, so the menu follows. list reads the file anew on each call.
    ServerListDialog::Commands commands;
    commands.list = [this] { return Z3950ServerList::fromFile(m_services.listFile).entries(); };
    commands.add = [this] {
        const std::optional<Z3950ServerFields> fields = serverDialog ? serverDialog({}, true) : ServerDialog::ask({}, true, ServerChoice::groupsOf(m_sources), this);
        return fields && addServer(*fields).has_value();
    };
    commands.change = [this](const QString &id) {
        QString error;
        // The server's present fields are read from the file, so the dialog starts from what is
        // stored there.
        const std::optional<Z3950ServerFields> now = ServerListEdit::fieldsOf(m_services.listFile, id, &error);
        if (!now) {
            showFailure(error);
            return false;
        }
        const std::optional<Z3950ServerFields> fields = serverDialog ? serverDialog(*now, false) : ServerDialog::ask(*now, false, ServerChoice::groupsOf(m_sources), this);
        return fields && changeServer(id, *fields);
    };
    commands.remove = [this](const QString &id, const QString &name) {
        if (Messages::question(QStringLiteral("Czy usunąć serwer „%1” z listy?").arg(name), Messages::kNo) != Messages::kYes)
            return false;
        return removeServer(id);
    };
    ServerListDialog dialog(commands, this);
    dialog.exec();
}

// Returns the id the list file gave the new server, or nothing after showing the failure.
std::optional<QString> TOknoZ3950::addServer(const Z3950ServerFields &fields)
{
    const ServerListEdit::Outcome outcome = ServerListEdit::add(m_services.listFile, fields);
    if (!outcome.ok) {
        showFailure(outcome.error);
        return std::nullopt;
    }
    reloadSources();
    return outcome.id;
}

bool TOknoZ3950::changeServer(const QString &id, const Z3950ServerFields &fields)
{
    const ServerListEdit::Outcome outcome = ServerListEdit::change(m_services.listFile, id, fields);
    if (!outcome.ok) {
        showFailure(outcome.error);
        return false;
    }
    reloadSources();
    return true;
}

bool TOknoZ3950::removeServer(const QString &id)
{
    const ServerListEdit::Outcome outcome = ServerListEdit::remove(m_services.listFile, id);
    if (!outcome.ok) {
        showFailure(outcome.error);
        return false;
    }
    reloadSources();
    return true;
}

// A choice that SharedConverters rejects changes nothing. Otherwise the new converter goes to the
// client and both lists, with the ALA flag set only for "ALA", the menu tick follows, and the
// browser is rebuilt on the same entry.
void TOknoZ3950::setPresentation(const QString &choice)
{
    if (!SharedConverters::set_record_source_presentation(choice))
        return;
    m_settings.presentation = choice;
    m_client.setSourceConverter(SharedConverters::record_source());
    m_source.setConverter(SharedConverters::record_source(), choice == QLatin1String("ALA"));
    if (m_parallelSource)
        m_parallelSource->setConverter(SharedConverters::record_source(), choice == QLatin1String("ALA"));
    for (QAction *action : m_presentationGroup->actions())
        action->setChecked(action->data().toString() == choice);
    if (m_browser && m_parallelSource)
        rebuildBrowserAt(m_browser->selectedKey());
    else if (m_browser)
        rebuildBrowser(cursorPosition());
}

void TOknoZ3950::zoomCells(double factor)
{
    // The scale stays between 0.3 and 5. From 1.0, one zoom-in gives 1.25 and cells of 150 pixels.
    m_settings.cellScale = std::clamp(m_settings.cellScale * factor, 0.3, 5.0);
    if (m_browser)
        m_browser->set_cell_height(std::max(24, int(kCellHeight * m_settings.cellScale)));
}

void TOknoZ3950::closeEvent(QCloseEvent *event)
{
    // The connection is closed and parallel servers are told to stop. Waiting for their threads is
    // left to the destructor.
    m_client.close();
    if (m_parallel)
        m_parallel->abort();
    // The settings, including the last choice, presentation and cell scale, are handed over so
    // they can be kept.
    if (onClosed)
        onClosed(m_settings);
    event->accept();
}
