// katalog-viewer: opens a catalogue and shows its indexes in the browser, for developers who want
// to page through what a server sends; with --form, a form description over a record, for
// administrators who try a form before they install it. With --screenshot it draws the window
// into a PNG file and ends, so that a test or a person can look at it without a screen.
#include "app/tool/ToolOptions.h"
#include "app/viewer/FormViewer.h"
#include "app/viewer/ViewerWindow.h"

#include "browse/gui/EntryActions.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/PictureCache.h"
#include "session/catalogue/vesk_files.h"
#include "net/TVeskClient.h"
#include "session/ProgramPaths.h"
#include "session/gui/SessionGui.h"
#include "session/messages/Messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

// The browser's own pictures (button glyphs, check marks) go into the picture folder beside the
// pictures the server sends, unless they are there already.
void providePictures(const QString &folder)
{
    // mkpath also creates missing parent folders; its result is not checked.
    QDir().mkpath(folder);
    // The bundled pictures sit in the folder ProgramPaths derives from the executable's own
    // location.
    const QDir bundled(ProgramPaths::picturesFolder(ProgramPaths::programFolder(QCoreApplication::applicationFilePath())));
    for (const QString &name : bundled.entryList({QStringLiteral("*.bmp")}, QDir::Files))
        if (!QFile::exists(QDir(folder).filePath(name)))
            QFile::copy(bundled.filePath(name), QDir(folder).filePath(name));
}

} // namespace

int main(int argc, char **argv)
{
    // A screenshot needs no display: without a platform chosen, the window is drawn off screen.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--screenshot") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication reads QT_QPA_PLATFORM when it is constructed, so the loop above must run first
    // on the raw arguments; its prefix match also catches "--screenshot=FILE", and a variable
    // already set, even empty, is left alone.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("katalog-viewer"));
    SessionGui::installPolishTexts();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the indexes of a catalogue in the index browser."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("address"), QStringLiteral("host:port, or an HTTPS address"));
    const QCommandLineOption index(QStringLiteral("index"), QStringLiteral("The index to show (label or short name)."),
                                   QStringLiteral("name"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("The display format's number."),
                                    QStringLiteral("number"));
    const QCommandLineOption working(QStringLiteral("working-folder"),
                                     QStringLiteral("Where fetched pictures and files go."), QStringLiteral("folder"));
    const QCommandLineOption caFile(QStringLiteral("ca-file"), QStringLiteral("Certificates to trust (HTTPS)."),
                                    QStringLiteral("file"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Draw the window into this PNG file and end."),
                                        QStringLiteral("file"));
    const QCommandLineOption pageDowns(QStringLiteral("page-down"),
                                       QStringLiteral("Page down this many times before the screenshot."),
                                       QStringLiteral("count"));
    const QCommandLineOption cellHeight(QStringLiteral("cell-height"), QStringLiteral("Height of the cells (default 60)."),
                                        QStringLiteral("pixels"));
    const QCommandLineOption form(QStringLiteral("form"), QStringLiteral("Show this form description over --record."),
                                  QStringLiteral("file"));
    const QCommandLineOption recordFile(QStringLiteral("record"),
                                        QStringLiteral("The record for --form: name=value lines as katalog-tool record prints them."),
                                        QStringLiteral("file"));
    const QCommandLineOption act(QStringLiteral("act"), QStringLiteral("The form programs that answer the form's events."),
                                 QStringLiteral("file"));
    const QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("What the form programs read as REKORD."),
                                  QStringLiteral("kind"));
    parser.addOptions({index, format, working, caFile, screenshot, pageDowns, cellHeight, form, recordFile, act, kind});
    // process ends the program itself on --help or on an option it cannot read.
    parser.process(app);

    if (parser.isSet(form)) {
        // The form mode takes no address and needs --record; otherwise the help text goes to the
        // error output with status 2.
        if (!parser.isSet(recordFile) || !parser.positionalArguments().isEmpty()) {
            std::fputs(qPrintable(parser.helpText()), stderr);
            return 2;
        }
        // The values follow FormViewerRequest's field order: form, record, programs, kind,
        // screenshot; an option not given yields an empty string, so without --act no programs are
        // read.
        return runFormViewer({parser.value(form), parser.value(recordFile), parser.value(act), parser.value(kind),
                              parser.value(screenshot)});
    }

    ServerAddress address;
    // Exactly one address must be given, and it must parse.
    if (parser.positionalArguments().size() != 1 || !ServerAddress::parse(parser.positionalArguments().front(), address)) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    // A screenshot run installs no message windows, so errors are reported without waiting for
    // anyone.
    const bool unattended = parser.isSet(screenshot);
    if (!unattended)
        SessionGui::installMessageWindows();

    // Without --working-folder fetched files go to the user's cache location.
    const QString workingFolder =
        parser.isSet(working) ? parser.value(working)
                              : QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString pictureFolder = QDir(workingFolder).filePath(QStringLiteral("pictures"));
    // The picture folder is prepared and given to the cache before the catalogue opens.
    providePictures(pictureFolder);
    PictureCache::instance().setFolder(pictureFolder);

    vesk_files catalogue;
    vesk_files::OpenArguments arguments;
    arguments.address = address.host;
    arguments.port = address.port;
    arguments.callbacks.error = [](const QString &text) { Messages::showError(text); };
    arguments.callbacks.message = [](const QString &text) { Messages::showInformation(text); };
    arguments.identification = QStringLiteral("version=Kviewer");
    arguments.caFile = parser.value(caFile);
    catalogue.open(arguments);
    // When opening fails, the catalogue's error text is shown and the program ends with status 1.
    if (!catalogue.ready()) {
        Messages::showError(catalogue.errorText());
        return 1;
    }
    if (catalogue.client())
        PictureCache::instance().setFetcher(EntryActions::serverPictures(*catalogue.client()));

    // A --cell-height that is not a number gives 0 through toInt.
    ViewerWindow window(catalogue, workingFolder, parser.isSet(cellHeight) ? parser.value(cellHeight).toInt() : 60);
    SessionGui::installProgressWindow(&window);
    // The format is set before the index, so the index the window shows is built under the chosen
    // selector.
    if (parser.isSet(format))
        window.setFormat(parser.value(format).toInt());
    // An index the catalogue lacks is reported and ends the program with status 1.
    if (parser.isSet(index) && !window.showIndex(parser.value(index))) {
        Messages::showError(QStringLiteral("Brak indeksu ") + parser.value(index));
        return 1;
    }
    window.show();
    // Interactive runs end with the event loop's status.
    if (!unattended)
        return QApplication::exec();

    // Events are processed so that the browser is laid out before paging; without --page-down the
    // count is 0 and no paging happens.
    QApplication::processEvents();
    for (int i = 0; i < parser.value(pageDowns).toInt(); ++i)
        window.browser()->page_down();
    QApplication::processEvents();
    // Status 0 only when the PNG file was written.
    return window.grab().save(parser.value(screenshot)) ? 0 : 1;
}
