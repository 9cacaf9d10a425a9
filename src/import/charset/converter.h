#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Windows-1250 bytes as full text and back: the first and last step of most conversions.
namespace Windows1250Text {
QString widen(const QByteArray &bytes);
// Characters Windows-1250 lacks become "?".
QByteArray narrowPlainly(const QString &text);
} // namespace Windows1250Text

// The converters between the character sets records arrive in and the system's own form
// (Windows-1250, with escapes for what it lacks). A plain converter is a 256-byte table; the
// subclasses work on sequences. All are stateless after construction and may be shared.
class converter
{
public:
    // Table kinds.
    enum Kind {
        Mazovia = 3,          // Mazovia → Windows-1250
        Bohemia = 4,          // "Bohemia" → Windows-1250
        Cp852ToWindows = 5,   // code page 852 → Windows-1250
        WindowsToCp852 = 8,   // Windows-1250 → code page 852
        UpperCase = 9,        // Windows-1250 upper case (ť and ď become plain T and D)
        LowerCase = 10,       // Windows-1250 lower case
        SortKey = 11,         // Windows-1250 Polish sort weights, case-insensitive
        Identity = 12,        // this and every higher kind
    };

    explicit converter(int kind = Identity);
    virtual ~converter();
    converter(const converter &) = delete;
    converter &operator=(const converter &) = delete;

    // Every byte replaced by its table entry.
    virtual QByteArray convert(const QByteArray &bytes) const;
    // convert, then widened from Windows-1250.
    virtual QString to_unicode(const QByteArray &bytes) const;
    // Three-way comparison of the table entries, unsigned; a proper prefix is the smaller.
    virtual int compare(const QByteArray &a, const QByteArray &b) const;

    const unsigned char *table() const { return m_table; }

protected:
    unsigned char m_table[256];
};

// UTF-8 → Windows-1250 ("?" for what the code page lacks); to_unicode gives the full text.
class utf_win : public converter
{
public:
    QByteArray convert(const QByteArray &bytes) const override;
    QString to_unicode(const QByteArray &bytes) const override;
};

// Windows-1250 with escapes → UTF-8 (one, two or three bytes a code unit).
class win_utf : public converter
{
public:
    QByteArray convert(const QByteArray &bytes) const override;
};

// UTF-8 → Windows-1250 with escapes.
class utf_veskwin : public converter
{
public:
    QByteArray convert(const QByteArray &bytes) const override;
};

// ALA (a combining diacritic before its base letter) → Windows-1250, through code page 852.
class ala_win : public converter
{
public:
    ala_win();
    ~ala_win() override;
    QByteArray convert(const QByteArray &bytes) const override;

private:
    std::unique_ptr<converter> m_codePage;
};

// Windows-1250 → ALA, through code page 852.
class win_ala : public converter
{
public:
    win_ala();
    ~win_ala() override;
    QByteArray convert(const QByteArray &bytes) const override;

private:
    std::unique_ptr<converter> m_codePage;
};

// BN (national-library diacritic sequences) → Windows-1250. What it does not know is dropped
// and reported, one message each, through the error callback.
class bn_converter : public converter
{
public:
    using ErrorCallback = std::function<void(const QString &message)>;
    explicit bn_converter(ErrorCallback onError = {});
    void set_error_callback(ErrorCallback onError) { m_onError = std::move(onError); }
    QByteArray convert(const QByteArray &bytes) const override;

private:
    ErrorCallback m_onError;
};
