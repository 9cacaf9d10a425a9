// The parameter window as the main window's areas ask their values in it.
#include "app/katalog/controllers/ParameterForms.h"

#include "app/katalog/MainWindowContext.h"
#include "app/katalog/controllers/AreaServices.h"
#include "act/ActCompiler.h"
#include "records/form/FormDescription.h"
#include "records/gui/ParameterProgramsHost.h"
#include "records/gui/TOknoParametrow.h"
#include "session/CatalogueSession.h"
#include "session/messages/Messages.h"

#include <QPushButton>

ParameterForms::ParameterForms(MainWindowContext &context, RecordEditing &editing) : m_context(context), m_editing(editing)
{
}

QString ParameterForms::ask(const QString &caption, const QString &description, const QString &action, const QString &programName,
                            const QString &buttonCaption, const QString &initialValues, int *sortChoice)
{
    // The description is copied because replace() changes the string in place; carriage returns
    // become newlines so that CR-separated text parses as lines.
    QString lines = description;
    const ParsedForm form = FormDescription::parseText(lines.replace(u'\r', u'\n'));
    // A description that does not parse gives an empty result, the same as a cancel, after its
    // messages have been shown.
    if (!form.root) {
        Messages::showError(FormDescription::renderMessages(form.messages).trimmed());
        return {};
    }
    // An empty action gives no form programs, and the compiler is never called.
    QString program = action;
    const Act::Sections sections =
        program.isEmpty() ? Act::Sections()
                          : Act::compileEventLines(Act::splitScriptLines(program.replace(u'\r', u'\n')), programName,
                                                   [](const QString &message) { Messages::showError(message); });
    // The host is declared before the window, so it outlives the window that holds a pointer to
    // it.
    ParameterProgramsHost host(sections);
    TOknoParametrow window(m_context.dialogParent());
    host.pressExecute = [&window] { window.executeButton()->click(); };
    host.onMessage = [](const QString &message) { Messages::showInformation(message); };
    // Form service requests are answered by the editing area against the editors of this window.
    host.external = [this, &window](const QString &request) { return m_editing.formServices(request, window.editors()); };
    const vesk_files *catalogue = m_context.session().catalogue();
    const QStringList keys = catalogue ? catalogue->description().sortOrders : QStringList();
    // The sort choice is shown only when the caller passed a pointer and the catalogue has sort
    // orders.
    const bool sorting = sortChoice && !keys.isEmpty();
    if (sorting)
        window.showSortChoice(keys, *sortChoice - 1); // its index counts the keys only
    const QString values = window.runWithForm(caption, *form.root, buttonCaption, initialValues, &host);
    // The choice is written back only when the window was confirmed, meaning the values are not
    // empty.
    if (sorting && !values.isEmpty())
        *sortChoice = window.sortChoice();
    return values;
}
