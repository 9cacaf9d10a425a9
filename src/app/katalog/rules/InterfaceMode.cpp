/*
 * Decides the window's mode in a fixed order. When editing is off, that outranks being logged in,
 * and only a logged-in session is split further by database type.
 */
#include "app/katalog/rules/InterfaceMode.h"

bool EditingEnabled(bool catalogueReady, std::optional<int> edition, bool userTextAllowsEditing)
{
    return catalogueReady && edition.value_or(0) != 0 && userTextAllowsEditing;
}

InterfaceMode InterfaceModeFor(bool editingEnabled, bool loggedIn, DatabaseType type)
{
    if (!editingEnabled)
        return InterfaceMode::NoEditing;
    if (!loggedIn)
        return InterfaceMode::Anonymous;
    return type == DatabaseType::Vesk1 ? InterfaceMode::LoggedInVesk1 : InterfaceMode::LoggedIn;
}
