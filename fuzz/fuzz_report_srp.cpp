// Feeds arbitrary bytes to the reader of report files (SRP): read from a file as a saved report
// is, split into description and rows, then the report built from them is saved as SRP, CSV and
// tab-separated text. The description must end at the first "[END]" line and hold no other, the
// rows hold no empty line; the saved SRP must read back (its lines decoded and split again) to the
// same description and rows, and the CSV and tab-separated forms take one line a row and one for
// their heading. Lines holding a line break or an ESC "U" of their own are only read and saved: the
// escaped form cannot carry them back unchanged.
#include "net/WireText.h"
#include "reports/table/ReportDescription.h"
#include "reports/table/ReportFiles.h"
#include "reports/table/ReportSavers.h"
#include "reports/table/tbl_report.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

const QString kEnd = QStringLiteral("[END]");

// Lines that the escaped form writes and reads back as they are: no line break inside, and no
// ESC "U" that a second reading would take for an escape.
bool travelsAsItIs(const QStringList &lines)
{
    for (const QString &line : lines)
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))
            || line.contains(QLatin1String("\x1bU")))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    require(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("zestawienie.srp"));
    {
        QFile file(fileName);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }

    QStringList description;
    QStringList rows;
    QString error;
    require(ReportFiles::readSrp(fileName, &description, &rows, &error));
    // The description ends at its first "[END]" line, blanks around it allowed.
    qsizetype end = -1;
    for (qsizetype i = 0; i < description.size() && end < 0; ++i)
        if (description[i].trimmed() == kEnd)
            end = i;
    require(end < 0 || end == description.size() - 1);
    require(end >= 0 || rows.isEmpty());
    require(!rows.contains(QString()));

    tbl_report report(ReportDescription::parse(description), rows);
    const QByteArray srp = ReportFileForms::srp(report);
    const QByteArray csv = ReportFileForms::csv(report);
    const QByteArray tab = ReportFileForms::tab(report);

    const QStringList all = description + rows;
    if (!travelsAsItIs(all))
        return 0;
    QStringList lines;
    for (const QByteArray &line : srp.split('\n'))
        lines << EscapedAnsi::decode(line.endsWith('\r') ? line.chopped(1) : line);
    require(lines.last().isEmpty()); // after the last CR LF
    lines.removeLast();
    require(lines == all);
    QStringList descriptionAgain;
    QStringList rowsAgain;
    ReportFiles::splitSrp(lines, &descriptionAgain, &rowsAgain);
    require(descriptionAgain == description && rowsAgain == rows);

    // No value holds a line break now, so the tables take one line a row.
    require(csv.count('\n') == rows.size() + 1 && csv.count("\r\n") == rows.size() + 1);
    require(tab.count('\n') == rows.size() + 1 && tab.count("\r\n") == rows.size() + 1);
    return 0;
}
