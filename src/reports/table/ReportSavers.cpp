/*
 * Writes a table report in three file forms. The ReportFileForms functions build the bytes, each
 * line ended by CR LF. The savers check that the report is a table report, then hand those bytes
 * to writeFile. columns reads the "&" names from the line section's TEXT elements; the CSV and TAB
 * forms use them both as the heading and to pick each row's values, in the same order. The
 * description lines and rows are written escaped in the SRP form. The CSV and TAB forms are
 * narrowed to Windows-1250 text.
 */
#include "reports/table/ReportSavers.h"

#include "net/WireText.h"
#include "import/charset/converter.h"
#include "reports/table/ReportDescription.h"
#include "reports/table/ReportMacros.h"
#include "reports/table/ReportRow.h"
#include "reports/table/tbl_report.h"

#include <QSaveFile>

namespace {

const QByteArray kLineEnd("\r\n");

bool writeFile(const QString &fileName, const QByteArray &bytes, QString *error)
{
    // QSaveFile replaces the target only on a successful commit, so a failed or short write leaves
    // the earlier file as it was.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("Błąd zapisywania pliku");
    return false;
}

tbl_report *tableOf(my_report &report, QString *error)
{
    // Any other kind of report gives null with the error set; the savers then write nothing.
    auto *table = dynamic_cast<tbl_report *>(&report);
    if (!table && error)
        *error = QStringLiteral("Niedostępne dla tego zestawienia");
    return table;
}

// The values of a row for the columns.
QStringList rowValues(const QString &row, const QStringList &columns)
{
    QStringList values;
    values.reserve(columns.size());
    for (const QString &name : columns)
        values << ReportRow::value(row, name);
    return values;
}

} // namespace

namespace ReportFileForms {

QByteArray srp(const tbl_report &report)
{
    QByteArray out;
    for (const QString &line : report.description().lines)
        out += EscapedAnsi::encode(line) + kLineEnd;
    for (const QString &row : report.rows())
        out += EscapedAnsi::encode(row) + kLineEnd;
    return out;
}

QStringList columns(const tbl_report &report)
{
    QStringList names;
    for (const QString &line : report.description().line.lines) {
        const QStringList words = elementWords(line);
        // Only TEXT elements, in any letter case, count, and their second word is taken as the
        // macro expression; an element without one adds no column.
        if (words.value(0).compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0)
            names += reportMacroNames(words.value(1));
    }
    return names;
}

QByteArray csv(const tbl_report &report)
{
    const QStringList names = columns(report);
    // The heading names go unquoted, joined by semicolons.
    QByteArray out = Windows1250Text::narrowPlainly(names.join(QLatin1Char(';'))) + kLineEnd;
    for (const QString &row : report.rows()) {
        QStringList quoted;
        for (QString value : rowValues(row, names))
            quoted << QLatin1Char('"') + value.replace(QLatin1Char('"'), QLatin1Char('\'')) + QLatin1Char('"');
        out += Windows1250Text::narrowPlainly(quoted.join(QLatin1Char(';'))) + kLineEnd;
    }
    return out;
}

QByteArray tab(const tbl_report &report)
{
    const QStringList names = columns(report);
    // The column titles first, as in the CSV table: a table without them is a puzzle in a
    // spreadsheet.
    QByteArray out = Windows1250Text::narrowPlainly(names.join(QLatin1Char('\t'))) + kLineEnd;
    for (const QString &row : report.rows()) {
        QStringList values = rowValues(row, names);
        for (QString &value : values)
            value.replace(QLatin1Char('\t'), QLatin1Char(' ')); // a TAB inside a value would split its column
        out += Windows1250Text::narrowPlainly(values.join(QLatin1Char('\t'))) + kLineEnd;
    }
    return out;
}

} // namespace ReportFileForms

bool save_as_vesk::save(my_report &report, const QString &fileName, QString *error)
{
    const tbl_report *table = tableOf(report, error);
    // Short-circuits, so a report that is not a table report writes no file.
    return table && writeFile(fileName, ReportFileForms::srp(*table), error);
}

bool save_as_csv::save(my_report &report, const QString &fileName, QString *error)
{
    const tbl_report *table = tableOf(report, error);
    return table && writeFile(fileName, ReportFileForms::csv(*table), error);
}

bool save_as_tab::save(my_report &report, const QString &fileName, QString *error)
{
    const tbl_report *table = tableOf(report, error);
    return table && writeFile(fileName, ReportFileForms::tab(*table), error);
}
