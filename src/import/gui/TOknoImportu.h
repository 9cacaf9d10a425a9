#pragma once

#include "import/run/ImportOptions.h"
#include "import/run/ImportResumePoints.h"

#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>

class ActCatalogue;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TVeskClient;

// The worker of an import: runs one ImportRun; everything the run asks of the window it asks
// through its host, which hands it to the main thread and waits for the answer.
class TImportThread : public QThread
{
    Q_OBJECT
public:
    // The run is made over the host, which the thread keeps as long as the run.
    TImportThread(std::unique_ptr<ImportHost> host, const std::function<std::unique_ptr<ImportRun>(ImportHost &)> &makeRun,
                  QObject *parent = nullptr);
    ~TImportThread() override;

    ImportRun &importRun() { return *m_run; }
    const ImportCounts &counts() const { return m_counts; }

protected:
    void run() override;

private:
    std::unique_ptr<ImportHost> m_host;
    std::unique_ptr<ImportRun> m_run;
    ImportCounts m_counts;
};

// "Import z plików MARC21": the options, "Import do bazy", and while a file is imported the
// progress and "Przerwij".
class TOknoImportu : public QWidget
{
    Q_OBJECT
public:
    struct Services {
        TVeskClient *client = nullptr;
        ActCatalogue *catalogue = nullptr;
        QString formularze; // the server's kinds with forms
        // "Pokaż": the record in the edit window; `done` is called (on the main thread) with
        // whether it was saved once the cataloguer is finished with it.
        std::function<void(my_record &record, const QString &name, std::function<void(bool saved, const QString &number)> done)>
            showRecord;
        // Asks for a file; empty when none was chosen. Tests answer themselves.
        std::function<QString(const QString &caption, const QString &filter, bool save, const QString &start)> chooseFile;
        // Told when an import starts and when it has ended (the main window leaves the
        // connection to it meanwhile).
        std::function<void(bool running)> importing;
        // Where each file's resume point is kept; empty for the user's own settings file.
        QString resumePointsFile;
    };

    explicit TOknoImportu(QWidget *parent = nullptr);
    ~TOknoImportu() override;

    void setServices(Services services);
    void setOptions(const ImportOptions &options);
    ImportOptions options() const;

    // "Import do bazy".
    void startImport();
    // "Przerwij": asks, and the import ends after the record under way.
    void abortImport();
    bool isImporting() const { return m_thread != nullptr; }
    // The run's counts once it has ended.
    const ImportCounts &lastCounts() const { return m_lastCounts; }

    // Told when the window closes, with its options to keep.
    std::function<void(const ImportOptions &)> onClosed;
    // Told when an import has ended.
    std::function<void(const ImportCounts &)> onFinished;

    QLineEdit *fileEdit() const { return m_file; }
    QSpinBox *skipBox() const { return m_skip; }
    QComboBox *kindBox() const { return m_kind; }
    QPushButton *importButton() const { return m_start; }
    QProgressBar *gauge() const { return m_gauge; }
    QComboBox *charsetBox() const { return m_charset; }
    // What the reading and the run said, one line each, and the summary of the last run.
    QListWidget *messageList() const { return m_messages; }
    QLabel *summaryLabel() const { return m_summary; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void chooseSource();
    // A source file chosen or typed: "Pomiń" becomes where its last import stopped (0 for a file
    // not imported before, or changed since).
    void sourceChanged();
    void importEnded();
    void showProgress(int percent, int records);
    void addMessage(const QString &message);
    QLineEdit *fileRow(class QGridLayout *grid, int row, const QString &label, const QString &caption, const QString &filter, bool save);

    Services m_services;
    ImportOptions m_options;
    QLineEdit *m_file = nullptr;
    QComboBox *m_layout = nullptr;
    QComboBox *m_charset = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_log = nullptr;
    QLineEdit *m_rejects = nullptr;
    QLineEdit *m_separator = nullptr;
    QLineEdit *m_conversion = nullptr;
    QLineEdit *m_replacement = nullptr;
    QCheckBox *m_show = nullptr;
    QCheckBox *m_dropHoldings = nullptr;
    QCheckBox *m_removeCodes = nullptr;
    QComboBox *m_duplicates = nullptr;
    QComboBox *m_errors = nullptr;
    QSpinBox *m_skip = nullptr;
    QListWidget *m_messages = nullptr;
    QLabel *m_summary = nullptr;
    QGroupBox *m_progress = nullptr;
    QProgressBar *m_gauge = nullptr;
    QPushButton *m_start = nullptr;
    TImportThread *m_thread = nullptr;
    ImportCounts m_lastCounts;
    // The file under way and when its resume point was last written (at most once a second).
    QString m_importedFile;
    QElapsedTimer m_sinceResumeWritten;
    QString m_shownSource; // the source whose resume point "Pomiń" shows
    friend class WindowImportHost;
};
