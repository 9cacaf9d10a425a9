/*
 * Implements a small JSON tree for the catalogue server's protocol. A TJSONValue holds one payload
 * in a variant, a TJSONObject keeps members in insertion order, and a TJSONArray owns its
 * elements; adding a null pointer to either stores a Null value instead. Text comes in through
 * TJSONReader, a recursive-descent reader with a nesting limit that throws TJSONError with the
 * line reached. Text goes out through TJSONWriter in the server's CR LF layout. Strings are kept
 * exactly as they stand between the quotes and written back the same way, so escaping belongs to
 * callers. Numbers are long double throughout, read and written without the locale.
 */
#include "net/JsonValue.h"

#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Errors

TJSONError::TJSONError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

TJSONError TJSONError::atLine(const QString &text, int line)
{
    return TJSONError(text + QStringLiteral(" (") + QString::number(line) + QLatin1Char(')'));
}

// ---------------------------------------------------------------------------------------------
// Numbers

namespace {

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// std::from_chars reports subnormal results as out of range along with overflow and leaves the
// value unset; the stream extractor tells them apart (only an infinite result fails there).
std::optional<long double> readOutOfRangeNumber(std::string_view text)
{
    std::istringstream in{std::string(text)};
    // The classic locale makes "." the decimal separator, whatever the user's locale.
    in.imbue(std::locale::classic());
    long double value = 0;
    in >> value;
    if (in.fail())
        return std::nullopt;
    return value;
}

// The whole text must be one decimal floating-point number with "." as separator. The locale is
// never consulted: the user's locale may well write "," (Polish does).
std::optional<long double> numberFromText(std::string_view text)
{
    // Only a leading '-' is taken as a sign; "+5" reaches from_chars, which does not accept a
    // leading '+'.
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view magnitude = text.substr(negative ? 1 : 0);

    // Plain integers are by far the most common numbers in server answers and fit exactly.
    constexpr std::size_t exactIntegerDigits = 18;
    // Eighteen digits at most are 999999999999999999, below 2^64, so the loop cannot overflow.
    // Leading zeros pass: "-007" gives -7. Nineteen digits, a fraction or an exponent go to
    // from_chars instead.
    if (!magnitude.empty() && magnitude.size() <= exactIntegerDigits
        && std::all_of(magnitude.begin(), magnitude.end(), isAsciiDigit)) {
        std::uint64_t integer = 0;
        for (const char digit : magnitude)
            integer = integer * 10 + static_cast<std::uint64_t>(digit - '0');
        const auto value = static_cast<long double>(integer);
        return negative ? -value : value;
    }

    long double value = 0;
    const char *const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "1-2" stops at the '-' and gives nothing, and "-" alone is
    // invalid_argument.
    if (stop != end || error == std::errc::invalid_argument)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return readOutOfRangeNumber(text);
    return value;
}

// Shortest digits that read back to the same long double, laid out in fixed notation for
// decimal exponents -6 .. 20 (so ids and counts stay plain integers) and in scientific notation
// beyond.
QString numberToText(long double number)
{
    // JSON has no spelling for them; other writers put null there too.
    if (!std::isfinite(number))
        return QStringLiteral("null");

    char buffer[64];
    // Scientific format without a precision gives the shortest digits that read back exactly:
    // 12345 gives "1.2345e+04" and 0 gives "0e+00".
    const auto written = std::to_chars(std::begin(buffer), std::end(buffer), number,
                                       std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer)); // [-]d[.ddd]e±xx

    std::string out;
    if (scientific.front() == '-') {
        out += '-';
        scientific.remove_prefix(1);
    }
    const std::size_t exponentMark = scientific.find('e');
    std::string digits(1, scientific.front());
    // exponentMark > 1 only when a '.' follows the first digit, and then the fraction digits are
    // joined to it: "1.2345e+04" gives digits "12345".
    if (exponentMark > 1)
        digits.append(scientific.substr(2, exponentMark - 2));
    const bool negativeExponent = scientific[exponentMark + 1] == '-';
    int exponent = 0;
    // to_chars always writes a sign after 'e', so the exponent's digits start two places after it.
    std::from_chars(scientific.data() + exponentMark + 2, scientific.data() + scientific.size(), exponent);
    if (negativeExponent)
        exponent = -exponent;

    const auto digitCount = static_cast<int>(digits.size());
    // Some traces: 12345 (exponent 4, five digits) gives "12345"; 1e20 gives "1" and twenty zeros;
    // 3.25 (digits "325", exponent 0) gives "3.25"; 0.001 (exponent -3) gives "0." then two zeros
    // then "1".
    if (exponent >= -6 && exponent <= 20) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else if (digitCount <= exponent + 1) {
            out += digits;
            out.append(static_cast<std::size_t>(exponent + 1 - digitCount), '0');
        } else {
            const auto integerDigits = static_cast<std::size_t>(exponent + 1);
            out += digits.substr(0, integerDigits);
            out += '.';
            out += digits.substr(integerDigits);
        }
    } else {
        // Outside that range, 1.5e21 gives "1.5e+21" and 1e-7 gives "1e-7", because std::to_string
        // drops the leading zero of to_chars' "07".
        out += digits.front();
        if (digitCount > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += negativeExponent ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// ---------------------------------------------------------------------------------------------
// Parsing

// Reads one JSON text. The grammar is deliberately lenient where the server's own writer is
// (string contents are not checked, a comma may precede "}" or "]", a number is any run of the
// characters that can make one up); everything else fails with the text of its place and the
// line counted so far.
class TJSONReader {
public:
    // The reader points into the text's UTF-16 data, which must outlive it. fromText and parse
    // each use the reader only within one call.
    explicit TJSONReader(QStringView text)
        : m_text(text.utf16())
        , m_size(text.size())
    {
    }

    // expected: the kind the top-level value must have, or nullopt for any kind.
    std::unique_ptr<TJSONValue> readDocument(std::optional<TJSONKind> expected)
    {
        skipWhitespace();
        const std::optional<TJSONKind> kind = detectKind();
        if (!kind)
            fail("Value not found");
        // parse passes the value's own kind here, which is how Answer insists on a top-level
        // array.
        if (expected && *expected != *kind)
            fail("Type mismatch");
        std::unique_ptr<TJSONValue> value = readValue(*kind);
        skipWhitespace();
        // Anything but whitespace after the value fails: "[1] x" gives "Ending error (1)".
        if (!atEnd())
            fail("Ending error");
        return value;
    }

private:
    // Deep enough for any answer the server sends, shallow enough for the stack under sanitizers.
    static constexpr int maxNesting = 512;

    bool atEnd() const { return m_pos >= m_size; }
    bool isLast() const { return m_pos + 1 == m_size; }
    char16_t current() const { return m_text[m_pos]; }
    bool currentIs(char16_t c) const { return !atEnd() && current() == c; }

    bool startsWith(std::u16string_view word) const
    {
        return m_size - m_pos >= static_cast<qsizetype>(word.size())
            && std::u16string_view(m_text + m_pos, word.size()) == word;
    }

    [[noreturn]] void fail(const char *text) const
    {
        throw TJSONError::atLine(QString::fromLatin1(text), m_line);
    }

    void skipWhitespace()
    {
        // Any unit up to and including a blank counts as whitespace, control characters too. Lines
        // are counted only here, so a newline inside a string does not advance m_line.
        for (; !atEnd() && current() <= u' '; ++m_pos) {
            if (current() == u'\n')
                ++m_line;
        }
    }

    // A quote, "{" or "[" as the very last character starts nothing: the value cannot be complete.
    std::optional<TJSONKind> detectKind() const
    {
        if (atEnd())
            return std::nullopt;
        const char16_t c = current();
        // A quote, '{' or '[' that is the very last character is rejected here, before any reading
        // starts.
        if (c == u'"' && !isLast())
            return TJSONKind::String;
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return TJSONKind::Number;
        if (c == u'{' && !isLast())
            return TJSONKind::Object;
        if (c == u'[' && !isLast())
            return TJSONKind::Array;
        // Only the word itself is checked: "trueX" reads true, and the caller then fails on the X.
        if (startsWith(u"true") || startsWith(u"false"))
            return TJSONKind::Boolean;
        if (startsWith(u"null"))
            return TJSONKind::Null;
        return std::nullopt;
    }

    std::unique_ptr<TJSONValue> readValue(TJSONKind kind)
    {
        switch (kind) {
        case TJSONKind::String:
            return TJSONValue::createString(readString());
        case TJSONKind::Number:
            return TJSONValue::createNumber(readNumber());
        case TJSONKind::Object:
            return TJSONValue::createObject(readObject());
        case TJSONKind::Array:
            return TJSONValue::createArray(readArray());
        case TJSONKind::Boolean:
            return TJSONValue::createBoolean(readBoolean());
        case TJSONKind::Null:
            // detectKind has already matched the four letters of "null".
            m_pos += 4;
            return TJSONValue::create(TJSONKind::Null);
        }
        fail("Value not found");
    }

    // The contents up to the first quote preceded by an even number of backslashes, unchanged.
    QString readString()
    {
        // m_pos is on the opening quote, so the contents start one unit later.
        const qsizetype start = m_pos + 1;
        int backslashes = 0;
        for (qsizetype i = start; i < m_size; ++i) {
            const char16_t c = m_text[i];
            if (c == u'"' && backslashes % 2 == 0) {
                m_pos = i + 1;
                return QStringView(m_text + start, i - start).toString();
            }
            backslashes = c == u'\\' ? backslashes + 1 : 0;
        }
        fail("String ending error");
    }

    // A member name ends at the first quote whose preceding character is not a backslash.
    QString readMemberName()
    {
        const qsizetype start = m_pos + 1;
        for (qsizetype i = start; i < m_size; ++i) {
            // i starts just after the opening quote, so i - 1 is always inside the text.
            if (m_text[i] == u'"' && m_text[i - 1] != u'\\') {
                m_pos = i + 1;
                return QStringView(m_text + start, i - start).toString();
            }
        }
        fail("Object member name ending error");
    }

    long double readNumber()
    {
        std::string run;
        // The run stops at the first other character, such as ',', ']' or a blank: "12," gives
        // "12". Any order of the characters is gathered here, and numberFromText decides whether
        // the run is a number.
        for (; !atEnd(); ++m_pos) {
            const char16_t c = current();
            const bool partOfNumber = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-'
                || c == u'.' || c == u'E' || c == u'e';
            if (!partOfNumber)
                break;
            run += static_cast<char>(c);
        }
        const std::optional<long double> number = numberFromText(run);
        if (!number)
            fail("Number format error");
        return *number;
    }

    bool readBoolean()
    {
        const bool value = startsWith(u"true");
        // detectKind has already seen "true" or "false", so the width to skip is 4 or 5.
        m_pos += value ? 4 : 5;
        return value;
    }

    void enterNested()
    {
        // Depth counts open objects and arrays, so 513 nested brackets fail. An error abandons the
        // whole reader, so only normal exits decrement.
        if (++m_depth > maxNesting)
            fail("Nesting depth error");
    }

    TJSONObject readObject()
    {
        enterNested();
        TJSONObject object;
        // Steps past '{'. After a ',' the next pass breaks on '}', so a trailing comma as in {"a":
        // 1,} is read. "{" followed only by blanks fails on the member name.
        ++m_pos;
        for (;;) {
            skipWhitespace();
            if (currentIs(u'}'))
                break;
            // A quote that is the final character cannot begin a complete name.
            if (!currentIs(u'"') || isLast())
                fail("Object member name error");
            QString name = readMemberName();
            skipWhitespace();
            if (!currentIs(u':'))
                fail("Colon error");
            ++m_pos;
            skipWhitespace();
            const std::optional<TJSONKind> kind = detectKind();
            if (!kind)
                fail("Object member value error");
            object.add(std::move(name), readValue(*kind));
            skipWhitespace();
            if (currentIs(u'}'))
                break;
            if (!currentIs(u','))
                fail("Object error");
            ++m_pos;
        }
        // Steps past '}' so the caller continues after the object.
        ++m_pos;
        --m_depth;
        return object;
    }

    TJSONArray readArray()
    {
        enterNested();
        TJSONArray array;
        ++m_pos;
        for (;;) {
            skipWhitespace();
            const std::optional<TJSONKind> kind = detectKind();
            // Without a value, only ']' may follow, which accepts both "[]" and a trailing comma
            // "[1,]"; "[,]" fails.
            if (!kind) {
                if (currentIs(u']'))
                    break;
                fail("Array value error");
            }
            array.add(readValue(*kind));
            skipWhitespace();
            if (currentIs(u']'))
                break;
            if (!currentIs(u','))
                fail("Array error");
            ++m_pos;
        }
        // Steps past ']' so the caller continues after the array.
        ++m_pos;
        --m_depth;
        return array;
    }

    const char16_t *m_text;
    qsizetype m_size;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_depth = 0;
};

// ---------------------------------------------------------------------------------------------
// Serialising

// Writes the layout the server expects: one value or member per line, each line ended by CR LF,
// two blanks of indentation per level, one blank after each member's colon.
class TJSONWriter {
public:
    QString write(const TJSONValue &root)
    {
        // The writer is single-use: m_out is moved out, and the text always ends with CR LF after
        // the root's closing line.
        writeValue(root);
        endLine();
        return std::move(m_out);
    }

private:
    static constexpr QStringView indentStep = u"  ";
    static constexpr QStringView lineBreak = u"\r\n";
    static constexpr QStringView afterColon = u" ";

    void endLine() { m_out += lineBreak; }

    // Writes the value from the middle of the current line; a nested object or array ends
    // with its closing bracket, the line left open for a comma.
    void writeValue(const TJSONValue &value)
    {
        switch (value.kind()) {
        case TJSONKind::String:
            // String contents and member names are written as stored; the writer adds no escaping.
            m_out += QLatin1Char('"');
            m_out += value.asString();
            m_out += QLatin1Char('"');
            break;
        case TJSONKind::Number:
            m_out += numberToText(value.asNumber());
            break;
        case TJSONKind::Object:
            writeObject(value.asObject());
            break;
        case TJSONKind::Array:
            writeArray(value.asArray());
            break;
        case TJSONKind::Boolean:
            m_out += value.asBoolean() ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case TJSONKind::Null:
            m_out += QStringLiteral("null");
            break;
        }
    }

    void writeObject(const TJSONObject &object)
    {
        openBlock(u'{');
        for (int i = 0; i < object.count(); ++i) {
            const TJSONMember &member = object.member(i);
            // {"a": [1]} is written as the lines "{", "  \"a\": [", "    1", "  ]" and "}", each
            // ended by CR LF.
            m_out += m_indent;
            m_out += QLatin1Char('"');
            m_out += member.name();
            m_out += QLatin1Char('"');
            m_out += QLatin1Char(':');
            m_out += afterColon;
            writeValue(member.value());
            endItem(i, object.count());
        }
        closeBlock(u'}');
    }

    void writeArray(const TJSONArray &array)
    {
        openBlock(u'[');
        for (int i = 0; i < array.count(); ++i) {
            m_out += m_indent;
            writeValue(array.element(i));
            endItem(i, array.count());
        }
        closeBlock(u']');
    }

    void openBlock(char16_t bracket)
    {
        // The bracket ends its line at once, so an empty object is "{" and "}" on two lines.
        m_out += QChar(bracket);
        endLine();
        m_indent += indentStep;
    }

    void endItem(int index, int count)
    {
        // Every item but the last gets a comma before its line break.
        if (index + 1 < count)
            m_out += QLatin1Char(',');
        endLine();
    }

    void closeBlock(char16_t bracket)
    {
        // The indent is shortened before the closing bracket is written, so the bracket lines up
        // with the line that opened the block.
        m_indent.chop(indentStep.size());
        m_out += m_indent;
        m_out += QChar(bracket);
    }

    QString m_out;
    QString m_indent;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Members, objects, arrays

TJSONMember::TJSONMember(QString name, std::unique_ptr<TJSONValue> value)
    : m_name(std::move(name))
    , m_value(value ? std::move(value) : TJSONValue::create(TJSONKind::Null))
{
}

// The value gets the default payload of that kind: an empty string, zero, false, an empty object
// or array, or null.
TJSONMember::TJSONMember(QString name, TJSONKind kind)
    : TJSONMember(std::move(name), TJSONValue::create(kind))
{
}

TJSONMember TJSONMember::withString(QString name, const QString &escapedText)
{
    // The text is stored as given, already escaped by the caller.
    return TJSONMember(std::move(name), TJSONValue::createString(escapedText));
}

TJSONMember TJSONMember::withNumber(QString name, long double number)
{
    return TJSONMember(std::move(name), TJSONValue::createNumber(number));
}

TJSONMember TJSONMember::withBoolean(QString name, bool value)
{
    return TJSONMember(std::move(name), TJSONValue::createBoolean(value));
}

TJSONMember TJSONMember::withArray(QString name, TJSONArray array)
{
    return TJSONMember(std::move(name), TJSONValue::createArray(std::move(array)));
}

TJSONMember::TJSONMember(TJSONMember &&) noexcept = default;
TJSONMember &TJSONMember::operator=(TJSONMember &&) noexcept = default;
TJSONMember::~TJSONMember() = default;

TJSONMember &TJSONObject::add(TJSONMember member)
{
    // Members keep insertion order, and duplicate names are not checked.
    return m_members.emplace_back(std::move(member));
}

TJSONValue &TJSONObject::add(QString name, std::unique_ptr<TJSONValue> value)
{
    // Returns the stored value, so the caller can fill it in place.
    return add(TJSONMember(std::move(name), std::move(value))).value();
}

TJSONMember &TJSONObject::member(int index)
{
    // at() checks the index.
    return m_members.at(static_cast<std::size_t>(index));
}

const TJSONMember &TJSONObject::member(int index) const
{
    return m_members.at(static_cast<std::size_t>(index));
}

const TJSONMember *TJSONObject::member(const QString &name) const noexcept
{
    // A linear search where the first match wins among duplicate names; nullptr when none matches.
    const auto found = std::find_if(m_members.begin(), m_members.end(),
                                    [&name](const TJSONMember &m) { return m.name() == name; });
    return found == m_members.end() ? nullptr : &*found;
}

TJSONMember *TJSONObject::member(const QString &name) noexcept
{
    // Delegates to the const lookup. The object is non-const here, so handing out a modifiable
    // member is correct.
    return const_cast<TJSONMember *>(std::as_const(*this).member(name));
}

TJSONArray::TJSONArray() = default;
TJSONArray::TJSONArray(TJSONArray &&) noexcept = default;
TJSONArray &TJSONArray::operator=(TJSONArray &&) noexcept = default;
TJSONArray::~TJSONArray() = default;

TJSONValue &TJSONArray::add(std::unique_ptr<TJSONValue> element)
{
    // A null pointer is replaced by a Null value, so element() can dereference without checking.
    return *m_elements.emplace_back(element ? std::move(element) : TJSONValue::create(TJSONKind::Null));
}

TJSONValue &TJSONArray::element(int index)
{
    return *m_elements.at(static_cast<std::size_t>(index));
}

const TJSONValue &TJSONArray::element(int index) const
{
    return *m_elements.at(static_cast<std::size_t>(index));
}

std::unique_ptr<TJSONValue> TJSONArray::remove(int index)
{
    // at() checks the index before erase uses it.
    std::unique_ptr<TJSONValue> taken = std::move(m_elements.at(static_cast<std::size_t>(index)));
    m_elements.erase(m_elements.begin() + index);
    return taken;
}

void TJSONArray::clear() noexcept
{
    m_elements.clear();
}

// ---------------------------------------------------------------------------------------------
// Values

namespace {

// The held payload of the wanted kind, or the accessor's error for any other kind.
template<typename Payload, typename Variant>
auto &payloadOr(Variant &payload, const char *error)
{
    // A payload of another kind throws instead of converting: asNumber on a string throws "Not a
    // number", and the setters never change a value's kind either.
    if (auto *held = std::get_if<Payload>(&payload))
        return *held;
    throw TJSONError(QString::fromLatin1(error));
}

} // namespace

TJSONValue::TJSONValue(TJSONKind kind)
{
    // The payload's type follows the kind, starting from zero, false or empty.
    switch (kind) {
    case TJSONKind::String:
        m_payload.emplace<QString>();
        break;
    case TJSONKind::Number:
        m_payload.emplace<long double>(0.0L);
        break;
    case TJSONKind::Object:
        m_payload.emplace<TJSONObject>();
        break;
    case TJSONKind::Array:
        m_payload.emplace<TJSONArray>();
        break;
    case TJSONKind::Boolean:
        m_payload.emplace<bool>(false);
        break;
    case TJSONKind::Null:
        m_payload.emplace<std::monostate>();
        break;
    }
}

TJSONValue::~TJSONValue() = default;

std::unique_ptr<TJSONValue> TJSONValue::create(TJSONKind kind)
{
    return std::make_unique<TJSONValue>(kind);
}

std::unique_ptr<TJSONValue> TJSONValue::createString(const QString &escapedText)
{
    auto value = create(TJSONKind::String);
    // Assigning a QString keeps the String alternative chosen by create.
    value->m_payload = escapedText;
    return value;
}

std::unique_ptr<TJSONValue> TJSONValue::createNumber(long double number)
{
    auto value = create(TJSONKind::Number);
    value->m_payload = number;
    return value;
}

std::unique_ptr<TJSONValue> TJSONValue::createBoolean(bool boolean)
{
    auto value = create(TJSONKind::Boolean);
    value->m_payload = boolean;
    return value;
}

std::unique_ptr<TJSONValue> TJSONValue::createObject(TJSONObject object)
{
    auto value = create(TJSONKind::Object);
    value->m_payload = std::move(object);
    return value;
}

std::unique_ptr<TJSONValue> TJSONValue::createArray(TJSONArray array)
{
    auto value = create(TJSONKind::Array);
    value->m_payload = std::move(array);
    return value;
}

std::unique_ptr<TJSONValue> TJSONValue::fromText(const QString &text)
{
    // Any kind is accepted at the top, and malformed text throws TJSONError.
    return TJSONReader(text).readDocument(std::nullopt);
}

TJSONArray &TJSONValue::asArray()
{
    return payloadOr<TJSONArray>(m_payload, "Not an array");
}

const TJSONArray &TJSONValue::asArray() const
{
    return payloadOr<TJSONArray>(m_payload, "Not an array");
}

TJSONObject &TJSONValue::asObject()
{
    return payloadOr<TJSONObject>(m_payload, "Not an object");
}

const TJSONObject &TJSONValue::asObject() const
{
    return payloadOr<TJSONObject>(m_payload, "Not an object");
}

long double TJSONValue::asNumber() const
{
    return payloadOr<long double>(m_payload, "Not a number");
}

bool TJSONValue::asBoolean() const
{
    return payloadOr<bool>(m_payload, "Not a bool");
}

const QString &TJSONValue::asString() const
{
    return payloadOr<QString>(m_payload, "Not a string");
}

void TJSONValue::setString(const QString &escapedText)
{
    payloadOr<QString>(m_payload, "Not a string") = escapedText;
}

void TJSONValue::setNumber(long double number)
{
    payloadOr<long double>(m_payload, "Not a number") = number;
}

void TJSONValue::setBoolean(bool value)
{
    payloadOr<bool>(m_payload, "Not a bool") = value;
}

void TJSONValue::parse(const QString &text)
{
    // Empty text leaves the value unchanged and raises no error.
    if (text.isEmpty())
        return;
    // The parsed top value must have this value's current kind: an array parsing "{}" throws "Type
    // mismatch (1)". Only the payload is moved over, and on a throw this value keeps its old
    // contents.
    std::unique_ptr<TJSONValue> parsed = TJSONReader(text).readDocument(kind());
    m_payload = std::move(parsed->m_payload);
}

QString TJSONValue::toText() const
{
    // A fresh writer is used for each call, since a writer can be used only once.
    return TJSONWriter().write(*this);
}
