/*
 * Reads one piece of a script string at a column, either an apostrophe-quoted run or a backslash
 * with a decimal character code, and appends it while moving the column past it.
 */
#include "records/form/ScriptStrings.h"

#include "net/Windows1250.h"

#include <algorithm>
#include <optional>

namespace ScriptStrings {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

std::optional<QChar> characterForCode(qint64 code)
{
    // Codes below 256 go through the Windows-1250 table, and codes up to 0xFFFF are taken as one
    // UTF-16 unit.
    if (code < 256)
        return QChar(Windows1250::toUnicode(static_cast<unsigned char>(code)));
    if (code <= 0xFFFF)
        return QChar(char16_t(code));
    return std::nullopt;
}

} // namespace

bool readPiece(const QString &line, qsizetype &column, QString &value, bool &unclosed)
{
    if (column >= line.size())
        return false;
    if (line[column] == u'\'') {
        const qsizetype close = line.indexOf(u'\'', column + 1);
        if (close < 0) {
            unclosed = true;
            return false;
        }
        value += QStringView(line).mid(column + 1, close - column - 1);
        column = close + 1;
        return true;
    }
    // The backslash needs at least one digit after it; otherwise nothing is read and the column
    // stays.
    if (line[column] != u'\\' || column + 1 >= line.size() || !isDigit(line[column + 1]))
        return false;
    qsizetype end = column + 1;
    qint64 code = 0;
    while (end < line.size() && isDigit(line[end])) {
        // The clamp stops overflow and still lands above 0xFFFF, so an over-long code is rejected.
        code = std::min<qint64>(code * 10 + (line[end].unicode() - u'0'), 0x10000);
        ++end;
    }
    const std::optional<QChar> character = characterForCode(code);
    if (!character)
        return false;
    value += *character;
    column = end;
    return true;
}

} // namespace ScriptStrings
