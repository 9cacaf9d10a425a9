/*
 * Keeps the main window's fixed Polish texts as inline constexpr string views in one namespace, so
 * every file that includes it shares one definition and nothing is built at run time. The texts
 * fall into groups: tool bar hints, search bar buttons, menu captions, import sources, the files
 * popup, a tab caption and messages. Each view refers to a UTF-16 literal with static storage and
 * stays valid for the whole run; where a QString is needed, it must be made from the view. Only
 * accountMenu carries a mnemonic mark of its own.
 */
#pragma once

#include <QStringView>

// The main window's fixed texts: captions of its buttons and menu items and the messages its rules
// give. The window shows them as they are; the rules and the tests compare against them.
namespace MainWindowText {

// No MainWindowAction names this text: it captions the window itself, not one of its controls.
inline constexpr QStringView windowCaption = u"Katalogowanie i wyszukiwanie";

// --- tool bar buttons (their hints) ------------------------------------------------------------
inline constexpr QStringView loginButton = u"Logowanie";
inline constexpr QStringView logoutButton = u"Wylogowanie";
inline constexpr QStringView openRecordButton = u"Otwórz rekord";
inline constexpr QStringView deleteRecordButton = u"Usuń rekord";
inline constexpr QStringView showOpenRecordsButton = u"Pokaż otwarte rekordy";
inline constexpr QStringView addRecordButton = u"Dodaj rekord";
inline constexpr QStringView modifyLinksButton = u"Modyfikuj powiązania";
// The popup this button shows (FilesPopup) takes its texts from the files popup group below.
inline constexpr QStringView multimediaFilesButton = u"Pliki multimedialne";
// The button's popup is RecordFetchMenu, the same menu that "Rekord" → recordFetch opens, so both
// list the same import sources.
inline constexpr QStringView fetchRecordsButton = u"Pobieranie rekordów";
inline constexpr QStringView barcodeSearchButton = u"Wyszukaj wg kodu kreskowego";

// --- search bar --------------------------------------------------------------------------------
inline constexpr QStringView goToButton = u"Idź do";
// The search bar's buttons have no MainWindowAction id; FindInIndex and GoToRecord only lead to
// the "Szukaj" and "Idź do" fields.
inline constexpr QStringView searchButton = u"Szukaj";
inline constexpr QStringView authoritySearchButton = u"Wyszukaj w kartotece wzorcowej";
inline constexpr QStringView enlargeCellsButton = u"Powiększ klatki";
inline constexpr QStringView shrinkCellsButton = u"Zmniejsz klatki";

// --- menus and their static items --------------------------------------------------------------
inline constexpr QStringView catalogueMenu = u"Katalog";
inline constexpr QStringView quit = u"Zakończ";
inline constexpr QStringView indexMenu = u"Indeks";
inline constexpr QStringView viewMenu = u"Widok";
inline constexpr QStringView recordMenu = u"Rekord";
inline constexpr QStringView recordAdd = u"Dodaj";
inline constexpr QStringView recordOpen = u"Otwórz";
inline constexpr QStringView recordDelete = u"Usuń";
inline constexpr QStringView recordExport = u"Eksportuj";
inline constexpr QStringView recordFetch = u"Pobierz";
inline constexpr QStringView queryMenu = u"Zapytanie";
inline constexpr QStringView queryBasic = u"Podstawowe";
inline constexpr QStringView querySetFilter = u"Ustaw filtr";
inline constexpr QStringView queryElementary = u"Elementarne";
inline constexpr QStringView queryComplex = u"Złożone";
inline constexpr QStringView queryFromFile = u"Z pliku";
inline constexpr QStringView findInIndex = u"Szukaj w indeksie";
inline constexpr QStringView goToRecord = u"Idź do rekordu";
inline constexpr QStringView saveCollection = u"Zachowaj kolekcję";
inline constexpr QStringView restoreCollection = u"Odtwórz kolekcję";
inline constexpr QStringView copyCollection = u"Skopiuj kolekcję";
inline constexpr QStringView clearCollection = u"Skasuj kolekcję";
// These are shared by the items of the save, restore and clear submenus. The submenu gives the
// verb, so the same caption appears several times and only the id tells the items apart.
inline constexpr QStringView localCollection = u"Lokalną";
inline constexpr QStringView remoteCollection = u"Zdalną";
// These are the items of copyCollection, CopyRemoteToLocal and CopyLocalToRemote, worded by
// direction.
inline constexpr QStringView remoteToLocal = u"Zdalną do lokalnej";
inline constexpr QStringView localToRemote = u"Lokalną do zdalnej";
inline constexpr QStringView reportMenu = u"Zestawienie";
// The "&" marks the letter in the text itself, so, as MainWindowActionDefinition::mnemonic says,
// this control needs no mnemonic.
inline constexpr QStringView accountMenu = u"Kon&to";
inline constexpr QStringView loginMenu = u"Logowanie";
inline constexpr QStringView logIn = u"Zaloguj";
inline constexpr QStringView logOut = u"Wyloguj";
inline constexpr QStringView changePassword = u"Zmień hasło";
inline constexpr QStringView operationMenu = u"Operacja";
// This and globalDelete are the two fixed items that ProgramMenu::kFixedItems counts.
// MainWindowState reads an operationItemCount above 2 as the catalogue having programs of its own.
inline constexpr QStringView administratorProgram = u"Program (administrator)";
inline constexpr QStringView modifyRemoteCollection = u"Modyfikuj rekordy kolekcji zdalnej";
inline constexpr QStringView modifyLocalCollection = u"Modyfikuj rekordy kolekcji lokalnej";
inline constexpr QStringView modifyRecord = u"Modyfikuj wskazany rekord";
inline constexpr QStringView globalDelete = u"Usuń globalnie";
inline constexpr QStringView deleteLocalCollection = u"Rekordy kolekcji lokalnej";
inline constexpr QStringView settingsMenu = u"Ustawienia";
inline constexpr QStringView diacritics = u"Znaki diakrytyczne";
inline constexpr QStringView fontMenu = u"Czcionka";
inline constexpr QStringView screenFont = u"Ekran";
inline constexpr QStringView reportFont = u"Zestawienia";
inline constexpr QStringView fileAssociations = u"Skojarzenia plików";
// MainWindowState shows this menu only when a slip is configured and enables it only when
// configuration saving is not off. slipPrinter is enabled only while printSlips is checked.
inline constexpr QStringView reservationSlips = u"Rezerwacje (rewersy)";
inline constexpr QStringView printSlips = u"Drukuj rewersy";
inline constexpr QStringView slipPrinter = u"Drukarka rewersów";
inline constexpr QStringView otherOptions = u"Inne opcje";
inline constexpr QStringView askForLastCatalogue = u"Pytaj przy starcie o poprzedni katalog";
inline constexpr QStringView fitPicturesToScreen = u"Dostosuj rozmiary obrazków do ekranu";
inline constexpr QStringView windowMenu = u"Okno";
inline constexpr QStringView editWindow = u"Okno edycji rekordów";
inline constexpr QStringView z3950Window = u"Okno pobierania poprzez protokół Z39.50";
inline constexpr QStringView importWindow = u"Okno importu z pliku MARC21";
inline constexpr QStringView nextTab = u"Następna zakładka";
inline constexpr QStringView previousTab = u"Poprzednia zakładka";
inline constexpr QStringView helpMenu = u"Pomoc";
inline constexpr QStringView helpBasics = u"Podstawy użytkowania";
inline constexpr QStringView helpKeyboard = u"Klawiatura";
inline constexpr QStringView about = u"O programie...";

// --- the import sources ("Pobieranie rekordów", "Rekord" → "Pobierz"); the book portal's item
// carries the portal's name ------------------------------------------------------------------------
inline constexpr QStringView fetchZ3950 = u"Protokół Z39.50";
inline constexpr QStringView fetchOtherCatalogues = u"Systemy VESK";
inline constexpr QStringView fetchMarcFile = u"Plik Marc 21";

// --- the files popup ("Pliki multimedialne") --------------------------------------------------------
inline constexpr QStringView addFile = u"Dodaj plik";
inline constexpr QStringView deleteFile = u"Usuń plik";
inline constexpr QStringView fetchFile = u"Pobierz plik";
inline constexpr QStringView anyFile = u"załącznik do rekordu";
inline constexpr QStringView scanPage = u"skan dokumentu";

// --- tabs ------------------------------------------------------------------------------------------
inline constexpr QStringView localCollectionTab = u"Kolekcja lokalna";

// --- messages --------------------------------------------------------------------------------------
// Asked before another catalogue is opened while someone is logged in; %1: the user.
inline constexpr QStringView switchLogsOut = u"Otwarcie innego katalogu wyloguje użytkownika %1. Czy kontynuować?";
// The colon and space belong to the text, so the name appended after it needs no separator of its
// own. missingFile below ends in a space for the same reason.
inline constexpr QStringView unavailable = u"Ta funkcja nie jest dostępna w tej wersji programu: "; // and what
inline constexpr QStringView noHighlightedRecord = u"Brak wyróżnionego rekordu";
inline constexpr QStringView localCollectionEmpty = u"Kolekcja lokalna jest pusta";
inline constexpr QStringView noRemoteCollection = u"Brak kolekcji zdalnej";
inline constexpr QStringView noLocalCollection = u"Brak kolekcji lokalnej";
inline constexpr QStringView missingFile = u"Brak pliku "; // followed by the path
inline constexpr QStringView operationRunning = u"Trwa realizacja operacji";
inline constexpr QStringView reportRunning = u"Tworzenie zestawienia";
// This is given when a program started by name is not found, that is, when NamedRuns::programNamed
// returns nullptr.
inline constexpr QStringView operationNotAvailable = u"Operacja nie jest dostępna";
inline constexpr QStringView notForThisServerVersion = u"Operacja nie jest dostępna dla tej wersji serwera";
inline constexpr QStringView settingsChanged = u"Zmiana ustawień";

} // namespace MainWindowText
