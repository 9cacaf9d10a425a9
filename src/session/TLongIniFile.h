#pragma once

#include "session/IniDocument.h"
#include "session/IniText.h"

#include <QString>
#include <QStringList>

#include <optional>

// A configuration file read whole and only read: the files that the main configuration file
// includes, and the installation's version file. Lines may be of any length.
class TLongIniFile
{
public:
    explicit TLongIniFile(QString fileName);
    // A file taken from text already at hand (for files that are not on disk).
    static TLongIniFile fromText(QString fileName, const QString &text);

    const QString &fileName() const { return m_fileName; }
    // False when the file is missing or could not be read; errorText says why.
    bool isRead() const { return m_read; }
    const QString &errorText() const { return m_errorText; }
    IniEncoding encoding() const { return m_encoding; }

    QStringList sections() const { return m_document.sectionNames(); }
    bool hasSection(const QString &section) const { return m_document.hasSection(section); }
    std::optional<QString> value(const QString &section, const QString &key) const { return m_document.value(section, key); }
    QList<TIniEntry> sectionValues(const QString &section) const { return m_document.entries(section); }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

private:
    TLongIniFile() = default;

    QString m_fileName;
    bool m_read = false;
    QString m_errorText;
    IniEncoding m_encoding = IniEncoding::Utf8;
    IniDocument m_document;
};
