/*
 * Shows a text or formatted report in a read-only QTextEdit and prints it or saves it as RTF.
 * setPlainLines and setDocument both end in fill, which rebuilds the view from m_document. Saving
 * writes m_document with m_font's family and size, while printing prints the view's QTextDocument.
 * The file and printer dialogs sit behind askSaveFile and askPrinter, which the constructor sets
 * and which can be replaced.
 */
#include "reports/kindsgui/TOknoZestawienia.h"

#include "reports/kinds/ReportSaveFolder.h"
#include "reports/kinds/RtfWriter.h"
#include "reports/kinds/TextReport.h"
#include "session/messages/Messages.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

TOknoZestawienia::TOknoZestawienia(const QString &reportFont, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Zestawienie"));
    setModal(true);
    resize(720, 560);
    if (!reportFont.isEmpty()) {
        // reportFont is "family,size": "Courier New,11" gives Courier New at 11 pt; a missing or
        // non-positive size keeps m_font's size.
        m_font.setFamily(reportFont.section(QLatin1Char(','), 0, 0));
        const int size = reportFont.section(QLatin1Char(','), 1, 1).toInt();
        if (size > 0)
            m_font.setPointSize(size);
    }
    m_view = new QTextEdit(this);
    m_view->setReadOnly(true);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    m_view->document()->setDefaultFont(m_font);
    m_print = new QPushButton(QStringLiteral("Drukuj"), this);
    m_save = new QPushButton(QStringLiteral("Zapisz"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    connect(m_print, &QPushButton::clicked, this, &TOknoZestawienia::print);
    connect(m_save, &QPushButton::clicked, this, &TOknoZestawienia::save);

    // The start folder is read when the dialog opens, so a save made in another report window
    // counts.
    askSaveFile = [](QWidget *owner) {
        // Where reports were saved last, or the working folder.
        QFileDialog dialog(owner, QStringLiteral("Zapisz"), ReportSaveFolder::shared().startFolder(), qtSaveFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without a suffix gets ".rtf".
        dialog.setDefaultSuffix(QStringLiteral("rtf"));
        // Cancel or no selection gives an empty name, which save takes as not saving.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };
    askPrinter = [](QPrinter &printer, QWidget *owner) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
}

QString TOknoZestawienia::saveFilter()
{
    return QStringLiteral("Dokumenty RTF (*.rtf)|*.rtf|Wszystkie pliki (*.*)|*.*");
}

QString TOknoZestawienia::qtSaveFilter()
{
    // Every other part of the "name|patterns|" list is a caption that already shows its patterns.
    const QStringList parts = saveFilter().split(QLatin1Char('|'));
    QStringList captions;
    for (int i = 0; i < parts.size(); i += 2)
        captions << parts[i];
    return captions.join(QStringLiteral(";;"));
}

void TOknoZestawienia::setDocument(FormattedText::Document document)
{
    m_document = std::move(document);
    fill();
}

void TOknoZestawienia::setPlainLines(const QStringList &lines)
{
    // Columns lined up with blanks stay lined up only when every character is as wide as the next.
    if (TextReport::linesUpColumns(lines) && !QFontInfo(m_font).fixedPitch()) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // A font sized in pixels, or with no size, reports a non-positive point size, so 10 pt is
        // used instead.
        fixed.setPointSizeF(m_font.pointSizeF() > 0 ? m_font.pointSizeF() : 10);
        m_font = fixed;
        m_view->setLineWrapMode(QTextEdit::NoWrap);
    }
    FormattedText::Document document;
    document.paragraphs.reserve(lines.size());
    for (const QString &line : lines) {
        FormattedText::Paragraph p;
        // An empty line still becomes a paragraph, with no runs, so blank lines keep their place.
        if (!line.isEmpty())
            p.runs.append(FormattedText::Run{line, false, false, 0});
        document.paragraphs.append(std::move(p));
    }
    setDocument(std::move(document));
}

void TOknoZestawienia::fill()
{
    QTextDocument *doc = m_view->document();
    // clear makes a second setDocument replace the content instead of appending to it.
    doc->clear();
    doc->setDefaultFont(m_font);
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    bool first = true;
    for (const FormattedText::Paragraph &p : m_document.paragraphs) {
        QTextBlockFormat block;
        block.setLeftMargin(p.leftIndent);
        block.setTextIndent(p.firstIndent);
        block.setRightMargin(p.rightIndent);
        // A cleared document already holds one block; the first paragraph formats that block
        // instead of adding another, which would leave a blank line at the top.
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        for (const FormattedText::Run &run : p.runs) {
            QTextCharFormat look;
            look.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
            look.setFontItalic(run.italic);
            // A run size of 0 keeps the document's default size.
            if (run.size > 0)
                look.setFontPointSize(run.size);
            cursor.insertText(run.text, look);
        }
    }
    cursor.endEditBlock();
    m_view->moveCursor(QTextCursor::Start);
}

bool TOknoZestawienia::saveRtf(const QString &fileName) const
{
    // pointSize is -1 for a pixel-sized font, so 10 is used then.
    return RtfWriter::save(fileName, m_document, m_font.family(), m_font.pointSize() > 0 ? m_font.pointSize() : 10);
}

void TOknoZestawienia::printTo(QPrinter &printer) const
{
    m_view->document()->print(&printer);
}

void TOknoZestawienia::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Without an askPrinter, nothing is printed.
    if (askPrinter && askPrinter(printer, this))
        printTo(printer);
}

void TOknoZestawienia::save()
{
    const QString file = askSaveFile ? askSaveFile(this) : QString();
    if (file.isEmpty())
        return;
    // The folder is remembered only after the RTF was written.
    if (!saveRtf(file))
        Messages::showError(QStringLiteral("Błąd zapisu do pliku ") + file);
    else
        ReportSaveFolder::shared().remember(file);
}
