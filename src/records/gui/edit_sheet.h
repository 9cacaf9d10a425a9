#pragma once

#include "records/editing/EditHistory.h"
#include "records/editing/EditKinds.h"
#include "records/gui/FormProgramsHost.h"
#include "records/model/my_record.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QScrollArea;
class my_editor;

class ActCatalogue;

// What the edit window gives the editors of all its tabs: their look, the height the forms' height
// symbol stands for, and the catalogue the form programs' server built-ins ask.
struct EditLook {
    double scale = 1.0;
    EditSettings settings;
    int clientHeight = 400; // of a tab, in pixels
    ActCatalogue *catalogue = nullptr;
    // The form program services the tabs' programs reach through EXTERNAL.
    std::function<QString(const QString &)> external;
};

// One tab of the edit window: one open record in its kind's form, the yellow pane of its errors
// and the pane of help. The tab owns the record and its editors; the form and the form programs
// are the kind's. Its editing events run the kind's form programs; it keeps the history of its
// field changes for stepping back and forward.
class edit_sheet : public QWidget
{
    Q_OBJECT
public:
    edit_sheet(const EditKind &kind, my_record record, QString identifier, QString importName, const EditLook &look,
               QWidget *parent = nullptr);
    ~edit_sheet() override;

    const QString &identifier() const { return m_identifier; }
    const QString &importName() const { return m_importName; }
    bool isNew() const;
    QString caption() const;
    const EditKind &kind() const { return m_kind; }
    my_record &record() { return m_record; }
    const my_record &record() const { return m_record; }
    my_editor *editors() const { return m_root.get(); }
    const QString &focusedVariable() const { return m_host.focusedVariable(); }
    QPlainTextEdit *errorPane() const { return m_errors; }
    QPlainTextEdit *helpPane() const { return m_help; }
    QScrollArea *formArea() const { return m_area; }

    // Builds the editors (the first time once the tab is in place; again for a new scale, a
    // resized window, a step of the history): pending input is stored first, the focus goes back
    // to the variable that had it.
    void rebuild();
    // The tab is going: its editors' last events (the focus leaving them) run no programs.
    void prepareToClose();
    // Gives the focus to the first editor that takes it.
    void focusFirst();
    // Stores the focused editor's pending input as if it were left.
    void storePending();
    // A record brought by an import that the cataloguer has not changed since it was shown:
    // closing it loses nothing, so nothing needs asking.
    bool isUntouchedImport() const;

    // An editing event raised by the window (the function keys, a save heard of elsewhere).
    void tcp_action(EditorHost::Event event, const QString &text);
    // The error pane shows the record's errors again (hidden when there are none).
    void showErrors();
    void showHelp(const QString &text);
    // The keyboard into the error pane or the help pane (when it shows something); Escape in the
    // pane goes back to the field that had the focus, Enter on an error to the error's field.
    bool focusPane(QPlainTextEdit *pane);
    void leavePane();
    // The cursor into the editor of the error's field (the pane's line `line`).
    bool focusErrorField(int line);
    // Sets a variable and refreshes its editors.
    void setVariable(const QString &name, const QString &value);

    // Ctrl+Z and Ctrl+Y: false when there was no step to take.
    bool undo();
    bool redo();

    // Whoever shows the interpreter's messages.
    std::function<void(const QString &)> onInformation;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Host;
    bool step(bool forward);

    EditKind m_kind; // the form and programs are shared with the kind list, which a new login replaces
    const EditLook &m_look;
    my_record m_record;
    QString m_identifier;
    QString m_importName;
    std::unique_ptr<Host> m_hostOwner;
    FormProgramsHost &m_host;
    std::unique_ptr<my_editor> m_root;
    EditHistory m_history;
    // The values when the form was first built (what an import brought, with what the form
    // programs made of it).
    std::optional<EditHistory::Values> m_shown;
    QScrollArea *m_area;
    QWidget *m_page = nullptr;
    QPlainTextEdit *m_errors;
    QPlainTextEdit *m_help;
    QPointer<QWidget> m_returnFocus; // where a pane's Escape goes back to
};
