// Feeds arbitrary bytes to a table report: up to the first NUL byte a description (escaped ANSI,
// as description files and report files carry it), after it the data rows (UTF-8, one a line).
// The description is read, the rows paginated for the screen and for an A4 page at 300 dpi, and
// the first page is drawn for the screen and the last one for the printer on a canvas that draws
// nothing. The pages must cover every row once, in order, no page over its rows per page, a page
// ending its group exactly when its last row ends one or is the last row; a description read as
// complete must end with its "[END]" line.
#include "net/WireText.h"
#include "reports/table/ReportCanvas.h"
#include "reports/table/ReportDescription.h"
#include "reports/table/ReportGeometry.h"
#include "reports/table/ReportPagination.h"
#include "reports/table/tbl_report.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Draws nothing; texts measure half their font's height a character, as a fixed-pitch font would.
class NullCanvas : public ReportCanvas
{
public:
    void setFont(const ReportFont &font) override { m_height = font.pixelHeight; }
    double textWidth(const QString &text) override { return double(text.size()) * m_height / 2; }
    void drawText(QPointF, const QString &) override {}
    void drawRect(const QRectF &, double) override {}
    void drawLine(QPointF, QPointF, double) override {}
    void fillBars(const QList<QRectF> &) override {}
    void drawPicture(const QString &, const QRectF &, const QString &) override {}

private:
    double m_height = 16;
};

QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

void checkPages(tbl_report &report)
{
    const QList<ReportPage> &pages = report.pages();
    const int rows = int(report.rows().size());
    int expectedFirst = 1;
    int group = 1;
    int number = 1;
    for (const ReportPage &page : pages) {
        require(page.firstRow == expectedFirst);
        require(page.lastRow >= page.firstRow && page.lastRow <= rows);
        require(page.lastRow - page.firstRow + 1 <= report.rowsPerPage());
        require(page.group == group && page.number == number);
        require(page.last == (report.ends_group(page.lastRow) || page.lastRow == rows));
        for (int row = page.firstRow; row < page.lastRow; ++row)
            require(!report.ends_group(row));
        expectedFirst = page.lastRow + 1;
        if (page.last) {
            ++group;
            number = 1;
        } else {
            ++number;
        }
    }
    require(expectedFirst == rows + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray descriptionBytes = nul < 0 ? bytes : bytes.left(nul);
    const QByteArray rowBytes = nul < 0 ? QByteArray() : bytes.mid(nul + 1);

    QString problem;
    ReportDescription description = ReportDescription::parse(linesOf(EscapedAnsi::decode(descriptionBytes)), &problem);
    require(!description.complete || description.lines.value(description.lines.size() - 1).trimmed() == QLatin1String("[END]"));
    require(description.complete == problem.isEmpty());

    QStringList rows;
    for (const QString &line : linesOf(WireUtf8::decode(rowBytes)))
        if (!line.isEmpty())
            rows << line;
    if (rows.isEmpty())
        rows << QString(); // a report is only shown with rows

    tbl_report report(std::move(description), rows);
    NullCanvas canvas;
    report.canvas = &canvas;
    int messages = 0;
    report.onMessage = [&messages](const QString &text) {
        require(!text.isEmpty());
        ++messages;
    };
    report.setNow(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 2)));

    report.useGeometry(ReportGeometry::forScreen(report.description()));
    checkPages(report);
    report.drawPage(report.pages().first());

    report.useGeometry(ReportGeometry::forPage(report.description(), QSizeF(2480, 3508), 300));
    require(report.rowsPerPage() >= 1);
    checkPages(report);
    report.drawPage(report.pages().last());
    return 0;
}
