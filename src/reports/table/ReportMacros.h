#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

// A report's macro expression: items beginning with "#" (literal text, "_" for a blank), "%"
// ("%%", "%D" today's date, "%P" the page number, "%T" the time) or "&" (a value of the row), each
// running to the next of these three characters.
struct ReportMacroContext {
    QStringView row;
    int page = 1;
    QDateTime now = QDateTime::currentDateTime();
};

// The expanded text. An item the language does not know stops the expansion: `problem` gets
// "Błędne makrowyrażenie: " + the rest of the expression, and the rest is dropped.
QString expandReportMacro(QStringView expression, const ReportMacroContext &context, QString *problem = nullptr);

// The names of the "&" items of an expression, in order.
QStringList reportMacroNames(QStringView expression);
