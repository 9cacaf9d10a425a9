// The main window's queries ("Zapytanie"): see QueriesController.h.
#include "app/katalog/controllers/QueriesController.h"

#include "app/katalog/CatalogueDesk.h"
#include "app/katalog/FileDialogs.h"
#include "app/katalog/MainWindowActions.h"
#include "app/katalog/controllers/AreaServices.h"
#include "app/katalog/controllers/ParameterForms.h"
#include "app/katalog/controllers/QuerySending.h"
#include "app/katalog/rules/CriteriaMenu.h"
#include "app/katalog/rules/MainWindowTexts.h"
#include "act/ActCompiler.h"
#include "browse/IndexActionRouter.h"
#include "browse/collections/CollectionFiles.h"
#include "browse/collections/LMcollection.h"
#include "browse/collections/coll_serwer.h"
#include "browse/querygui/QueryWindows.h"
#include "net/TVeskClient.h"
#include "records/editors/ParameterValues.h"
#include "records/form/FormDescription.h"
#include "session/CatalogueSession.h"
#include "session/ProgramSettings.h"
#include "session/TMultiIniFile.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

using A = MainWindowAction;

// The section that readSettings and writeSettings use for the criteria window's items, with one
// key for each criterion name.
const QString kCriteriaSection = QStringLiteral("KRYTERIA");
// Holds only the shared sort choice, under the key "sortowanie". writeSettings writes it here, but
// readSettings takes it from the program settings instead.
const QString kCollectionSection = QStringLiteral("KOLEKCJA");
// File dialog filters: the first is used for saving the remote collection, the second by "Z pliku"
// and by the complex window's saver.
const QString kCollectionFilter = QStringLiteral("Pliki kolekcji (*.num)");
const QString kQueryFilter = QStringLiteral("Pliki zapytań VESK (*.squ)");

// A values text with each value trimmed on the right.
QString trimmedValues(const QString &values)
{
    // Entries keep their names and order as read. Only each value loses its trailing whitespace
    // (QChar::isSpace), so a value made only of spaces becomes empty but is still written.
    ParameterValues::Entries entries = ParameterValues::read(values);
    for (auto &entry : entries)
        while (!entry.second.isEmpty() && entry.second.back().isSpace())
            entry.second.chop(1);
    return ParameterValues::write(entries); // a bar in a value is written ESC "1" again
}

} // namespace

// Each menu action is wired to one method here. The controller keeps references to the other
// areas, so they must outlive it.
QueriesController::QueriesController(MainWindowContext &context, ParameterForms &parameters, RecordEditing &editing,
                                     RecordPicking &picking, LocalCollection &local)
    : m_context(context), m_parameters(parameters), m_editing(editing), m_picking(picking), m_local(local)
{
    const MainWindowActions &controls = context.windowActions();
    controls.onTriggered(A::QueryBasic, this, [this] { showCriteria(); });
    controls.onTriggered(A::QuerySetFilter, this, [this] { setFilters(); });
    controls.onTriggered(A::QueryComplex, this, [this] { showComplexQuery(); });
    controls.onTriggered(A::QueryFromFile, this, [this] { runQueryFile(); });
    controls.onTriggered(A::SaveRemoteCollection, this, [this] { saveRemoteCollection(); });
    controls.onTriggered(A::RestoreRemoteCollection, this, [this] { restoreRemoteCollection(); });
    controls.onTriggered(A::CopyRemoteToLocal, this, [this] { copyRemoteToLocal(); });
    controls.onTriggered(A::CopyLocalToRemote, this, [this] { copyLocalToRemote(); });
    // An index entry whose action is a query runs its text as given. Its description is the same
    // text in double quotes, and quiet means only a note sent by the server is shown, not the
    // count.
    context.router().plug(IndexAction::Kind::Query, [this](const IndexAction &action, const EntryRecord &) {
        runQuery(action.text, u'"' + action.text + u'"', true);
    });
}

// A negative stored sort order becomes 0, which askCriterion reads as no sort key. Criteria states
// are merged into those already held: a key read again replaces the older value, and nothing is
// removed.
void QueriesController::readSettings(const TMultiIniFile &configuration)
{
    // The sort choice the query windows share starts where the last run left it.
    m_sortChoice = std::max(0, m_context.programSettings().collectionSortOrder);
    // The criteria window's items as they were left.
    for (const TIniEntry &entry : configuration.readSectionValues(kCriteriaSection))
        m_criteriaStates.insert(entry.key, entry.value);
}

void QueriesController::writeSettings(TMultiIniFile &configuration)
{
    // The choice goes both to the program settings and to the "KOLEKCJA" section. Each criterion
    // state is written back under its own key, in the hash's unordered iteration order.
    m_context.programSettings().collectionSortOrder = m_sortChoice;
    configuration.writeInteger(kCollectionSection, QStringLiteral("sortowanie"), m_sortChoice);
    for (auto it = m_criteriaStates.cbegin(); it != m_criteriaStates.cend(); ++it)
        configuration.writeString(kCriteriaSection, it.key(), it.value());
}

void QueriesController::catalogueClosing()
{
    // Released while the catalogue and its client still exist, so the server can drop the
    // history's collections.
    releaseQueryHistory();
    // Clearing the filter baseline makes the next catalogue's first criteria window read a new
    // one.
    m_filtersFirstRead.clear();
}

void QueriesController::loggedIn()
{
    // The query history starts empty at each login.
    releaseQueryHistory();
}

void QueriesController::loggingOut()
{
    // The same release at logout, so no history collection is carried into another login.
    releaseQueryHistory();
}

void QueriesController::rebuild(bool)
{
    // The elementary menu is emptied and refilled from the open catalogue's criteria; with no
    // catalogue it stays empty.
    QMenu *elementary = m_context.windowActions().menu(A::QueryElementaryMenu);
    elementary->clear();
    if (vesk_files *catalogue = m_context.session().catalogue())
        for (const CriterionItem &item : ElementaryQueryItems(catalogue->description().criteria)) {
            // The position is captured at build time. askCriterion checks it again because the
            // criteria list may change before the item is clicked.
            const int criterion = item.criterion;
            elementary->addAction(item.caption, this, [this, criterion] { askCriterion(criterion); });
        }
}

// --- running queries ------------------------------------------------------------------------------

QStringList QueriesController::sortKeys() const
{
    const vesk_files *catalogue = m_context.session().catalogue();
    // Without a catalogue the list is empty, and askCriterion then asks sortPrefix for no sorting.
    return catalogue ? catalogue->description().sortOrders : QStringList();
}

std::optional<int> QueriesController::sendQuery(const QString &queryText, bool quiet)
{
    // Gives the number of the collection the server made for the query. Gives none when no
    // catalogue is open or QuerySending::send returned no answer.
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue)
        return std::nullopt;
    const std::optional<QueryTexts::QueryAnswer> answer = QuerySending::send(*catalogue, queryText, quiet);
    return answer ? std::optional<int>(answer->collection) : std::nullopt;
}

std::optional<int> QueriesController::runQuery(const QString &queryText, const QString &description, bool quiet)
{
    const std::optional<int> number = sendQuery(queryText, quiet);
    if (!number)
        return std::nullopt;
    // Only queries that produced a collection enter the history, and releaseQueryHistory later
    // frees those collections on the server.
    m_history.add(*number, description, queryText);
    showRemoteCollection(*number);
    return number;
}

void QueriesController::showRemoteCollection(int number)
{
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue)
        return;
    // The catalogue's remote-collection mode is set before the desk is asked to show it. Without a
    // desk, only the mode changes.
    catalogue->setRemoteCollectionMode(number);
    if (CatalogueDesk *desk = m_context.desk())
        desk->showRemoteCollection(number);
}

void QueriesController::releaseQueryHistory()
{
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    // Each number the history holds is handed to the callback; without a client the callback does
    // nothing with it.
    m_history.releaseAll([client](int number) {
        if (client)
            QueryRun::release(*client, number);
    });
    // Mode 0 means no remote collection: saveRemoteCollection and copyRemoteToLocal treat zero or
    // below as nothing to work on.
    if (catalogue)
        catalogue->setRemoteCollectionMode(0);
}

// --- the query windows ----------------------------------------------------------------------------

void QueriesController::askCriterion(int criterion)
{
    vesk_files *catalogue = m_context.session().catalogue();
    // An out-of-range position means the criteria list changed after the menu was built, so
    // nothing is asked.
    if (!catalogue || criterion < 0 || criterion >= catalogue->description().criteria.size())
        return;
    const vesk_criterium chosen = catalogue->description().criteria[criterion];
    // Type "INDEX" decides the path. Index criteria run at once or through their parameter window;
    // the others use the elementary window or the "Q.1" expression.
    const bool index = chosen.type == QLatin1String("INDEX");
    const QString quotedName = u'"' + chosen.name + u'"';
    if (chosen.parameters.isEmpty()) {
        if (index) {
            // An index criterion without parameters runs at once.
            runQuery(QueryTexts::indexCriterionQuery(chosen.name), quotedName);
            return;
        }
        // A non-index criterion without parameters opens the elementary window. It shares the sort
        // choice and earlier expressions and sends through runQuery, so its queries join the
        // history.
        TOknoElementarne window(chosen.name, sortKeys(), m_sortChoice, m_earlierExpressions,
                                [this](const QString &queryText, const QString &description) {
                                    return runQuery(queryText, description);
                                },
                                m_context.dialogParent());
        window.exec();
        return;
    }
    // An index criterion is captioned by its name alone; any other by "Szukaj wg" and its quoted
    // name.
    const QString caption = index ? chosen.name : QStringLiteral("Szukaj wg ") + quotedName;
    // The window starts from what this criterion was given last time and may change the shared
    // sort choice through the pointer.
    const std::optional<QString> asked =
        askCriterionParameters(chosen, caption, index, m_criteriaValues.value(chosen.name), &m_sortChoice);
    if (!asked)
        return;
    // The untrimmed answer is remembered, so next time the window shows exactly what was typed.
    m_criteriaValues.insert(chosen.name, *asked);
    const QString values = index ? trimmedValues(*asked) : *asked;
    const QStringList keys = sortKeys();
    // m_sortChoice counts from 1 into the sort keys, and 0 means none. With keys {A, B} and a
    // choice of 2 the key is "B"; a choice past the end yields an empty key from
    // QStringList::value.
    const QString prefix = QueryTexts::sortPrefix(!keys.isEmpty(), m_sortChoice > 0 ? keys.value(m_sortChoice - 1) : QString());
    if (index) {
        runQuery(prefix + QueryTexts::indexCriterionQuery(chosen.name, values),
                 QueryTexts::indexCriterionDescription(chosen.name, values));
        return;
    }
    // "Q.1" is the expression; a bar in it (ESC "1" in the values text) is written "\\|".
    QString expression;
    // If "Q.1" appears more than once, the last one wins.
    for (const auto &[name, value] : ParameterValues::read(values))
        if (name == QLatin1String("Q.1"))
            expression = QString(value).replace(QStringLiteral("|"), QStringLiteral("\\|"));
    // A blank expression sends nothing. The description is the query without the sort prefix.
    if (!expression.trimmed().isEmpty())
        runQuery(prefix + QueryTexts::criterionQuery(chosen.name, expression), QueryTexts::criterionQuery(chosen.name, expression));
}

std::optional<QString> QueriesController::askCriterionParameters(const vesk_criterium &criterion, const QString &caption,
                                                                 bool withButton, const QString &initialValues, int *sortChoice)
{
    // withButton adds a "Wykonaj" button caption; otherwise an empty caption is passed.
    const QString values = m_parameters.ask(caption, criterion.parameters, criterion.action, criterion.name,
                                            withButton ? QStringLiteral("Wykonaj") : QString(), initialValues, sortChoice);
    // An empty values text, or exactly "||", counts as cancelled.
    if (values.isEmpty() || values == QLatin1String("||"))
        return std::nullopt;
    return values;
}

void QueriesController::showCriteria()
{
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    // The criteria window needs a connected catalogue because it reads the filter state through
    // the client.
    if (!client)
        return;
    std::vector<CriterionChoice> choices;
    const QList<vesk_criterium> &criteria = catalogue->description().criteria;
    for (const vesk_criterium &criterion : criteria) {
        // Criteria with an 'N' among their options are left out of the window.
        if (criterion.options.contains(u'N'))
            continue;
        CriterionChoice choice{criterion.name, criterion.type == QLatin1String("INDEX"), criterion.authorityFile,
                               !criterion.parameters.isEmpty(), nullptr, {}};
        // The very first criterion, not an index one, is edited in its own form in the window.
        if (&criterion == &criteria.front() && !choice.index && choice.withParameters) {
            QString description = criterion.parameters;
            // A copy is edited because replace works in place; carriage returns become line breaks
            // before parsing. Without a parsed root, the choice keeps no form and no programs.
            ParsedForm form = FormDescription::parseText(description.replace(u'\r', u'\n'));
            if (form.root) {
                choice.form = std::shared_ptr<const my_formular>(std::move(form.root));
                QString action = criterion.action;
                // The action script, split into lines, is compiled under the criterion's name, and
                // each compile error is shown as it comes.
                if (!action.isEmpty())
                    choice.programs = Act::compileEventLines(Act::splitScriptLines(action.replace(u'\r', u'\n')), criterion.name,
                                                             [](const QString &message) { Messages::showError(message); });
            }
        }
        choices.push_back(std::move(choice));
    }
    // Finds the first criterion with that name each time it is called. It starts from the saved
    // window item and passes no sort pointer, so the shared choice stays. It returns trimmed
    // values, or none for an unknown name or a cancel.
    const auto askParameters = [this, catalogue](const QString &name) -> std::optional<QString> {
        for (const vesk_criterium &criterion : catalogue->description().criteria)
            if (criterion.name == name) {
                const std::optional<QString> values =
                    askCriterionParameters(criterion, name, true, m_criteriaStates.value(name), nullptr);
                return values ? std::optional<QString>(trimmedValues(*values)) : std::nullopt;
            }
        return std::nullopt;
    };
    // The "Filtr" item: what differs from the state read now.
    std::function<std::optional<QString>()> filters;
    // Stays "domyślny" when the catalogue defines no filters or the state cannot be read.
    QString filterSummary = QStringLiteral("domyślny");
    if (!catalogue->description().filters.isEmpty()) {
        QStringList names;
        for (const vesk_filter &filter : catalogue->description().filters)
            names << filter.name;
        // Differences count against the state read the first time the window was built for
        // this catalogue.
        QString now;
        // GetFilters returns an error text, empty on success. The baseline is set only while
        // empty, so later windows on the same catalogue compare against the first state read.
        if (client->GetFilters(now).isEmpty()) {
            if (m_filtersFirstRead.isEmpty())
                m_filtersFirstRead = now;
            filterSummary = FilterStates::summary(names, m_filtersFirstRead, now);
        }
        // Only catalogues with filters get this callback. After a successful askFilters it
        // summarises the newly read state against the same baseline.
        filters = [this, client, names]() -> std::optional<QString> {
            if (!askFilters())
                return std::nullopt;
            QString changed;
            client->GetFilters(changed);
            return FilterStates::summary(names, m_filtersFirstRead, changed);
        };
    }
    TOknoKryteriow window(choices, sortKeys(), m_sortChoice, m_criteriaStates, askParameters, filters, filterSummary,
                          m_context.dialogParent());
    window.setFormServices([this](const QString &request) { return m_editing.formServices(request); });
    window.setHeadingLookUp(
        [this](const QString &file, const QString &text) { return m_picking.lookUpHeading(file, text, HeadingResult::Key); });
    // On cancel or an empty query nothing changes, not even the sort choice.
    if (window.exec() != QDialog::Accepted || window.query().isEmpty())
        return;
    m_sortChoice = window.sortChoice();
    QString withoutPrefix = window.query();
    // Drops a leading sort clause from the description. For SORTUJ "TYT" X the opening quote is at
    // 7 and the search from 8 finds the closing one at 11, so mid(13) leaves X.
    if (withoutPrefix.startsWith(QLatin1String("SORTUJ \""))) {
        const qsizetype close = withoutPrefix.indexOf(u'"', 8);
        withoutPrefix = withoutPrefix.mid(close + 2);
    }
    // The history keeps the full query, prefix included, while the description shows it without
    // the sort clause.
    runQuery(window.query(), QueryTexts::criteriaDescription(withoutPrefix));
}

void QueriesController::showComplexQuery()
{
    // The complex window sends through runQuery, so its queries join the history too.
    TOknoZlozone window(m_history, sortKeys(), m_sortChoice,
                        [this](const QString &queryText, const QString &description) { return runQuery(queryText, description); },
                        m_context.dialogParent());
    // A query kept as a file, for "Z pliku" another day.
    window.setSaver([this](const QString &queryText) {
        // The default suffix is squ, and an empty name means the dialog was cancelled. A failed
        // write is reported with the file's path.
        const QString file = m_context.files().askFileToSave(QStringLiteral("Zapisz zapytanie"), kQueryFilter, QStringLiteral("squ"));
        if (file.isEmpty())
            return;
        if (!CollectionFiles::writeQuery(file, queryText))
            Messages::showError(QStringLiteral("Błąd zapisu do pliku ") + file);
    });
    window.exec();
}

void QueriesController::runQueryFile()
{
    const QString file =
        m_context.files().askFileToOpen(MainWindowText::queryFromFile.toString(), kQueryFilter, QStringLiteral("zapytanie.squ"));
    if (file.isEmpty())
        return;
    // No text at all means the file could not be read. An empty text runs nothing and shows no
    // message.
    const std::optional<QString> queryText = CollectionFiles::readQuery(file);
    if (!queryText) {
        Messages::showError(QStringLiteral("Brak dostępu do plku zapytań"));
        return;
    }
    if (queryText->isEmpty())
        return;
    // The description names the file without its folder.
    runQuery(*queryText, QStringLiteral("Z pliku ") + QFileInfo(file).fileName());
}

void QueriesController::setFilters()
{
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    // The rerun happens only when a new filter state was set. The newest history query is sent
    // again through sendQuery, and the old collection is released through the second callback.
    if (!client || !askFilters())
        return;
    // The newest query again, under the new filters.
    const std::optional<int> number = m_history.rerunNewest([this](const QString &queryText) { return sendQuery(queryText, false); },
                                                            [client](int old) { QueryRun::release(*client, old); });
    // Shown only when the rerun produced a collection.
    if (number)
        showRemoteCollection(*number);
    // Refreshed after every accepted filter change, whether or not a query was rerun.
    m_context.refreshIndexes();
}

bool QueriesController::askFilters()
{
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client)
        return false;
    QString state;
    // A read error is shown and the window is not opened.
    const QString error = client->GetFilters(state);
    if (!error.isEmpty()) {
        Messages::showError(error);
        return false;
    }
    QStringList names;
    for (const vesk_filter &filter : catalogue->description().filters)
        names << filter.name;
    // The window is built from the catalogue's filter names and starts from the state just read.
    TOknoFiltrow window(names, state, m_context.dialogParent());
    if (window.exec() != QDialog::Accepted)
        return false;
    // SetFilters returns a refusal text, empty when the server accepted the new state; only then
    // does this return true.
    const QString refused = client->SetFilters(window.state());
    if (!refused.isEmpty()) {
        Messages::showError(refused);
        return false;
    }
    return true;
}

// --- the remote collection in files and in the local collection ------------------------------------

bool QueriesController::serverWritesCollections()
{
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue || !catalogue->client())
        return false;
    // The server's version parameter is compared as text, character by character. A lower value
    // makes file collections unavailable, with a message.
    if (catalogue->client()->serverParameter(QStringLiteral("wersja")) < QLatin1String("2003.03.21")) {
        Messages::showError(QStringLiteral("Niedostępne dla tej wersji serwera"));
        return false;
    }
    return true;
}

bool QueriesController::writeRemoteCollection(const QString &file)
{
    // The server writes the current remote collection's numbers into the file.
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    const int collection = catalogue ? catalogue->remoteCollectionMode() : 0;
    // Without a client or a shown remote collection this fails quietly. Both callers check the
    // mode before calling.
    if (!client || collection <= 0)
        return false;
    bool written = false;
    // written stays false unless the call runs and reports success, and either failure gets the
    // same message.
    const bool ran = LongOperation::instance().runAndWait(QStringLiteral("Tworzenie zestawienia"), false, [&] {
        written = client->ReportCollection(collection, 0, file);
    });
    if (!ran || !written) {
        Messages::showError(QStringLiteral("Wystąpił błąd systemowy!"));
        return false;
    }
    return true;
}

void QueriesController::saveRemoteCollection()
{
    vesk_files *catalogue = m_context.session().catalogue();
    // With no remote collection this returns before the version check, so no message is shown.
    if (!catalogue || catalogue->remoteCollectionMode() <= 0 || !serverWritesCollections())
        return;
    const QString file = m_context.files().askFileToSave(QStringLiteral("Zachowaj kolekcję"), kCollectionFilter, QStringLiteral("num"));
    // An empty name from the dialog means cancelled.
    if (!file.isEmpty())
        writeRemoteCollection(file);
}

void QueriesController::restoreRemoteCollection()
{
    QString file;
    // The dialog fills in the chosen path and returns the file's lines; none means there is
    // nothing to restore.
    const std::optional<QStringList> lines = m_context.files().askCollectionFile(&file);
    if (!lines)
        return;
    // The lines become a record-list query, described by the quoted file name, so the restored
    // collection joins the history.
    runQuery(QueryTexts::recordListQuery(*lines), u'"' + QFileInfo(file).fileName() + u'"');
}

void QueriesController::copyRemoteToLocal()
{
    vesk_files *catalogue = m_context.session().catalogue();
    LMcollection *store = m_local.store();
    coll_serwer *source = m_local.source();
    if (!catalogue || !store || !source)
        return;
    if (catalogue->remoteCollectionMode() <= 0) {
        Messages::showError(QStringLiteral("Brak kolekcji zdalnej"));
        return;
    }
    // The server writes into WRK.TMP in the working folder, and the numbers are then read back
    // from that file.
    const QString file = QDir(m_context.programSettings().workingFolder).filePath(QStringLiteral("WRK.TMP"));
    if (!serverWritesCollections() || !writeRemoteCollection(file))
        return;
    const std::optional<QStringList> lines = CollectionFiles::readNumberLines(file);
    if (!lines) {
        Messages::showError(QStringLiteral("Błąd otwarcia pliku WRK.TMP"));
        return;
    }
    // Emptied only now that the new numbers are in hand: a failed transfer loses nothing.
    store->clear();
    // Each line is mapped to a local number through the source before the emptied store is
    // refilled.
    m_local.addAll(CollectionFiles::numbersOf(*lines, [source](const QString &line) { return source->numberOf(line); }));
    if (CatalogueDesk *desk = m_context.desk())
        desk->showLocalCollection(std::nullopt);
}

void QueriesController::copyLocalToRemote()
{
    LMcollection *store = m_local.store();
    coll_serwer *source = m_local.source();
    if (!store || !source)
        return;
    QStringList numbers;
    // The walk stops at 0, so 0 is never a member. Each number is turned into display form for the
    // query.
    for (std::uint32_t n = store->first(); n != 0; n = store->next(n))
        numbers << source->displayNumber(n);
    if (numbers.isEmpty()) {
        Messages::showError(MainWindowText::localCollectionEmpty.toString());
        return;
    }
    // The local collection is sent as a record-list query and becomes a remote collection in the
    // history.
    runQuery(QueryTexts::recordListQuery(numbers), QStringLiteral("Kolekcja lokalna"));
}
