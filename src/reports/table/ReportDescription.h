#pragma once

#include <QString>
#include <QStringList>

// A table report's description: the "[REPORT" line with its options, then the sections
// "[HEADER", "[LINE" and "[FOOTER" (each optional, in that order) with their element lines, and
// "[END]".
struct ReportSection {
    double height = 0;  // in description units
    QStringList lines;  // the element lines
};

enum class ReportAlign { Full, Standard, Const, Width };
enum class ReportOrientation { Unset, Portrait, Landscape };

struct ReportMargins {
    int left = 15;  // millimetres
    int right = 5;
    int top = 10;
    int bottom = 10;
};

struct ReportDescription {
    QStringList lines;         // the description as read, up to and including "[END]"
    double width = 0;          // the first number of "[REPORT"; 0 when there is none
    ReportAlign align = ReportAlign::Full;
    double alignNumber = 0;    // n of "CONST" n (rows) or "WIDTH" n (millimetres)
    ReportOrientation orientation = ReportOrientation::Unset;
    ReportMargins margins;     // each report has its own, so one report never moves another's
    ReportSection header;
    ReportSection line;
    ReportSection footer;
    bool complete = false;     // "[END]" followed the sections

    // Reads description lines. `problem` gets "Błąd opisu zestawienia (spodziewane [END])" when the
    // sections are not followed by "[END]"; the report is built all the same.
    static ReportDescription parse(const QStringList &lines, QString *problem = nullptr);

    // The rows a page shows on screen and counts into the page image: "CONST" n, otherwise the
    // number of rows up to 100.
    int constRows() const { return align == ReportAlign::Const ? qMax(1, int(alignNumber)) : 0; }
};

// Blank-separated words of the report line or a section heading, every "]" removed first.
QStringList reportWords(const QString &line);
// Blank-separated words of an element line, as written ("]" is text there).
QStringList elementWords(const QString &line);

// The largest number a description may give; larger ones are taken as this.
inline constexpr double kReportNumberLimit = 1e6;

// The number a description word holds, 0 when it holds none: "12", "-3", "2.5" (a comma is read
// as a decimal point too); "inf" and "nan" are no numbers, and numbers are kept within
// ±kReportNumberLimit so that no page arithmetic overflows.
double reportNumber(const QString &word, bool *ok = nullptr);
