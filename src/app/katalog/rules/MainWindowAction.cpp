// The table the main window's fixed controls are made from.
#include "app/katalog/rules/MainWindowAction.h"

#include "app/katalog/rules/MainWindowTexts.h"

#include <algorithm>

namespace {

using A = MainWindowAction;
using Kind = MainWindowActionDefinition::Kind;
namespace Text = MainWindowText;

MainWindowActionDefinition button(A id, QStringView hint, std::optional<A> popup = std::nullopt)
{
    return {id, Kind::ToolButton, hint, std::nullopt, popup};
}

MainWindowActionDefinition menu(A id, QStringView caption, std::optional<A> parent = std::nullopt, bool separatorBefore = false)
{
    return {id, Kind::Menu, caption, parent, std::nullopt, separatorBefore};
}

MainWindowActionDefinition item(A id, QStringView caption, std::optional<A> parent)
{
    return {id, Kind::Item, caption, parent, std::nullopt};
}

MainWindowActionDefinition checkable(A id, QStringView caption, A parent)
{
    return {id, Kind::Checkable, caption, parent, std::nullopt};
}

std::vector<MainWindowActionDefinition> makeTable()
{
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

        menu(A::CatalogueMenu, Text::catalogueMenu),
        menu(A::IndexMenu, Text::indexMenu),
        menu(A::ViewMenu, Text::viewMenu),

        menu(A::RecordMenu, Text::recordMenu),
        menu(A::RecordAddMenu, Text::recordAdd, A::RecordMenu),
        item(A::RecordOpen, Text::recordOpen, A::RecordMenu),
        item(A::RecordDelete, Text::recordDelete, A::RecordMenu),
        menu(A::RecordFetchMenu, Text::recordFetch, A::RecordMenu),
        item(A::FetchZ3950, Text::fetchZ3950, A::RecordFetchMenu),
        item(A::FetchOtherCatalogues, Text::fetchOtherCatalogues, A::RecordFetchMenu),
        item(A::FetchMarcFile, Text::fetchMarcFile, A::RecordFetchMenu),
        item(A::RecordExport, Text::recordExport, A::RecordMenu),

        menu(A::QueryMenu, Text::queryMenu),
        item(A::QueryBasic, Text::queryBasic, A::QueryMenu),
        item(A::QuerySetFilter, Text::querySetFilter, A::QueryMenu),
        menu(A::QueryElementaryMenu, Text::queryElementary, A::QueryMenu),
        item(A::QueryComplex, Text::queryComplex, A::QueryMenu),
        item(A::QueryFromFile, Text::queryFromFile, A::QueryMenu),
        menu(A::SaveCollectionMenu, Text::saveCollection, A::QueryMenu, true),
        item(A::SaveLocalCollection, Text::localCollection, A::SaveCollectionMenu),
        item(A::SaveRemoteCollection, Text::remoteCollection, A::SaveCollectionMenu),
        menu(A::RestoreCollectionMenu, Text::restoreCollection, A::QueryMenu),
        item(A::RestoreLocalCollection, Text::localCollection, A::RestoreCollectionMenu),
        item(A::RestoreRemoteCollection, Text::remoteCollection, A::RestoreCollectionMenu),
        menu(A::CopyCollectionMenu, Text::copyCollection, A::QueryMenu),
        item(A::CopyRemoteToLocal, Text::remoteToLocal, A::CopyCollectionMenu),
        item(A::CopyLocalToRemote, Text::localToRemote, A::CopyCollectionMenu),
        menu(A::ClearCollectionMenu, Text::clearCollection, A::QueryMenu),
        item(A::ClearLocalCollection, Text::localCollection, A::ClearCollectionMenu),

        menu(A::ReportMenu, Text::reportMenu),
        // "Kon&to" is an item of the menu bar itself: it opens the account window.
        item(A::Account, Text::accountMenu, std::nullopt),

        menu(A::LoginMenu, Text::loginMenu),
        item(A::LogIn, Text::logIn, A::LoginMenu),
        item(A::LogOut, Text::logOut, A::LoginMenu),
        item(A::ChangePassword, Text::changePassword, A::LoginMenu),

        menu(A::OperationMenu, Text::operationMenu),
        menu(A::AdministratorProgramMenu, Text::administratorProgram, A::OperationMenu),
        item(A::ModifyRemoteCollection, Text::modifyRemoteCollection, A::AdministratorProgramMenu),
        item(A::ModifyLocalCollection, Text::modifyLocalCollection, A::AdministratorProgramMenu),
        item(A::ModifyRecord, Text::modifyRecord, A::AdministratorProgramMenu),
        menu(A::GlobalDeleteMenu, Text::globalDelete, A::OperationMenu),
        item(A::DeleteLocalCollectionGlobally, Text::deleteLocalCollection, A::GlobalDeleteMenu),

        menu(A::SettingsMenu, Text::settingsMenu),
        item(A::Diacritics, Text::diacritics, A::SettingsMenu),
        menu(A::FontMenu, Text::fontMenu, A::SettingsMenu),
        item(A::ScreenFont, Text::screenFont, A::FontMenu),
        item(A::ReportFont, Text::reportFont, A::FontMenu),
        item(A::FileAssociations, Text::fileAssociations, A::SettingsMenu),
        menu(A::ReservationSlipsMenu, Text::reservationSlips, A::SettingsMenu),
        checkable(A::PrintSlips, Text::printSlips, A::ReservationSlipsMenu),
        item(A::SlipPrinter, Text::slipPrinter, A::ReservationSlipsMenu),
        menu(A::OtherOptionsMenu, Text::otherOptions, A::SettingsMenu),
        checkable(A::AskForLastCatalogue, Text::askForLastCatalogue, A::OtherOptionsMenu),
        checkable(A::FitPicturesToScreen, Text::fitPicturesToScreen, A::OtherOptionsMenu),

        menu(A::WindowMenu, Text::windowMenu),
        item(A::ShowEditWindow, Text::editWindow, A::WindowMenu),
        item(A::ShowZ3950Window, Text::z3950Window, A::WindowMenu),
        item(A::ShowImportWindow, Text::importWindow, A::WindowMenu),

        menu(A::HelpMenu, Text::helpMenu),
        item(A::HelpBasics, Text::helpBasics, A::HelpMenu),
        item(A::About, Text::about, A::HelpMenu),

        {A::FilesPopup, Kind::Popup, Text::multimediaFilesButton, std::nullopt, std::nullopt},
    };
}

} // namespace

const std::vector<MainWindowActionDefinition> &MainWindowActionTable()
{
    static const std::vector<MainWindowActionDefinition> table = makeTable();
    return table;
}

const MainWindowActionDefinition *MainWindowActionDefinitionOf(MainWindowAction id)
{
    const std::vector<MainWindowActionDefinition> &table = MainWindowActionTable();
    const auto found = std::find_if(table.begin(), table.end(), [id](const MainWindowActionDefinition &d) { return d.id == id; });
    return found == table.end() ? nullptr : &*found;
}
