/*
 * Runs an import from the command line with no one to answer questions. ToolImportHost prints each
 * duplicate or error question to the error output and answers Stop, declines to show records, and
 * draws a progress line only when the error output is a terminal. ImportRequest::read maps the
 * options to ImportSettings. runImportCommand prepares the run, runs it, closes the progress line,
 * and prints the counts and the skip number to resume from.
 */
#include "app/tool/ImportCommand.h"

#include "app/tool/ToolCommands.h"
#include "app/tool/ToolOptions.h"
#include "import/marc/PieceDecoder.h"
#include "net/TVeskClient.h"

#include <QTextStream>

#include <unistd.h>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;

// What a person would be asked goes to the error output; the run ends there ("stop").
class ToolImportHost : public ImportHost
{
public:
    // isatty is asked once. When the error output is redirected, no progress lines are written, so
    // a log gets no carriage returns.
    explicit ToolImportHost(ToolIo &io) : m_io(io), m_terminal(isatty(STDERR_FILENO) == 1) {}

    RejectionChoice askAboutDuplicate(const QString &text) override { return stopWith(text); }
    RejectionChoice askAboutError(const QString &text) override { return stopWith(text); }
    // No record is shown or edited here; both answers are false.
    bool showRecord(my_record &, const QString &, QString &) override { return false; }
    bool continueAfterShowing() override { return false; }
    // Any open progress line is ended first, so the message starts on its own line instead of
    // after the progress text.
    void showMessage(const QString &message) override
    {
        endProgressLine();
        m_io.err << message << Qt::endl;
    }
    void progress(int percent, int records) override
    {
        if (!m_terminal)
            return;
        // The carriage return goes back to the start of the line, so each call overwrites the
        // previous percentage. The flush shows it without a newline.
        m_io.err << QStringLiteral("\rImport: %1% (%2 rekordów)").arg(percent).arg(records) << Qt::flush;
        m_lineOpen = true;
    }
    void endProgressLine()
    {
        if (m_lineOpen)
            m_io.err << Qt::endl;
        m_lineOpen = false;
    }

private:
    RejectionChoice stopWith(const QString &text)
    {
        QString shown = text;
        // Only the first '|' becomes ": ", so "A|B|C" is shown as "A: B|C".
        shown.replace(shown.indexOf(u'|'), 1, QStringLiteral(": "));
        // Each "\n\r" pair becomes a plain newline for the output stream.
        showMessage(shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n")));
        return RejectionChoice::Stop;
    }

    ToolIo &m_io;
    bool m_terminal;
    // True between a progress write and the newline that ends it.
    bool m_lineOpen = false;
};

} // namespace

QString ImportRequest::read(const ToolOptions &options, const QString &file, ImportRequest &request)
{
    ImportSettings &s = request.settings;
    s.file = file;
    const std::optional<MarcReader::Layout> layout = MarcReader::layoutNamed(options.value(QStringLiteral("layout"), QStringLiteral("iso")));
    if (!layout)
        return QStringLiteral("import: --layout iso, text albo xml");
    s.layout = *layout;
    s.charset.clear(); // the one each record's leader declares
    if (options.has(QStringLiteral("charset"))) {
        // An unknown name maps to an empty choice, which is refused together with the list of
        // known names.
        s.charset = PieceDecoder::importChoiceOf(options.value(QStringLiteral("charset")));
        if (s.charset.isEmpty())
            return QStringLiteral("import: nieznany zestaw znaków ") + options.value(QStringLiteral("charset")) + QStringLiteral(" (znane: ")
                   + PieceDecoder::charsetNames().join(QStringLiteral(", ")) + u')';
    }
    s.kind = options.value(QStringLiteral("kind"), QStringLiteral("U"));
    // The default is U; an empty or longer value is refused.
    if (s.kind.size() != 1)
        return QStringLiteral("import: --kind to jedna litera rodzaju rekordów");
    s.conversionScript = options.value(QStringLiteral("script"));
    s.replacementScript = options.value(QStringLiteral("replace-script"));
    s.logFile = options.value(QStringLiteral("log"));
    s.rejectsFile = options.value(QStringLiteral("rejects"));
    const QStringList duplicates{QStringLiteral("stop"), QStringLiteral("skip"), QStringLiteral("replace"), QStringLiteral("holdings"),
                                 QStringLiteral("renumber")};
    // The position in this list is the stored action, so the order matters: stop 0, skip 1,
    // replace 2, holdings 3, renumber 4. Any unlisted word gives -1.
    s.duplicateAction = int(duplicates.indexOf(options.value(QStringLiteral("duplicates"), QStringLiteral("stop"))));
    if (s.duplicateAction < 0)
        return QStringLiteral("import: --duplicates skip, replace, holdings, renumber albo stop");
    const QStringList errors{QStringLiteral("stop"), QStringLiteral("skip")};
    // As above: stop is 0 and skip is 1.
    s.errorAction = int(errors.indexOf(options.value(QStringLiteral("errors"), QStringLiteral("stop"))));
    if (s.errorAction < 0)
        return QStringLiteral("import: --errors skip albo stop");
    bool numeric = true;
    // Without --skip, numeric stays true and skip is 0. "--skip x" fails toInt and "--skip -3" is
    // negative; both are refused.
    s.skip = options.has(QStringLiteral("skip")) ? options.value(QStringLiteral("skip")).toInt(&numeric) : 0;
    if (!numeric || s.skip < 0)
        return QStringLiteral("import: --skip to liczba rekordów");
    return {};
}

int runImportCommand(const ImportRequest &request, TVeskClient &client, ActCatalogue *catalogue, ToolIo &io)
{
    ToolImportHost host(io);
    ImportRun run(client, catalogue, request.settings, host);
    // When preparation fails, no counts are printed.
    if (!run.prepare())
        return kFailed;
    const ImportCounts counts = run.run();
    // Closes the progress line so the counts start on a fresh line of the terminal.
    host.endProgressLine();
    // The line as it always was, what later versions count after it.
    io.out << QStringLiteral("Odczytano: %1, zapisano: %2, zastąpiono: %3, pominięto na początku: %4, odrzucono: %5, bez zmian: %6, "
                             "zapisano bez niektórych pól: %7")
                  .arg(counts.read)
                  .arg(counts.saved)
                  .arg(counts.replaced)
                  .arg(counts.skipped)
                  .arg(counts.rejected)
                  .arg(counts.unchanged)
                  .arg(counts.incomplete)
           << Qt::endl;
    // Printed only for a damaged file, when record fragments or stray bytes were counted.
    if (counts.fragments > 0 || counts.bytesSkipped > 0)
        io.out << QStringLiteral("Uszkodzony plik: pominięto fragmentów rekordów: %1, bajtów spoza rekordów: %2")
                      .arg(counts.fragments)
                      .arg(counts.bytesSkipped)
               << Qt::endl;
    // Printed even after a stop, so a later run can be given this --skip value.
    io.out << QStringLiteral("Wznowienie: --skip %1").arg(counts.resumeFrom) << Qt::endl;
    // A stopped run or a broken connection gives 1, even though the counts were printed.
    return counts.stopped || client.IsBroken() ? kFailed : kOk;
}
