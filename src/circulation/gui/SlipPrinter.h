#pragma once

#include "circulation/OrderFlow.h"
#include "circulation/ReservationSlip.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class vesk_files;

// Printing the reservation slip: the copy's entry fetched, the row built, the slip printer selected
// by name (or chosen in the print dialog when it is not installed) and the table report "rewers"
// from the description "kwit" printed on it directly.
namespace SlipPrinter {

struct Settings {
    QString description;   // "kwit"
    QString printer;       // "drukarka": in, and out when the user chose another
    QString settingsFile;  // "ustawienia"
    ReservationSlip::Labels labels;
    QString reportFont;
};

// How the printers are reached; tests put their own in.
struct Route {
    std::function<QStringList()> installedPrinters;
    // The print dialog with `preselected` chosen: the printer chosen, empty when cancelled.
    std::function<QString(const QString &preselected, const QString &settingsFile, QWidget *parent)> choose;
    std::function<bool(const QString &title, const QString &description, const QStringList &rows,
                       const QString &settingsFile, const QString &printer, const QString &reportFont)>
        print;
};
Route &route();
// The route over the installed printers, the print dialog and the table-report printer.
Route defaultRoute();

// The print dialog alone, choosing a printer (its settings saved to `settingsFile`); empty when
// cancelled.
QString choosePrinter(const QString &preselected, const QString &settingsFile, QWidget *parent);

// The row of the slip, with the copy's entry fetched from the catalogue.
QString slipRow(vesk_files &catalogue, const SlipData &slip, const ReservationSlip::Labels &labels);

// Prints one slip; false when nothing was printed (no printer chosen, or a failure shown).
bool print(vesk_files &catalogue, const SlipData &slip, Settings &settings, QWidget *parent);

} // namespace SlipPrinter
