// The table the main window's fixed controls are made from.
#include "app/katalog/rules/MainWindowAction.h"

#include "app/katalog/rules/MainWindowTexts.h"
#include "session/widgets/Mnemonics.h"

#include <algorithm>

namespace {

using A = MainWindowAction;
using Kind = MainWindowActionDefinition::Kind;
using Key = MainWindowShortcut;
namespace Text = MainWindowText;

// A tool bar button. Its text is its hint, it has no parent and no keys, and the optional popup
// names the menu or popup shown from it (RecordAddMenu for AddRecordButton, FilesPopup for
// MultimediaFilesButton). The braced fields follow the definition's member order: id, kind, text,
// then the parent (fourth) and the popup (fifth).
MainWindowActionDefinition button(A id, QStringView hint, std::optional<A> popup = std::nullopt)
{
    return {id, Kind::ToolButton, hint, std::nullopt, popup};
}

// A control's keys: the letter marked in its caption and its command key.
struct Keys {
    // Zero means no marked letter: withKeys turns it into a null QChar, and
    // MainWindowActionCaption then leaves the caption unmarked.
    char16_t mnemonic = 0;
    // Left at None for controls that have only a marked letter or no keys at all.
    Key shortcut = Key::None;
};

// Takes the definition by value and returns the copy with both keys set, so each helper below can
// build a row and attach its keys in one expression.
MainWindowActionDefinition withKeys(MainWindowActionDefinition control, Keys keys)
{
    control.mnemonic = QChar(keys.mnemonic);
    control.shortcut = keys.shortcut;
    return control;
}

// A menu of the menu bar.
MainWindowActionDefinition barMenu(A id, QStringView caption, Keys keys = {})
{
    // A menu of the menu bar, with no parent and no popup. Example: {u'k'} marks "k" in the
    // catalogue menu's caption and leaves the shortcut at None. The report menu is the one bar
    // menu that also has a command key.
    return withKeys({id, Kind::Menu, caption, std::nullopt, std::nullopt}, keys);
}

// A submenu under parent. Note the argument order: separatorBefore comes before the keys here,
// while item() takes the keys first. Mixing them up in a new row would not always fail to compile.
MainWindowActionDefinition menu(A id, QStringView caption, std::optional<A> parent = std::nullopt, bool separatorBefore = false,
                                Keys keys = {})
{
    // A submenu carries no popup (fifth field); separatorBefore is set in the table only for
    // SaveCollectionMenu, which starts a new section of the query menu.
    return withKeys({id, Kind::Menu, caption, parent, std::nullopt, separatorBefore}, keys);
}

// A plain command. A parent of nullopt puts it directly on the menu bar, as with Account, whose
// caption carries its own marked letter and so needs no Keys. The separator flag is set in the
// table for Quit and NextTab.
MainWindowActionDefinition item(A id, QStringView caption, std::optional<A> parent, Keys keys = {}, bool separatorBefore = false)
{
    return withKeys({id, Kind::Item, caption, parent, std::nullopt, separatorBefore}, keys);
}

// A command with a check mark. It always takes a parent and has no separator argument.
MainWindowActionDefinition checkable(A id, QStringView caption, A parent, Keys keys = {})
{
    return withKeys({id, Kind::Checkable, caption, parent, std::nullopt}, keys);
}

// Within each parent, the marked letters in this table are all distinct, and the same holds among
// the bar's own entries (with Account's letter coming from its caption). A new row needs a free
// letter under its parent. Each id should stand once, since the lookup returns the first matching
// row.
std::vector<MainWindowActionDefinition> makeTable()
{
    // The last row, FilesPopup, is written out by hand because no helper makes the Popup kind. It
    // takes the files button's text and has neither a parent nor a popup.
    return {
        button(A::LoginButton, Text::loginButton),
        button(A::LogoutButton, Text::logoutButton),
        button(A::OpenRecordButton, Text::openRecordButton),
        button(A::DeleteRecordButton, Text::deleteRecordButton),
        button(A::ShowOpenRecordsButton, Text::showOpenRecordsButton),
        button(A::AddRecordButton, Text::addRecordButton, A::RecordAddMenu),
        button(A::ModifyLinksButton, Text::modifyLinksButton),
        button(A::MultimediaFilesButton, Text::multimediaFilesButton, A::FilesPopup),
        button(A::FetchRecordsButton, Text::fetchRecordsButton, A::RecordFetchMenu),
        button(A::BarcodeSearchButton, Text::barcodeSearchButton),

        barMenu(A::CatalogueMenu, Text::catalogueMenu, {u'k'}),
        // After the catalogues the configuration lists, which "Katalog" puts before it.
        item(A::Quit, Text::quit, A::CatalogueMenu, {u'z', Key::Quit}, true),
        barMenu(A::IndexMenu, Text::indexMenu, {u'i'}),
        barMenu(A::ViewMenu, Text::viewMenu, {u'w'}),

        barMenu(A::RecordMenu, Text::recordMenu, {u'r'}),
        menu(A::RecordAddMenu, Text::recordAdd, A::RecordMenu, false, {u'd'}),
        item(A::RecordOpen, Text::recordOpen, A::RecordMenu, {u'o', Key::Open}),
        item(A::RecordDelete, Text::recordDelete, A::RecordMenu, {u'u'}),
        menu(A::RecordFetchMenu, Text::recordFetch, A::RecordMenu, false, {u'p'}),
        item(A::FetchZ3950, Text::fetchZ3950, A::RecordFetchMenu, {u'p'}),
        item(A::FetchOtherCatalogues, Text::fetchOtherCatalogues, A::RecordFetchMenu, {u's'}),
        item(A::FetchMarcFile, Text::fetchMarcFile, A::RecordFetchMenu, {u'm'}),
        item(A::RecordExport, Text::recordExport, A::RecordMenu, {u'e'}),

        barMenu(A::QueryMenu, Text::queryMenu, {u'z'}),
        item(A::QueryBasic, Text::queryBasic, A::QueryMenu, {u'p'}),
        item(A::QuerySetFilter, Text::querySetFilter, A::QueryMenu, {u'u'}),
        menu(A::QueryElementaryMenu, Text::queryElementary, A::QueryMenu, false, {u'e'}),
        item(A::QueryComplex, Text::queryComplex, A::QueryMenu, {u'z'}),
        item(A::QueryFromFile, Text::queryFromFile, A::QueryMenu, {u'l'}),
        item(A::FindInIndex, Text::findInIndex, A::QueryMenu, {u'w', Key::Find}),
        item(A::GoToRecord, Text::goToRecord, A::QueryMenu, {u'i', Key::GoTo}),
        menu(A::SaveCollectionMenu, Text::saveCollection, A::QueryMenu, true, {u'c'}),
        item(A::SaveLocalCollection, Text::localCollection, A::SaveCollectionMenu, {u'l'}),
        item(A::SaveRemoteCollection, Text::remoteCollection, A::SaveCollectionMenu, {u'z'}),
        menu(A::RestoreCollectionMenu, Text::restoreCollection, A::QueryMenu, false, {u'o'}),
        item(A::RestoreLocalCollection, Text::localCollection, A::RestoreCollectionMenu, {u'l'}),
        item(A::RestoreRemoteCollection, Text::remoteCollection, A::RestoreCollectionMenu, {u'z'}),
        menu(A::CopyCollectionMenu, Text::copyCollection, A::QueryMenu, false, {u's'}),
        item(A::CopyRemoteToLocal, Text::remoteToLocal, A::CopyCollectionMenu, {u'z'}),
        item(A::CopyLocalToRemote, Text::localToRemote, A::CopyCollectionMenu, {u'l'}),
        menu(A::ClearCollectionMenu, Text::clearCollection, A::QueryMenu, false, {u'k'}),
        item(A::ClearLocalCollection, Text::localCollection, A::ClearCollectionMenu, {u'l'}),

        // Its key opens the menu: the reports are printed from there.
        barMenu(A::ReportMenu, Text::reportMenu, {u'e', Key::Print}),
        // "Kon&to" is an item of the menu bar itself: it opens the account window. Its caption
        // marks its letter.
        item(A::Account, Text::accountMenu, std::nullopt),

        barMenu(A::LoginMenu, Text::loginMenu, {u'l'}),
        item(A::LogIn, Text::logIn, A::LoginMenu, {u'z'}),
        item(A::LogOut, Text::logOut, A::LoginMenu, {u'w'}),
        item(A::ChangePassword, Text::changePassword, A::LoginMenu, {u'h'}),

        barMenu(A::OperationMenu, Text::operationMenu, {u'o'}),
        menu(A::AdministratorProgramMenu, Text::administratorProgram, A::OperationMenu, false, {u'p'}),
        item(A::ModifyRemoteCollection, Text::modifyRemoteCollection, A::AdministratorProgramMenu, {u'z'}),
        item(A::ModifyLocalCollection, Text::modifyLocalCollection, A::AdministratorProgramMenu, {u'l'}),
        item(A::ModifyRecord, Text::modifyRecord, A::AdministratorProgramMenu, {u'w'}),
        menu(A::GlobalDeleteMenu, Text::globalDelete, A::OperationMenu, false, {u'u'}),
        item(A::DeleteLocalCollectionGlobally, Text::deleteLocalCollection, A::GlobalDeleteMenu, {u'r'}),

        barMenu(A::SettingsMenu, Text::settingsMenu, {u'u'}),
        item(A::Diacritics, Text::diacritics, A::SettingsMenu, {u'z'}),
        menu(A::FontMenu, Text::fontMenu, A::SettingsMenu, false, {u'c'}),
        item(A::ScreenFont, Text::screenFont, A::FontMenu, {u'e'}),
        item(A::ReportFont, Text::reportFont, A::FontMenu, {u'z'}),
        item(A::FileAssociations, Text::fileAssociations, A::SettingsMenu, {u's'}),
        menu(A::ReservationSlipsMenu, Text::reservationSlips, A::SettingsMenu, false, {u'r'}),
        checkable(A::PrintSlips, Text::printSlips, A::ReservationSlipsMenu, {u'd'}),
        item(A::SlipPrinter, Text::slipPrinter, A::ReservationSlipsMenu, {u'r'}),
        menu(A::OtherOptionsMenu, Text::otherOptions, A::SettingsMenu, false, {u'i'}),
        checkable(A::AskForLastCatalogue, Text::askForLastCatalogue, A::OtherOptionsMenu, {u'p'}),
        checkable(A::FitPicturesToScreen, Text::fitPicturesToScreen, A::OtherOptionsMenu, {u'd'}),

        barMenu(A::WindowMenu, Text::windowMenu, {u'n'}),
        item(A::ShowEditWindow, Text::editWindow, A::WindowMenu, {u'e'}),
        item(A::ShowZ3950Window, Text::z3950Window, A::WindowMenu, {u'z'}),
        item(A::ShowImportWindow, Text::importWindow, A::WindowMenu, {u'i'}),
        item(A::NextTab, Text::nextTab, A::WindowMenu, {u'n', Key::NextTab}, true),
        item(A::PreviousTab, Text::previousTab, A::WindowMenu, {u'p', Key::PreviousTab}),

        barMenu(A::HelpMenu, Text::helpMenu, {u'p'}),
        item(A::HelpBasics, Text::helpBasics, A::HelpMenu, {u'p'}),
        item(A::HelpKeyboard, Text::helpKeyboard, A::HelpMenu, {u'k', Key::Help}),
        item(A::About, Text::about, A::HelpMenu, {u'o'}),

        {A::FilesPopup, Kind::Popup, Text::multimediaFilesButton, std::nullopt, std::nullopt},
    };
}

} // namespace

// Built once on the first call; the reference stays valid for the rest of the program, and the
// static's initialisation is thread-safe.
const std::vector<MainWindowActionDefinition> &MainWindowActionTable()
{
    static const std::vector<MainWindowActionDefinition> table = makeTable();
    return table;
}

// Looks up a control's definition by its id.
const MainWindowActionDefinition *MainWindowActionDefinitionOf(MainWindowAction id)
{
    const std::vector<MainWindowActionDefinition> &table = MainWindowActionTable();
    // A linear search from the front, so with a duplicate id only the first row can be found; the
    // table is small enough for that.
    const auto found = std::find_if(table.begin(), table.end(), [id](const MainWindowActionDefinition &d) { return d.id == id; });
    // Null for an id that has no row, so callers must check the result before using it.
    return found == table.end() ? nullptr : &*found;
}

// Tool bar buttons, and controls without a marked letter, get their text as it stands; everything
// else goes through Mnemonics::withLetter with the table's letter. Example: Quit has the letter
// "z", so its caption is the quit text with that letter marked, while Account has none and its
// text is returned unchanged.
QString MainWindowActionCaption(const MainWindowActionDefinition &control)
{
    // button() never sets a letter. Checking the kind as well keeps button hints unmarked even if
    // a letter is added to a button row later.
    if (control.mnemonic.isNull() || control.kind == Kind::ToolButton)
        return control.text.toString();
    // Only controls that have a letter and are not tool buttons reach this point.
    return Mnemonics::withLetter(control.text, control.mnemonic);
}
