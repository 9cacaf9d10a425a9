#pragma once

#include "app/katalog/rules/InterfaceMode.h"
#include "app/katalog/rules/MainWindowAction.h"

#include <QString>

#include <map>

class TVeskClient;

// A button or menu item as the window shows it.
struct ControlState {
    bool visible = false;
    bool enabled = false;

    bool operator==(const ControlState &) const = default;
};

// Everything the main window's controls depend on, gathered by the window after each change of
// the catalogue, the login, the open records or the tabs.
struct MainWindowInputs {
    InterfaceMode mode = InterfaceMode::NoEditing;
    bool catalogueOpen = false; // a catalogue is open and ready

    // Parameters of the catalogue's server and the logged-in user's rights (takeServer fills them).
    QString blob;          // "blob": "T" when records may carry files
    QString recordFiles;   // "rekordy": the record files' prefix letters
    QString version;       // "wersja"
    QString copyIdPattern; // "CFG_EGZ_ID": how copy ids are written; empty without barcodes
    QString ordering;      // "zamawianie": not empty when readers may order
    QString rights;

    bool accountAllowed = true; // the catalogue's user text does not hide "Kon&to"
    bool z3950Configured = false;
    bool otherCataloguesConfigured = false;
    bool bookPortalConfigured = false;

    // "Operacja" holds two fixed items ("Program (administrator)" and "Usuń globalnie") and then
    // one entry a program of the catalogue; ProgramMenu::operationItemCount counts them.
    int operationItemCount = 2;
    bool operationFirstItemVisible = true;

    int openRecordCount = 0;
    bool hasFilters = false;
    int tabCount = 0;

    bool reservationSlipConfigured = false; // "REZERWACJA"/"kwit" names a slip
    bool configurationSavingOff = false;    // "ZESTAWIENIA"/"zapis" is "N"
    bool printingSlips = false;             // "Drukuj rewersy" is checked

    // Takes the server parameters above and the user's rights from the catalogue's client.
    void takeServer(const TVeskClient &client);
};

// What the main window shows and enables, decided from MainWindowInputs alone, control by control.
// The rules decide the controls that follow the mode, the catalogue, the login and the
// configuration; every other control stays shown and enabled.
class MainWindowState
{
public:
    static MainWindowState decide(const MainWindowInputs &inputs);

    // Whether the rules decide the control.
    bool decides(MainWindowAction id) const { return m_controls.contains(id); }
    // What they decided; a control they leave alone is shown and enabled.
    ControlState operator[](MainWindowAction id) const;

    // The tool bar as a whole.
    bool toolBarVisible = false;
    // The barcode window is closed whenever nobody is logged in.
    bool closeBarcodeWindow = true;

private:
    void set(MainWindowAction id, ControlState state) { m_controls[id] = state; }
    void decideLoggedIn(const MainWindowInputs &in);

    std::map<MainWindowAction, ControlState> m_controls;
};
