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

// Logged in: the record buttons, with those that need something of the server or of the
// configuration only where it is there.
void decideLoggedIn(const MainWindowInputs &in, MainWindowState &state)
{
    const bool vesk1 = in.mode == InterfaceMode::LoggedInVesk1;
    MainWindowState::ToolBar &bar = state.toolBar;
    MainWindowState::Menus &menus = state.menus;

    bar.visible = true;
    bar.login = shown(true);
    bar.logout = shown(true);
    bar.openRecord = shown(true);
    bar.deleteRecord = shown(true);
    bar.showOpenRecords = {true, in.openRecordCount > 0};
    bar.addRecord = shown(true);
    bar.modifyLinks = shown(vesk1); // offered for "VESK1" catalogues only
    bar.multimediaFiles = shown(in.blob == QLatin1String("T"));
    // The button and "Rekord" → "Pobierz" hold the import sources: they are there when any source
    // is, the MARC 21 file included, which needs no configuration.
    const bool marcFile = !vesk1 && in.recordFiles.contains(QLatin1Char('U'));
    bar.fetchRecords = shown(in.z3950Configured || in.otherCataloguesConfigured || marcFile);
    bar.barcodeSearch = shown(in.rights.contains(QLatin1String("ubytkowanie")) && !in.copyIdPattern.isEmpty());

    menus.login = shown(true);
    menus.logIn = shown(true);
    menus.logOut = shown(true);
    menus.changePassword = shown(true);
    menus.record = shown(true);
    menus.recordAdd = shown(true);
    menus.recordOpen = shown(true);
    menus.recordDelete = shown(true);
    menus.recordFetch = bar.fetchRecords;
    menus.operation = shown(in.operationFirstItemVisible
                            && (!vesk1 || ServerVersion::atLeast(in.version, ServerVersion::kPrograms)));

    state.importSources.marcFile = shown(marcFile);
    state.closeBarcodeWindow = false;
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

MainWindowState MainWindowState::decide(const MainWindowInputs &in)
{
    MainWindowState state;
    Menus &menus = state.menus;

    // What does not depend on the mode.
    menus.catalogue = shown(true);
    menus.settings = shown(true);
    menus.window = shown(true);
    menus.help = shown(true);
    menus.view = shown(in.catalogueOpen);
    menus.query = shown(in.catalogueOpen);
    menus.report = shown(in.catalogueOpen);
    menus.setFilter = shown(in.catalogueOpen && in.hasFilters);
    menus.index = shown(in.tabCount > 0);
    menus.account = shown(in.catalogueOpen && !in.ordering.isEmpty() && in.accountAllowed);
    menus.reservationSlips = {in.reservationSlipConfigured, in.reservationSlipConfigured && !in.configurationSavingOff};
    menus.slipPrinter = {in.reservationSlipConfigured, in.printingSlips};
    state.importSources.z3950 = shown(in.z3950Configured);
    state.importSources.otherCatalogues = shown(in.otherCataloguesConfigured);
    state.importSources.bookPortal = shown(in.bookPortalConfigured);

    // More than the two fixed items means the catalogue has programs of its own.
    const bool catalogueHasPrograms = in.operationItemCount > 2;
    switch (in.mode) {
    case InterfaceMode::NoEditing:
        menus.record = shown(catalogueHasPrograms);
        break;
    case InterfaceMode::Anonymous:
        state.toolBar.visible = true;
        state.toolBar.login = shown(true);
        state.toolBar.logout = shownDisabled();
        menus.login = shown(true);
        menus.logIn = shown(true);
        menus.logOut = shownDisabled();
        menus.changePassword = shownDisabled();
        menus.operation = shown(catalogueHasPrograms);
        break;
    case InterfaceMode::LoggedIn:
    case InterfaceMode::LoggedInVesk1:
        decideLoggedIn(in, state);
        break;
    }
    return state;
}
