#pragma once

#include "records/filesgui/ScannerAccess.h"

// Scanners reached through SANE. The library is started when the object is made and stopped when
// it goes; one object at a time. Which backends SANE loads comes from its configuration (the
// environment variable SANE_CONFIG_DIR names another folder for it).
class SaneScanner : public ScannerAccess
{
public:
    SaneScanner();
    ~SaneScanner() override;
    SaneScanner(const SaneScanner &) = delete;
    SaneScanner &operator=(const SaneScanner &) = delete;

    // Whether SANE could be started at all.
    bool started() const { return m_started; }

    QList<Source> sources() override;
    bool open(const QString &name) override;
    void close() override;
    QStringList modes() override;
    QList<int> resolutions() override;
    QList<Option> options() override;
    bool setOption(const QString &name, const QString &value) override;
    QImage acquire(const QString &mode, int resolution) override;
    QString errorText() const override { return m_error; }

private:
    int optionIndex(const char *name) const;
    bool setString(int option, const QString &value);
    bool setNumber(int option, double value);
    QImage readPage();

    bool m_started = false;
    void *m_handle = nullptr;
    QString m_error;
};
