/*
 * Edits the file-type table in a parameter window. edit builds the form that FileTypes supplies
 * and fills it from the table's current values. When the window returns values, the table's
 * entries are replaced by what those values parse to. A receiver sits between the form and the
 * window, catches the action of a program field and fills that field through a chooser, which by
 * default is the file dialog of chooseProgram.
 */
#include "records/filesgui/FileTypesDialog.h"

#include "records/files/FileTypes.h"
#include "records/form/FormItems.h"
#include "records/gui/EditorHost.h"
#include "records/gui/TOknoParametrow.h"
#include "records/gui/my_editor.h"
#include "records/model/my_record.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

namespace {

// The form's receiver: a program field's button chooses a program for its row.
class ProgramFieldHost : public EditorHost
{
public:
    ProgramFieldHost(TOknoParametrow &window, FileTypesDialog::ProgramChooser chooser)
        : m_window(window), m_chooser(std::move(chooser))
    {
    }

    QStringList editorEvent(Event event, my_record &record, const QString &text) override
    {
        // Only a program field's action is handled; every other event passes through with no
        // result.
        if (event != Event::Action || !FileTypes::isProgramField(text))
            return {};
        const QString chosen = m_chooser(record.get_value(text));
        // A cancelled choice leaves the field's value as it was.
        if (chosen.isEmpty())
            return {};
        record.set_value(text, chosen);
        // The record already holds the new path, but the editor shows it only after this refresh;
        // with no editors the value is still set.
        if (my_editor *editors = m_window.editors())
            editors->refresh(text);
        return {};
    }

private:
    TOknoParametrow &m_window;
    FileTypesDialog::ProgramChooser m_chooser;
};

} // namespace

namespace FileTypesDialog {

QString chooseProgram(QWidget *parent, const QString &current)
{
    // Programs here rarely have an extension: every file is offered unless the user picks the
    // other filter.
    const QString programs = QStringLiteral("Pliki programów [*.exe] (*.exe)");
    const QString all = QStringLiteral("Wszystkie pliki (*)");
    // The "all files" filter starts selected, so a program without an extension is listed too.
    QString selected = all;
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Skojarzony program"),
                                        current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
                                        programs + QStringLiteral(";;") + all, &selected);
}

bool edit(FileTypes &table, QWidget *parent, ProgramChooser chooser, std::function<void(TOknoParametrow &)> ready)
{
    TOknoParametrow window(parent);
    if (!chooser)
        chooser = [&window](const QString &current) { return chooseProgram(&window, current); };
    ProgramFieldHost host(window, std::move(chooser));
    if (ready)
        QTimer::singleShot(0, &window, [&window, ready] { ready(window); });
    const std::unique_ptr<act_formular> form = FileTypes::dialogForm();
    const QString values = window.runWithForm(FileTypes::dialogCaption(), *form, FileTypes::executeCaption(),
                                              table.dialogValues(), &host);
    // Cancelling the window gives no values and leaves the table untouched.
    if (values.isEmpty())
        return false;
    table.setEntries(FileTypes::entriesFromValues(values));
    return true;
}

} // namespace FileTypesDialog
