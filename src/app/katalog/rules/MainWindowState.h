#pragma once

#include "app/katalog/rules/InterfaceMode.h"

#include <QString>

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

// What the main window shows and enables, decided from MainWindowInputs alone.
struct MainWindowState {
    struct ToolBar {
        bool visible = false;
        ControlState login;           // "Logowanie"
        ControlState logout;          // "Wylogowanie"
        ControlState openRecord;      // "Otwórz rekord"
        ControlState deleteRecord;    // "Usuń rekord"
        ControlState showOpenRecords; // "Pokaż otwarte rekordy"
        ControlState addRecord;       // "Dodaj rekord"
        ControlState modifyLinks;     // "Modyfikuj powiązania"
        ControlState multimediaFiles; // "Pliki multimedialne"
        ControlState fetchRecords;    // "Pobieranie rekordów"
        ControlState barcodeSearch;   // "Wyszukaj wg kodu kreskowego"
    };
    struct Menus {
        ControlState catalogue; // "Katalog"
        ControlState index;     // "Indeks"
        ControlState view;      // "Widok"
        ControlState record;    // "Rekord"
        ControlState recordAdd;
        ControlState recordOpen;
        ControlState recordDelete;
        ControlState recordFetch; // "Pobierz": the import sources, as "Pobieranie rekordów"
        ControlState query;       // "Zapytanie"
        ControlState setFilter;   // "Ustaw filtr"
        ControlState report;      // "Zestawienie"
        ControlState account;     // "Kon&to"
        ControlState login;       // "Logowanie"
        ControlState logIn;       // "Zaloguj"
        ControlState logOut;      // "Wyloguj"
        ControlState changePassword; // "Zmień hasło"
        ControlState operation;      // "Operacja"
        ControlState settings;       // "Ustawienia"
        ControlState reservationSlips; // "Rezerwacje (rewersy)"
        ControlState slipPrinter;      // "Drukarka rewersów"
        ControlState window;           // "Okno"
        ControlState help;             // "Pomoc"
    };
    // The items of "Pobieranie rekordów" and of "Rekord" → "Pobierz".
    struct ImportSources {
        ControlState z3950;           // "Protokół Z39.50"
        ControlState otherCatalogues; // "Systemy VESK"
        ControlState bookPortal;      // captioned with the portal's name
        ControlState marcFile;        // "Plik Marc 21"
    };

    ToolBar toolBar;
    Menus menus;
    ImportSources importSources;
    // The barcode window is closed whenever nobody is logged in.
    bool closeBarcodeWindow = true;

    static MainWindowState decide(const MainWindowInputs &inputs);
};
