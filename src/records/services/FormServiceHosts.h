#pragma once

#include "browse/authority/AuthorityLookup.h"
#include "records/model/my_record.h"

#include <QString>
#include <QStringList>

#include <optional>

class TEdycja;

// What the form program services need of the windows around them. The dispatcher itself shows no
// window: the edit window, the parameter window and the criterion form each give it a host made of
// these parts. A part a host cannot offer is left out (null), and the services that need it answer
// as for a closed window.

// Choices and dialogs.
class FormServiceDialogs
{
public:
    virtual ~FormServiceDialogs() = default;

    // The list choice window: one value of a list, or one of a tree; the default when none is
    // chosen.
    virtual QString chooseFromList(const QString &description, const QString &defaultValue) = 0;
    virtual QString chooseFromTree(const QString &description, const QString &defaultValue) = 0;
    // The font dialog preset with a font "name/charset/size/styles"; the chosen font in the same
    // form, or none when it was cancelled.
    virtual std::optional<QString> chooseFont(const QString &font) = 0;
    // The open-file and save-file dialogs starting in a folder with a file name and a filter; the
    // chosen file, or empty when the dialog was cancelled.
    virtual QString openFileName(const QString &folder, const QString &fileName, const QString &filter) = 0;
    virtual QString saveFileName(const QString &folder, const QString &fileName, const QString &filter) = 0;
    // The text menu at a variable's editor: choosing an item sets the variable to prefix + item +
    // suffix, refreshes it and puts the caret after prefix and item.
    virtual void textMenu(const QString &variable, const QString &prefix, const QString &suffix,
                          const QStringList &items) = 0;
    virtual QString clipboardText() = 0;
    virtual void setClipboardText(const QString &text) = 0;
    // Opens a document with the program its type is assigned to; false with a message when it was
    // not opened.
    virtual bool openDocument(const QString &absoluteFileName, QString &message) = 0;
};

// The editing object: the record operations of the edit window and its open tabs. Without one
// the record services refuse.
class FormServiceEditing
{
public:
    virtual ~FormServiceEditing() = default;

    virtual TEdycja &records() = 0;
    // The focused editor's variable name, "|" and the caret position; empty when no editor has
    // the focus or no tab is open.
    virtual QString caret() = 0;
    virtual bool kindAvailable(const QString &kind) = 0;
    // Opens a record for editing in a tab of its own.
    virtual void openRecord(const QString &number) = 0;
    // A record the server made for a kind, opened in a new tab as a new record, unsaved.
    virtual void openNewRecord(const QString &kind, my_record record) = 0;
    // Deletes a record after asking the user; false when it was not deleted.
    virtual bool deleteRecord(const QString &number) = 0;
    // A record was stored under a number by a form program: every tab is told ("MESSAGE", "#",
    // number); with `saved` the number also joins the saved numbers and the change notification
    // is called.
    virtual void recordStored(const QString &number, bool saved) = 0;
    virtual QStringList openedNumbers() = 0;
    virtual QStringList savedNumbers() = 0;
};

// The pickers and the windows of other parts. Every call may answer "not available" (none), and
// the service then answers as for a closed window.
class FormServicePickers
{
public:
    virtual ~FormServicePickers() = default;

    // The record picker at a start record; `anyKind` lets any kind be chosen.
    virtual std::optional<QString> pickRecord(const QString &start, bool anyKind, const QString &indexFilter)
    {
        (void)start, (void)anyKind, (void)indexFilter;
        return std::nullopt;
    }
    virtual std::optional<QString> pickReader(const QString &start)
    {
        (void)start;
        return std::nullopt;
    }
    // The structure-tree picker for a record, drawn with the display format of a type.
    virtual std::optional<QString> pickInTree(const QString &formatType, const QString &start)
    {
        (void)formatType, (void)start;
        return std::nullopt;
    }
    // A remote collection offered in the record picker's collection mode.
    virtual std::optional<QString> pickFromCollection(int collection, const QString &caption, const QString &allowedKinds)
    {
        (void)collection, (void)caption, (void)allowedKinds;
        return std::nullopt;
    }
    // A record picked in another catalogue, in the format "export"; none on any failure.
    virtual std::optional<QString> pickInOtherCatalogue(const QString &address, int port, const QString &indexName,
                                                        const QString &startKey, const QString &catalogue)
    {
        (void)address, (void)port, (void)indexName, (void)startKey, (void)catalogue;
        return std::nullopt;
    }
    // The authority-file window of a file, started at a text; none when it was cancelled.
    virtual std::optional<QString> authorityFile(const vesk_KHW &file, HeadingResult mode, const QString &start)
    {
        (void)file, (void)mode, (void)start;
        return std::nullopt;
    }
    // The simple authority search for a letter; the search field's text after OK.
    virtual std::optional<QString> simpleAuthoritySearch(const QString &letter, const QString &start)
    {
        (void)letter, (void)start;
        return std::nullopt;
    }
    // "Zamknięte zamówienia" with a default: the order text chosen with OK.
    virtual std::optional<QString> closedOrders(const QString &text)
    {
        (void)text;
        return std::nullopt;
    }
    // A barcode label for an identifier.
    virtual void printLabel(const QString &identifier, const QString &data) { (void)identifier, (void)data; }
};
