// The main window's side of the import of MARC 21 files: the window, the connection it borrows,
// and the records it shows in the edit window.
#include "app/katalog/TForm1.h"

#include "app/katalog/controllers/EditingController.h"

#include "act/client/ClientActCatalogue.h"
#include "import/gui/TOknoImportu.h"
#include "net/ConnectionGate.h"
#include "net/TVeskClient.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/edit_sheet.h"
#include "session/catalogue/vesk_files.h"
#include "session/messages/Messages.h"

#include <QMenuBar>
#include <QToolBar>

void TForm1::showImportWindow()
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client || !m_session.isLoggedIn())
        return;
    if (!m_importWindow) {
        m_importWindow = new TOknoImportu(this);
        m_importWindow->setOptions(m_importOptions);
        m_importWindow->onClosed = [this](const ImportOptions &options) { m_importOptions = options; };
        m_importWindow->onFinished = [this](const ImportCounts &) { refreshTabs(); };
    }
    TOknoImportu::Services services;
    services.client = client;
    services.catalogue = m_editing->actCatalogue();
    services.formularze = client->serverParameter(QStringLiteral("formularze"));
    services.showRecord = [this](my_record &record, const QString &name, std::function<void(bool)> done) {
        showImportedRecord(record, name, std::move(done));
    };
    if (const FileDialogs::Chooser &chooser = m_files->chooser())
        services.chooseFile = [chooser](const QString &caption, const QString &filter, bool save, const QString &start) {
            return chooser(save, caption, start, filter);
        };
    services.importing = [this](bool running) { importRunning(running); };
    m_importWindow->setServices(std::move(services));
    m_importWindow->show();
    m_importWindow->raise();
    m_importWindow->activateWindow();
}

void TForm1::importRunning(bool running)
{
    // The worker has the connection: the indexes wait for it, and nothing in this window that
    // talks to the server can be started meanwhile.
    if (running)
        m_importHold = std::make_unique<ConnectionGate::Hold>();
    else
        m_importHold.reset();
    menuBar()->setEnabled(!running);
    for (QToolBar *bar : findChildren<QToolBar *>())
        bar->setEnabled(!running);
}

void TForm1::showImportedRecord(my_record &record, const QString &name, std::function<void(bool)> done)
{
    if (!m_editWindow->isInitialized()) {
        done(false);
        return;
    }
    m_pendingImport = PendingImport{name, std::move(done), false};
    m_editWindow->newRecordFromImport(name, record.identifier().isEmpty() ? name.mid(1, 1) : record.identifier(), record);
    m_editWindow->showWindow();
}

void TForm1::importedRecordDone()
{
    // The record shown during an import is done with once its tab is gone.
    if (!m_pendingImport)
        return;
    for (int i = 0; i < m_editWindow->tabCount(); ++i)
        if (m_editWindow->sheet(i)->importName() == m_pendingImport->name)
            return;
    PendingImport finished = std::move(*m_pendingImport);
    m_pendingImport.reset();
    finished.done(finished.saved);
}
