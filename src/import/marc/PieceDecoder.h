#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class converter;
class Marc8Decoding;

// Turns the bytes of a field, as a file holds them, into full text: the import's UTF-8 decoder
// for UTF-8, the converter and Windows-1250 otherwise. Letters come out composed (NFC), so that
// a name written with combining marks and the same name written with composed letters are one
// heading.
class PieceDecoder
{
public:
    // From the import window's "Kodowanie znaków" choice ("Mazovia", "Latin II", "Windows",
    // "BN (?)", "ALA", "UTF-8", "Bohemia", "MARC-8"); null for an unknown one. MARC-8 is read
    // whole, escape sequences into other scripts included, by the yaz toolkit's decoder.
    static std::unique_ptr<PieceDecoder> forImportChoice(const QString &choice, std::function<void(const QString &)> onError = {});
    // From a character-set name of katalog-tool convert ("utf8", "ala", "cp852", …); null for an
    // unknown one.
    static std::unique_ptr<PieceDecoder> forCharsetName(const QString &name, std::function<void(const QString &)> onError = {});
    // The character-set name a record's leader declares: "utf8" for "a" at position 9, else
    // "marc8".
    static QString declaredBy(const QByteArray &leader);
    static QStringList charsetNames();
    // The import window's choice for a character-set name; empty for an unknown one.
    static QString importChoiceOf(const QString &name);

    QString decode(const char *bytes, qsizetype size) const;
    QString decode(const QByteArray &bytes) const { return decode(bytes.constData(), bytes.size()); }
    // `lead` followed by the decoded bytes (a field's text after its placeholder) into *text,
    // whose memory serves again when the text is not shared.
    void decodeAfter(QChar lead, const char *bytes, qsizetype size, QString *text) const;
    bool isUtf8() const { return m_utf8; }
    bool isMarc8() const { return m_marc8 != nullptr; }
    // Whether one decoder may read on several threads at once: UTF-8 and MARC-8 may; the tables of
    // the other sets may report to their error callback.
    bool readsOnAnyThread() const { return m_utf8 || m_marc8; }
    // The import window's name of the set ("UTF-8", "ALA", …).
    const QString &name() const { return m_name; }
    ~PieceDecoder();

private:
    PieceDecoder(std::shared_ptr<const converter> table, bool utf8, QString name);
    PieceDecoder();
    QString decodeText(const char *bytes, qsizetype size) const; // beyond plain ASCII

    std::shared_ptr<const converter> m_converter;
    bool m_utf8 = false;
    QString m_name;
    std::shared_ptr<Marc8Decoding> m_marc8;
};

// Whether bytes are valid UTF-8 holding at least one character outside ASCII: what a file whose
// leader says otherwise really is.
bool looksLikeUtf8(const QByteArray &bytes);
