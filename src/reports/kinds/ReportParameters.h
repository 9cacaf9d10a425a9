#pragma once

#include <QMap>
#include <QString>

// The parameter values of reports, kept for each report on its own: the values one report was
// run with (a heading, a location) start its next run, and never another report's window, whose
// header would otherwise print them. Values texts are the parameter window's: name "|" value "|"
// ….
class ReportParameters
{
public:
    // The values a report's parameter window starts from: the ones remembered for that report,
    // with the values given for this run (an index entry's "RAPORT" action, whose last value need
    // not end with "|") merged in: a given name takes the value at the place of the remembered
    // one, a new name goes at the end.
    QString initialValues(const QString &report, const QString &given = {}) const;
    // The values confirmed for a report, remembered for it alone; the record list "#.1" belongs to
    // the one run and is not kept.
    void remember(const QString &report, const QString &confirmed);
    static constexpr QLatin1StringView kRecordList{"#.1"};

    // What goes to the server: the confirmed values and, after them, the given ones the window's
    // form does not bind and so leaves out of its answer, above all an entry's record list "#.1"
    // (without it a report run for one entry reports on no record at all).
    static QString toSend(const QString &confirmed, const QString &given);

    // Every report's values, for keeping them in the configuration.
    const QMap<QString, QString> &all() const { return m_values; }
    void setAll(QMap<QString, QString> values) { m_values = std::move(values); }

private:
    QMap<QString, QString> m_values;
};
