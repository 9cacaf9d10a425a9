#pragma once

#include "records/gui/my_editor.h"

#include <QPointer>

#include <QScrollBar>
#include <QTabWidget>
class my_formular;
class my_list;
class my_tabs;

// TABS: a page control with its tabs along the right-hand edge, one page a caption, each page's
// group built into a borderless scroll box filling it. Showing a page gives the focus to its first
// editor; "focus first" acts on the page shown. An editor that takes the focus (a refresh, a caret
// placed) brings its page to the front, so that the focus never goes to a field nobody sees.
class ed_tabs : public my_editor
{
    Q_OBJECT
public:
    ed_tabs(const my_tabs &item, QWidget *container, my_record &record, EditorHost &host, const QRect &rect,
            const QString &substitutions);
    ~ed_tabs() override;
    QTabWidget *pages() const { return m_pages; }
    bool focusFirst() override;
    void refresh(const QString &name) override;
    bool setCaret(const QString &name, int position) override;

private:
    // The page whose editors bind the variable, or -1.
    int pageOf(const QString &name) const;
    // Shows the page without giving the focus to its first editor (the caller places it).
    void showPage(int page);

    QPointer<QTabWidget> m_pages;
    bool m_quietly = false;
};

// LIST: the element's block is a row template, built once for each visible row with the list's
// placeholder standing for that row's occurrence (the first shown one, then one more a row). A
// scroll bar at the right moves through the occurrences up to the host's limit; green bars above
// and below it show that occurrences lie before or after the shown ones (a click goes to the first
// or the last); the wheel moves one occurrence at a time when the focused row does not take it; a
// right click on the scroll bar asks for a text and goes to the next occurrence that holds it.
class ed_list : public my_editor
{
    Q_OBJECT
public:
    ed_list(const my_list &item, QWidget *container, my_record &record, EditorHost &host, const QRect &rect,
            const QString &substitutions);
    ~ed_list() override;

    int firstShown() const { return m_first; }
    int rows() const { return m_rows; }
    // Shows the rows from this occurrence on (held in 1 .. the host's limit).
    void showFrom(int occurrence);
    QScrollBar *scrollBar() const { return m_scrollBar; }
    QWidget *upperBar() const { return m_upper; }
    QWidget *lowerBar() const { return m_lower; }
    // The first and the last occurrence the record holds of the template's variables (0: none).
    int firstOccurrence() const;
    int lastOccurrence() const;
    // Moves to the first occurrence after the shown first one where a template variable holds the
    // text (a wildcard pattern, case ignored); false when none does.
    bool searchFrom(const QString &text);

    void refresh(const QString &name) override;
    bool wheel(int notches) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRows();
    void showBars();
    QStringList templateNames() const;

    const my_list &m_item;
    QString m_substitutions;
    QRect m_rect;
    int m_rows = 1;
    int m_rowHeight = 20;
    int m_first = 1;
    QList<QPointer<QWidget>> m_panels;
    QPointer<QScrollBar> m_scrollBar;
    QPointer<QWidget> m_upper;
    QPointer<QWidget> m_lower;
};
