#pragma once

#include <QList>
#include <QString>

// The popup menu of the index tabs' browsers (also offered to the record pick-list window). The
// commands act on the record of the "Idź do" field.
enum class BrowserCommand {
    AddToLocalCollection,      // "Dodaj do kolekcji lokalnej": when it is not there yet
    RemoveFromLocalCollection, // "Usuń z kolekcji lokalnej": when it is there
    OpenRecord,                // "Otwórz rekord", as the tool bar button
    DeleteRecord,              // "Usuń rekord", as the tool bar button
};

QString BrowserCommandCaption(BrowserCommand command);

// The collection commands always; opening and deleting only for a logged-in user.
QList<BrowserCommand> BrowserPopupCommands(bool loggedIn);
