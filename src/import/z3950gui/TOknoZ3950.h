#pragma once

#include "import/duplicates/CatalogueLookup.h"
#include "import/z3950/Z3950Client.h"
#include "import/z3950gui/DuplicateDialog.h"
#include "import/z3950view/Z3950ResultSource.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LMBrowser;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QVBoxLayout;
class my_record;

// One entry of the source menu: a server of the list, under its group (empty: at the top).
struct Z3950Source {
    QString id;    // the list's section, remembered as "Z3950_KATALOG"
    QString group; // remembered as "Z3950_GRUPA"
    Z3950Server server;
};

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
    };

    explicit TOknoZ3950(QWidget *parent = nullptr);
    ~TOknoZ3950() override;

    void setServices(Services services);
    void setSettings(const Z3950WindowSettings &settings);
    const Z3950WindowSettings &settings() const { return m_settings; }

    // Rebuilds the source menu from the list and chooses the remembered server.
    void reloadSources();
    // Chooses a server (closing the connection to the one before); false for an unknown id. Chosen
    // from the menu, the server is connected and initialised at once.
    bool chooseSource(const QString &id, bool connectNow = false);
    const std::optional<Z3950Source> &currentSource() const { return m_current; }

    // "Zapytanie": the query dialog, then the search as a job.
    void askQuery();
    // The search itself (also what the dialog's "Wykonaj" leads to); false when it failed.
    bool runSearch(const QString &expression, const QList<Z3950Criterion> &criteria);
    // Fetches the next records after the ones fetched, as a job.
    bool fetchMore();
    // The terms of a criterion's index from its term on, as a job; none when the scan failed.
    std::optional<QList<Z3950ScanTerm>> scan(const Z3950Criterion &criterion);
    // "Pobierz" and "Konwertuj" on the record under the browser's cursor (or at a position).
    bool takeRecord(std::optional<int> position = std::nullopt);
    bool convertRecord(std::optional<int> position = std::nullopt);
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
    LMBrowser *browser() const { return m_browser; }
    QLabel *statusText() const { return m_status; }
    QMenu *sourceMenu() const { return m_sourceMenu; }
    QAction *convertAction() const { return m_convert; }
    QAction *takeAction() const { return m_take; }
    // Replaces the question dialog (tests answer it themselves): given the initial values, gives
    // the values of "Wykonaj", or empty for a cancel.
    std::function<QString(const QString &initialValues)> queryDialog;
    // Replaces the dialog "Rekord jest już w katalogu" (tests answer it themselves).
    std::function<DuplicateAnswer(const my_record &incoming, const std::vector<FoundDuplicate> &found)> duplicateDialog;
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
    bool runJob(const QString &caption, const std::function<bool()> &work, const QString &failurePrefix = {});
    // Says so and gives true when the record was taken over before.
    bool takenOverBefore(const QByteArray &record) const;
    bool ensureConnected();
    void showFailure(const QString &text);
    void rebuildBrowser(std::optional<int> position = std::nullopt);
    void updateCommands();
    std::optional<int> cursorPosition() const;
    QString runQueryDialog(const QString &initialValues);

    Services m_services;
    Z3950WindowSettings m_settings;
    Z3950Client m_client;
    Z3950ResultSource m_source{m_client};
    std::vector<Z3950Source> m_sources;
    std::optional<Z3950Source> m_current;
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
    QMenu *m_sourceMenu = nullptr;
    QActionGroup *m_sourceGroup = nullptr;
    QActionGroup *m_presentationGroup = nullptr;
    QAction *m_take = nullptr;
    QAction *m_convert = nullptr;
};
