/*
 * Reads a form description, a record file and optional form programs, builds the editors over the
 * record in a scrolling main window, then either runs the event loop or grabs one picture of the
 * window. The FormProgramsHost gets the compiled programs and the kind; its callbacks send
 * messages and field errors to standard error and the status bar. After the window is done, the
 * record's changes text goes to standard output. A form with no root or an unreadable record stops
 * with status 1 at once, while program errors only turn the final status into 1.
 */
#include "app/viewer/FormViewer.h"

#include "act/ActCompiler.h"
#include "app/tool/ToolRecordText.h"
#include "records/form/FormDescription.h"
#include "records/gui/EditorBuilder.h"
#include "records/gui/FormProgramsHost.h"
#include "records/model/my_record.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QMainWindow>
#include <QStatusBar>
#include <QTextStream>

#include <cstdio>

namespace {

void complain(const QString &text)
{
    // qPrintable converts with the local 8-bit encoding, unlike the UTF-8 stream used for standard
    // output below.
    std::fputs(qPrintable(text + u'\n'), stderr);
}

std::optional<QString> readText(const QString &fileName)
{
    QFile file(fileName);
    // For "-" the QFile wraps the already open standard input stream instead of opening a file by
    // name.
    const bool opened = fileName == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        complain(QStringLiteral("Brak pliku \"") + fileName + u'"');
        return std::nullopt;
    }
    // The bytes are always decoded as UTF-8, whatever the file holds.
    return QString::fromUtf8(file.readAll());
}

// Form programs written by hand are UTF-8 as a rule; the working file is Windows-1250 with
// escapes.
Act::Sections readPrograms(const QString &fileName, bool &failed)
{
    // Every message the compiler reports through this sink sets the flag, so any message makes the
    // exit status 1 even though the window still opens.
    const auto sink = [&failed](const QString &message) {
        failed = true;
        complain(message);
    };
    // An escaped Windows-1250 file is read and compiled by compileEventFile itself; any other file
    // is read here as UTF-8 and split into script lines first.
    if (FormDescription::fileTextOf(fileName) == FormDescription::FileText::EscapedAnsi)
        return Act::compileEventFile(fileName, sink);
    const std::optional<QString> text = readText(fileName);
    // An unreadable program file gives empty sections, so the form still opens without programs.
    if (!text) {
        failed = true;
        return {};
    }
    return Act::compileEventLines(Act::splitScriptLines(*text), fileName, sink);
}

} // namespace

int runFormViewer(const FormViewerRequest &request)
{
    // The parse messages are printed whatever their kind; only a missing root ends the run.
    const ParsedForm form = FormDescription::parseFile(request.form, FormDescription::fileTextOf(request.form));
    if (!form.messages.empty())
        complain(FormDescription::renderMessages(form.messages).trimmed());
    if (!form.root)
        return 1;
    const std::optional<QString> recordText = readText(request.record);
    if (!recordText)
        return 1;
    my_record record = my_record::parse_transfer_text(ToolRecordText::fromFile(*recordText));

    bool programsFailed = false;
    // Without --act the sections stay empty and programsFailed stays false.
    const Act::Sections programs = request.programs.isEmpty() ? Act::Sections() : readPrograms(request.programs, programsFailed);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Formularz ") + request.form);
    // The scroll area is parented to the window, and the page becomes the area's child through
    // setWidget, so the window owns both.
    auto *area = new QScrollArea(&window);
    auto *page = new QWidget;
    area->setWidget(page);
    window.setCentralWidget(area);
    FormProgramsHost host(programs, request.kind);
    host.onMessage = [&window](const QString &message) {
        complain(message);
        window.statusBar()->showMessage(message);
    };
    // The edit window's error pane, as a status line: the errors the programs tied to fields.
    host.onErrors = [&window](const my_record &checked) {
        QStringList shown;
        for (const my_error &error : checked.errors())
            shown << error.field_spec + QStringLiteral(": ") + error.shown_message();
        window.statusBar()->showMessage(shown.join(QStringLiteral("; ")));
    };
    // The host needs the built root to reach the editors, hence setRoot right after buildRoot.
    auto root = EditorBuilder::buildRoot(*form.root, page, record, host);
    host.setRoot(root.get());
    // Example: children ending at right 394 and bottom 294 give a 399x299 page and a 429x349
    // window, capped at 1000x760.
    const QRect used = page->childrenRect();
    page->resize(used.right() + 5, used.bottom() + 5);
    window.resize(std::min(page->width() + 30, 1000), std::min(page->height() + 50, 760));
    window.show();
    root->focusFirst();

    int status = programsFailed ? 1 : 0;
    if (request.screenshot.isEmpty()) {
        QApplication::exec();
        // store writes the editors' contents back into the record; the screenshot path never calls
        // it.
        root->store();
    } else {
        // One pass of events lets the window lay out and paint before it is grabbed.
        QApplication::processEvents();
        if (!window.grab().save(request.screenshot))
            status = 1;
    }
    // The editors go before the output, while the host and the window still exist.
    root.reset();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const QString changes = record.changes_text();
    // changes_text separates variables with '\r'; empty pieces are skipped.
    for (const QString &line : changes.split(u'\r', Qt::SkipEmptyParts)) {
        // The form programs' technical variables (a dynamic part's entries) change nothing in
        // the record, as they do not make it count as modified.
        if (!line.section(u'=', 0, 0).contains(u'#'))
            out << line << Qt::endl;
    }
    return status;
}
