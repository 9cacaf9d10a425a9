#include "act/ActBuiltins.h"

#include "import/charset/SharedConverters.h"
#include "import/charset/TildeNotation.h"
#include "import/charset/converter.h"
#include "net/Windows1250.h"
#include "net/WireText.h"

#include <QRandomGenerator>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace ActBuiltins {

const QString kTrue;
const QString kFalse = QStringLiteral("N");

namespace {

constexpr QChar kMarker = QLatin1Char('^');
constexpr QChar kBlank = QLatin1Char(' ');

__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UnsignedWide;

QString truth(bool value)
{
    return value ? kTrue : kFalse;
}

// A character through a Windows-1250 table; characters the code page lacks stay as they are.
QString throughTable(const QString &s, const converter &table)
{
    const unsigned char *entries = table.table();
    QString out = s;
    for (QChar &ch : out) {
        if (const auto byte = Windows1250::fromUnicode(ch.unicode()))
            ch = QChar(Windows1250::toUnicode(entries[*byte]));
    }
    return out;
}

// The sort weight of one character: its sort-key entry when the code page has it, otherwise
// after every code-page character, in code order.
int sortWeight(QChar ch)
{
    if (const auto byte = Windows1250::fromUnicode(ch.unicode()))
        return SharedConverters::sort_key().table()[*byte];
    return 256 + ch.unicode();
}

// Its plain place: the Windows-1250 byte, or after every one of them in code order. Below 0x80
// the code page is ASCII, so those characters are their own bytes.
int codePageOrder(QChar ch)
{
    if (ch.unicode() < 0x80)
        return ch.unicode();
    if (const auto byte = Windows1250::fromUnicode(ch.unicode()))
        return *byte;
    return 256 + ch.unicode();
}

// Three-way comparison character by character by a weight; a proper prefix is the smaller. Equal
// characters weigh the same, so they are passed over without weighing them.
template<typename Weight>
int compareBy(QStringView a, QStringView b, Weight weight)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        const int wa = weight(a[i]);
        const int wb = weight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int sortCompare(const QString &a, const QString &b)
{
    return compareBy(a, b, sortWeight);
}

bool isAsciiDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

bool isUriKept(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == 0x1A
           || u == 0x1B;
}

void appendPercent(QString &out, unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    out += QLatin1Char(digits[byte >> 4]);
    out += QLatin1Char(digits[byte & 0xF]);
}

QString wideToString(Wide value)
{
    if (value == 0)
        return QStringLiteral("0");
    const bool negative = value < 0;
    UnsignedWide magnitude = negative ? static_cast<UnsignedWide>(-(value + 1)) + 1
                                           : static_cast<UnsignedWide>(value);
    QString digits;
    while (magnitude != 0) {
        digits.prepend(QLatin1Char(char('0' + int(magnitude % 10))));
        magnitude /= 10;
    }
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

// The decimal digit run a with one added equals b (leading zeros do not count). Read from the
// right: a's digits past its last non-9 go from 9 to 0, that one goes up by one, and the rest
// stays; a run of nothing but 9s grows a 1 in front.
bool isSuccessor(QStringView a, QStringView b)
{
    // Runs short enough to be read as numbers: a + 1 = b.
    if (a.size() <= 18 && b.size() <= 18) {
        const auto value = [](QStringView digits) {
            qint64 number = 0;
            for (const QChar c : digits)
                number = number * 10 + (c.unicode() - u'0');
            return number;
        };
        return value(a) + 1 == value(b);
    }
    auto stripped = [](QStringView digits) {
        qsizetype first = 0;
        while (first + 1 < digits.size() && digits[first] == QLatin1Char('0'))
            ++first;
        return digits.sliced(first);
    };
    a = stripped(a);
    b = stripped(b);
    qsizetype i = a.size() - 1;
    while (i >= 0 && a[i] == QLatin1Char('9'))
        --i;
    const qsizetype nines = a.size() - 1 - i;
    if (i < 0) {
        // "99" + 1 is "100".
        if (b.size() != a.size() + 1 || b[0] != QLatin1Char('1'))
            return false;
        for (qsizetype k = 1; k < b.size(); ++k)
            if (b[k] != QLatin1Char('0'))
                return false;
        return true;
    }
    if (b.size() != a.size() || a.first(i) != b.first(i) || b[i].unicode() != a[i].unicode() + 1)
        return false;
    for (qsizetype k = a.size() - nines; k < b.size(); ++k)
        if (b[k] != QLatin1Char('0'))
            return false;
    return true;
}

// Short texts compared in place.
bool sameText(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// One of the up to three numbers of an AGREGATE item: the digit run and the whole text on either
// side of it, as views of the item.
struct ItemNumber
{
    QStringView before;
    QStringView digits;
    QStringView after;
    qint64 value = -1; // the digits read as a number, when there are at most 18 of them
};

struct ItemNumbers
{
    std::array<ItemNumber, 3> numbers;
    size_t count = 0;
};

ItemNumbers numbersFromRight(QStringView item)
{
    ItemNumbers found;
    qsizetype end = item.size();
    while (found.count < 3) {
        while (end > 0 && !isAsciiDigit(item[end - 1]))
            --end;
        if (end == 0)
            break;
        qsizetype start = end;
        while (start > 0 && isAsciiDigit(item[start - 1]))
            --start;
        ItemNumber &number = found.numbers[found.count++];
        number = {item.first(start), item.sliced(start, end - start), item.sliced(end)};
        if (end - start <= 18) {
            number.value = 0;
            for (qsizetype i = start; i < end; ++i)
                number.value = number.value * 10 + (item[i].unicode() - u'0');
        }
        end = start;
    }
    return found;
}

bool chainAt(const ItemNumbers &first, const ItemNumbers &second, size_t level)
{
    if (level >= first.count || level >= second.count)
        return false;
    const ItemNumber &a = first.numbers[level];
    const ItemNumber &b = second.numbers[level];
    if (!sameText(a.before, b.before) || !sameText(a.after, b.after))
        return false;
    // Numbers read already: a + 1 = b, whatever zeros lead them.
    if (a.value >= 0 && b.value >= 0)
        return a.value + 1 == b.value;
    return isSuccessor(a.digits, b.digits);
}

bool readDate(const QString &text, QDate &date)
{
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(), isAsciiDigit))
        return false;
    const QDate read(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    if (!read.isValid())
        return false;
    date = read;
    return true;
}

QString formatDate(const QDate &date)
{
    return QStringLiteral("%1%2%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<qint64> integerOf(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+'))) {
        negative = text.at(0) == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a magnitude, so that the most negative number is readable too.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (!isAsciiDigit(ch))
            return std::nullopt;
        const unsigned digit = ch.unicode() - u'0';
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return qint64(magnitude);
    return magnitude == 0 ? 0 : -qint64(magnitude - 1) - 1;
}

int compareInCodePage(const QString &a, const QString &b)
{
    return compareBy(a, b, codePageOrder);
}

bool sortsAfter(const QString &a, const QString &b)
{
    return sortCompare(a, b) > 0;
}

QString head(const QString &s, const QString &x)
{
    const qsizetype at = s.indexOf(x);
    return at < 0 ? QString() : s.left(at);
}

QString tail(const QString &s, const QString &x)
{
    const qsizetype at = s.indexOf(x);
    return at < 0 ? s : s.mid(at + x.size());
}

QString sep(const QString &a, const QString &x, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + x + b;
}

QString pr(const QString &x, const QString &s)
{
    return s.isEmpty() ? QString() : x + s;
}

QString ta(const QString &s, const QString &x)
{
    return s.isEmpty() ? QString() : s + x;
}

QString reverse(const QString &s)
{
    // A bracketed addition at the end ("Kowalski, Jan [red.]") stays at the end, with the
    // blanks before it.
    // The parts are views of s, put together in one new text.
    const QStringView text(s);
    qsizetype restEnd = text.size();
    if (text.endsWith(QLatin1Char(']'))) {
        const qsizetype bracket = text.lastIndexOf(QLatin1Char('['));
        if (bracket >= 0) {
            restEnd = bracket;
            while (restEnd > 0 && text.at(restEnd - 1) == kBlank)
                --restEnd;
        }
    }
    const QStringView rest = text.first(restEnd);
    const QStringView aside = text.sliced(restEnd);
    qsizetype split = rest.indexOf(QLatin1Char(','));
    if (split < 0)
        split = rest.indexOf(kBlank);
    if (split < 0)
        return s;
    qsizetype afterStart = split + 1;
    while (afterStart < rest.size() && rest.at(afterStart) == kBlank)
        ++afterStart;
    QString out;
    out.reserve(rest.size() - afterStart + 1 + split + aside.size());
    out += rest.sliced(afterStart);
    out += kBlank;
    out += rest.first(split);
    out += aside;
    return out;
}

QString up(const QString &s)
{
    return throughTable(s, SharedConverters::upper_case());
}

QString lo(const QString &s)
{
    return throughTable(s, SharedConverters::lower_case());
}

QString position(const QString &x, const QString &s)
{
    // An empty x is nothing to look for, so it is not found.
    if (x.isEmpty())
        return QString();
    const qsizetype at = s.indexOf(x);
    return at < 0 ? QString() : QString::number(at + 1);
}

QString succ(const QString &n)
{
    const auto value = integerOf(n);
    qint64 result = 0;
    if (!value || __builtin_add_overflow(*value, qint64(1), &result))
        return QStringLiteral("0");
    return QString::number(result);
}

QString add(const QString &a, const QString &b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(integerOf(a).value_or(0), integerOf(b).value_or(0), &result))
        return QStringLiteral("0");
    return QString::number(result);
}

QString mul(const QString &a, const QString &b)
{
    const auto x = integerOf(a);
    const auto y = integerOf(b);
    qint64 result = 0;
    if (!x || !y || __builtin_mul_overflow(*x, *y, &result))
        return QStringLiteral("0");
    return QString::number(result);
}

QString div(const QString &a, const QString &b, const QString &decimals)
{
    const auto dividend = integerOf(a);
    const auto divisor = integerOf(b);
    if (!dividend || !divisor || *divisor == 0)
        return QStringLiteral("-");
    // A negative or unreadable count of decimals means none; more than 18 are not given.
    const int places = int(std::clamp<qint64>(integerOf(decimals).value_or(0), 0, 18));
    Wide scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    // |dividend| * 10^18 stays far below 2^127, so the quotient is exact.
    Wide numerator = Wide(*dividend) * scale;
    Wide denominator = *divisor;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const bool negative = numerator < 0;
    const Wide magnitude = negative ? -numerator : numerator;
    Wide quotient = magnitude / denominator;
    const Wide twiceRemainder = 2 * (magnitude % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;

    QString digits = wideToString(quotient);
    if (places > 0) {
        if (digits.size() <= places)
            digits = QString(places + 1 - digits.size(), QLatin1Char('0')) + digits;
        digits.insert(digits.size() - places, QLatin1Char(','));
    }
    // A result that rounds to zero carries no sign.
    return negative && quotient != 0 ? QStringLiteral("-") + digits : digits;
}

QString gt(const QString &a, const QString &b)
{
    return truth(integerOf(a).value_or(0) > integerOf(b).value_or(0));
}

QString ge(const QString &a, const QString &b)
{
    return truth(integerOf(a).value_or(0) >= integerOf(b).value_or(0));
}

QString ascii(const QString &s)
{
    if (s.isEmpty())
        return QStringLiteral("0");
    const char16_t unit = s.at(0).unicode();
    if (const auto byte = Windows1250::fromUnicode(unit))
        return QString::number(*byte);
    return QString::number(unit);
}

QString chr(const QString &n)
{
    const auto code = integerOf(n);
    if (!code)
        throw ActRunError{QStringLiteral("CHR: to nie jest liczba: ") + n};
    if (*code < 0 || *code > 0xFFFF)
        throw ActRunError{QStringLiteral("CHR: kod poza zakresem: ") + n};
    if (*code < 256)
        return QString(QChar(Windows1250::toUnicode(static_cast<unsigned char>(*code))));
    return QString(QChar(char16_t(*code)));
}

QString replace(const QString &s, const QString &x, const QString &y)
{
    // An empty x occurs nowhere; the text stays as it is.
    if (x.isEmpty())
        return s;
    // Known before it is built: a replacement that grows past any value ends the run.
    const qsizetype occurrences = y.size() > x.size() ? s.count(x) : 0;
    if (occurrences > 0 && s.size() + occurrences * (y.size() - x.size()) > kLongestActValue)
        throw ActRunError{QStringLiteral("REPLACE: wynik dłuższy niż %1 znaków").arg(kLongestActValue)};
    QString out = s;
    return out.replace(x, y, Qt::CaseSensitive);
}

QString trim(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first) == kBlank)
        ++first;
    while (last > first && s.at(last - 1) == kBlank)
        --last;
    return s.mid(first, last - first);
}

QString agregate(const QString &s, const QString &x)
{
    // With an empty x the whole text is the one item; written followed by the (empty) x it is
    // the text itself.
    if (x.isEmpty())
        return s;
    // The items are views of s: the text before each x, and the text after the last x when there
    // is some.
    QVarLengthArray<QStringView, 32> items;
    const QStringView text(s);
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(x, from);
        if (at < 0) {
            if (from < text.size())
                items.append(text.sliced(from));
            break;
        }
        items.append(text.sliced(from, at - from));
        from = at + x.size();
    }
    // Plain comparison of the 8-bit texts, as they were stored. Only equal items compare equal,
    // so their order among themselves cannot show.
    std::sort(items.begin(), items.end(), [](QStringView a, QStringView b) { return compareBy(a, b, codePageOrder) < 0; });

    const qsizetype count = items.size();
    QVarLengthArray<ItemNumbers, 32> numbers;
    numbers.reserve(count);
    for (const QStringView item : items)
        numbers.push_back(numbersFromRight(item));

    // Each item's level: the first (counting from the rightmost number) at which it chains with
    // the item before or after it; -1 when it chains with neither.
    QVarLengthArray<int, 32> level(count, -1);
    for (qsizetype i = 0; i < count; ++i) {
        for (size_t l = 0; l < 3 && level[size_t(i)] < 0; ++l) {
            const bool withPrevious = i > 0 && chainAt(numbers[size_t(i - 1)], numbers[size_t(i)], l);
            const bool withNext = i + 1 < count && chainAt(numbers[size_t(i)], numbers[size_t(i + 1)], l);
            if (withPrevious || withNext)
                level[size_t(i)] = int(l);
        }
    }

    QString out;
    out.reserve(s.size() + count * 3);
    for (qsizetype i = 0; i < count;) {
        const int l = level[size_t(i)];
        qsizetype last = i;
        while (l >= 0 && last + 1 < count && level[size_t(last + 1)] == l
               && chainAt(numbers[size_t(last)], numbers[size_t(last + 1)], size_t(l)))
            ++last;
        if (last == i) {
            out += items.at(i);
            out += x;
        } else {
            // Each number's view covers its whole item: before, digits and after.
            out += items.at(i);
            out += QLatin1StringView(" - ");
            out += items.at(last);
            out += x;
        }
        i = last + 1;
    }
    return out;
}

QString form(const QString &s, const QString &mask)
{
    QString out;
    qsizetype next = 0;
    for (const QChar m : mask) {
        if (m == QLatin1Char('A') || m == QLatin1Char('\\')) {
            if (next == s.size())
                break;
            if (m == QLatin1Char('A'))
                out += s.at(next);
            ++next;
        } else {
            out += m;
        }
    }
    return out;
}

QString rform(const QString &s, const QString &mask)
{
    QString out;
    qsizetype next = s.size();
    for (qsizetype i = mask.size(); i > 0; --i) {
        const QChar m = mask.at(i - 1);
        if (m == QLatin1Char('A') || m == QLatin1Char('\\')) {
            if (next == 0)
                break;
            --next;
            if (m == QLatin1Char('A'))
                out.prepend(s.at(next));
        } else {
            out.prepend(m);
        }
    }
    return out;
}

QString date(const QString &n, const QDate &today)
{
    // A count that is no number, or that leads outside the years 1 to 9999, counts as none.
    QDate result = today;
    if (const auto offset = integerOf(n)) {
        const QDate moved = today.addDays(*offset);
        if (moved.isValid() && moved.year() >= 1 && moved.year() <= 9999)
            result = moved;
    }
    return formatDate(result);
}

QString time(const QString &n, const QTime &now)
{
    constexpr qint64 kDay = 24 * 60 * 60;
    const qint64 offset = integerOf(n).value_or(0) % kDay;
    const qint64 seconds = ((now.msecsSinceStartOfDay() / 1000 + offset) % kDay + kDay) % kDay;
    return QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HHmmss"));
}

QString days(const QString &a, const QString &b, const QDate &today)
{
    QDate from = today;
    QDate to = today;
    readDate(a, from);
    readDate(b, to);
    return QString::number(from.daysTo(to));
}

QString random(const QString &n)
{
    const auto limit = integerOf(n);
    if (!limit)
        throw ActRunError{QStringLiteral("RANDOM: to nie jest liczba: ") + n};
    if (*limit < 1)
        throw ActRunError{QStringLiteral("RANDOM: liczba mniejsza od 1: ") + n};
    return QString::number(QRandomGenerator::global()->bounded(*limit));
}

QString sort(const QString &s, const QString &x)
{
    // No piece is followed by an empty x (every piece would be empty), so there is nothing to
    // sort and nothing to write.
    if (x.isEmpty())
        return QString();
    QStringList pieces = s.split(x);
    pieces.removeLast(); // the text after the last x
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const QString &l, const QString &r) { return sortCompare(l, r) < 0; });
    QString out;
    for (const QString &piece : pieces)
        out += piece + x;
    return out;
}

QString omit(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == kMarker)
            ++i; // the code character goes with the marker
        else
            out += s.at(i);
    }
    return out;
}

QString subfield(const QString &s, const QString &c)
{
    // The first marker followed by c, then the text up to the next marker. Values are short, so
    // plain loops over the characters do best.
    const QChar *text = s.constData();
    const qsizetype size = s.size();
    const qsizetype code = c.size();
    qsizetype from = -1;
    for (qsizetype at = 0; at < size; ++at) {
        if (text[at] == kMarker && size - at - 1 >= code && std::equal(c.begin(), c.end(), text + at + 1)) {
            from = at + 1 + code;
            break;
        }
    }
    if (from < 0)
        return QString();
    qsizetype end = from;
    while (end < size && text[end] != kMarker)
        ++end;
    return QString(text + from, end - from);
}

QString marker(const QString &s)
{
    const qsizetype at = s.indexOf(kMarker);
    return at < 0 || at + 1 >= s.size() ? QString() : QString(s.at(at + 1));
}

QString mak(const QString &s)
{
    // The decoder writes what Windows-1250 lacks as escapes; values hold the characters.
    return EscapedAnsi::decode(EscapedAnsi::encode(decode_tilde_notation(s)));
}

QString uri(const QString &s)
{
    QString out;
    out.reserve(s.size() * 3);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        if (isUriKept(ch)) {
            out += ch;
        } else if (const auto byte = Windows1250::fromUnicode(ch.unicode())) {
            appendPercent(out, *byte);
        } else {
            // Outside the code page: the character's UTF-8 bytes, a surrogate pair as one
            // character, a lone surrogate as its own code unit.
            QByteArray bytes;
            if (ch.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                bytes = s.mid(i, 2).toUtf8();
                ++i;
            } else {
                bytes = WireUtf8::encode(QString(ch));
            }
            for (const char utf8Byte : bytes)
                appendPercent(out, static_cast<unsigned char>(utf8Byte));
        }
    }
    return out;
}

QString utf8(const QString &s)
{
    return Windows1250Text::widen(SharedConverters::windows_to_utf8().convert(EscapedAnsi::encode(s)));
}

} // namespace ActBuiltins
