#pragma once

#include "session/ProgramSettings.h"

#include <QString>
#include <QStringList>

class QWidget;
class TForm2;

// Where table reports come from: a description file and the server's rows, or one SRP file.
// A preview of a report without rows shows "Zestawienie jest puste" instead; printing one straight
// away does nothing. Problems are shown as messages.
namespace TableReports {

// The preview at the first page; printing asks for the printer.
TForm2 *showTableReport(const QString &title, const QString &descriptionFile, const QStringList &rows,
                        ProgramSettings &settings, QWidget *parent);
// The same; printing goes to the named printer without the dialog.
TForm2 *showTableReportForPrinter(const QString &title, const QString &descriptionFile, const QStringList &rows,
                                  const QString &printer, const QString &printerSettingsFile,
                                  ProgramSettings &settings, QWidget *parent);
// The preview of an SRP file, with "Zapisz"; `pageNote` is printed under each printed page.
TForm2 *showReportFile(const QString &title, const QString &srpFile, const QString &pageNote,
                       ProgramSettings &settings, QWidget *parent);
// Prints at once on the named printer ("W systemie brak drukarki" + the quoted name when it is
// not installed).
bool printTableReport(const QString &title, const QString &descriptionFile, const QStringList &rows,
                      const QString &printerSettingsFile, const QString &printer, const QString &reportFont);

} // namespace TableReports
