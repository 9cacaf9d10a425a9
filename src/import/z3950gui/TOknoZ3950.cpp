#include "import/z3950gui/TOknoZ3950.h"

#include "browse/gui/LMBrowser.h"
#include "import/charset/SharedConverters.h"
#include "import/marc/Iso2709Record.h"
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

#include <QActionGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <atomic>

namespace {

constexpr int kFirstFetch = 20;  // records fetched with the search
constexpr int kMoreFetch = 50;   // and with each "Pobierz następne rekordy"
constexpr int kScanTerms = 20;
constexpr int kCellHeight = 120;

QString menuFailurePrefix() { return QStringLiteral("Import Z39.50: "); }

// The query form's receiver: a criterion's button lists the server's terms from the typed one on,
// and the term chosen replaces the typed one.
class QueryFormHost : public EditorHost
{
public:
    QueryFormHost(TOknoZ3950 &window, TOknoParametrow &dialog) : m_window(window), m_dialog(dialog) {}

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
        const Z3950Criterion criterion{kind.isEmpty() ? QChar(u'@') : kind.front(), record.get_value(termName).trimmed()};
        const std::optional<QList<Z3950ScanTerm>> terms = m_window.scan(criterion);
        if (!terms || terms->isEmpty())
            return {};
        QString description;
        for (const Z3950ScanTerm &term : *terms) {
            description += term.term + QChar(1) + term.term;
            if (term.count)
                description += QStringLiteral(" (%1)").arg(*term.count);
            description += QChar(1);
        }
        const QString chosen = TOknoListy::chooseSingle(description, QString(), &m_dialog);
        if (chosen.isEmpty())
            return {};
        record.set_value(termName, chosen);
        if (my_editor *editors = m_dialog.editors())
            editors->refresh(termName);
        return {};
    }

private:
    TOknoZ3950 &m_window;
    TOknoParametrow &m_dialog;
};

} // namespace

TOknoZ3950::TOknoZ3950(QWidget *parent) : QMainWindow(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Import Z39.50"));
    resize(720, 560);

    m_sourceMenu = menuBar()->addMenu(QStringLiteral("&Źródło"));
    QAction *query = menuBar()->addAction(QStringLiteral("&Zapytanie"));
    connect(query, &QAction::triggered, this, &TOknoZ3950::askQuery);
    QMenu *presentation = menuBar()->addMenu(QStringLiteral("Standard znaków - prezentacja"));
    m_presentationGroup = new QActionGroup(this);
    for (const QString &choice : {QStringLiteral("1-1"), QStringLiteral("ALA"), QStringLiteral("UTF-8")}) {
        QAction *action = presentation->addAction(choice);
        action->setCheckable(true);
        action->setData(choice);
        m_presentationGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, choice] { setPresentation(choice); });
    }
    QAction *update = menuBar()->addAction(QStringLiteral("&Aktualizacja"));
    connect(update, &QAction::triggered, this, &TOknoZ3950::updateSources);

    QToolBar *bar = addToolBar(QStringLiteral("Z39.50"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(query);
    m_take = bar->addAction(QStringLiteral("Pobierz"), this, [this] { takeRecord(); });
    m_convert = bar->addAction(QStringLiteral("Konwertuj"), this, [this] { convertRecord(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Powiększ klatki"), this, [this] { zoomCells(1.25); });
    bar->addAction(QStringLiteral("Zmniejsz klatki"), this, [this] { zoomCells(0.8); });

    auto *central = new QWidget(this);
    m_layout = new QVBoxLayout(central);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);

    m_source.onMoreWanted = [this] { fetchMore(); };
    m_source.onChosen = [this](int position) { takeRecord(position); };
    setPresentation(QStringLiteral("ALA"));
    updateCommands();
}

TOknoZ3950::~TOknoZ3950()
{
    delete m_browser; // before the source it reads
    m_browser = nullptr;
}

void TOknoZ3950::setServices(Services services)
{
    m_services = std::move(services);
    updateCommands();
}

void TOknoZ3950::setSettings(const Z3950WindowSettings &settings)
{
    m_settings = settings;
    if (m_settings.question.isEmpty())
        m_settings.question = Z3950Query::defaultQuestion();
    m_client.setLogFile(m_settings.logFile);
    // A choice this window does not offer is not kept either.
    const QString presentation = m_settings.presentation;
    m_settings.presentation = QStringLiteral("ALA");
    setPresentation(presentation);
}

void TOknoZ3950::reloadSources()
{
    m_sources = m_services.sources ? m_services.sources() : std::vector<Z3950Source>();
    // The group submenus are children of the menu, which clear() leaves in place.
    for (QMenu *group : m_sourceMenu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        group->deleteLater();
    m_sourceMenu->clear();
    delete m_sourceGroup;
    m_sourceGroup = new QActionGroup(this);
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
        connect(action, &QAction::triggered, this, [this, id] { chooseSource(id, true); });
    }
    if (m_sources.empty())
        m_sourceMenu->addAction(QStringLiteral("(lista katalogów jest pusta)"))->setEnabled(false);
    if (!m_settings.lastServer.isEmpty() && chooseSource(m_settings.lastServer))
        return;
    if (m_current && chooseSource(m_current->id))
        return;
    m_current.reset();
    // Nothing remembered (or the remembered server has left the list): the list's first server.
    if (!m_sources.empty())
        chooseSource(m_sources.front().id);
    updateCommands();
}

namespace {

bool sameServer(const Z3950Server &a, const Z3950Server &b)
{
    return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user && a.password == b.password
           && a.syntax == b.syntax && a.timeoutSeconds == b.timeoutSeconds;
}

} // namespace

bool TOknoZ3950::chooseSource(const QString &id, bool connectNow)
{
    for (const Z3950Source &source : m_sources) {
        if (source.id != id)
            continue;
        if (!m_current || m_current->id != id || !sameServer(m_current->server, source.server)) {
            m_client.close();
            m_searched = false;
            rebuildBrowser();
        }
        m_current = source;
        m_settings.lastServer = source.id;
        m_settings.lastGroup = source.group;
        if (m_sourceGroup)
            for (QAction *action : m_sourceGroup->actions())
                action->setChecked(action->data().toString() == id);
        setWindowTitle(QStringLiteral("Import Z39.50 - ") + source.server.name);
        updateCommands();
        if (connectNow)
            ensureConnected();
        return true;
    }
    return false;
}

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
    m_lastError = text.isEmpty() ? QStringLiteral("Wystąpił błąd") : text;
    Messages::showError(m_lastError);
}

bool TOknoZ3950::ensureConnected()
{
    if (!m_current) {
        m_lastError = QStringLiteral("Nie wybrano katalogu źródłowego");
        Messages::showInformation(m_lastError);
        return false;
    }
    if (m_client.isConnected())
        return true;
    const Z3950Server server = m_current->server;
    // Opening the chosen source is the source menu's command: its failures say where they come from.
    return runJob(QStringLiteral("Łączenie z ") + server.name, [this, server] { return m_client.connect(server); },
                  menuFailurePrefix());
}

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
    if (!m_current) {
        Messages::showInformation(QStringLiteral("Najpierw trzeba wybrać katalog źródłowy z menu \"Źródło\""));
        return;
    }
    const QString values = runQueryDialog(Z3950Query::initialValues(m_settings.question, m_lastQueryValues));
    if (values.isEmpty() || values == QLatin1String("||"))
        return;
    m_lastQueryValues = values;
    const Z3950Query::Request request = Z3950Query::fromValues(values);
    if (!request.anyTerm()) {
        Messages::showInformation(QStringLiteral("Nie podano szukanego tekstu"));
        return;
    }
    runSearch(request.expression, request.criteria);
}

bool TOknoZ3950::runSearch(const QString &expression, const QList<Z3950Criterion> &criteria)
{
    if (!ensureConnected())
        return false;
    m_searched = false;
    rebuildBrowser();
    const bool found = runJob(QStringLiteral("Wyszukiwanie"), [this, expression, criteria] {
        const std::optional<int> hits = m_client.search(expression, criteria);
        if (!hits)
            return false;
        return *hits == 0 || m_client.present(1, std::min(*hits, kFirstFetch));
    });
    m_searched = found || m_client.hitCount() > 0;
    rebuildBrowser(m_source.fetchedCount() > 0 ? std::optional<int>(1) : std::nullopt);
    return found;
}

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
    rebuildBrowser(start <= m_source.fetchedCount() ? std::optional<int>(start) : std::nullopt);
    return fetched;
}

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

void TOknoZ3950::rebuildBrowser(std::optional<int> position)
{
    const int height = m_browser ? m_browser->cellHeight() : int(kCellHeight * m_settings.cellScale);
    delete m_browser;
    m_browser = nullptr;
    const int fetched = m_source.fetchedCount();
    m_status->setText(m_searched ? QStringLiteral("Znaleziono: %1").arg(m_client.hitCount())
                                 : (m_current ? m_current->server.name : QString()));
    if (m_searched) {
        std::optional<QString> key;
        if (position && *position >= 1 && *position <= fetched)
            key = QString::number(*position);
        m_browser = new LMBrowser(m_source, false, key, std::max(24, height), centralWidget());
        m_layout->addWidget(m_browser);
        if (key)
            m_browser->select_key(key);
        m_browser->show();
        m_browser->setFocus();
    }
    updateCommands();
}

std::optional<int> TOknoZ3950::cursorPosition() const
{
    if (!m_browser || !m_browser->selectedKey())
        return std::nullopt;
    const int position = m_source.positionOf(*m_browser->selectedKey());
    return position > 0 ? std::optional<int>(position) : std::nullopt;
}

void TOknoZ3950::updateCommands()
{
    const bool haveRecords = m_searched && m_source.fetchedCount() > 0;
    m_take->setEnabled(haveRecords);
    m_convert->setEnabled(haveRecords && m_services.canConvert && m_services.canConvert());
}

bool TOknoZ3950::takeRecord(std::optional<int> position)
{
    if (!position)
        position = cursorPosition();
    if (!position || !m_client.hasRecord(*position)) {
        Messages::showInformation(QStringLiteral("Najpierw trzeba wskazać rekord"));
        return false;
    }
    const QByteArray bytes = m_client.record(*position);
    if (takenOverBefore(bytes))
        return false;
    QStringList messages;
    ReaderMessages readerMessages;
    readerMessages.error = [&messages](const QString &message) { messages << message; };
    my_record record = parse_iso2709_string(bytes, *m_source.converterFor(bytes), m_services.catalogueHasFormat, readerMessages);
    if (!messages.isEmpty())
        Messages::showWarning(messages.join(u'\n'));
    if (record.get_value(QStringLiteral("DOK_IDO")).startsWith(QLatin1String("VESK #"))) {
        Messages::showInformation(QStringLiteral("Rekord został przeniesiony wcześniej"));
        return false;
    }
    if (!m_services.openRecord)
        return false;
    switch (checkDuplicates(record, bytes)) {
    case Taking::Go: break;
    case Taking::Done: return true;
    case Taking::Stop: return false;
    }
    const QString kind = record_kind_of(record);
    const QString name = u'#' + kind + QStringLiteral("Z3950-") + QString::number(*position);
    if (!m_services.openRecord(record, name))
        return false;
    m_openedInEditWindow.insert(name, bytes);
    return true;
}

bool TOknoZ3950::convertRecord(std::optional<int> position)
{
    if (!position)
        position = cursorPosition();
    if (!position || !m_client.hasRecord(*position)) {
        Messages::showInformation(QStringLiteral("Najpierw trzeba wskazać rekord"));
        return false;
    }
    if (!m_services.convert)
        return false;
    const QByteArray bytes = m_client.record(*position);
    if (takenOverBefore(bytes))
        return false;
    const std::optional<QByteArray> converted = m_services.convert(bytes);
    if (!converted)
        return false;
    QStringList messages;
    ReaderMessages readerMessages;
    readerMessages.error = [&messages](const QString &message) { messages << message; };
    my_record record = parse_iso2709_string(*converted, *m_source.converterFor(*converted), m_services.catalogueHasFormat, readerMessages);
    if (!messages.isEmpty())
        Messages::showWarning(messages.join(u'\n'));
    switch (checkDuplicates(record, bytes)) {
    case Taking::Go: break;
    case Taking::Done: return true;
    case Taking::Stop: return false;
    }
    // Converted and saved at once; a record the server refuses is shown in the edit window with
    // its errors, where it is saved once mended.
    const QString name = u'#' + record_kind_of(record) + QStringLiteral("Z3950K-") + QString::number(*position);
    m_openedInEditWindow.insert(name, bytes);
    if (!m_services.saveRecord)
        return false;
    const std::optional<QString> number = m_services.saveRecord(record, name);
    if (!number)
        return false;
    recordSaved(name, *number);
    return true;
}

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
    m_takenOver.insert(bytes, QStringLiteral("VESK #") + number);
    if (stored.unchanged) {
        Messages::showInformation(QStringLiteral("Rekord %1 już jest taki, jakim zrobiłoby go „%2”; nie zmieniono go.")
                                      .arg(number, DuplicateDialog::actionCaption(answer.action)));
        return Taking::Done;
    }
    if (m_services.recordReplaced)
        m_services.recordReplaced(number);
    Messages::showInformation(onlyHoldings ? QStringLiteral("Dodano pola 949 do rekordu ") + number
                                           : QStringLiteral("Zastąpiono rekord ") + number + QStringLiteral(" pobranym rekordem"));
    return Taking::Done;
}

bool TOknoZ3950::takenOverBefore(const QByteArray &record) const
{
    if (!m_takenOver.contains(record))
        return false;
    Messages::showInformation(QStringLiteral("Rekord został przeniesiony wcześniej"));
    return true;
}

void TOknoZ3950::recordSaved(const QString &importName, const QString &number)
{
    const auto opened = m_openedInEditWindow.constFind(importName);
    if (opened == m_openedInEditWindow.constEnd() || number.isEmpty())
        return;
    m_takenOver.insert(*opened, QStringLiteral("VESK #") + number.trimmed());
    m_openedInEditWindow.erase(opened);
}

void TOknoZ3950::updateSources()
{
    if (!m_services.updateList)
        return;
    if (Messages::question(QStringLiteral("Czy chcesz zaktualizować listę katalogów źródłowych?"), Messages::kNo) != Messages::kYes)
        return;
    if (m_services.updateList())
        reloadSources();
}

void TOknoZ3950::setPresentation(const QString &choice)
{
    if (!SharedConverters::set_record_source_presentation(choice))
        return;
    m_settings.presentation = choice;
    m_client.setSourceConverter(SharedConverters::record_source());
    m_source.setConverter(SharedConverters::record_source(), choice == QLatin1String("ALA"));
    for (QAction *action : m_presentationGroup->actions())
        action->setChecked(action->data().toString() == choice);
    if (m_browser)
        rebuildBrowser(cursorPosition());
}

void TOknoZ3950::zoomCells(double factor)
{
    m_settings.cellScale = std::clamp(m_settings.cellScale * factor, 0.3, 5.0);
    if (m_browser)
        m_browser->set_cell_height(std::max(24, int(kCellHeight * m_settings.cellScale)));
}

void TOknoZ3950::closeEvent(QCloseEvent *event)
{
    m_client.close();
    if (onClosed)
        onClosed(m_settings);
    event->accept();
}
