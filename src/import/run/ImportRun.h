#pragma once

#include "import/marc/MarcReader.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class ActCatalogue;
class TVeskClient;
namespace Act {
struct Program;
}

// What an import is told: the options of "Import z plików MARC21" (section "IMPORT") and the
// number of records to skip.
struct ImportSettings {
    QString file;
    MarcReader::Layout layout = MarcReader::Layout::Iso2709;
    QString charset = QStringLiteral("UTF-8"); // a "Kodowanie znaków" choice; empty: each leader's
    QString kind = QStringLiteral("U");
    QString logFile;      // empty: messages are shown instead
    QString rejectsFile;  // empty: none
    QChar separator = u'%';
    QString conversionScript;  // run over every imported record
    QString replacementScript; // run over an existing record before it is replaced or merged
    bool showEachRecord = false;
    bool dropHoldings = false;
    bool removeControlSubfields = true;
    enum Duplicate { AskDuplicate = 0, SkipDuplicate, Replace, AddHoldings, ChangeControlNumber };
    int duplicateAction = AskDuplicate;
    enum Error { AskError = 0, SkipError };
    int errorAction = AskError;
    int skip = 0;
};

// The answers of the duplicate and error button grids ("Wykryto duplikat", "Wykryto błąd").
enum class RejectionChoice {
    Show,                      // "Pokaż"
    Replace,                   // "Zastąp"
    AddHoldings,               // "Dodaj 949"
    ChangeControlNumber,       // "Zmień 001"
    Stop,                      // "Przerwij"
    AlwaysReplace,             // "Zawsze zastępuj"
    AlwaysAddHoldings,         // "Zawsze dodawaj"
    AlwaysChangeControlNumber, // "Zawsze zmieniaj"
    Skip,                      // "Pomiń", or the grid closed
    AlwaysSkip,                // "Zawsze pomijaj"
};

// What the run asks of whoever watches it: the window, or katalog-tool.
class ImportHost
{
public:
    virtual ~ImportHost() = default;
    // The grids; `text` is "Wykryto duplikat|" or "Wykryto błąd|" and the record's errors.
    virtual RejectionChoice askAboutDuplicate(const QString &text) = 0;
    virtual RejectionChoice askAboutError(const QString &text) = 0;
    // "Pokaż": the record in the edit window, named "#" + kind + counter, until the cataloguer is
    // done with it; true when it was saved there, with the number it was saved as in
    // `savedNumber` when the host knows it (for the log).
    virtual bool showRecord(my_record &record, const QString &name, QString &savedNumber) = 0;
    // "Czy kontynuować import?" after a record was shown.
    virtual bool continueAfterShowing() = 0;
    // A message the user must see (compile errors, log entries without a log).
    virtual void showMessage(const QString &message) = 0;
    // What the reading of the file says about one record (a damaged leader, a field dropped, a
    // character set it disagrees with): many may come, and none needs an answer, so a window
    // lists them rather than stopping the run for each.
    virtual void readerMessage(const QString &message) { showMessage(message); }
    // After each record: how far the file is read, and the records read.
    virtual void progress(int percent, int records) = 0;
};

// How a run ended.
struct ImportCounts {
    int read = 0;     // records read after the skipped ones
    int saved = 0;    // new records (a changed control number included)
    int replaced = 0; // existing records replaced or given holdings
    int unchanged = 0; // duplicates whose existing record already was what the import would make it
    int skipped = 0;  // passed over at the start
    int rejected = 0; // not imported
    int incomplete = 0; // saved without fields the record could not keep (in the rejects file whole)
    int fragments = 0;  // pieces of damaged files that held no record
    qsizetype bytesSkipped = 0; // bytes of damaged files that belonged to no record
    int resumeFrom = 0; // the skip number for the next run
    bool stopped = false; // by the user, a rejection answer or a broken connection
    QString lastSaved;
};

// One import of a MARC 21 file into the catalogue, without windows: read, convert, save, and deal
// with what the server refuses. The host is asked whenever a person must decide.
class ImportRun
{
public:
    // `actCatalogue` answers the scripts' server built-ins; `workingFolder` is the edit window's.
    ImportRun(TVeskClient &client, ActCatalogue *actCatalogue, ImportSettings settings, ImportHost &host);
    ~ImportRun();

    // Checks the file and compiles the scripts; false (the host told why) when the run cannot
    // start.
    bool prepare();
    ImportCounts run();
    // "Przerwij": the run ends after the record under way.
    void requestAbort() { m_abort = true; }

    // The texts the log and the window give a run's end.
    static QString summary(const ImportCounts &counts);

private:
    enum class Outcome { Saved, Rejected, Stop };
    // What is known of the record under way besides its variables.
    struct Source {
        int counter = 0;
        qsizetype offset = -1;         // where it begins in the file
        QString damage;                // why it is not whole
        std::vector<FieldText> extra;  // fields it could not keep
    };
    Outcome importRecord(my_record &imported, Source &source);
    Outcome handleRejection(my_record &record, Source &source);
    void replaceExisting(my_record &record, const QString &number, bool onlyHoldings, const Source &source);
    void changeControlNumber(my_record &record, const Source &source);
    void runScript(const Act::Program &program, my_record &record, int counter);
    // A record shown with "Pokaż" was saved in the edit window (as `number`, when known).
    void logSavedInEditWindow(const my_record &record, const Source &source, const QString &number);
    void skipRecord(const my_record &record, const Source &source);
    void log(const QString &message, const my_record &record);
    bool connectionLost(int counter);
    // "#5" and, where records have a place in bytes, "(od bajtu 3387)".
    static QString place(const Source &source);

    TVeskClient &m_client;
    ActCatalogue *m_actCatalogue;
    ImportSettings m_settings;
    ImportHost &m_host;
    std::shared_ptr<const Act::Program> m_conversion;
    std::shared_ptr<const Act::Program> m_replacement;
    std::atomic<bool> m_abort = false;
    ImportCounts m_counts;
    std::unique_ptr<class TEdycja> m_editing;
};

// The numbers after ESC "D" in a record's errors: the records the server takes it to duplicate.
QStringList duplicateNumbers(const my_record &record);
// The tags of the fields the server found the duplicate by ("001", "020"), from the errors'
// field patterns.
QStringList duplicateFields(const my_record &record);
