/*
 * Previews a tbl_report one page at a time, with buttons to step through pages, print and save.
 * While the report lays out, renders, prints or saves, its messages go into m_pendingMessages;
 * showMessages() shows them after each action. Printing and saving lay the report out for paper or
 * a file, so each of them is followed by a return to the screen geometry. The window takes its
 * position, size and maximized state from the ProgramSettings::ReportWindow it refers to and
 * writes them back when it closes, so that object must outlive the window.
 */
#include "reports/gui/TForm2.h"

#include "reports/gui/ReportPrinters.h"
#include "reports/kinds/ReportSaveFolder.h"
#include "reports/render/ReportImageSavers.h"
#include "reports/render/ReportRendering.h"
#include "reports/table/ReportGeometry.h"
#include "reports/table/ReportSavers.h"
#include "reports/table/tbl_report.h"
#include "session/messages/Messages.h"
#include "session/widgets/BusyCursor.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// "Caption|*.ext" as a file dialog's filter, "Caption (*.ext)".
QString dialogFilter(const QString &filter)
{
    // Keeps the caption before the first '|' and puts everything after it in parentheses. For
    // example, "Bitmap|*.bmp" becomes "Bitmap (*.bmp)".
    return filter.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" (") + filter.section(QLatin1Char('|'), 1) + QLatin1Char(')');
}

QString extensionOf(const QString &filter)
{
    // Takes the text after the first "*." up to the next ')'. For example, "Bitmap (*.bmp)" gives
    // "bmp".
    return filter.section(QStringLiteral("*."), 1).section(QLatin1Char(')'), 0, 0);
}

} // namespace

TForm2::TForm2(std::unique_ptr<tbl_report> report, ProgramSettings::ReportWindow &window, const QString &reportFont,
               const Options &options, QWidget *parent)
    : QWidget(parent, Qt::Window), m_report(std::move(report)), m_window(window), m_options(options)
{
    // The window deletes itself, and the report it owns, when it is closed, so no caller may keep
    // a pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Przygotowanie zestawienia"));
    // Only the family name before the first comma is used: "Arial,10" gives "Arial".
    if (!reportFont.isEmpty())
        m_report->setBaseFont(reportFont.section(QLatin1Char(','), 0, 0));
    // The lambda captures this. Messages are only queued here and shown after the current action,
    // so none interrupts layout or rendering.
    m_report->onMessage = [this](const QString &text) { m_pendingMessages << text; };
    m_report->useGeometry(ReportGeometry::forScreen(m_report->description()));

    // The bitmap saver reads m_image when it saves, so it saves the page shown at that moment. The
    // savers' order is the order of the dialog's filters, with the bitmap first to match the
    // default suffix "bmp".
    m_savers.push_back(std::make_unique<save_as_bitmap>([this] { return m_image; }));
    m_savers.push_back(std::make_unique<save_as_vesk>());
    m_savers.push_back(std::make_unique<save_as_csv>());
    m_savers.push_back(std::make_unique<save_as_tab>());
    m_savers.push_back(std::make_unique<save_as_pdf>(m_report->baseFont()));

    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_print = button(QStringLiteral("Drukuj"));
    m_save = button(QStringLiteral("Zapisz"));
    m_save->setVisible(m_options.withSave);
    buttons->addSpacing(12);
    m_first = button(QStringLiteral("|<"));
    m_previous = button(QStringLiteral("<<"));
    m_next = button(QStringLiteral(">>"));
    m_last = button(QStringLiteral(">|"));
    for (QPushButton *b : {m_first, m_previous, m_next, m_last})
        b->setFixedWidth(40);
    buttons->addStretch();
    m_gauge = new QProgressBar(this);
    m_gauge->setMaximumWidth(200);
    m_gauge->setTextVisible(false);
    m_gauge->hide();
    buttons->addWidget(m_gauge);
    layout->addLayout(buttons);

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setWidget(m_picture);
    layout->addWidget(m_scroll, 1);

    connect(m_print, &QPushButton::clicked, this, &TForm2::print);
    connect(m_save, &QPushButton::clicked, this, &TForm2::save);
    // The page buttons rely on showPage() clamping the index, so going past either end just shows
    // the first or last page again.
    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });

    // save() asks for a file through this replaceable hook. By default it is the file dialog.
    askSaveFile = askWithDialog;
    // The saved size is raised to at least 200 × 150, so a zero or tiny stored size still gives a
    // usable window.
    setGeometry(m_window.x, m_window.y, qMax(200, m_window.width), qMax(150, m_window.height));
    if (m_window.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    showPage(0);
}

TForm2::~TForm2() = default;

int TForm2::pageCount() const
{
    return int(m_report->pages().size());
}

void TForm2::showPage(int index)
{
    const QList<ReportPage> &pages = m_report->pages();
    // With no pages nothing is rendered, and m_page keeps its value.
    if (pages.isEmpty())
        return;
    m_page = qBound(0, index, int(pages.size()) - 1);
    // A range of 0 .. 0 makes the progress bar an indicator that moves without a known amount.
    m_gauge->setRange(0, 0);
    m_gauge->show();
    {
        BusyCursor busy;
        m_image = ReportRendering::screenPage(*m_report, pages[m_page], m_report->baseFont());
    }
    m_gauge->hide();
    m_picture->setPixmap(QPixmap::fromImage(m_image));
    m_picture->resize(m_image.size());
    setWindowTitle(m_report->title);
    updateButtons();
    showMessages();
}

void TForm2::updateButtons()
{
    const QList<ReportPage> &pages = m_report->pages();
    // The buttons go by row numbers, which count from 1, not by the page index. For example, with
    // 50 rows, a page ending at row 50 turns off ">>" and ">|".
    const bool atStart = pages.isEmpty() || pages[m_page].firstRow == 1;
    const bool rowsFollow = !pages.isEmpty() && pages[m_page].lastRow < m_report->rows().size();
    m_first->setEnabled(!atStart);
    m_previous->setEnabled(!atStart);
    m_next->setEnabled(rowsFollow);
    m_last->setEnabled(rowsFollow);
}

void TForm2::showMessages()
{
    // The queue is emptied before anything is shown, so a message that arrives while a message box
    // is open waits for the next call.
    const QStringList messages = std::exchange(m_pendingMessages, {});
    for (const QString &text : messages)
        Messages::showError(text);
}

void TForm2::print()
{
    ReportPrinters &printers = ReportPrinters::instance();
    // With a printer named in the options there is no dialog; printOn() prints the whole report
    // there.
    if (!m_options.printer.isEmpty())
        printers.printOn(*m_report, m_options.printer, m_options.printerSettingsFile, QStringLiteral("Brak drukarki"));
    else
        printers.printWithDialog(*m_report, this);
    showMessages();
    // Printing lays the report out for paper; the preview goes on at its own scale.
    m_report->useGeometry(ReportGeometry::forScreen(m_report->description()));
}

QStringList TForm2::saveFilters() const
{
    QStringList filters;
    for (const auto &saver : m_savers)
        filters << saver->filter;
    return filters;
}

bool TForm2::saveAs(const QString &fileName, const QString &filter)
{
    // The saver is found by the exact text of its filter. An unknown filter returns false without
    // any message.
    for (const auto &saver : m_savers) {
        if (saver->filter != filter)
            continue;
        QString error;
        // The lambda limits the busy cursor to the save itself, so it is gone before any message
        // box opens.
        const bool saved = [&] {
            BusyCursor busy;
            return saver->save(*m_report, fileName, &error);
        }();
        // The screen geometry comes back even when the save failed, because the saver may already
        // have laid the report out again.
        m_report->useGeometry(ReportGeometry::forScreen(m_report->description()));
        showMessages();
        if (!saved)
            Messages::showError(error);
        return saved;
    }
    return false;
}

std::optional<TForm2::SaveChoice> TForm2::askWithDialog(QWidget *parent, const QString &start, const QStringList &filters)
{
    QStringList shown;
    for (const QString &filter : filters)
        shown << dialogFilter(filter);
    QFileDialog dialog(parent, QStringLiteral("Zapisz"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(shown);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    const QFileInfo startAt(start);
    // A relative start path leaves the dialog's own directory and preselects only the file name.
    if (startAt.isAbsolute())
        dialog.setDirectory(startAt.absolutePath());
    dialog.selectFile(startAt.fileName());
    // Picking another filter changes the suffix added to a bare name. For example, choosing the
    // PDF filter makes "raport" become "raport.pdf" if that filter's pattern is "*.pdf".
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        dialog.setDefaultSuffix(extensionOf(filter));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // A filter that is not found gives -1, and that is taken as the first filter.
    return SaveChoice{dialog.selectedFiles().first(), int(qMax<qsizetype>(0, shown.indexOf(dialog.selectedNameFilter())))};
}

void TForm2::save()
{
    const QStringList filters = saveFilters();
    // The dialog starts where reports were saved last, or in the working folder.
    const std::optional<SaveChoice> choice = askSaveFile(this, ReportSaveFolder::shared().startPath(QStringLiteral("raport")), filters);
    if (!choice)
        return;
    // The folder is remembered only after a successful save, so a failed attempt does not move the
    // next dialog's start.
    if (saveAs(choice->fileName, filters.value(qBound(0, choice->filter, int(filters.size()) - 1))))
        ReportSaveFolder::shared().remember(choice->fileName);
}

void TForm2::closeEvent(QCloseEvent *event)
{
    m_window.maximized = isMaximized();
    // A maximized window keeps its earlier stored size, so the next window opens restored at that
    // size.
    if (!isMaximized()) {
        m_window.x = geometry().x();
        m_window.y = geometry().y();
        m_window.width = geometry().width();
        m_window.height = geometry().height();
    }
    QWidget::closeEvent(event);
}
