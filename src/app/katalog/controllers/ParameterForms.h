#pragma once

// The parameter window over a form description and its form programs, as the main window's areas
// ask their user for values with it: a criterion's parameters, a report's, a program's and an
// account program's. Its form programs reach the form services through the editing area.
#include <QString>

class MainWindowContext;
class RecordEditing;

class ParameterForms
{
public:
    ParameterForms(MainWindowContext &context, RecordEditing &editing);

    // The values text as the window gave it: empty when cancelled or when the description cannot
    // be read (which is said). With `sortChoice` the window also offers the catalogue's sort
    // orders, starting at that choice, and a confirmed window leaves its choice there.
    QString ask(const QString &caption, const QString &description, const QString &action, const QString &programName,
                const QString &buttonCaption, const QString &initialValues, int *sortChoice = nullptr);

private:
    MainWindowContext &m_context;
    RecordEditing &m_editing;
};
