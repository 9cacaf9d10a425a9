/*
 * Draws a table report's pages on a canvas. The constructor splits each element line of the
 * header, line and footer sections once. pages() paginates lazily for the current rows per page,
 * and useGeometry invalidates that cache. drawPage resets penY to top and draws the header, the
 * page's rows and the footer through drawSection. drawSection skips lines by page condition and by
 * WHEN and EXCEPT macros. It then hands each remaining line to drawElement, which dispatches on
 * the first word. Shared state: penY grows by each section's scaled height; continuation holds
 * where the last text ended, for "+" coordinates; messages are given once per distinct text.
 */
#include "reports/table/tbl_report.h"

#include "reports/barcode/Interleaved25Painter.h"
#include "reports/barcode/TBarcode.h"
#include "reports/table/ReportMacros.h"
#include "reports/table/ReportRow.h"

#include <QDir>

#include <utility>

// An element's words, split once for the whole report (a report draws its lines row after row): a
// missing word reads as empty and is reported once.
class tbl_report::ElementWords
{
public:
    // Holds references only: the line and its words must outlive the object, as they do when
    // drawSection builds one from the section and the split words.
    ElementWords(const QString &line, const QStringList &words, tbl_report &owner)
        : m_line(line), m_words(words), m_owner(owner)
    {
    }

    int size() const { return int(m_words.size()); }
    const QStringList &all() const { return m_words; }
    QString at(int i) const
    {
        // A missing word is reported once per distinct line, because message drops repeats. It
        // reads as empty, so a missing coordinate counts as 0.
        if (i < m_words.size())
            return m_words[i];
        m_owner.message(QStringLiteral("Brak oczekiwanego parametru w \"%1\"").arg(m_line));
        return {};
    }
    // The word after an option keyword ("SIZE=" 12), or the part glued to it ("SIZE=12").
    bool option(const QString &keyword, QString *value = nullptr) const
    {
        for (int i = 0; i < m_words.size(); ++i) {
            const QString &word = m_words[i];
            // "SIZE=" as a word of its own takes the next word; "SIZE=12" glued gives "12". The
            // first word matching either way wins.
            if (word.compare(keyword, Qt::CaseInsensitive) == 0) {
                if (value)
                    *value = at(i + 1);
                return true;
            }
            if (keyword.endsWith(QLatin1Char('=')) && word.startsWith(keyword, Qt::CaseInsensitive)) {
                if (value)
                    *value = word.mid(keyword.size());
                return true;
            }
        }
        return false;
    }
    int indexOf(const QString &keyword) const
    {
        // Case-insensitive; the first match's index, or -1.
        for (int i = 0; i < m_words.size(); ++i)
            if (m_words[i].compare(keyword, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

private:
    const QString &m_line;
    const QStringList &m_words;
    tbl_report &m_owner;
};

namespace {

// "…" that LIMIT and JUST append to what they shorten.
const QString kEllipsis = QStringLiteral("...");

QString shortenToWidth(ReportCanvas &canvas, QString text, double width)
{
    // A text that fits is returned without "...".
    if (canvas.textWidth(text) <= width)
        return text;
    // The longest start that fits with "..." after it, found by halving (texts may be long).
    qsizetype fits = 0;
    qsizetype tooLong = text.size();
    // Invariant: the first `fits` characters plus "..." fit, and the first `tooLong` do not. When
    // nothing fits, `fits` stays 0 and the result is "..." alone.
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        if (canvas.textWidth(text.left(middle) + kEllipsis) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return text.left(fits) + kEllipsis;
}

// The ends of the whole-word starts of a text: after each word, the blanks before the next dropped.
QList<qsizetype> wordEnds(const QString &text)
{
    QList<qsizetype> ends;
    // An end follows each non-blank that precedes a blank or the end; "ab  cd" gives 2 and 6.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != QLatin1Char(' ') && (i + 1 == text.size() || text[i + 1] == QLatin1Char(' ')))
            ends << i + 1;
    return ends;
}

// The last word end whose start of the text (with `tail` after it) fits the width; -1 when none.
qsizetype lastFittingEnd(ReportCanvas &canvas, const QString &text, const QList<qsizetype> &ends, double width,
                         const QString &tail)
{
    // Halving over word ends assumes longer starts are never narrower. `low` is the last end known
    // to fit; -1 means none does.
    qsizetype low = -1;
    qsizetype high = ends.size();
    while (high - low > 1) {
        const qsizetype middle = (low + high) / 2;
        if (canvas.textWidth(text.left(ends[middle]) + tail) <= width)
            low = middle;
        else
            high = middle;
    }
    return low;
}

// Drops whole words from the end, and the blanks before them, until the text and "..." fit.
QString shortenByWords(ReportCanvas &canvas, const QString &text, double width)
{
    if (canvas.textWidth(text) <= width)
        return text;
    const QList<qsizetype> ends = wordEnds(text);
    const qsizetype fit = lastFittingEnd(canvas, text, ends, width, kEllipsis);
    // When not even the first word fits with "...", only "..." is shown.
    return (fit < 0 ? QString() : text.left(ends[fit])) + kEllipsis;
}

// The length of the longest run of whole words at the start of `text` that fits the width (at
// least one word).
qsizetype fittingWords(ReportCanvas &canvas, const QString &text, double width)
{
    const QList<qsizetype> ends = wordEnds(text);
    // A text of blanks only, or an empty one, is taken whole.
    if (ends.isEmpty())
        return text.size();
    const qsizetype fit = lastFittingEnd(canvas, text, ends, width, QString());
    // The first word is taken even when it is too wide, so a caller cutting text always moves on.
    return ends[qMax<qsizetype>(0, fit)];
}

} // namespace

// Substrings with a leading blank, matched case-sensitively anywhere in the line; the first check
// that matches decides. The header is asked with firstPage for page 1 of its group, the footer
// with lastPage for a group's last page, and lines with both false. Lines therefore never draw
// FIRST or LAST elements, and always draw NOFIRST, NOLAST and OTHER ones.
bool reportConditionHolds(const QString &line, bool firstPage, bool lastPage)
{
    if (line.contains(QLatin1String(" FIRST")))
        return firstPage;
    if (line.contains(QLatin1String(" LAST")))
        return lastPage;
    if (line.contains(QLatin1String(" NOFIRST")))
        return !firstPage;
    if (line.contains(QLatin1String(" NOLAST")))
        return !lastPage;
    if (line.contains(QLatin1String(" OTHER")))
        return !firstPage && !lastPage;
    return true;
}

tbl_report::tbl_report(ReportDescription description, QStringList rows)
    : m_description(std::move(description)), m_rows(std::move(rows))
{
    // The order header, line, footer gives the indices 0, 1, 2 that drawSection uses to find a
    // section's words.
    const ReportSection *sections[] = {&m_description.header, &m_description.line, &m_description.footer};
    for (int i = 0; i < 3; ++i)
        for (const QString &line : sections[i]->lines)
            m_words[i].append(elementWords(line));
}

double tbl_report::page_height() const
{
    // CONST uses its fixed rows; any other mode uses the rows up to 100. Example: 250 rows of 20
    // units with 40 units of header and footer give 2040.
    const int rows = m_description.align == ReportAlign::Const ? m_description.constRows() : int(qMin<qsizetype>(m_rows.size(), 100));
    return m_description.header.height + m_description.footer.height + rows * m_description.line.height;
}

bool tbl_report::ends_group(int row) const
{
    // Rows outside 1 to the row count never end a group.
    return row >= 1 && row <= m_rows.size() && ReportRow::endsGroup(m_rows[row - 1]);
}

void tbl_report::useGeometry(const ReportGeometry &geometry)
{
    scale = geometry.scale;
    left = geometry.left;
    top = geometry.top;
    // Only a new rows-per-page count invalidates the cached pages; a new scale or origin leaves
    // them as they are.
    if (geometry.rowsPerPage != m_rowsPerPage)
        m_pagesValid = false;
    m_rowsPerPage = geometry.rowsPerPage;
}

const QList<ReportPage> &tbl_report::pages()
{
    if (!m_pagesValid) {
        // Repaginated only here, on first use after an invalidation.
        m_pages = paginateReport(m_rows, m_rowsPerPage);
        m_pagesValid = true;
    }
    return m_pages;
}

void tbl_report::drawPage(const ReportPage &page)
{
    // Every page starts at the top, whatever earlier pages drew.
    penY = top;
    // The header reads the values of the page's first row. print_line moves m_currentRow on, so
    // the footer reads the page's last row.
    m_currentRow = page.firstRow;
    print_header(page.group, page.number);
    for (int row = page.firstRow; row <= page.lastRow; ++row)
        print_line(row);
    print_footer(page.group, page.number, page.last);
}

void tbl_report::print_header(int group, int page)
{
    Q_UNUSED(group);
    m_pageNumber = page;
    // `page` restarts at 1 in each group, so FIRST header elements appear at the start of every
    // group.
    drawSection(m_description.header, m_currentRow, page, page == 1, false);
}

void tbl_report::print_line(int row)
{
    m_currentRow = row;
    drawSection(m_description.line, row, m_pageNumber, false, false);
}

void tbl_report::print_footer(int group, int page, bool lastPage)
{
    Q_UNUSED(group);
    drawSection(m_description.footer, m_currentRow, page, false, lastPage);
}

void tbl_report::drawSection(const ReportSection &section, int row, int page, bool first, bool last)
{
    // Out of range, the row is empty and every "&" value expands to nothing.
    const QStringView data = row >= 1 && row <= m_rows.size() ? QStringView(m_rows[row - 1]) : QStringView();
    // Without a canvas nothing is drawn, but penY still advances, keeping section positions.
    if (canvas) {
        const QList<QStringList> &split =
            m_words[&section == &m_description.header ? 0 : &section == &m_description.line ? 1 : 2];
        for (qsizetype i = 0; i < section.lines.size(); ++i) {
            const QString &line = section.lines[i];
            // split[i] belongs to section.lines[i], as the constructor appended one list per line;
            // a blank line splits to nothing and is skipped.
            if (split[i].isEmpty() || !reportConditionHolds(line, first, last))
                continue;
            const ElementWords words(line, split[i], *this);
            auto macro = [&](const QString &keyword) {
                const int at = words.indexOf(keyword);
                if (at < 0)
                    return std::optional<bool>();
                // A keyword found yields whether its expression expands to empty. No keyword
                // yields no value, and the element is drawn.
                return std::optional<bool>(expand(words.at(at + 1), data, page).isEmpty());
            };
            // WHEN skips the element when its expression is empty, EXCEPT when it is not.
            if (const auto empty = macro(QStringLiteral("WHEN")); empty && *empty)
                continue;
            if (const auto empty = macro(QStringLiteral("EXCEPT")); empty && !*empty)
                continue;
            drawElement(words, data, page);
        }
    }
    // The section's height, scaled, whatever its elements drew.
    penY += section.height * scale;
}

void tbl_report::message(const QString &text)
{
    // Repeats are dropped for the report's lifetime, so a fault in a line section is told once,
    // not once a row.
    if (m_messagesGiven.contains(text))
        return;
    m_messagesGiven.insert(text);
    if (onMessage)
        onMessage(text);
}

double tbl_report::elementNumber(const QString &word, QStringView row)
{
    // "&name" reads the row's number for that name; any other word is read as a number itself.
    if (word.startsWith(QLatin1Char('&')))
        return ReportRow::number(row, QStringView(word).mid(1));
    return reportNumber(word);
}

QString tbl_report::expand(const QString &expression, QStringView row, int page)
{
    QString problem;
    // Each expansion takes the report's m_now; a problem goes to message, so it is told once.
    const QString text = expandReportMacro(expression, ReportMacroContext{row, page, m_now}, &problem);
    if (!problem.isEmpty())
        message(problem);
    return text;
}

void tbl_report::drawElement(const ElementWords &words, QStringView row, int page)
{
    // The keyword is compared in upper case. An unknown keyword draws nothing and reports nothing.
    const QString keyword = words.all().value(0).toUpper();
    const QPointF origin(left, penY);

    auto number = [&](const QString &word) { return elementNumber(word, row); };
    auto x = [&](int i) {
        const QString word = words.at(i);
        // "+" takes the continuation point left by the last text; other words are offsets in units
        // from the section origin.
        return word == QLatin1String("+") ? continuation.x() : origin.x() + number(word) * scale;
    };
    auto y = [&](int i) {
        const QString word = words.at(i);
        return word == QLatin1String("+") ? continuation.y() : origin.y() + number(word) * scale;
    };
    auto length = [&](int i) { return number(words.at(i)) * scale; };
    // BOLD anywhere after the keyword doubles the pen. Never thinner than one pixel: at scale 0.3
    // a plain pen of 0.3 becomes 1.
    const double pen = qMax(1.0, (words.indexOf(QStringLiteral("BOLD")) > 0 ? 2 : 1) * scale);

    if (keyword == QLatin1String("TEXT")) {
        drawText(words, row, page, origin);
    } else if (keyword == QLatin1String("BOX")) {
        // BOX x y width height; V and H take x y length; L takes two points.
        canvas->drawRect(QRectF(x(1), y(2), length(3), length(4)), pen);
    } else if (keyword == QLatin1String("V")) {
        const QPointF start(x(1), y(2));
        canvas->drawLine(start, start + QPointF(0, length(3)), pen);
    } else if (keyword == QLatin1String("H")) {
        const QPointF start(x(1), y(2));
        canvas->drawLine(start, start + QPointF(length(3), 0), pen);
    } else if (keyword == QLatin1String("L")) {
        canvas->drawLine(QPointF(x(1), y(2)), QPointF(x(3), y(4)), pen);
    } else if (keyword == QLatin1String("IMG")) {
        const QString name = expand(words.at(1), row, page);
        // IMG name x1 y1 x2 y2 type; the corners may come in any order, as the rectangle is
        // normalized.
        const QRectF rect(QPointF(x(2), y(3)), QPointF(x(4), y(5)));
        const QString type = words.at(6).toUpper();
        // The folder of the description and the text, as written: a name cannot leave the folder
        // by being absolute.
        if (!name.isEmpty())
            canvas->drawPicture(QDir::cleanPath(m_folder + QLatin1Char('/') + name), rect.normalized(), type);
    } else if (keyword == QLatin1String("BAR")) {
        const QString text = expand(words.at(1), row, page);
        const QRectF box(x(2), y(3), length(4), length(5));
        QString mode;
        QList<QRectF> bars;
        QString error;
        bool drawn = true;
        if (words.option(QStringLiteral("MODE="), &mode)) {
            TBarcode barcode;
            barcode.setText(text);
            // MODE= counts from 1 and the barcode type from 0, so MODE=1 is type 0.
            barcode.setType(int(number(mode)) - 1);
            barcode.setLeft(box.left());
            barcode.setTop(box.top());
            barcode.setWidth(box.width());
            barcode.setHeight(box.height());
            drawn = barcode.bars(bars);
            error = barcode.errorString();
        } else {
            // Without MODE= the bars come from the interleaved painter.
            drawn = Interleaved25Painter::bars(text, box.left(), box.top(), box.width(), box.height(), bars, &error);
        }
        // A failed barcode draws nothing and reports its error, once.
        if (drawn)
            canvas->fillBars(bars);
        else
            message(error);
    }
}

void tbl_report::drawText(const ElementWords &words, QStringView row, int page, QPointF origin)
{
    auto number = [&](const QString &word) { return elementNumber(word, row); };
    // TEXT expression x y come first, so the options are only looked for after index 3.
    QString text = expand(words.at(1), row, page);
    const QString xWord = words.at(2);
    const QString yWord = words.at(3);
    const double x = xWord == QLatin1String("+") ? continuation.x() : origin.x() + number(xWord) * scale;
    const double y = yWord == QLatin1String("+") ? continuation.y() : origin.y() + number(yWord) * scale;

    ReportFont font;
    font.family = m_baseFamily;
    QString value;
    if (words.option(QStringLiteral("FONT="), &value) && !value.isEmpty())
        font.family = QString(value).replace(QLatin1Char('_'), QLatin1Char(' '));
    // BOLD only after the three words, so an expression word "BOLD" at index 1 does not count.
    font.bold = words.indexOf(QStringLiteral("BOLD")) > 3;
    // 16 units by default; a zero, negative or unreadable size keeps it.
    double size = 16;
    if (words.option(QStringLiteral("SIZE="), &value)) {
        const double given = number(value);
        if (given > 0)
            size = given;
    }
    // Beyond a page's height a font means nothing; capped so that its pixel size stays a number.
    font.pixelHeight = qBound(1.0, size * scale, 20000.0);
    canvas->setFont(font);

    const int just = words.indexOf(QStringLiteral("JUST"));
    // JUST width height wraps the text word by word into lines one font height apart.
    if (just > 3) {
        const double width = number(words.at(just + 1)) * scale;
        const double height = number(words.at(just + 2)) * scale;
        const double lineHeight = font.pixelHeight;
        QString rest = text.trimmed();
        double lineY = y;
        double lastWidth = 0;
        // Set before the loop, so a text of blanks only leaves the continuation at the start.
        continuation = QPointF(x, y);
        for (int n = 0; !rest.isEmpty(); ++n) {
            const bool lastByBudget = (n + 2) * lineHeight > height;
            const bool fits = canvas->textWidth(rest) <= width;
            QString shown;
            if (lastByBudget || fits) {
                shown = shortenByWords(*canvas, rest, width);
                rest.clear();
            } else {
                // At least one word each time, so a word wider than the box is drawn whole and the
                // loop still ends.
                const qsizetype cut = fittingWords(*canvas, rest, width);
                shown = rest.left(cut).trimmed();
                rest = rest.mid(cut).trimmed();
            }
            canvas->drawText(QPointF(x, lineY), shown);
            lastWidth = canvas->textWidth(shown);
            // After the last line drawn: its right end, on that line.
            continuation = QPointF(x + lastWidth, lineY);
            lineY += lineHeight;
        }
        return;
    }
    const int limit = words.indexOf(QStringLiteral("LIMIT"));
    // LIMIT n cuts the text to n units with "..." before it is aligned.
    if (limit > 3)
        text = shortenToWidth(*canvas, text, number(words.at(limit + 1)) * scale);
    const double width = canvas->textWidth(text);
    if (words.indexOf(QStringLiteral("RIGHT")) > 3) {
        // RIGHT ends the text at x and leaves the continuation at x.
        canvas->drawText(QPointF(x - width, y), text);
        continuation = QPointF(x, y);
    } else if (words.indexOf(QStringLiteral("CENTER")) > 3) {
        canvas->drawText(QPointF(x - width / 2, y), text);
        continuation = QPointF(x + width, y);
    } else {
        canvas->drawText(QPointF(x, y), text);
        continuation = QPointF(x + width, y);
    }
}
