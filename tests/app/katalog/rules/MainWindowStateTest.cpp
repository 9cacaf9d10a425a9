/*
 * Checks how the main window's state follows from its inputs. The interface mode comes from
 * editing, login and database type, and it decides which tool-bar buttons and mode menus are shown
 * or disabled. Smaller rules cover the catalogue, account, reservation-slip and import menus, and
 * the parameters taken from the client. Server versions compare as text. The mode table builds
 * MainWindowInputs from each row, decides a MainWindowState, and compares the captions of shown
 * controls, with disabled ones marked by a leading "-".
 */
#include "app/katalog/rules/InterfaceMode.h"
#include "app/katalog/rules/MainWindowAction.h"
#include "app/katalog/rules/MainWindowState.h"
#include "app/katalog/rules/MainWindowTexts.h"
#include "app/katalog/rules/ServerVersion.h"

#include "net/VeskClientHarness.h"

#include "MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

namespace Text = MainWindowText;

using A = MainWindowAction;

// The shown controls among `ids` by caption, a disabled one marked with "-" in front.
QStringList shownOf(const MainWindowState &state, std::initializer_list<MainWindowAction> ids)
{
    // Hidden controls are left out; shown ones are added in the order of ids, so expected rows
    // follow that order.
    QStringList shown;
    for (const MainWindowAction id : ids) {
        const ControlState control = state[id];
        if (control.visible)
            shown << (control.enabled ? QString() : QStringLiteral("-")) + MainWindowActionDefinitionOf(id)->text.toString();
    }
    return shown;
}

QStringList toolBar(const MainWindowState &state)
{
    // A hidden tool bar is a single marker, so rows state a hidden bar explicitly instead of an
    // empty list.
    if (!state.toolBarVisible)
        return {QStringLiteral("(ukryty)")};
    // The ten tool-bar buttons in the order the rows expect their captions.
    return shownOf(state, {A::LoginButton, A::LogoutButton, A::OpenRecordButton, A::DeleteRecordButton, A::ShowOpenRecordsButton,
                           A::AddRecordButton, A::ModifyLinksButton, A::MultimediaFilesButton, A::FetchRecordsButton,
                           A::BarcodeSearchButton});
}

// The menus and items that change with the mode.
QStringList modeMenus(const MainWindowState &state)
{
    // The login menu and its items, the record and fetch menus, the operation menu and the MARC 21
    // file item.
    return shownOf(state, {A::LoginMenu, A::LogIn, A::LogOut, A::ChangePassword, A::RecordMenu, A::RecordFetchMenu,
                           A::OperationMenu, A::FetchMarcFile});
}

// One mode row: the three mode inputs, with editing also opening the catalogue, then the server
// and configuration inputs, then the expected mode, tool bar, menus and whether the barcode window
// must close.
struct ModeCase {
    const char *name;
    bool editing;
    bool loggedIn;
    DatabaseType type;
    const char *rights;
    const char *version;
    const char *blob;
    const char *recordFiles;
    const char *copyIdPattern;
    bool z3950;
    bool otherCatalogues;
    int operationItems;
    int openRecords;
    InterfaceMode mode;
    QStringList toolBar;
    QStringList menus;
    bool closeBarcode;
};

// Reads UTF-8 text, so captions with Polish letters compare as QStrings.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Captions come from the window's texts, so the rows follow any change of wording.
const QString kLogin = Text::loginButton.toString();
const QString kLogout = Text::logoutButton.toString();
const QString kOpen = Text::openRecordButton.toString();
const QString kDelete = Text::deleteRecordButton.toString();
const QString kShowOpen = Text::showOpenRecordsButton.toString();
// With no open records, "show open records" is shown but disabled.
const QString kShowOpenOff = u'-' + Text::showOpenRecordsButton.toString();
const QString kAdd = Text::addRecordButton.toString();
const QString kLinks = Text::modifyLinksButton.toString();
const QString kFiles = Text::multimediaFilesButton.toString();
const QString kFetch = Text::fetchRecordsButton.toString();
const QString kBarcode = Text::barcodeSearchButton.toString();

// In every logged-in row, the login menu and its three items are enabled and "Rekord" is shown.
const QStringList kLoggedInMenus{s("Logowanie"), s("Zaloguj"), s("Wyloguj"), s("Zmień hasło"), s("Rekord")};
const QStringList kLoggedInButtons{kLogin, kLogout, kOpen, kDelete, kShowOpenOff, kAdd};

// kNow is past every version threshold in the rows. kWithdraw adds the "ubytkowanie" right that
// the barcode button needs along with a pattern.
const char *const kNow = "2024.01.15";
const char *const kEdit = "modyfikowanie";
const char *const kWithdraw = "modyfikowanie,ubytkowanie";

// In the rows without a login, an operation item count of 3 instead of 2 is what brings "Rekord"
// or "Operacja". The barcode window is to close in every row without a login and stays in every
// logged-in row. The button for fetching records comes with Z39.50, other catalogues or a U in the
// record files. The multimedia button needs blob "T".
const std::vector<ModeCase> kModeCases = {
    // No editing: no tool bar, no logging in; "Rekord" only when the catalogue has programs.
    {"NoCatalogue", false, false, DatabaseType::Vesk3, "", "", "", "", "", false, false, 2, 0,
     InterfaceMode::NoEditing, {s("(ukryty)")}, {}, true},
    {"ReadOnlyWithPrograms", false, false, DatabaseType::Vesk3, "", kNow, "T", "U", "999", true, true, 3, 0,
     InterfaceMode::NoEditing, {s("(ukryty)")}, {s("Rekord")}, true},
    {"ReadOnlyVesk1", false, false, DatabaseType::Vesk1, "", kNow, "T", "U", "999", true, true, 2, 0,
     InterfaceMode::NoEditing, {s("(ukryty)")}, {}, true},
    // Anonymous: only logging in is offered.
    {"Anonymous", true, false, DatabaseType::Vesk3, "", kNow, "T", "U", "999", true, true, 2, 0,
     InterfaceMode::Anonymous, {kLogin, u'-' + kLogout}, {s("Logowanie"), s("Zaloguj"), s("-Wyloguj"), s("-Zmień hasło")},
     true},
    {"AnonymousWithPrograms", true, false, DatabaseType::Vesk2, "", kNow, "T", "U", "999", true, true, 3, 0,
     InterfaceMode::Anonymous, {kLogin, u'-' + kLogout},
     {s("Logowanie"), s("Zaloguj"), s("-Wyloguj"), s("-Zmień hasło"), s("Operacja")}, true},
    {"AnonymousVesk1", true, false, DatabaseType::Vesk1, "", kNow, "T", "U", "999", true, true, 2, 0,
     InterfaceMode::Anonymous, {kLogin, u'-' + kLogout}, {s("Logowanie"), s("Zaloguj"), s("-Wyloguj"), s("-Zmień hasło")},
     true},
    // Logged in: the record buttons, each extra one where the server and configuration allow.
    {"LoggedInPlain", true, true, DatabaseType::Vesk3, kEdit, kNow, "", "K", "", false, false, 2, 0,
     InterfaceMode::LoggedIn, kLoggedInButtons, kLoggedInMenus + QStringList{s("Operacja")}, false},
    {"OpenRecordsEnableShowing", true, true, DatabaseType::Vesk3, kEdit, kNow, "", "K", "", false, false, 2, 1,
     InterfaceMode::LoggedIn, {kLogin, kLogout, kOpen, kDelete, kShowOpen, kAdd}, kLoggedInMenus + QStringList{s("Operacja")},
     false},
    {"BlobT", true, true, DatabaseType::Vesk3, kEdit, kNow, "T", "K", "", false, false, 2, 0, InterfaceMode::LoggedIn,
     kLoggedInButtons + QStringList{kFiles}, kLoggedInMenus + QStringList{s("Operacja")}, false},
    {"BlobOtherThanT", true, true, DatabaseType::Vesk3, kEdit, kNow, "N", "K", "", false, false, 2, 0,
     InterfaceMode::LoggedIn, kLoggedInButtons, kLoggedInMenus + QStringList{s("Operacja")}, false},
    {"Z3950Configured", true, true, DatabaseType::Vesk3, kEdit, kNow, "", "K", "", true, false, 2, 0,
     InterfaceMode::LoggedIn, kLoggedInButtons + QStringList{kFetch},
     kLoggedInMenus + QStringList{s("Pobierz"), s("Operacja")}, false},
    {"OtherCataloguesConfigured", true, true, DatabaseType::Vesk2, kEdit, kNow, "", "K", "", false, true, 2, 0,
     InterfaceMode::LoggedIn, kLoggedInButtons + QStringList{kFetch},
     kLoggedInMenus + QStringList{s("Pobierz"), s("Operacja")}, false},
    {"BarcodeWithRightAndPattern", true, true, DatabaseType::Vesk3, kWithdraw, kNow, "", "K", "99999999", false, false,
     2, 0, InterfaceMode::LoggedIn, kLoggedInButtons + QStringList{kBarcode},
     kLoggedInMenus + QStringList{s("Operacja")}, false},
    {"BarcodeNeedsThePattern", true, true, DatabaseType::Vesk3, kWithdraw, kNow, "", "K", "", false, false, 2, 0,
     InterfaceMode::LoggedIn, kLoggedInButtons, kLoggedInMenus + QStringList{s("Operacja")}, false},
    {"BarcodeNeedsTheRight", true, true, DatabaseType::Vesk3, kEdit, kNow, "", "K", "99999999", false, false, 2, 0,
     InterfaceMode::LoggedIn, kLoggedInButtons, kLoggedInMenus + QStringList{s("Operacja")}, false},
    // The MARC 21 file alone brings the import sources' button and menu.
    {"MarcFileWithU", true, true, DatabaseType::Vesk3, kEdit, kNow, "", "KUC", "", false, false, 2, 0,
     InterfaceMode::LoggedIn, kLoggedInButtons + QStringList{kFetch},
     kLoggedInMenus + QStringList{s("Pobierz"), s("Operacja"), s("Plik Marc 21")}, false},
    {"Everything", true, true, DatabaseType::Vesk2, kWithdraw, kNow, "T", "U", "AAA\\AA", true, true, 5, 2,
     InterfaceMode::LoggedIn, {kLogin, kLogout, kOpen, kDelete, kShowOpen, kAdd, kFiles, kFetch, kBarcode},
     kLoggedInMenus + QStringList{s("Pobierz"), s("Operacja"), s("Plik Marc 21")}, false},
    // An old "VESK2" server still has "Operacja": the version matters on "VESK1" only.
    {"OldVesk2KeepsOperations", true, true, DatabaseType::Vesk2, kEdit, "2003.10.23", "", "K", "", false, false, 2, 0,
     InterfaceMode::LoggedIn, kLoggedInButtons, kLoggedInMenus + QStringList{s("Operacja")}, false},
    // "VESK1": links, no MARC 21 file, "Operacja" from 2003.10.24 on.
    {"Vesk1", true, true, DatabaseType::Vesk1, kEdit, "2003.10.24", "", "U", "", false, false, 2, 0,
     InterfaceMode::LoggedInVesk1, kLoggedInButtons + QStringList{kLinks}, kLoggedInMenus + QStringList{s("Operacja")},
     false},
    {"Vesk1TooOldForOperations", true, true, DatabaseType::Vesk1, kEdit, "2003.10.23", "", "U", "", false, false, 4, 0,
     InterfaceMode::LoggedInVesk1, kLoggedInButtons + QStringList{kLinks}, kLoggedInMenus, false},
    {"Vesk1WithoutVersion", true, true, DatabaseType::Vesk1, kEdit, "", "", "U", "", false, false, 2, 0,
     InterfaceMode::LoggedInVesk1, kLoggedInButtons + QStringList{kLinks}, kLoggedInMenus, false},
    {"Vesk1Everything", true, true, DatabaseType::Vesk1, kWithdraw, "2010.05.01", "T", "U", "99999999", true, false, 2, 1,
     InterfaceMode::LoggedInVesk1, {kLogin, kLogout, kOpen, kDelete, kShowOpen, kAdd, kLinks, kFiles, kFetch, kBarcode},
     kLoggedInMenus + QStringList{s("Pobierz"), s("Operacja")}, false},
};

class ModeTable : public testing::TestWithParam<ModeCase>
{
};

TEST_P(ModeTable, ShowsWhatTheModeAllows)
{
    // The mode is checked first, so a row with the wrong mode stops before its state is compared.
    const ModeCase &c = GetParam();
    MainWindowInputs in;
    in.mode = InterfaceModeFor(c.editing, c.loggedIn, c.type);
    ASSERT_EQ(in.mode, c.mode);
    // The catalogue counts as open exactly when the row is editing.
    in.catalogueOpen = c.editing;
    in.rights = s(c.rights);
    in.version = s(c.version);
    in.blob = s(c.blob);
    in.recordFiles = s(c.recordFiles);
    in.copyIdPattern = s(c.copyIdPattern);
    in.z3950Configured = c.z3950;
    in.otherCataloguesConfigured = c.otherCatalogues;
    in.operationItemCount = c.operationItems;
    in.openRecordCount = c.openRecords;

    const MainWindowState state = MainWindowState::decide(in);
    EXPECT_EQ(toolBar(state), c.toolBar);
    EXPECT_EQ(modeMenus(state), c.menus);
    // Along with captions, the row fixes whether an open barcode window must close.
    EXPECT_EQ(state.closeBarcodeWindow, c.closeBarcode);
}

// Each instance runs under its row's name, which must be unique.
INSTANTIATE_TEST_SUITE_P(Modes, ModeTable, testing::ValuesIn(kModeCases),
                         [](const testing::TestParamInfo<ModeCase> &test) { return std::string(test.param.name); });

// A logged-in base with an open catalogue and a current version; the other inputs keep their
// defaults.
MainWindowInputs loggedIn()
{
    MainWindowInputs in;
    in.mode = InterfaceMode::LoggedIn;
    in.catalogueOpen = true;
    in.version = QStringLiteral("2024.01.15");
    return in;
}

} // namespace

TEST(InterfaceMode, FollowsEditingLoginAndDatabaseType)
{
    // Without editing the mode is NoEditing whatever the login; editing without a login is
    // Anonymous for every type.
    EXPECT_EQ(InterfaceModeFor(false, false, DatabaseType::Vesk1), InterfaceMode::NoEditing);
    EXPECT_EQ(InterfaceModeFor(false, true, DatabaseType::Vesk3), InterfaceMode::NoEditing);
    EXPECT_EQ(InterfaceModeFor(true, false, DatabaseType::Vesk1), InterfaceMode::Anonymous);
    EXPECT_EQ(InterfaceModeFor(true, true, DatabaseType::Vesk1), InterfaceMode::LoggedInVesk1);
    EXPECT_EQ(InterfaceModeFor(true, true, DatabaseType::Vesk2), InterfaceMode::LoggedIn);
    EXPECT_EQ(InterfaceModeFor(true, true, DatabaseType::Vesk3), InterfaceMode::LoggedIn);
    // The test pins LoggedInVesk1's numeric value to 3.
    EXPECT_EQ(int(InterfaceMode::LoggedInVesk1), 3);
    EXPECT_FALSE(IsLoggedIn(InterfaceMode::Anonymous));
    EXPECT_TRUE(IsLoggedIn(InterfaceMode::LoggedInVesk1));
}

TEST(InterfaceMode, EditingNeedsAReadyCatalogueAnEditionAndAUserTextWithoutDash)
{
    // Editing needs all three: a ready catalogue, an edition that is present and not zero, and the
    // third flag set; dropping any one disables it.
    EXPECT_TRUE(EditingEnabled(true, 1, true));
    EXPECT_FALSE(EditingEnabled(false, 1, true));
    EXPECT_FALSE(EditingEnabled(true, 0, true));
    EXPECT_FALSE(EditingEnabled(true, std::nullopt, true));
    EXPECT_FALSE(EditingEnabled(true, 1, false));
}

TEST(MainWindowState, RecordMenuItemsFollowTheLogin)
{
    MainWindowState state = MainWindowState::decide(loggedIn());
    EXPECT_EQ(state[A::RecordAddMenu], (ControlState{true, true}));
    EXPECT_EQ(state[A::RecordOpen], (ControlState{true, true}));
    EXPECT_EQ(state[A::RecordDelete], (ControlState{true, true}));
    MainWindowInputs anonymous = loggedIn();
    // Only the mode changes, so hiding the record menus is down to the missing login.
    anonymous.mode = InterfaceMode::Anonymous;
    state = MainWindowState::decide(anonymous);
    EXPECT_FALSE(state[A::RecordAddMenu].visible);
    EXPECT_FALSE(state[A::RecordMenu].visible);
}

TEST(MainWindowState, CatalogueMenusNeedAnOpenCatalogue)
{
    // Filters alone do not open a catalogue: only the catalogue, settings, window and help menus
    // show.
    MainWindowInputs in;
    in.hasFilters = true;
    MainWindowState state = MainWindowState::decide(in);
    EXPECT_TRUE(state[A::CatalogueMenu].visible);
    EXPECT_TRUE(state[A::SettingsMenu].visible);
    EXPECT_TRUE(state[A::WindowMenu].visible);
    EXPECT_TRUE(state[A::HelpMenu].visible);
    EXPECT_FALSE(state[A::ViewMenu].visible);
    EXPECT_FALSE(state[A::QueryMenu].visible);
    EXPECT_FALSE(state[A::ReportMenu].visible);
    EXPECT_FALSE(state[A::QuerySetFilter].visible);
    EXPECT_FALSE(state[A::IndexMenu].visible);

    in.catalogueOpen = true;
    state = MainWindowState::decide(in);
    EXPECT_TRUE(state[A::ViewMenu].visible);
    EXPECT_TRUE(state[A::QueryMenu].visible);
    EXPECT_TRUE(state[A::ReportMenu].visible);
    EXPECT_TRUE(state[A::QuerySetFilter].visible);
    // The index menu waits for tabs even with the catalogue open.
    EXPECT_FALSE(state[A::IndexMenu].visible); // no tabs yet

    // Without filters, the set-filter item hides again, and four tabs bring the index menu.
    in.hasFilters = false;
    in.tabCount = 4;
    state = MainWindowState::decide(in);
    EXPECT_FALSE(state[A::QuerySetFilter].visible);
    EXPECT_TRUE(state[A::IndexMenu].visible);
}

TEST(MainWindowState, AccountMenuNeedsOrderingAndAUserTextThatAllowsIt)
{
    MainWindowInputs in = loggedIn();
    EXPECT_FALSE(MainWindowState::decide(in)[A::Account].visible);
    // An ordering parameter such as "T" shows the account menu.
    in.ordering = QStringLiteral("T");
    EXPECT_TRUE(MainWindowState::decide(in)[A::Account].visible);
    in.mode = InterfaceMode::NoEditing; // readers' accounts do not need the cataloguer's login
    EXPECT_TRUE(MainWindowState::decide(in)[A::Account].visible);
    // A false accountAllowed hides the menu even with ordering set.
    in.accountAllowed = false;
    EXPECT_FALSE(MainWindowState::decide(in)[A::Account].visible);
}

TEST(MainWindowState, ReservationSlipMenuNeedsASlipAndSavedSettings)
{
    MainWindowInputs in = loggedIn();
    EXPECT_FALSE(MainWindowState::decide(in)[A::ReservationSlipsMenu].visible);
    in.reservationSlipConfigured = true;
    MainWindowState state = MainWindowState::decide(in);
    EXPECT_EQ(state[A::ReservationSlipsMenu], (ControlState{true, true}));
    // The slip printer item is shown but stays disabled until slips are being printed.
    EXPECT_EQ(state[A::SlipPrinter], (ControlState{true, false}));
    in.printingSlips = true;
    EXPECT_EQ(MainWindowState::decide(in)[A::SlipPrinter], (ControlState{true, true}));
    // With configuration saving off, the slip menu stays shown but is disabled.
    in.configurationSavingOff = true;
    EXPECT_EQ(MainWindowState::decide(in)[A::ReservationSlipsMenu], (ControlState{true, false}));
}

TEST(MainWindowState, ImportSourcesShowWhatIsConfigured)
{
    MainWindowInputs in = loggedIn();
    in.z3950Configured = true;
    in.bookPortalConfigured = true;
    const MainWindowState state = MainWindowState::decide(in);
    EXPECT_TRUE(state[A::FetchZ3950].visible);
    // Other catalogues stay hidden here because their flag is left unset; each import item follows
    // its own flag.
    EXPECT_FALSE(state[A::FetchOtherCatalogues].visible);
    EXPECT_TRUE(state[A::FetchBookPortal].visible);
}

TEST(MainWindowState, TakesParametersAndRightsFromTheClient)
{
    // The harness gives the client this server answer. takeServer takes wersja, blob, rekordy,
    // CFG_EGZ_ID with its backslash kept, and zamawianie.
    ClientHarness harness("VESK2&wersja=2008.01.23&blob=T&rekordy=UKC&CFG_EGZ_ID=AA\\AA&zamawianie=1&message=");
    MainWindowInputs in;
    in.takeServer(*harness.client);
    EXPECT_EQ(in.version, QStringLiteral("2008.01.23"));
    EXPECT_EQ(in.blob, QStringLiteral("T"));
    EXPECT_EQ(in.recordFiles, QStringLiteral("UKC"));
    EXPECT_EQ(in.copyIdPattern, QStringLiteral("AA\\AA"));
    EXPECT_EQ(in.ordering, QStringLiteral("1"));
    // Rights come from a login, and nobody has logged in here.
    EXPECT_TRUE(in.rights.isEmpty()); // nobody logged in
}

TEST(ServerVersion, DatesCompareAsText)
{
    // Dates are fixed-width and zero-padded, so comparing them as text orders them as dates; an
    // empty version is not at least the threshold.
    EXPECT_TRUE(ServerVersion::atLeast(QStringLiteral("2003.10.24"), ServerVersion::kPrograms));
    EXPECT_TRUE(ServerVersion::atLeast(QStringLiteral("2010.01.01"), ServerVersion::kPrograms));
    EXPECT_FALSE(ServerVersion::atLeast(QStringLiteral("2003.10.23"), ServerVersion::kPrograms));
    EXPECT_FALSE(ServerVersion::atLeast(QString(), ServerVersion::kPrograms));
    // An empty refusal means the password may be changed, from 2003.04.18 on; an older server gets
    // the message.
    EXPECT_TRUE(ServerVersion::passwordChangeRefusal(QStringLiteral("2003.04.18")).isEmpty());
    EXPECT_EQ(ServerVersion::passwordChangeRefusal(QStringLiteral("2003.04.17")),
              QStringLiteral("Operacja nie jest dostępna dla tej wersji serwera"));
}
