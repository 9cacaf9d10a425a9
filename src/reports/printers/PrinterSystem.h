#pragma once

// What the printer settings need of the platform's printers. The Qt layer answers over the
// installed print queues (QtPrinterSystem); tests answer from a list of their own.
#include "reports/printers/PrinterSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

class PrinterSystem
{
public:
    virtual ~PrinterSystem() = default;

    // The installed printers' names in the platform's order.
    virtual QStringList printerNames() const = 0;

    // The settings the printer would print with now; none when there is no such printer.
    virtual std::optional<PrinterSettings> currentSettings(const QString &printer) const = 0;

    // A text that changes when the printer's driver changes (its make and model): settings saved
    // under another driver are refused. Empty when there is no such printer.
    virtual QString driverSignature(const QString &printer) const = 0;

    // Makes the printer the one printed on and gives it the settings; false when there is no
    // such printer.
    virtual bool apply(const QString &printer, const PrinterSettings &settings) = 0;
};
