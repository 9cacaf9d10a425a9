#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The character sets a MARC 21 record is written in, as position 9 of its leader declares them:
// "a" for UTF-8, blank for MARC-8.
enum class MarcEncoding { Utf8, Marc8 };

// Text into the bytes of one of the sets. MARC-8 goes through the yaz toolkit's encoder, the
// same that yaz-marcdump writes with: letters are decomposed first (a base letter and its
// combining marks, which MARC-8 writes mark first), scripts outside the basic Latin set get their
// escape sequences, and a character MARC-8 does not have is written as "&#x" + its code in
// hexadecimal + ";", the Library of Congress's lossless convention. Each call stands alone: a
// text ends back in the basic set, so that subfield delimiters always stand outside an escape.
//
// One encoder belongs to one thread at a time.
class MarcTextEncoder
{
public:
    explicit MarcTextEncoder(MarcEncoding encoding);
    ~MarcTextEncoder();
    MarcTextEncoder(const MarcTextEncoder &) = delete;
    MarcTextEncoder &operator=(const MarcTextEncoder &) = delete;

    MarcEncoding encoding() const { return m_encoding; }
    // False when the MARC-8 encoder could not be made (then every text encodes as "?").
    bool ready() const;

    QByteArray encode(const QString &text);
    // How many characters so far went out as "&#x…;" for want of a MARC-8 code.
    int substituted() const { return m_substituted; }

    // The leader's position 9 for the set.
    static char leaderCoding(MarcEncoding encoding) { return encoding == MarcEncoding::Utf8 ? 'a' : ' '; }

private:
    struct Yaz;
    MarcEncoding m_encoding;
    std::unique_ptr<Yaz> m_yaz;
    int m_substituted = 0;
};
