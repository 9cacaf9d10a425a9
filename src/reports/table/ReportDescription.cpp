/*
 * Parses a report description. It is an optional [REPORT line of options, then [HEADER, [LINE and
 * [FOOTER sections, each optional but only in that order, and a closing [END] line. A section is a
 * heading, whose second word is its height, followed by the lines up to the next line starting
 * with '['. Numbers go through reportNumber, which accepts a decimal comma and keeps values finite
 * and within kReportNumberLimit.
 */
#include "reports/table/ReportDescription.h"

#include <QRegularExpression>

#include <cmath>

// Every ']' is removed, not only a trailing one, so "[HEADER 40]" gives "[HEADER" and "40".
QStringList reportWords(const QString &line)
{
    QString text = line;
    text.remove(QLatin1Char(']'));
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList elementWords(const QString &line)
{
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

double reportNumber(const QString &word, bool *ok)
{
    // Most numbers of a description are whole ("120", "-3"): read at once, since every element of
    // every row reads its numbers anew.
    if (!word.isEmpty() && word.size() <= 6) { // within kReportNumberLimit
        qsizetype i = word.front() == QLatin1Char('-') ? 1 : 0;
        bool digits = i < word.size();
        int value = 0;
        for (; i < word.size() && digits; ++i) {
            const char16_t c = word[i].unicode();
            digits = c >= u'0' && c <= u'9';
            value = value * 10 + (c - u'0');
        }
        if (digits) {
            if (ok)
                *ok = true;
            return word.front() == QLatin1Char('-') ? -value : value;
        }
    }
    QString text = word;
    // A decimal comma is accepted: "2,5" reads as 2.5.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool read = false;
    double value = text.toDouble(&read);
    // "inf", "nan" and numbers beyond any page are no layout; a million units is far beyond one.
    read = read && std::isfinite(value);
    if (read)
        value = qBound(-kReportNumberLimit, value, kReportNumberLimit);
    if (ok)
        *ok = read;
    // A missing or unreadable word gives 0, so a caller that reads past the last word with
    // words.value gets 0.
    return read ? value : 0;
}

namespace {

// The report line's words with every option keyword standing alone: descriptions write both
// "ALIGN= WIDTH 50" and "ALIGN=WIDTH 50", "LEFT= 3" and "LEFT=3".
QStringList optionWords(const QString &line)
{
    QStringList words;
    for (const QString &word : reportWords(line)) {
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        // equals > 0 leaves a word that begins with '=' whole, and a word that ends in '=' already
        // stands alone. "LEFT=3" gives "LEFT=" and "3".
        if (equals > 0 && equals + 1 < word.size()) {
            words << word.left(equals + 1) << word.mid(equals + 1);
            continue;
        }
        words << word;
    }
    return words;
}

void readReportLine(const QString &line, ReportDescription &d)
{
    const QStringList words = optionWords(line);
    // The width is the word right after the keyword: "[REPORT 600 ALIGN=FULL]" gives 600. A
    // missing, unreadable or negative width gives 0.
    d.width = qMax(0.0, reportNumber(words.value(1)));
    // Every word is tried as a keyword, with the words after it as its value. Options may
    // therefore come in any order, and a later repeat wins.
    for (int i = 1; i < words.size(); ++i) {
        const QString word = words[i].toUpper();
        const QString next = words.value(i + 1).toUpper();
        auto margin = [&](int &into) {
            bool ok = false;
            // A margin must be a whole number and not negative: "LEFT= -3" or "LEFT=2.5" leaves
            // the margin as it was.
            const int value = words.value(i + 1).toInt(&ok);
            if (ok && value >= 0)
                into = value;
        };
        if (word == QLatin1String("ALIGN=")) {
            if (next == QLatin1String("FULL"))
                d.align = ReportAlign::Full;
            else if (next == QLatin1String("STANDARD"))
                d.align = ReportAlign::Standard;
            else if (next == QLatin1String("CONST") || next == QLatin1String("WIDTH")) {
                d.align = next == QLatin1String("CONST") ? ReportAlign::Const : ReportAlign::Width;
                // The number is two words on: "ALIGN=WIDTH 50" becomes "ALIGN=", "WIDTH" and "50".
                d.alignNumber = qMax(0.0, reportNumber(words.value(i + 2)));
            }
        } else if (word == QLatin1String("ORIENTATION=")) {
            if (next == QLatin1String("LANDSCAPE"))
                d.orientation = ReportOrientation::Landscape;
            else if (next == QLatin1String("PORTRAIT"))
                d.orientation = ReportOrientation::Portrait;
        } else if (word == QLatin1String("LEFT=")) {
            margin(d.margins.left);
        } else if (word == QLatin1String("RIGHT=")) {
            margin(d.margins.right);
        } else if (word == QLatin1String("TOP=")) {
            margin(d.margins.top);
        } else if (word == QLatin1String("BOTTOM=")) {
            margin(d.margins.bottom);
        }
    }
}

} // namespace

ReportDescription ReportDescription::parse(const QStringList &lines, QString *problem)
{
    ReportDescription d;
    int current = 0;
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("[REPORT"))) {
        readReportLine(lines.first(), d);
        current = 1;
    }
    bool broken = false;
    const struct {
        const char *heading;
        ReportSection *section;
    } sections[] = {{"[HEADER", &d.header}, {"[LINE", &d.line}, {"[FOOTER", &d.footer}};
    // A section out of order is skipped. With [FOOTER before [LINE, the loop stops at the [LINE
    // heading instead of [END], so the description is incomplete.
    for (const auto &[heading, section] : sections) {
        if (current >= lines.size() || !lines[current].startsWith(QLatin1String(heading)))
            continue;
        section->height = qMax(0.0, reportNumber(reportWords(lines[current]).value(1)));
        int next = current + 1;
        // A section's lines end at the next line starting with '[', so no body line can start with
        // one.
        while (next < lines.size() && !lines[next].startsWith(QLatin1Char('[')))
            ++next;
        section->lines = lines.mid(current + 1, next - current - 1);
        if (next >= lines.size()) {  // a section that no "[" line closes
            broken = true;
            current = next;
            break;
        }
        current = next;
    }
    d.complete = !broken && current < lines.size() && lines[current].trimmed() == QLatin1String("[END]");
    // A complete description keeps its lines through [END] and drops what follows; an incomplete
    // one keeps them all.
    d.lines = d.complete ? lines.mid(0, current + 1) : lines;
    if (!d.complete && problem)
        *problem = QStringLiteral("Błąd opisu zestawienia (spodziewane [END])");
    return d;
}
