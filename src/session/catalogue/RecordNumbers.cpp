/*
 * Converts a record number between the integer the client computes with and the server's key,
 * display and index texts, according to the database type. Keys other than "VESK1" start with one
 * of the server's prefix letters. After it, "VESK2" keys carry a five-character base-75 code, and
 * "VESK3" keys carry plain decimal. fieldRestriction builds its text from indexForm and
 * numericParts.
 */
#include "session/catalogue/RecordNumbers.h"

#include "net/TVeskClient.h"

namespace {
constexpr int kCodeLength = 5;
}

// The last digit is 48 plus the remainder, and the leading digit is 32 plus a value from 1 to 90.
// Each middle digit is 48 plus (n - 91) mod 75, with a carry of one; Base75Decode reads it back as
// 16 above its value. Example: 100 gives a last code of 73 and n = 1, so the leading code is 33,
// and the result is padded to three spaces and codes 33, 73.
QString Base75Encode(qint64 number)
{
    if (number < 0)
        return {};
    QString code(QChar(char16_t(48 + number % 75)));
    qint64 n = number / 75;
    while (n > 0) {
        if (n <= 90) {
            code.prepend(QChar(char16_t(32 + n)));
            break;
        }
        code.prepend(QChar(char16_t(48 + (n - 91) % 75)));
        n = (n - 91) / 75 + 1;
        if (code.size() > kCodeLength)
            return {};
    }
    if (code.size() > kCodeLength)
        return {};
    return code.rightJustified(kCodeLength, u' ');
}

// Leading spaces are skipped, and a blank code gives 0. A lone character is read as a last digit.
// Example: codes 33, 73 give 1 x 75 + 25 = 100.
qint64 Base75Decode(const QString &code)
{
    qsizetype start = 0;
    while (start < code.size() && code[start] == u' ')
        ++start;
    const QString digits = code.mid(start);
    if (digits.isEmpty())
        return 0;
    if (digits.size() == 1)
        return digits[0].unicode() - 48;
    qint64 value = digits[0].unicode() - 32;
    for (qsizetype i = 1; i + 1 < digits.size(); ++i)
        value = value * 75 + digits[i].unicode() - 32;
    return value * 75 + digits.back().unicode() - 48;
}

std::optional<RecordNumbers> RecordNumbers::ofServer(const TVeskClient &client)
{
    const QString code = client.databaseType();
    DatabaseType type;
    if (code == QStringLiteral("VESK1"))
        type = DatabaseType::Vesk1;
    else if (code == QStringLiteral("VESK2"))
        type = DatabaseType::Vesk2;
    else if (code == QStringLiteral("VESK3"))
        type = DatabaseType::Vesk3;
    else
        return std::nullopt;
    return RecordNumbers(type, client.serverParameter(QStringLiteral("rekordy")), client.serverParameter(QStringLiteral("base")));
}

RecordNumbers::RecordNumbers(DatabaseType type, QString prefixLetters, QString base)
    : m_type(type), m_prefixes(prefixLetters.left(255)), m_base(std::move(base))
{
}

// For prefixed keys, the letter's zero-based place p among the prefixes and the decoded rest c
// give c x prefixCount + p. Example: with prefixes "AB", a key of "B" and the code of 100 gives
// 201. A non-prefix first character, or a rest that is blank or not a number, gives 0.
qint64 RecordNumbers::keyToNumber(const QString &key) const
{
    bool ok = false;
    if (m_type == DatabaseType::Vesk1) {
        const qint64 number = key.trimmed().toLongLong(&ok);
        return ok ? number : 0;
    }
    if (key.isEmpty() || m_prefixes.isEmpty())
        return 0;
    const qsizetype position = m_prefixes.indexOf(key[0]) + 1;
    if (position == 0)
        return 0;
    qint64 code = 0;
    if (m_type == DatabaseType::Vesk2) {
        const QString rest = key.mid(1, kCodeLength);
        if (rest.trimmed().isEmpty())
            return 0;
        code = Base75Decode(rest);
    } else {
        code = key.mid(1).toLongLong(&ok);
        if (!ok)
            return 0;
    }
    return code * m_prefixes.size() + position - 1;
}

// The letter is prefixes[number mod prefixCount] and the rest is number / prefixCount. So 201 with
// prefixes "AB" gives "B" and the code of 100. Zero and negative numbers give an empty key.
QString RecordNumbers::numberToKey(qint64 number) const
{
    if (number <= 0)
        return {};
    if (m_type == DatabaseType::Vesk1)
        return QString::number(number);
    if (m_prefixes.isEmpty())
        return {};
    const qsizetype count = m_prefixes.size();
    const QChar letter = m_prefixes[number % count];
    if (m_type == DatabaseType::Vesk2)
        return letter + Base75Encode(number / count);
    return letter + QString::number(number / count);
}

QString RecordNumbers::displayForm(const QString &key) const
{
    switch (m_type) {
    case DatabaseType::Vesk1: {
        qsizetype start = 0;
        while (start < key.size() && key[start] == u' ')
            ++start;
        return key.mid(start);
    }
    case DatabaseType::Vesk2:
        if (key.size() < 2 || key.mid(1).trimmed().isEmpty())
            return {};
        return key.left(1) + QString::number(Base75Decode(key.mid(1)));
    case DatabaseType::Vesk3:
        break;
    }
    return key;
}

// For "VESK2" this is the inverse of displayForm: a letter and a decimal number become the letter
// and its code. A key with no number after its letter gets five spaces and "1".
QString RecordNumbers::indexForm(const QString &key) const
{
    switch (m_type) {
    case DatabaseType::Vesk1:
        return key.rightJustified(10, u' ');
    case DatabaseType::Vesk2: {
        bool ok = false;
        const qint64 rest = key.mid(1).toLongLong(&ok);
        if (key.size() < 2 || !ok)
            return QStringLiteral("     1");
        return key.left(1) + Base75Encode(rest);
    }
    case DatabaseType::Vesk3:
        break;
    }
    return key;
}

QString RecordNumbers::numericParts(const QString &field) const
{
    // The runs of digits after the first "." and after each character that ends a run.
    const bool wide = m_base == QStringLiteral("ID10");
    QString coded;
    const qsizetype dot = field.indexOf(u'.');
    if (dot >= 0) {
        qsizetype i = dot + 1;
        for (;;) {
            qint64 value = 0;
            while (i < field.size() && field[i].isDigit())
                value = value * 10 + field[i++].digitValue();
            // With "ID10", each run takes two characters, 48 + value / 207 and 48 + value mod 207;
            // otherwise it takes one. An empty run, such as after a trailing non-digit, still adds
            // a part for 0. The padding never cuts.
            if (wide) {
                coded += QChar(char16_t(48 + value / 207));
                coded += QChar(char16_t(48 + value % 207));
            } else {
                coded += QChar(char16_t(48 + value));
            }
            if (i >= field.size())
                break;
            ++i; // the character that ended the run
        }
    }
    return coded.leftJustified(wide ? 10 : 5, u' ');
}

// For "VESK2" the text is the index-form key, then the field text before its dot padded or cut to
// five characters, then the numeric parts.
QString RecordNumbers::fieldRestriction(const QString &key, const QString &field) const
{
    switch (m_type) {
    case DatabaseType::Vesk2: {
        const qsizetype dot = field.indexOf(u'.');
        const QString head = (dot < 0 ? field : field.left(dot)).leftJustified(5, u' ', true);
        return indexForm(key) + head + numericParts(field);
    }
    case DatabaseType::Vesk3:
        return key + u'|' + field;
    case DatabaseType::Vesk1:
        break;
    }
    return {};
}
