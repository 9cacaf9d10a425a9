/*
 * Reads one configuration file whole into an IniDocument on construction and keeps its encoding,
 * or records why it could not be read; the typed reads look keys up there and convert them with
 * IniValue, falling back to the given default.
 */
#include "session/TLongIniFile.h"

#include "session/IniValue.h"

TLongIniFile::TLongIniFile(QString fileName) : m_fileName(std::move(fileName))
{
    const IniFileContents contents = IniText::readFile(m_fileName);
    switch (contents.status) {
    case IniFileContents::Status::Read:
        m_read = true;
        m_encoding = contents.decoded.encoding;
        m_document = IniDocument::fromText(contents.decoded.text);
        break;
    // A missing file gets a message naming it, an unreadable one keeps the reader's error text; in
    // both cases the document stays empty, so every read returns its default.
    case IniFileContents::Status::Missing:
        m_errorText = QStringLiteral("Brak pliku \"%1\"").arg(m_fileName);
        break;
    case IniFileContents::Status::Unreadable:
        m_errorText = contents.errorText;
        break;
    }
}

// m_encoding keeps its UTF-8 default, since no bytes were decoded.
TLongIniFile TLongIniFile::fromText(QString fileName, const QString &text)
{
    TLongIniFile file;
    file.m_fileName = std::move(fileName);
    file.m_read = true;
    file.m_document = IniDocument::fromText(text);
    return file;
}

QString TLongIniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

int TLongIniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    return IniValue::toInteger(value(section, key), defaultValue);
}

bool TLongIniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return IniValue::toBoolean(value(section, key), defaultValue);
}
