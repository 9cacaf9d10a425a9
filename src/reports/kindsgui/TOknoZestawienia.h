#pragma once

#include "reports/kinds/FormattedText.h"

#include <QDialog>
#include <QFont>
#include <functional>

class QPrinter;
class QPushButton;
class QTextEdit;

// The report window "Zestawienie": a read-only rich text with vertical scrolling, "Drukuj"
// (the print dialog, then the whole text) and "Zapisz" (an RTF file). Plain text ("TEXT") is a
// document whose every line is a paragraph; formatted text ("FORMAT") keeps its paragraphs,
// indents and runs.
class TOknoZestawienia : public QDialog
{
    Q_OBJECT
public:
    // reportFont: the report font of "ZESTAWIENIA" ("family,size"), empty for the default.
    explicit TOknoZestawienia(const QString &reportFont, QWidget *parent = nullptr);

    static QString saveFilter();   // "Dokumenty RTF (*.rtf)|*.rtf|Wszystkie pliki (*.*)|*.*"
    static QString qtSaveFilter(); // the same in the form the file dialog takes

    void setDocument(FormattedText::Document document);
    // A plain text; one that lines up columns with blanks is shown, printed and saved in a
    // fixed-pitch font (the report font's size) and not wrapped.
    void setPlainLines(const QStringList &lines);
    const QFont &textFont() const { return m_font; }
    const FormattedText::Document &document() const { return m_document; }

    // Writes the shown text as RTF; false when the file cannot be written.
    bool saveRtf(const QString &fileName) const;
    void printTo(QPrinter &printer) const;

    QTextEdit *view() const { return m_view; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *saveButton() const { return m_save; }

    // How the buttons ask: replaced by tests. askSaveFile gives the chosen name (empty: none);
    // askPrinter sets up the printer and says whether to print.
    std::function<QString(QWidget *)> askSaveFile;
    std::function<bool(QPrinter &, QWidget *)> askPrinter;

private:
    void fill();
    void print();
    void save();

    FormattedText::Document m_document;
    QFont m_font;
    QTextEdit *m_view = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_save = nullptr;
};
