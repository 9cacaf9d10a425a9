#pragma once

#include "records/gui/my_editor.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

class TLRichEdit;
class my_form;
class my_menu;

// TEXT: a read-only text control showing the lines the host returns for Built with the variable
// (the SHOW programs' output), read as display text of which four commands count: "/" a new line,
// "C" the text colour, "R" the background, "S" bold and italic. A refresh of the name asks again.
class ed_text : public my_editor
{
    Q_OBJECT
public:
    ed_text(QWidget *container, my_record &record, EditorHost &host, QString name, const QRect &rect);
    ~ed_text() override;
    TLRichEdit *edit() const;
    const QString &name() const { return m_name; }
    void refresh(const QString &name) override;

    // Shows display lines in a text control.
    static void showLines(TLRichEdit &edit, const QStringList &lines);

private:
    void ask();
    QString m_name;
    QPointer<TLRichEdit> m_edit;
};

// MENU: a caption or a picture that opens a popup built from the element's definition; an item
// sends Action with its event text (placeholders replaced).
class ed_menu : public my_editor
{
    Q_OBJECT
public:
    ed_menu(const my_menu &item, QWidget *container, my_record &record, EditorHost &host, const QRect &rect,
            QString substitutions);
    ~ed_menu() override;
    QLabel *label() const { return m_label; }
    // The popup, built afresh each time it opens.
    QMenu *buildMenu(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const my_menu &m_item;
    QString m_substitutions;
    QPointer<QLabel> m_label;
};

// FORM: a speed button carrying the glyph (shown only when the glyph could be loaded, disabled for
// a read-only variable) that opens the subform: a tool window built on first use at the element's
// form position, holding the block built with the same substitutions under a root of its own;
// shown modally, its editors are destroyed when it closes and Left is sent with the variable. A
// refresh naming the variable opens the window, or closes it when it is shown; other names go on
// to the subform's editors while they exist.
class ed_form : public my_editor
{
    Q_OBJECT
public:
    ed_form(const my_form &item, QWidget *container, my_record &record, EditorHost &host, const QRect &buttonRect,
            QString name, QString substitutions);
    ~ed_form() override;

    QToolButton *button() const { return m_button; }
    QDialog *window() const { return m_window; }
    // The subform's editors while the window is open.
    my_editor *subform() const { return m_subform.get(); }
    const QString &name() const { return m_name; }
    void open();

    void refresh(const QString &name) override;
    QList<QWidget *> controls() const override;
    bool hasFocus() const override;

private:
    const my_form &m_item;
    QString m_name;
    QString m_substitutions;
    QPointer<QToolButton> m_button;
    QPointer<QDialog> m_window;
    QPointer<QWidget> m_panel;
    std::unique_ptr<my_editor> m_subform;
};
