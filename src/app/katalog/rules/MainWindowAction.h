#pragma once

#include <QStringView>

#include <optional>
#include <vector>

// Every fixed control of the main window by id: the tool bar's buttons, the menus and their fixed
// items. The window is built from the table below, the state rules decide the controls by id, and
// the areas of the window connect to them by id; nothing finds a control by its caption or hint.
// What the catalogue adds (formats, reports, criteria, programs, kinds, tabs) goes into the menus
// these ids name.
enum class MainWindowAction {
    // The tool bar's buttons.
    LoginButton,
    LogoutButton,
    OpenRecordButton,
    DeleteRecordButton,
    ShowOpenRecordsButton,
    AddRecordButton,
    ModifyLinksButton,
    MultimediaFilesButton,
    FetchRecordsButton,
    BarcodeSearchButton,
    // "Katalog", "Indeks", "Widok": filled from the configuration and the catalogue.
    CatalogueMenu,
    Quit, // "Katalog" → "Zakończ", after the catalogues
    IndexMenu,
    ViewMenu,
    // "Rekord".
    RecordMenu,
    RecordAddMenu,
    RecordOpen,
    RecordDelete,
    RecordFetchMenu, // the import sources, also the popup of "Pobieranie rekordów"
    FetchZ3950,
    FetchOtherCatalogues,
    FetchBookPortal, // decided by the rules; this version has no book portal import, so no item is made
    FetchMarcFile,
    RecordExport,
    // "Zapytanie".
    QueryMenu,
    QueryBasic,
    QuerySetFilter,
    QueryElementaryMenu,
    QueryComplex,
    QueryFromFile,
    FindInIndex, // to the "Szukaj" field
    GoToRecord,  // to the "Idź do" field
    SaveCollectionMenu,
    SaveLocalCollection,
    SaveRemoteCollection,
    RestoreCollectionMenu,
    RestoreLocalCollection,
    RestoreRemoteCollection,
    CopyCollectionMenu,
    CopyRemoteToLocal,
    CopyLocalToRemote,
    ClearCollectionMenu,
    ClearLocalCollection,
    // "Zestawienie", "Kon&to".
    ReportMenu,
    Account,
    // "Logowanie".
    LoginMenu,
    LogIn,
    LogOut,
    ChangePassword,
    // "Operacja": the global operations, then the catalogue's programs.
    OperationMenu,
    AdministratorProgramMenu,
    ModifyRemoteCollection,
    ModifyLocalCollection,
    ModifyRecord,
    GlobalDeleteMenu,
    DeleteLocalCollectionGlobally,
    // "Ustawienia".
    SettingsMenu,
    Diacritics,
    FontMenu,
    ScreenFont,
    ReportFont,
    FileAssociations,
    ReservationSlipsMenu,
    PrintSlips,
    SlipPrinter,
    OtherOptionsMenu,
    AskForLastCatalogue,
    FitPicturesToScreen,
    // "Okno", "Pomoc".
    WindowMenu,
    ShowEditWindow,
    ShowZ3950Window,
    ShowImportWindow,
    NextTab,
    PreviousTab,
    HelpMenu,
    HelpBasics,
    HelpKeyboard,
    About,
    // The popup of "Pliki multimedialne", built when it opens.
    FilesPopup,
};

// The keys of the window's commands. Where the platform has a standard key for a command, the
// window gives it that one (QKeySequence's standard keys); the others are the window's own. The
// form programs' F1–F12 and Alt+T belong to the edit window and are not taken here.
enum class MainWindowShortcut {
    None,
    Open,        // the standard "open"
    Find,        // the standard "find"
    GoTo,        // Ctrl+G
    Print,       // the standard "print": opens "Zestawienie", where printing starts
    Quit,        // the standard "quit"
    NextTab,     // the standard "next child" and Ctrl+Page Down
    PreviousTab, // the standard "previous child" and Ctrl+Page Up
    Help,        // the standard "help contents"
};

// How the window makes a control of the table.
struct MainWindowActionDefinition {
    enum class Kind {
        ToolButton, // a button of the tool bar; its text is its hint
        Menu,       // a menu of the menu bar, or a submenu of `parent`
        Item,       // an item of `parent`, or of the menu bar itself
        Checkable,  // an item with a check mark
        Popup,      // a menu of its own, shown by a button
    };

    MainWindowAction id;
    Kind kind;
    QStringView text;
    // The menu the control is in; none: the menu bar (or the tool bar, for a button).
    std::optional<MainWindowAction> parent;
    // A button's popup: the menu it shows instead of acting itself.
    std::optional<MainWindowAction> popup;
    bool separatorBefore = false;
    // The letter marked in the caption (first at a word's start), unique in its menu; none: the
    // menu gives the item a free letter when it opens. A caption with its own "&" needs none.
    QChar mnemonic = {};
    // The command's key, defined here once per control and shown in the menus.
    MainWindowShortcut shortcut = MainWindowShortcut::None;
};

// The controls in the order the window makes them: the tool bar's buttons left to right, the
// menus in the menu bar's order, each followed by its items. A menu comes before what it holds.
const std::vector<MainWindowActionDefinition> &MainWindowActionTable();

// The caption as the menu shows it: the text with its mnemonic marked.
QString MainWindowActionCaption(const MainWindowActionDefinition &control);

// The definition of one control; none for a control the window does not make (FetchBookPortal).
const MainWindowActionDefinition *MainWindowActionDefinitionOf(MainWindowAction id);
