#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The scanners the scanning window offers, behind an interface so that tests can put a scanner of
// their own (or SANE's test device) in the place of a real one.
class ScannerAccess
{
public:
    struct Source {
        QString name;  // what open() takes
        QString label; // what the user sees
    };
    // One of the device's own settings, for the window that shows them before a scan.
    struct Option {
        enum class Type { Choice, Number, Flag };
        QString name;
        QString title;
        Type type = Type::Choice;
        QStringList choices; // Choice
        double minimum = 0;  // Number
        double maximum = 0;
        QString value;       // the current value as text ("1"/"0" for a flag)
    };

    virtual ~ScannerAccess() = default;

    // The sources present; none when no scanning system or no scanner is there.
    virtual QList<Source> sources() = 0;
    // Opens a source (closing the one open before); false when it cannot be opened.
    virtual bool open(const QString &name) = 0;
    virtual void close() = 0;
    // The colour modes of the open source, as the source names them.
    virtual QStringList modes() = 0;
    // Its resolutions in DPI.
    virtual QList<int> resolutions() = 0;
    // The source's own settings, and setting one of them (false when refused).
    virtual QList<Option> options() = 0;
    virtual bool setOption(const QString &name, const QString &value) = 0;
    // One page with the mode and resolution (an empty mode or 0 leaves the source's own); a null
    // image when the scan failed (errorText says why).
    virtual QImage acquire(const QString &mode, int resolution) = 0;
    virtual QString errorText() const = 0;
};
