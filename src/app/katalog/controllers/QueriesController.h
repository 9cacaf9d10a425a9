#pragma once

// The queries of the main window ("Zapytanie"): the criteria window, the filters, the elementary
// and complex queries, queries kept in files, the query history since the login with the remote
// collections it holds on the server, and the remote collection kept in a file or copied from and
// into the local collection. Owns the criteria windows' remembered items (section "KRYTERIA").
#include "app/katalog/MainWindowContext.h"
#include "browse/query/QueryHistory.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

class LocalCollection;
class ParameterForms;
class RecordEditing;
class RecordPicking;
struct vesk_criterium;

class QueriesController : public QObject, public AreaController
{
public:
    QueriesController(MainWindowContext &context, ParameterForms &parameters, RecordEditing &editing, RecordPicking &picking,
                      LocalCollection &local);

    // Sends a query, puts it into the history and shows the remote collection it made; the
    // collection's number, or none.
    std::optional<int> runQuery(const QString &queryText, const QString &description, bool quiet = false);

    void readSettings(const TMultiIniFile &configuration) override;
    void writeSettings(TMultiIniFile &configuration) override;
    void catalogueClosing() override;
    void loggedIn() override;
    void loggingOut() override;
    void rebuild(bool afterLoginChange) override;

private:
    std::optional<int> sendQuery(const QString &queryText, bool quiet);
    void showRemoteCollection(int number);
    // The remote collections of the history are released on the server.
    void releaseQueryHistory();
    QStringList sortKeys() const;

    // "Elementarne": a criterion asked in its window, or in its parameter window.
    void askCriterion(int criterion);
    // A criterion's parameters in its parameter window: the values text (none when cancelled).
    std::optional<QString> askCriterionParameters(const vesk_criterium &criterion, const QString &caption, bool withButton,
                                                  const QString &initialValues, int *sortChoice);
    // "Podstawowe": the criteria window.
    void showCriteria();
    // The filter window; true when a new state was set.
    bool askFilters();
    void setFilters();
    void showComplexQuery();
    void runQueryFile();

    // The remote collection kept in a file, brought back from one, and copied from and into the
    // local collection.
    bool serverWritesCollections();
    bool writeRemoteCollection(const QString &file);
    void saveRemoteCollection();
    void restoreRemoteCollection();
    void copyRemoteToLocal();
    void copyLocalToRemote();

    MainWindowContext &m_context;
    ParameterForms &m_parameters;
    RecordEditing &m_editing;
    RecordPicking &m_picking;
    LocalCollection &m_local;
    // Queries since login, the sort choice all query windows share, the elementary window's
    // earlier expressions.
    QueryHistory m_history;
    int m_sortChoice = 0;
    QStringList m_earlierExpressions;
    // What each criterion's parameter window was last given, by criterion name.
    QHash<QString, QString> m_criteriaValues;
    // The criteria window's items, by criterion name (section "KRYTERIA").
    QHash<QString, QString> m_criteriaStates;
    // The filter state read when the criteria window was first built for this catalogue.
    QString m_filtersFirstRead;
};
