#include "app/katalog/rules/MainWindowState.h"

#include "app/katalog/rules/ServerVersion.h"

#include "net/TVeskClient.h"

namespace {

ControlState shown(bool visible)
{
    return {visible, visible};
}

ControlState shownDisabled()
{
    return {true, false};
}

} // namespace

void MainWindowInputs::takeServer(const TVeskClient &client)
{
    blob = client.serverParameter(QStringLiteral("blob"));
    recordFiles = client.serverParameter(QStringLiteral("rekordy"));
    version = client.serverParameter(QStringLiteral("wersja"));
    copyIdPattern = client.serverParameter(QStringLiteral("CFG_EGZ_ID"));
    ordering = client.serverParameter(QStringLiteral("zamawianie"));
    rights = client.rights();
}

ControlState MainWindowState::operator[](MainWindowAction id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? shown(true) : found->second;
}

MainWindowState MainWindowState::decide(const MainWindowInputs &in)
{
    using A = MainWindowAction;
    MainWindowState state;
    // Every control the rules decide starts hidden; what each mode offers is shown below.
    for (const A id : {A::LoginButton, A::LogoutButton, A::OpenRecordButton, A::DeleteRecordButton, A::ShowOpenRecordsButton,
                       A::AddRecordButton, A::ModifyLinksButton, A::MultimediaFilesButton, A::FetchRecordsButton,
                       A::BarcodeSearchButton, A::RecordMenu, A::RecordAddMenu, A::RecordOpen, A::RecordDelete,
                       A::RecordFetchMenu, A::LoginMenu, A::LogIn, A::LogOut, A::ChangePassword, A::OperationMenu,
                       A::FetchMarcFile, A::RecordExport})
        state.set(id, {});

    // What does not depend on the mode.
    state.set(A::CatalogueMenu, shown(true));
    state.set(A::SettingsMenu, shown(true));
    state.set(A::WindowMenu, shown(true));
    state.set(A::HelpMenu, shown(true));
    state.set(A::ViewMenu, shown(in.catalogueOpen));
    state.set(A::QueryMenu, shown(in.catalogueOpen));
    state.set(A::ReportMenu, shown(in.catalogueOpen));
    state.set(A::QuerySetFilter, shown(in.catalogueOpen && in.hasFilters));
    state.set(A::IndexMenu, shown(in.tabCount > 0));
    state.set(A::Account, shown(in.catalogueOpen && !in.ordering.isEmpty() && in.accountAllowed));
    state.set(A::ReservationSlipsMenu, {in.reservationSlipConfigured, in.reservationSlipConfigured && !in.configurationSavingOff});
    state.set(A::SlipPrinter, {in.reservationSlipConfigured, in.printingSlips});
    state.set(A::FetchZ3950, shown(in.z3950Configured));
    state.set(A::FetchOtherCatalogues, shown(in.otherCataloguesConfigured));
    state.set(A::FetchBookPortal, shown(in.bookPortalConfigured));

    // More than the two fixed items means the catalogue has programs of its own.
    const bool catalogueHasPrograms = in.operationItemCount > 2;
    switch (in.mode) {
    case InterfaceMode::NoEditing:
        state.set(A::RecordMenu, shown(catalogueHasPrograms));
        break;
    case InterfaceMode::Anonymous:
        state.toolBarVisible = true;
        state.set(A::LoginButton, shown(true));
        state.set(A::LogoutButton, shownDisabled());
        state.set(A::LoginMenu, shown(true));
        state.set(A::LogIn, shown(true));
        state.set(A::LogOut, shownDisabled());
        state.set(A::ChangePassword, shownDisabled());
        state.set(A::OperationMenu, shown(catalogueHasPrograms));
        break;
    case InterfaceMode::LoggedIn:
    case InterfaceMode::LoggedInVesk1:
        state.decideLoggedIn(in);
        break;
    }
    return state;
}

// Logged in: the record buttons, with those that need something of the server or of the
// configuration only where it is there.
void MainWindowState::decideLoggedIn(const MainWindowInputs &in)
{
    using A = MainWindowAction;
    const bool vesk1 = in.mode == InterfaceMode::LoggedInVesk1;
    toolBarVisible = true;
    for (const A id : {A::LoginButton, A::LogoutButton, A::OpenRecordButton, A::DeleteRecordButton, A::AddRecordButton,
                       A::LoginMenu, A::LogIn, A::LogOut, A::ChangePassword, A::RecordMenu, A::RecordAddMenu, A::RecordOpen,
                       A::RecordDelete})
        set(id, shown(true));
    set(A::ShowOpenRecordsButton, {true, in.openRecordCount > 0});
    set(A::ModifyLinksButton, shown(vesk1)); // offered for "VESK1" catalogues only
    set(A::MultimediaFilesButton, shown(in.blob == QLatin1String("T")));
    // The button and "Rekord" → "Pobierz" hold the import sources: they are there when any source
    // is, the MARC 21 file included, which needs no configuration.
    const bool marcFile = !vesk1 && in.recordFiles.contains(QLatin1Char('U'));
    const ControlState fetch = shown(in.z3950Configured || in.otherCataloguesConfigured || marcFile);
    set(A::FetchRecordsButton, fetch);
    set(A::RecordFetchMenu, fetch);
    set(A::BarcodeSearchButton, shown(in.rights.contains(QLatin1String("ubytkowanie")) && !in.copyIdPattern.isEmpty()));
    set(A::OperationMenu, shown(in.operationFirstItemVisible && (!vesk1 || ServerVersion::atLeast(in.version, ServerVersion::kPrograms))));
    set(A::FetchMarcFile, shown(marcFile));
    // The records are read as the edit window reads them, which first-generation servers do not.
    set(A::RecordExport, shown(!vesk1));
    closeBarcodeWindow = false;
}
