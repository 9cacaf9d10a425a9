/*
 * Gives the commands of the index browsers' popup and their captions. The captions for opening and
 * deleting come from the main window's texts, so they read the same as the tool bar buttons. The
 * list has the two collection commands first and adds opening and deleting only when the user is
 * logged in.
 */
#include "app/katalog/rules/BrowserPopup.h"

#include "app/katalog/rules/MainWindowTexts.h"

QString BrowserCommandCaption(BrowserCommand command)
{
    switch (command) {
    case BrowserCommand::AddToLocalCollection:
        return QStringLiteral("Dodaj do kolekcji lokalnej");
    case BrowserCommand::RemoveFromLocalCollection:
        return QStringLiteral("Usuń z kolekcji lokalnej");
    case BrowserCommand::OpenRecord:
        return MainWindowText::openRecordButton.toString();
    case BrowserCommand::DeleteRecord:
        return MainWindowText::deleteRecordButton.toString();
    }
    return {};
}

QList<BrowserCommand> BrowserPopupCommands(bool loggedIn)
{
    QList<BrowserCommand> commands{BrowserCommand::AddToLocalCollection, BrowserCommand::RemoveFromLocalCollection};
    if (loggedIn)
        commands << BrowserCommand::OpenRecord << BrowserCommand::DeleteRecord;
    return commands;
}
