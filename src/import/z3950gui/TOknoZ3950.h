#pragma once

#include "import/duplicates/CatalogueLookup.h"
#include "import/targets/ParallelSearch.h"
#include "import/z3950/Z3950Client.h"
#include "import/z3950gui/DuplicateDialog.h"
#include "import/z3950gui/ServerDialogs.h"
#include "import/z3950list/ServerListEdit.h"
#include "import/z3950view/ParallelResultSource.h"
#include "import/z3950view/ServerChoice.h"
#include "import/z3950view/Z3950ResultSource.h"

#include <QHash>
#include <QMainWindow>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LMBrowser;
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QTableWidget;
class QVBoxLayout;
class my_record;

// What the window keeps in the program's settings between uses.
struct Z3950WindowSettings {
    QString question;      // "question": the preset kinds of the six criteria
    QString logFile;       // "log": every received message, byte for byte; empty for none
    QString lastServer;    // "Z3950_KATALOG"
    QString lastGroup;     // "Z3950_GRUPA"
    QString presentation;  // "Z3950_FORMAT": "1-1", "ALA" or "UTF-8"
    double cellScale = 1.0;
};

// "Import Z39.50": choose a server from the list, ask it with up to six criteria, page through the
// records it found and take one into the record edit window, as it is or through a converter
// plug-in. Every exchange with the server runs as a job behind the waiting window with "Przerwij",
// which closes the connection at once, so a server that does not answer never holds the window.
//
// A whole group of the list, or servers ticked one by one, and SRU servers (alone too) are searched
// at once instead (ParallelSearch): the window stays in the cataloguer's hands, a panel shows each
// server's state and count as it changes, the records join one list as they come, each naming its
// source, and "Przerwij" on the tool bar stops every server. The servers' threads only hand their
// news over to the window's thread (a queued call), which reads the search from there.
//
// Records can be marked in their cells: "Pobierz", "Konwertuj" and "Zapisz zaznaczone" then take
// every marked record (each through the duplicate check), else the one under the cursor. The list
// sorts by source, title, author or year. "Lista serwerów" adds, changes and removes servers of
// the list file.
class TOknoZ3950 : public QMainWindow
{
    Q_OBJECT
public:
    struct Services {
        // The list of servers, read afresh (after "Aktualizacja" too).
        std::function<std::vector<Z3950Source>()> sources;
        // "Aktualizacja": refreshes the list file; true when it was replaced.
        std::function<bool()> updateList;
        // Whether the catalogue stores headings under their own tags (property "format").
        bool catalogueHasFormat = false;
        // A converter plug-in from "U" to one of the catalogue's formats exists.
        std::function<bool()> canConvert;
        // Converts one ISO 2709 record; none (after saying why) when it cannot.
        std::function<std::optional<QByteArray>(const QByteArray &record)> convert;
        // Opens the record in the edit window as a new record from import, and brings that window
        // to the front; false when it cannot (no form for its kind).
        std::function<bool(my_record &record, const QString &importName)> openRecord;
        // Saves the record as a new record of its kind: its number, or none when the server
        // refused it (the caller has then shown it, with the server's errors, in the edit window).
        std::function<std::optional<QString>(my_record &record, const QString &importName)> saveRecord;
        // The catalogue the records are taken into, asked whether a record is there already
        // before "Pobierz" and "Konwertuj" take it; none: no check.
        std::shared_ptr<CatalogueLookup> catalogue;
        // Told when a record of the catalogue was replaced or given holdings from here.
        std::function<void(const QString &number)> recordReplaced;
        // The server list file (resolved "aktualizuj"), where "Lista serwerów" adds, changes and
        // removes servers; empty: the list is not edited here.
        QString listFile;
    };

    // How chosen records are written to a file ("Zapisz zaznaczone").
    using SaveChoice = RecordFileChoice;

    explicit TOknoZ3950(QWidget *parent = nullptr);
    ~TOknoZ3950() override;

    void setServices(Services services);
    void setSettings(const Z3950WindowSettings &settings);
    const Z3950WindowSettings &settings() const { return m_settings; }

    // Rebuilds the source menu from the list and chooses the remembered server.
    void reloadSources();
    // Chooses a server (closing the connection to the one before); false for an unknown id. Chosen
    // from the menu, a Z39.50 server is connected and initialised at once.
    bool chooseSource(const QString &id, bool connectNow = false);
    // Chooses every server of a group, or the servers ticked, to be searched at once; false when
    // the list has none of them.
    bool chooseGroup(const QString &group);
    bool chooseServers(const QStringList &ids);
    // The server chosen alone, or none when several are chosen.
    const std::optional<Z3950Source> &currentSource() const { return m_current; }
    // Every server the next search asks.
    const std::vector<Z3950Source> &chosenSources() const { return m_chosen; }
    // Whether the servers chosen are searched at once (several, or SRU).
    bool searchesTogether() const { return ServerChoice::searchedTogether(m_chosen); }

    // "Zapytanie": the query dialog, then the search as a job.
    void askQuery();
    // The search itself (also what the dialog's "Wykonaj" leads to); false when it failed. Servers
    // searched at once are started here and answer later (the panel and the list follow them).
    bool runSearch(const QString &expression, const QList<Z3950Criterion> &criteria);
    // "Przerwij" of a search of several servers: every server still working stops.
    void abortSearch();
    // Fetches the next records after the ones fetched, as a job.
    bool fetchMore();
    // The terms of a criterion's index from its term on, as a job; none when the scan failed.
    std::optional<QList<Z3950ScanTerm>> scan(const Z3950Criterion &criterion);
    // "Pobierz" and "Konwertuj" on the record under the browser's cursor (or at a position), for a
    // search of one server.
    bool takeRecord(std::optional<int> position = std::nullopt);
    bool convertRecord(std::optional<int> position = std::nullopt);
    // The same for a hit of a search of several servers (an index into its list).
    bool takeHit(int hit);
    bool convertHit(int hit);
    // "Pobierz" and "Konwertuj": every marked record, in the order shown, or the one under the
    // cursor when none is marked; true when any was taken.
    bool takeRecords();
    bool convertRecords();
    // Marks or unmarks every record shown; toggles the mark of the record under the cursor.
    void markAll(bool marked);
    void toggleMark();
    // Orders the records by a column (none: as they were found).
    void sortResults(std::optional<ResultColumn> column, bool ascending = true);
    // "Zapisz zaznaczone": the marked records (or the one under the cursor) written to a file;
    // false when nothing was written.
    bool saveRecords(const SaveChoice &choice);
    void saveRecordsAs();
    // "Lista serwerów": the list with its commands; and the commands themselves, which write the
    // list file and read it again. False (after saying why) when nothing was written.
    void editServerList();
    std::optional<QString> addServer(const Z3950ServerFields &fields);
    bool changeServer(const QString &id, const Z3950ServerFields &fields);
    bool removeServer(const QString &id);
    // "Aktualizacja": asks, then refreshes the list.
    void updateSources();
    // "Standard znaków - prezentacja".
    void setPresentation(const QString &choice);
    void zoomCells(double factor);

    // Told when the edit window saved a record: a record this window opened there (by its import
    // name) is from now on one taken over, as "VESK #" + its number.
    void recordSaved(const QString &importName, const QString &number);
    // The mark of a record taken over before ("VESK #" + number), or empty.
    QString takenOverAs(const QByteArray &record) const { return m_takenOver.value(record); }

    Z3950Client &client() { return m_client; }
    // The search of several servers under way or last, and the list it shows; null before one.
    ParallelSearch *parallelSearch() const { return m_parallel.get(); }
    ParallelResultSource *parallelResults() const { return m_parallelSource.get(); }
    Z3950ResultSource &results() { return m_source; }
    LMBrowser *browser() const { return m_browser; }
    QLabel *statusText() const { return m_status; }
    // The servers' states of a search of several at once: source, address, state.
    QTableWidget *statusPanel() const { return m_panel; }
    QMenu *sourceMenu() const { return m_sourceMenu; }
    QAction *convertAction() const { return m_convert; }
    QAction *takeAction() const { return m_take; }
    QAction *abortAction() const { return m_abort; }
    QAction *saveAction() const { return m_save; }
    QAction *serverListAction() const { return m_serverList; }
    // Replaces the question dialog (tests answer it themselves): given the initial values, gives
    // the values of "Wykonaj", or empty for a cancel.
    std::function<QString(const QString &initialValues)> queryDialog;
    // Replaces the dialog "Rekord jest już w katalogu" (tests answer it themselves).
    std::function<DuplicateAnswer(const my_record &incoming, const std::vector<FoundDuplicate> &found)> duplicateDialog;
    // Replace the dialogs of "Kilka serwerów" (the ids ticked, or none for a cancel), of saving
    // (none for a cancel) and of a server's fields (none for a cancel).
    std::function<std::optional<QStringList>(const std::vector<Z3950Source> &list, const QStringList &ticked)> serversDialog;
    std::function<std::optional<SaveChoice>()> saveDialog;
    std::function<std::optional<Z3950ServerFields>(const Z3950ServerFields &initial, bool isNew)> serverDialog;
    // Told when the window closes, with the settings to keep.
    std::function<void(const Z3950WindowSettings &)> onClosed;

    // The error text of the last failure shown.
    const QString &lastError() const { return m_lastError; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // What the duplicate check leaves to do with an incoming record.
    enum class Taking {
        Go,   // take it as without the check (nothing found, "Pokaż", "Dodaj jako nowy")
        Done, // the existing record was replaced or given holdings
        Stop, // "Pomiń", or replacing failed
    };
    // Looks the record up in the catalogue and, when it is there, asks what to do and does a
    // replace itself; `bytes` is the record as received, remembered as taken over.
    Taking checkDuplicates(my_record &record, const QByteArray &bytes);
    // A record to take, and what its import name says after "Z3950-" or "Z3950K-".
    struct Incoming {
        TargetRecord record;
        QString name;
    };
    // The record at a position of one server's list (the cursor's when none), or of a hit of
    // several servers' list; none (after saying so) when there is none.
    std::optional<Incoming> recordAt(std::optional<int> position) const;
    std::optional<Incoming> hitAt(int hit) const;
    // Whether the record can be taken at all; says why not.
    bool takeable(const TargetRecord &incoming) const;
    // "Pobierz" and "Konwertuj" of one record as received.
    bool takeIncoming(const TargetRecord &incoming, const QString &name);
    bool convertIncoming(const TargetRecord &incoming, const QString &name);
    bool runJob(const QString &caption, const std::function<bool()> &work, const QString &failurePrefix = {});
    // Says so and gives true when the record was taken over before.
    bool takenOverBefore(const QByteArray &record) const;
    bool ensureConnected();
    void showFailure(const QString &text);
    // The browser again over the results shown, at the key (the first entry when none).
    void rebuildBrowser(std::optional<int> position = std::nullopt);
    void rebuildBrowserAt(std::optional<QString> key); // a copy: the key may be the old browser's
    void updateCommands();
    void updateStatusText();
    std::optional<int> cursorPosition() const;
    int cursorHit() const;
    QString runQueryDialog(const QString &initialValues);

    // The choice made, with the servers it stands for.
    bool applyChoice(const ServerChoice &choice, bool connectNow);
    void checkChoiceInMenu();
    // The Z39.50 server whose connection the window keeps: the one chosen alone, else the first
    // Z39.50 server of those chosen ("Lista haseł"); none when there is none.
    std::optional<Z3950Source> connectionSource() const;
    void tickServers();

    // A search of several servers: started, followed (on the window's thread) and dropped.
    bool startParallelSearch(const QString &expression, const QList<Z3950Criterion> &criteria);
    void parallelChanged();
    void dropParallelSearch();
    void updateStatusPanel();
    // Takes the marked records (or the one under the cursor; with `once`, the one `take` names)
    // with the list's updates held back until it is over.
    template<typename Take> bool takeSeveral(const Take &take, bool once = false);

    Services m_services;
    Z3950WindowSettings m_settings;
    Z3950Client m_client;
    Z3950ResultSource m_source{m_client};
    std::vector<Z3950Source> m_sources;
    std::optional<ServerChoice> m_choice;
    std::vector<Z3950Source> m_chosen;
    std::optional<Z3950Source> m_current;
    std::unique_ptr<ParallelSearch> m_parallel;
    std::unique_ptr<ParallelResultSource> m_parallelSource;
    std::atomic<bool> m_updateQueued{false};
    bool m_holdUpdates = false;
    bool m_updateHeld = false;
    bool m_browserShowsEntries = false;
    std::optional<ResultColumn> m_sortColumn;
    bool m_sortAscending = true;
    QString m_lastQueryValues;
    // Records taken into the catalogue (by their bytes as received) and the records the edit window
    // holds for this window until they are saved (by import name).
    QHash<QByteArray, QString> m_takenOver;
    QHash<QString, QByteArray> m_openedInEditWindow;
    QString m_lastError;
    bool m_searched = false;

    QVBoxLayout *m_layout = nullptr;
    LMBrowser *m_browser = nullptr;
    QLabel *m_status = nullptr;
    QTableWidget *m_panel = nullptr;
    QMenu *m_sourceMenu = nullptr;
    QActionGroup *m_sourceGroup = nullptr;
    QActionGroup *m_presentationGroup = nullptr;
    QAction *m_take = nullptr;
    QAction *m_convert = nullptr;
    QAction *m_abort = nullptr;
    QAction *m_save = nullptr;
    QAction *m_serverList = nullptr;
    QComboBox *m_sortChoice = nullptr;
    QAction *m_descending = nullptr;
    QList<QAction *> m_resultCommands; // enabled while there are records
};
