#pragma once

#include "records/services/FormServiceHosts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class TOknoEdycji;
class my_editor;

// The dialogs of the form program services over the program's windows: the list choice window,
// the font and file dialogs, the text menu at a variable's editor, the clipboard, and documents
// opened through the file-type table.
class FormServiceWindows : public FormServiceDialogs
{
public:
    explicit FormServiceWindows(QWidget *owner);

    // The editors a text menu finds its variable in: the active tab's, or the parameter window's.
    std::function<my_editor *()> editors;
    // The main window's list font, for the rows of "Wybór z listy"; none: the window's own.
    std::function<std::optional<QFont>()> listFont;

    // A program's filter ("Caption|*.txt;*.csv|Caption 2|*.*", or bare patterns) as the file
    // dialogs take it ("Caption (*.txt *.csv);;Caption 2 (*.*)").
    static QString dialogFilter(const QString &filter);

    QString chooseFromList(const QString &description, const QString &defaultValue) override;
    QString chooseFromTree(const QString &description, const QString &defaultValue) override;
    std::optional<QString> chooseFont(const QString &font) override;
    QString openFileName(const QString &folder, const QString &fileName, const QString &filter) override;
    QString saveFileName(const QString &folder, const QString &fileName, const QString &filter) override;
    void textMenu(const QString &variable, const QString &prefix, const QString &suffix, const QStringList &items) override;
    QString clipboardText() override;
    void setClipboardText(const QString &text) override;
    bool openDocument(const QString &absoluteFileName, QString &message) override;

    // A font as "name/charset/size/styles" and back; the charset is kept as given, since the
    // toolkit does not choose fonts by it.
    static QFont fontOf(const QString &text);
    static QString textOf(const QFont &font, const QString &charset);

private:
    QWidget *owner() const;

    QPointer<QWidget> m_owner;
};

// The edit window as the services' editing object.
class EditWindowEditing : public FormServiceEditing
{
public:
    explicit EditWindowEditing(TOknoEdycji &window);

    // Whether a login made the record operations; without them the services get no editing object.
    bool ready() const;

    TEdycja &records() override;
    QString caret() override;
    bool kindAvailable(const QString &kind) override;
    void openRecord(const QString &number) override;
    void openNewRecord(const QString &kind, my_record record) override;
    bool deleteRecord(const QString &number) override;
    void recordStored(const QString &number, bool saved) override;
    QStringList openedNumbers() override;
    QStringList savedNumbers() override;

private:
    TOknoEdycji &m_window;
};
