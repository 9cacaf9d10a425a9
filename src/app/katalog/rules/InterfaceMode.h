#pragma once

#include "session/catalogue/RecordNumbers.h"

#include <optional>

// What the main window offers follows the session: whether the open catalogue may be edited at
// all, and whether (and on which kind of server) the user is logged in.
enum class InterfaceMode {
    NoEditing = 0,     // no catalogue, or one opened for reading only
    Anonymous = 1,     // a catalogue that may be edited, nobody logged in
    LoggedIn = 2,      // logged in with the right to edit
    LoggedInVesk1 = 3, // the same on a "VESK1" catalogue, which has links and no MARC 21 import
};

// A catalogue may be edited when it opened, the server gave an edition other than 0 (no "edycja"
// counts as 0) and the catalogue's user text does not begin with "-".
bool EditingEnabled(bool catalogueReady, std::optional<int> edition, bool userTextAllowsEditing);

InterfaceMode InterfaceModeFor(bool editingEnabled, bool loggedIn, DatabaseType type);

inline bool IsLoggedIn(InterfaceMode mode)
{
    return mode == InterfaceMode::LoggedIn || mode == InterfaceMode::LoggedInVesk1;
}
