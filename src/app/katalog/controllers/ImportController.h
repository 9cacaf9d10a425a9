#pragma once

// Import in the main window: "Plik Marc 21" with the MARC 21 file import window (section "IMPORT"),
// the connection it borrows while it runs and the records it shows in the edit window; and
// "Protokół Z39.50" with its window (section "Z3950"), its server list and converter plug-ins,
// and the records it hands to the edit window or saves.
#include "app/katalog/MainWindowContext.h"
#include "import/run/ImportOptions.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class RecordEditing;
class TOknoImportu;
class TOknoZ3950;
class my_record;
struct Z3950WindowSettings;
namespace ConnectionGate {
class Hold;
}

class ImportController : public QObject, public AreaController
{
public:
    ImportController(MainWindowContext &context, RecordEditing &editing);
    ~ImportController() override;

    // "Plik Marc 21": "Import z plików MARC21".
    void showImportWindow();
    TOknoImportu *importWindow() const { return m_importWindow; }
    // "Protokół Z39.50": "Import Z39.50".
    void showZ3950Window();
    TOknoZ3950 *z3950Window() const { return m_z3950Window; }

    void readSettings(const TMultiIniFile &configuration) override;
    void writeSettings(TMultiIniFile &configuration) override;
    void catalogueClosing() override { closeZ3950Window(); }
    void loggedOut() override { closeZ3950Window(); }
    void recordChanged(const QString &oldName, const QString &newNumber) override;
    void openRecordsChanged() override;
    void stateInputs(MainWindowInputs &inputs) const override;
    bool mayClose() override;

private:
    // The worker has the connection while an import runs.
    void importRunning(bool running);
    void showImportedRecord(my_record &record, const QString &name, std::function<void(bool, const QString &)> done);
    void closeZ3950Window();

    MainWindowContext &m_context;
    RecordEditing &m_editing;
    TOknoImportu *m_importWindow = nullptr;
    ImportOptions m_importOptions;
    std::unique_ptr<ConnectionGate::Hold> m_importHold;
    // The record an import shows in the edit window, until its tab closes.
    struct PendingImport {
        QString name;
        std::function<void(bool, const QString &)> done;
        bool saved = false;
        QString number; // what it was saved as
    };
    std::optional<PendingImport> m_pendingImport;

    TOknoZ3950 *m_z3950Window = nullptr;
    std::unique_ptr<Z3950WindowSettings> m_z3950Settings;
    QString m_z3950ListFile;
    QString m_z3950ConvertersFile;
    QString m_z3950UpdateAddress;
    bool m_z3950Configured = false;
};
