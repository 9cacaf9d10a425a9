#pragma once

// Editing in the main window: the edit window ("Otwarte rekordy") with its settings (section
// "OKNOED" and the folders of "ŚCIEŻKI_PLIKÓW"), its preparation at each login, the form program
// services it and the parameter windows reach, the record commands of the tool bar, the "Rekord"
// menu and the browser popup, the attached files of "Pliki multimedialne" and "Skojarzenia
// plików", and the diacritics palette.
#include "app/katalog/MainWindowContext.h"
#include "app/katalog/controllers/AreaServices.h"
#include "import/palette/DiacriticsPalette.h"
#include "browse/IndexAction.h"
#include "browse/IndexSource.h"
#include "records/files/AttachedFiles.h"

#include <QObject>

#include <memory>

class FormServicePickers;
class QMenu;
class TOknoDiakrytyczne;

class EditingController : public QObject, public AreaController, public RecordEditing, private AttachedFilesHost
{
public:
    explicit EditingController(MainWindowContext &context);
    ~EditingController() override;

    // Who the edit window's "Otwórz" and the form programs' pickers are (the record picking area).
    void usePicking(RecordPicking &picking, FormServicePickers &pickers);

    // "Otwórz rekord" and "Usuń rekord": the record of the "Idź do" field.
    void openRecordOfGoTo();
    void deleteRecordOfGoTo();
    // Open records are closed (asking about the changed ones) before a logout or the end; false
    // when the user kept one.
    bool closeOpenRecords();

    TOknoEdycji &editWindow() override { return *m_editWindow; }
    QString kindOfNumber(const QString &number) const override;
    QString formServices(const QString &request, my_editor *editors = nullptr) override;
    ClientActCatalogue *actCatalogue() override { return m_actCatalogue.get(); }

    void readSettings(const TMultiIniFile &configuration) override;
    void writeSettings(TMultiIniFile &configuration) override;
    void catalogueClosing() override;
    void rebuild(bool afterLoginChange) override;
    void stateInputs(MainWindowInputs &inputs) const override;
    bool mayClose() override { return closeOpenRecords(); }

private:
    // An entry's "BLOB" or "PBLOB": the entry is selected and its record's file fetched and shown.
    void showEntrysFile(const IndexAction &action, const EntryRecord &record);
    // After a login: the record kinds, their forms and programs; after a logout: forgets them.
    void prepareEditWindow();
    // "Rekord" → "Otwórz": as "Otwórz rekord", asking for the number when "Idź do" is empty.
    void askAndOpenRecord();
    // Made once; the edit window's programs use them from the first login on.
    void installFormServices();

    // --- attached files ---
    enum class FileCommand { Show, Add, Replace, Scan, Delete };
    // "Pliki multimedialne": built when it opens, for the record of "Idź do".
    void fillFilesPopup(QMenu *popup);
    void fileItem(QMenu *menu, const QString &caption, FileCommand command, const QString &key, const QString &name);
    // "Skojarzenia plików": the file-type table edited and saved at once.
    void editFileTypes();
    QString workingFolder() const override;
    void showPicture(const QString &file) override;
    QString chooseFile() override;
    bool scanPage(const QString &targetFile) override;
    void refreshRecord(const QString &recordKey) override;

    MainWindowContext &m_context;
    RecordPicking *m_picking = nullptr;
    FormServicePickers *m_pickers = nullptr;
    TOknoEdycji *m_editWindow;
    // What the form programs of the edit window ask of the catalogue, while someone is logged in.
    std::unique_ptr<ClientActCatalogue> m_actCatalogue;
    struct FormServicesState;
    std::unique_ptr<FormServicesState> m_formServices;
    TOknoDiakrytyczne *m_palette = nullptr;
    DiacriticsPalette::Settings m_paletteSettings;
};
