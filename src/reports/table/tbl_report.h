#pragma once

#include "reports/table/ReportDescription.h"
#include "reports/table/ReportGeometry.h"
#include "reports/table/ReportPagination.h"
#include "reports/table/my_report.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>

// A table report: a description that lays out data rows on pages. It draws a page's sections on
// the canvas it is given; the page loop (printing, PDF, the preview) lives with the callers.
class tbl_report : public my_report
{
public:
    tbl_report(ReportDescription description, QStringList rows);

    void print_header(int group, int page) override;
    void print_line(int row) override;
    void print_footer(int group, int page, bool lastPage) override;
    double report_width() const override { return m_description.width; }
    double page_height() const override;
    bool ends_group(int row) const override;

    const ReportDescription &description() const { return m_description; }
    const QStringList &rows() const { return m_rows; }

    // Pictures of "IMG" elements are looked up in this folder.
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }
    // The family every text uses unless its element names one ("FONT="); empty: the canvas's.
    void setBaseFont(const QString &family) { m_baseFamily = family; }
    QString baseFont() const { return m_baseFamily; }
    // Printed under each printed page in small type; empty: none.
    void setPageNote(const QString &note) { m_pageNote = note; }
    QString pageNote() const { return m_pageNote; }
    // The time "%D" and "%T" show; fixed for a whole run so every page agrees.
    void setNow(const QDateTime &now) { m_now = now; }

    // Messages about the description (a missing word, a bad macro, a bar code the painter
    // refuses). Each distinct message is given once per report, not once per row.
    std::function<void(const QString &)> onMessage;

    // Sets the scale, origin and rows per page for a printed page or for the screen.
    void useGeometry(const ReportGeometry &geometry);
    int rowsPerPage() const { return m_rowsPerPage; }
    // The pages at the current rows per page.
    const QList<ReportPage> &pages();

    // Draws one page (header, its rows, footer) from the current origin.
    void drawPage(const ReportPage &page);

private:
    void drawSection(const ReportSection &section, int row, int page, bool first, bool last);
    class ElementWords;
    void drawElement(const ElementWords &words, QStringView row, int page);
    void drawText(const ElementWords &words, QStringView row, int page, QPointF origin);
    // A number word of an element: literal, or "&" name for the row's value.
    static double elementNumber(const QString &word, QStringView row);
    // A macro expression expanded for the row and page; a problem is reported once.
    QString expand(const QString &expression, QStringView row, int page);
    void message(const QString &text);

    ReportDescription m_description;
    QStringList m_rows;
    QString m_folder;
    QString m_baseFamily;
    QString m_pageNote;
    QDateTime m_now = QDateTime::currentDateTime();
    int m_rowsPerPage = 100;
    int m_pageNumber = 1; // of the page being drawn, for "%P" in its rows
    // The row the header's and footer's "&" values come from: the page's first row for its header,
    // the last row drawn for its footer (where a report puts its running totals).
    int m_currentRow = 0;
    QList<ReportPage> m_pages;
    bool m_pagesValid = false;
    QSet<QString> m_messagesGiven;
    // The words of every element line of the header, the line section and the footer, split once.
    std::array<QList<QStringList>, 3> m_words;
};

// Whether an element line with a page condition (" FIRST", " LAST", " NOFIRST", " NOLAST",
// " OTHER", the first found in that order deciding) is drawn on a page.
bool reportConditionHolds(const QString &line, bool firstPage, bool lastPage);
