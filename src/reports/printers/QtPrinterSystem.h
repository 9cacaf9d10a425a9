#pragma once

// The platform's printers through Qt's print support: the installed queues (QPrinterInfo) and a
// QPrinter that receives the printer and settings chosen. applyTo and settingsOf carry settings
// into a QPrinter and out of it, so that what a print dialog was left with can be remembered.
#include "reports/printers/PrinterSystem.h"

#include <QHash>

class QPrinter;

class QtPrinterSystem : public PrinterSystem
{
public:
    // `target` (may be null, not owned) is the printer that apply() selects and sets up.
    explicit QtPrinterSystem(QPrinter *target = nullptr);

    void setTarget(QPrinter *target) { m_target = target; }
    QPrinter *target() const { return m_target; }

    QStringList printerNames() const override;
    // The target's settings when it is on that printer, otherwise the settings last applied to
    // the printer, otherwise the printer's defaults.
    std::optional<PrinterSettings> currentSettings(const QString &printer) const override;
    // The printer's make and model.
    QString driverSignature(const QString &printer) const override;
    bool apply(const QString &printer, const PrinterSettings &settings) override;

    static void applyTo(QPrinter &printer, const PrinterSettings &settings);
    static PrinterSettings settingsOf(const QPrinter &printer);

private:
    QPrinter *m_target = nullptr;
    QHash<QString, PrinterSettings> m_applied;
};
