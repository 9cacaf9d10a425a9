/*
 * Stands in for the printer system with a list held in memory. add and remove shape the list, and
 * the PrinterSystem overrides answer from it by name through find, which returns the first entry
 * whose name matches. apply overwrites the named printer's settings and also appends the name and
 * settings to applied, so a test can check what reached the system and in what order.
 */
#pragma once

// A printer list of the test's own: names, driver signatures and current settings, and a log of
// what was applied.
#include "reports/printers/PrinterSystem.h"

#include <QList>
#include <QPair>

class FakePrinterSystem : public PrinterSystem
{
public:
    struct Printer {
        QString name;
        QString driver;
        PrinterSettings settings;
    };

    QList<Printer> printers;
    QList<QPair<QString, PrinterSettings>> applied;

    void add(const QString &name, const QString &driver, const PrinterSettings &settings = {})
    {
        printers.append({name, driver, settings});
    }

    void remove(const QString &name)
    {
        printers.removeIf([&](const Printer &p) { return p.name == name; });
    }

    // Returns a pointer into printers, which a later add or remove can invalidate; with two
    // entries of the same name the first one wins.
    Printer *find(const QString &name)
    {
        for (Printer &p : printers) {
            if (p.name == name)
                return &p;
        }
        return nullptr;
    }

    // The const overload reuses the non-const search and hands back the same entry as a const
    // pointer.
    const Printer *find(const QString &name) const { return const_cast<FakePrinterSystem *>(this)->find(name); }

    QStringList printerNames() const override
    {
        QStringList names;
        for (const Printer &p : printers)
            names.append(p.name);
        return names;
    }

    std::optional<PrinterSettings> currentSettings(const QString &printer) const override
    {
        if (const Printer *p = find(printer))
            return p->settings;
        return std::nullopt;
    }

    QString driverSignature(const QString &printer) const override
    {
        const Printer *p = find(printer);
        return p ? p->driver : QString();
    }

    // An unknown name returns false and adds nothing to applied, so an empty log means nothing was
    // applied.
    bool apply(const QString &printer, const PrinterSettings &settings) override
    {
        Printer *p = find(printer);
        if (!p)
            return false;
        p->settings = settings;
        applied.append({printer, settings});
        return true;
    }
};
