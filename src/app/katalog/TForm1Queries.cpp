// The main window's queries and collections: the "Zapytanie" menu, the remote collection shown in
// its tab, the query history, the local collection and its files.
#include "app/katalog/TForm1.h"

#include "app/katalog/controllers/EditingController.h"
#include "app/katalog/controllers/LocalCollectionController.h"
#include "browse/IndexSource.h"
#include "session/catalogue/DescriptionLoader.h"
#include "browse/collections/CollectionFiles.h"
#include "browse/collections/LMcollection.h"
#include "browse/collections/coll_serwer.h"
#include "browse/gui/LMBrowser.h"
#include "browse/query/QueryHistory.h"
#include "browse/querygui/QueryWindows.h"
#include "act/ActCompiler.h"
#include "records/editors/ParameterValues.h"
#include "records/form/FormDescription.h"
#include "records/gui/ParameterProgramsHost.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/TOknoParametrow.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "app/katalog/rules/CriteriaMenu.h"
#include "app/katalog/rules/MainWindowTexts.h"
#include "session/messages/Messages.h"
#include "session/widgets/BusyCursor.h"
#include "net/TVeskClient.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Turns a text constant held as a view into the QString that the dialogs and messages take.
QString text(QStringView view)
{
    return view.toString();
}

// File dialog filters: collections are files of record numbers, and queries are kept in their own
// files.
const QString kCollectionFilter = QStringLiteral("Pliki kolekcji (*.num)");
const QString kQueryFilter = QStringLiteral("Pliki zapytań VESK (*.squ)");

} // namespace

// --- running queries ------------------------------------------------------------------------------

QStringList TForm1::sortKeys() const
{
    // catalogue() is only reachable through a non-const session, hence the cast. Without a
    // catalogue there are no sort keys, and the sort choice is hidden wherever it would be
    // offered.
    const vesk_files *catalogue = const_cast<CatalogueSession &>(m_session).catalogue();
    return catalogue ? catalogue->description().sortOrders : QStringList();
}

// Keeps only the collection number from the answer; callers that need the count or the note call
// sendQueryTo.
std::optional<int> TForm1::sendQuery(const QString &queryText, bool quiet)
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue)
        return std::nullopt;
    const std::optional<QueryTexts::QueryAnswer> answer = sendQueryTo(*catalogue, queryText, quiet);
    return answer ? std::optional<int>(answer->collection) : std::nullopt;
}

// Runs the query while a progress window waits on it. The busy cursor lives only inside the
// immediately called lambda, so it is gone before any message box below opens. An operation that
// did not run counts as no answer.
std::optional<QueryTexts::QueryAnswer> TForm1::sendQueryTo(vesk_files &catalogue, const QString &queryText, bool quiet)
{
    TVeskClient *client = catalogue.client();
    if (!client)
        return std::nullopt;
    QueryTexts::QueryAnswer answer;
    const bool ran = [&] {
        BusyCursor busy;
        return LongOperation::instance().runAndWait(QStringLiteral("Trwa wyszukiwanie"), false,
                                                    [&] { answer = QueryRun::send(*client, queryText); });
    }();
    if (!ran)
        return std::nullopt;
    switch (answer.kind) {
    case QueryTexts::QueryAnswer::Kind::Error:
        Messages::showError(answer.text);
        return std::nullopt;
    case QueryTexts::QueryAnswer::Kind::Nothing:
        return std::nullopt; // the connection has said why
    case QueryTexts::QueryAnswer::Kind::Collection:
        if (!quiet)
            Messages::showInformation(QueryTexts::answerMessage(answer));
        return answer;
    case QueryTexts::QueryAnswer::Kind::CollectionWithNote:
        // A note is shown even when quiet; quiet only shortens it to the server's own text.
        Messages::showWarning(quiet ? answer.text : QueryTexts::answerMessage(answer));
        return answer;
    }
    // Reached only for an answer kind the switch does not list.
    return std::nullopt;
}

// The history gets the number before the tab shows it. A query that brought no collection leaves
// both the history and the tab unchanged.
std::optional<int> TForm1::runQuery(const QString &queryText, const QString &description, bool quiet)
{
    const std::optional<int> number = sendQuery(queryText, quiet);
    if (!number)
        return std::nullopt;
    m_queryHistory.add(*number, description, queryText);
    showRemoteCollection(*number);
    return number;
}

void TForm1::showRemoteCollection(int number)
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue)
        return;
    // The catalogue is switched before the desk is told, so the tab reads the new collection when
    // it redraws.
    catalogue->setRemoteCollectionMode(number);
    if (m_desk)
        m_desk->showRemoteCollection(number);
}
// Hands every number in the history to the releasing callback. Without a connection the callback
// skips the server call. Remote collection mode 0 is the "no remote collection" state that the
// other methods test with <= 0.
void TForm1::releaseQueryHistory()
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    m_queryHistory.releaseAll([client](int number) {
        if (client)
            QueryRun::release(*client, number);
    });
    if (catalogue)
        catalogue->setRemoteCollectionMode(0);
}

// --- the "Zapytanie" menu -------------------------------------------------------------------------

void TForm1::rebuildQueryMenu()
{
    QMenu *elementary = menu(MainWindowAction::QueryElementaryMenu);
    // Rebuilt from scratch each time. With no catalogue open the submenu stays empty.
    elementary->clear();
    if (vesk_files *catalogue = m_session.catalogue())
        for (const CriterionItem &item : ElementaryQueryItems(catalogue->description().criteria)) {
            // Only the criterion's position is captured, so askCriterion reads the description
            // again when the item is chosen.
            const int criterion = item.criterion;
            elementary->addAction(item.caption, this, [this, criterion] { askCriterion(criterion); });
        }
}

void TForm1::askCriterion(int criterion)
{
    vesk_files *catalogue = m_session.catalogue();
    // The position was captured when the menu was built, and the description may have changed
    // since, so it is checked against the current list.
    if (!catalogue || criterion < 0 || criterion >= catalogue->description().criteria.size())
        return;
    const vesk_criterium chosen = catalogue->description().criteria[criterion];
    const bool index = chosen.type == QLatin1String("INDEX");
    const QString quotedName = u'"' + chosen.name + u'"';
    // A criterion without parameters never opens the parameter window: an index criterion runs
    // directly, and any other opens the elementary query window.
    if (chosen.parameters.isEmpty()) {
        if (index) {
            // An index criterion without parameters runs at once.
            runQuery(QueryTexts::indexCriterionQuery(chosen.name), quotedName);
            return;
        }
        TOknoElementarne window(chosen.name, sortKeys(), m_sortChoice, m_earlierExpressions,
                                [this](const QString &queryText, const QString &description) {
                                    return runQuery(queryText, description);
                                },
                                this);
        window.exec();
        return;
    }
    const QString caption = index ? chosen.name : QStringLiteral("Szukaj wg ") + quotedName;
    // The window opens with the values last entered for this criterion, and on success those
    // values are stored back for next time.
    const std::optional<QString> asked =
        askCriterionParameters(chosen, caption, index, m_criteriaValues.value(chosen.name), true);
    if (!asked)
        return;
    m_criteriaValues.insert(chosen.name, *asked);
    // Index criteria lose the trailing spaces of each value before the query is built; other
    // criteria keep their values as typed.
    const QString values = index ? trimmedValues(*asked) : *asked;
    const QStringList keys = sortKeys();
    // m_sortChoice 0 means no sort key, and n picks keys[n-1]. For example, with keys ["autor",
    // "tytul"] and m_sortChoice 2 the prefix names "tytul". keys.value gives an empty key for an
    // index past the end.
    const QString prefix = QueryTexts::sortPrefix(!keys.isEmpty(), m_sortChoice > 0 ? keys.value(m_sortChoice - 1) : QString());
    if (index) {
        runQuery(prefix + QueryTexts::indexCriterionQuery(chosen.name, values),
                 QueryTexts::indexCriterionDescription(chosen.name, values));
        return;
    }
    // "Q.1" is the expression; a bar in it (ESC "1" in the values text) is written "\\|".
    QString expression;
    // Only the "Q.1" entry is used; should it appear more than once, the last one wins. For
    // example, the value a|b becomes a\|b.
    for (const auto &[name, value] : ParameterValues::read(values))
        if (name == QLatin1String("Q.1"))
            expression = QString(value).replace(QStringLiteral("|"), QStringLiteral("\\|"));
    // A blank expression runs no query at all.
    if (!expression.trimmed().isEmpty())
        runQuery(prefix + QueryTexts::criterionQuery(chosen.name, expression), QueryTexts::criterionQuery(chosen.name, expression));
}

// Returns the values text the parameter window produced, or an empty string on cancel or when the
// form description does not parse. The description and the program are copied first because
// replace() changes its string in place.
QString TForm1::askInParameterWindow(const QString &caption, const QString &description, const QString &action,
                                     const QString &programName, const QString &buttonCaption, const QString &initialValues,
                                     bool withSortChoice)
{
    QString lines = description;
    const ParsedForm form = FormDescription::parseText(lines.replace(u'\r', u'\n'));
    if (!form.root) {
        Messages::showError(FormDescription::renderMessages(form.messages).trimmed());
        return {};
    }
    QString program = action;
    // A program is compiled only when the criterion has an action. Compile errors are shown as
    // messages, and the window still opens with whatever sections were produced.
    const Act::Sections sections =
        program.isEmpty() ? Act::Sections()
                          : Act::compileEventLines(Act::splitScriptLines(program.replace(u'\r', u'\n')), programName,
                                                   [](const QString &message) { Messages::showError(message); });
    ParameterProgramsHost host(sections);
    TOknoParametrow window(this);
    // Lets the window's programs press the execute button as the user would; the host and the
    // window both live only for this call.
    host.pressExecute = [&window] { window.executeButton()->click(); };
    host.onMessage = [](const QString &message) { Messages::showInformation(message); };
    host.external = [this, &window](const QString &request) { return m_editing->formServices(request, window.editors()); };
    const QStringList keys = sortKeys();
    const bool sorting = withSortChoice && !keys.isEmpty();
    if (sorting)
        window.showSortChoice(keys, m_sortChoice - 1); // its index counts the keys only
    const QString values = window.runWithForm(caption, *form.root, buttonCaption, initialValues, &host);
    // The sort choice is taken back only on a non-empty answer, so a cancelled window leaves the
    // earlier choice in place.
    if (sorting && !values.isEmpty())
        m_sortChoice = window.sortChoice();
    return values;
}

std::optional<QString> TForm1::askCriterionParameters(const vesk_criterium &criterion, const QString &caption, bool withButton,
                                                      const QString &initialValues, bool withSortChoice)
{
    const QString values = askInParameterWindow(caption, criterion.parameters, criterion.action, criterion.name,
                                                withButton ? QStringLiteral("Wykonaj") : QString(), initialValues, withSortChoice);
    // An empty answer and the bare "||" both count as nothing asked, so no query is run and
    // nothing is remembered.
    if (values.isEmpty() || values == QLatin1String("||"))
        return std::nullopt;
    return values;
}

// Only trailing whitespace goes; for example, "abc  " becomes "abc", while leading spaces and
// spaces inside a value stay.
QString TForm1::trimmedValues(const QString &values)
{
    ParameterValues::Entries entries = ParameterValues::read(values);
    for (auto &entry : entries)
        while (!entry.second.isEmpty() && entry.second.back().isSpace())
            entry.second.chop(1);
    return ParameterValues::write(entries); // a bar in a value is written ESC "1" again
}

void TForm1::showCriteria()
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client)
        return;
    std::vector<CriterionChoice> choices;
    const QList<vesk_criterium> &criteria = catalogue->description().criteria;
    for (const vesk_criterium &criterion : criteria) {
        // Criteria whose options contain 'N' are left out of the window altogether.
        if (criterion.options.contains(u'N'))
            continue;
        CriterionChoice choice{criterion.name, criterion.type == QLatin1String("INDEX"), criterion.authorityFile,
                               !criterion.parameters.isEmpty(), nullptr, {}};
        // The very first criterion, not an index one, is edited in its own form in the window.
        if (&criterion == &criteria.front() && !choice.index && choice.withParameters) {
            QString description = criterion.parameters;
            ParsedForm form = FormDescription::parseText(description.replace(u'\r', u'\n'));
            // A description that does not parse leaves the choice without a form and without
            // programs.
            if (form.root) {
                choice.form = std::shared_ptr<const my_formular>(std::move(form.root));
                QString action = criterion.action;
                if (!action.isEmpty())
                    choice.programs = Act::compileEventLines(Act::splitScriptLines(action.replace(u'\r', u'\n')), criterion.name,
                                                             [](const QString &message) { Messages::showError(message); });
            }
        }
        choices.push_back(std::move(choice));
    }
    // Looks the criterion up by name in the current description and returns std::nullopt for an
    // unknown name. It uses the window's own remembered states and never offers a sort choice.
    const auto askParameters = [this, catalogue](const QString &name) -> std::optional<QString> {
        for (const vesk_criterium &criterion : catalogue->description().criteria)
            if (criterion.name == name) {
                const std::optional<QString> values =
                    askCriterionParameters(criterion, name, true, m_criteriaStates.value(name), false);
                return values ? std::optional<QString>(trimmedValues(*values)) : std::nullopt;
            }
        return std::nullopt;
    };
    // The "Filtr" item: what differs from the state read now.
    std::function<std::optional<QString>()> filters;
    // Stays "domyślny" when the catalogue defines no filters or the server will not report their
    // state.
    QString filterSummary = QStringLiteral("domyślny");
    if (!catalogue->description().filters.isEmpty()) {
        QStringList names;
        for (const vesk_filter &filter : catalogue->description().filters)
            names << filter.name;
        // Differences count against the state read the first time the window was built for
        // this catalogue.
        QString now;
        // GetFilters answers with error text, and an empty text means success. m_filtersFirstRead
        // is filled only once and kept across calls, so later summaries are measured against that
        // first read.
        if (client->GetFilters(now).isEmpty()) {
            if (m_filtersFirstRead.isEmpty())
                m_filtersFirstRead = now;
            filterSummary = FilterStates::summary(names, m_filtersFirstRead, now);
        }
        // After the filter window succeeds, the new state is read again for the summary; a failed
        // read here is not checked.
        filters = [this, client, names]() -> std::optional<QString> {
            if (!askFilters())
                return std::nullopt;
            QString changed;
            client->GetFilters(changed);
            return FilterStates::summary(names, m_filtersFirstRead, changed);
        };
    }
    TOknoKryteriow window(choices, sortKeys(), m_sortChoice, m_criteriaStates, askParameters, filters, filterSummary, this);
    window.setFormServices([this](const QString &request) { return m_editing->formServices(request); });
    window.setHeadingLookUp([this](const QString &file, const QString &text) { return lookUpHeading(file, text, HeadingResult::Key); });
    // Cancelling, or accepting with an empty query, runs nothing.
    if (window.exec() != QDialog::Accepted || window.query().isEmpty())
        return;
    m_sortChoice = window.sortChoice();
    QString withoutPrefix = window.query();
    // The description drops the sort prefix. "SORTUJ \"" is eight characters, so the closing quote
    // is searched from there, and the quote plus the character after it are skipped. For example,
    // SORTUJ "tytul" X leaves X. The query itself is sent with the prefix.
    if (withoutPrefix.startsWith(QLatin1String("SORTUJ \""))) {
        const qsizetype close = withoutPrefix.indexOf(u'"', 8);
        withoutPrefix = withoutPrefix.mid(close + 2);
    }
    runQuery(window.query(), QueryTexts::criteriaDescription(withoutPrefix));
}

void TForm1::showComplexQuery()
{
    TOknoZlozone window(m_queryHistory, sortKeys(), m_sortChoice,
                        [this](const QString &queryText, const QString &description) { return runQuery(queryText, description); },
                        this);
    // A query kept as a file, for "Z pliku" another day.
    window.setSaver([this](const QString &queryText) {
        const QString file = m_files->askFileToSave(QStringLiteral("Zapisz zapytanie"), kQueryFilter, QStringLiteral("squ"));
        if (file.isEmpty())
            return;
        if (!CollectionFiles::writeQuery(file, queryText))
            Messages::showError(QStringLiteral("Błąd zapisu do pliku ") + file);
    });
    window.exec();
}

void TForm1::runQueryFile()
{
    const QString file = m_files->askFileToOpen(text(MainWindowText::queryFromFile), kQueryFilter, QStringLiteral("zapytanie.squ"));
    if (file.isEmpty())
        return;
    // std::nullopt means the file could not be read, which is reported. An empty file is silently
    // ignored.
    const std::optional<QString> queryText = CollectionFiles::readQuery(file);
    if (!queryText) {
        Messages::showError(QStringLiteral("Brak dostępu do plku zapytań"));
        return;
    }
    if (queryText->isEmpty())
        return;
    runQuery(*queryText, QStringLiteral("Z pliku ") + QFileInfo(file).fileName());
}

// Runs only when the new filters were accepted by both the user and the server.
void TForm1::setFilters()
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client || !askFilters())
        return;
    // The newest query again, under the new filters.
    const std::optional<int> number = m_queryHistory.rerunNewest(
        [this](const QString &queryText) { return sendQuery(queryText, false); },
        [client](int old) { QueryRun::release(*client, old); });
    if (number)
        showRemoteCollection(*number);
    // The tabs are refreshed even when the history held no query to run again.
    refreshTabs();
}

bool TForm1::askFilters()
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client)
        return false;
    // The window starts from the state the server reports now, and a read error stops before the
    // window opens.
    QString state;
    const QString error = client->GetFilters(state);
    if (!error.isEmpty()) {
        Messages::showError(error);
        return false;
    }
    QStringList names;
    for (const vesk_filter &filter : catalogue->description().filters)
        names << filter.name;
    TOknoFiltrow window(names, state, this);
    if (window.exec() != QDialog::Accepted)
        return false;
    // SetFilters answers with refusal text; true is returned only when both the user and the
    // server accepted the new state.
    const QString refused = client->SetFilters(window.state());
    if (!refused.isEmpty()) {
        Messages::showError(refused);
        return false;
    }
    return true;
}

// --- the local collection -------------------------------------------------------------------------

bool TForm1::serverWritesCollections()
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || !catalogue->client())
        return false;
    // The server's version parameter is compared as text, which orders dates written as
    // year.month.day. For example, "2002.11.05" is below "2003.03.21" and is refused, and so is a
    // missing parameter.
    if (catalogue->client()->serverParameter(QStringLiteral("wersja")) < QLatin1String("2003.03.21")) {
        Messages::showError(QStringLiteral("Niedostępne dla tej wersji serwera"));
        return false;
    }
    return true;
}

bool TForm1::writeRemoteCollection(const QString &file)
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    // Nothing is written without a connection or without a remote collection (mode <= 0).
    const int collection = catalogue ? catalogue->remoteCollectionMode() : 0;
    if (!client || collection <= 0)
        return false;
    bool written = false;
    const bool ran = LongOperation::instance().runAndWait(QStringLiteral("Tworzenie zestawienia"), false, [&] {
        written = client->ReportCollection(collection, 0, file);
    });
    // An operation that did not run and a report the server failed to write get the same message.
    if (!ran || !written) {
        Messages::showError(QStringLiteral("Wystąpił błąd systemowy!"));
        return false;
    }
    return true;
}

void TForm1::saveRemoteCollection()
{
    vesk_files *catalogue = m_session.catalogue();
    // Every condition is checked before the file dialog opens, so the user is never asked for a
    // file that cannot be written.
    if (!catalogue || catalogue->remoteCollectionMode() <= 0 || !serverWritesCollections())
        return;
    const QString file = m_files->askFileToSave(QStringLiteral("Zachowaj kolekcję"), kCollectionFilter, QStringLiteral("num"));
    if (!file.isEmpty())
        writeRemoteCollection(file);
}

void TForm1::copyRemoteToLocal()
{
    vesk_files *catalogue = m_session.catalogue();
    LMcollection *store = m_local->store();
    coll_serwer *source = m_local->source();
    if (!catalogue || !store || !source)
        return;
    if (catalogue->remoteCollectionMode() <= 0) {
        Messages::showError(QStringLiteral("Brak kolekcji zdalnej"));
        return;
    }
    // The server writes the collection to a fixed scratch file in the working folder, which is
    // then read back line by line.
    const QString file = QDir(m_settings.workingFolder).filePath(QStringLiteral("WRK.TMP"));
    if (!serverWritesCollections() || !writeRemoteCollection(file))
        return;
    const std::optional<QStringList> lines = CollectionFiles::readNumberLines(file);
    if (!lines) {
        Messages::showError(QStringLiteral("Błąd otwarcia pliku WRK.TMP"));
        return;
    }
    // Emptied only now that the new numbers are in hand: a failed transfer loses nothing.
    store->clear();
    // Each line is turned into a record number by the local collection's source and added to the
    // store in one step.
    m_local->addAll(CollectionFiles::numbersOf(*lines, [source](const QString &line) { return source->numberOf(line); }));
    if (m_desk)
        m_desk->showLocalCollection(std::nullopt);
}
void TForm1::restoreRemoteCollection()
{
    QString file;
    // Returns without querying when no file was chosen or it could not be read; file receives the
    // chosen path for the description.
    const std::optional<QStringList> lines = m_files->askCollectionFile(&file);
    if (!lines)
        return;
    // The file's lines become a record-list query, described by the quoted file name.
    runQuery(QueryTexts::recordListQuery(*lines), u'"' + QFileInfo(file).fileName() + u'"');
}
void TForm1::copyLocalToRemote()
{
    LMcollection *store = m_local->store();
    coll_serwer *source = m_local->source();
    if (!store || !source)
        return;
    QStringList numbers;
    // The store is walked from first() until next() returns 0, so 0 marks the end. Each number is
    // turned into its display form for the query.
    for (std::uint32_t n = store->first(); n != 0; n = store->next(n))
        numbers << source->displayNumber(n);
    if (numbers.isEmpty()) {
        // An empty local collection sends no query.
        Messages::showError(text(MainWindowText::localCollectionEmpty));
        return;
    }
    runQuery(QueryTexts::recordListQuery(numbers), QStringLiteral("Kolekcja lokalna"));
}
