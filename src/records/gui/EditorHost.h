#pragma once

#include <QChar>
#include <QPixmap>
#include <QString>
#include <QStringList>

class my_record;

// What the form editors ask of the window that shows them (the record edit window, the criteria
// window, the parameter window): where their editing events go, and the settings of their look.
class EditorHost
{
public:
    // The editing events, in the order of their codes; the form programs' SHOW, ENTER, CHANGE,
    // EXIT and HELP sections answer them.
    enum class Event { Built = 0, Entered = 1, Changed = 2, Left = 3, Action = 4 };

    virtual ~EditorHost() = default;

    // The event receiver. For Built the text is the editor's variable; TEXT and PANEL show the
    // lines that come back, other editors ignore them.
    virtual QStringList editorEvent(Event event, my_record &record, const QString &text) = 0;

    virtual double formScale() const { return 1.0; }
    // Negative, as form fonts are given: the character height in pixels at scale 1.
    virtual int baseFontHeight() const { return -11; }
    // Of the server's generation: the character before a number's decimals.
    virtual QChar decimalCharacter() const { return u'.'; }
    // The masked fields' font: name, height and style separated by "/" ("Courier New/-14/B"), or
    // empty for the form's bold font.
    virtual QString lineEditFont() const { return {}; }
    // How far a list's scroll bar goes.
    virtual int listEditorLimit() const { return 999; }
    // A picture of the graphics folder (a glyph, a menu's picture), fetched from the server when
    // it is missing; a null picture when it cannot be had.
    virtual QPixmap picture(const QString &fileName) { Q_UNUSED(fileName); return {}; }
};
