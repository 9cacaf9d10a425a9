/*
 * Parses lines of server display markup into Element values. Plain text lies between commands, and
 * each command starts with ESC, carries a letter and an argument, and ends at SUB or at the line's
 * end. command() maps each known letter to one element and drops a command whose argument it
 * cannot read. Inline picture data is turned back into raw bytes by unescapeInlineData, which
 * undoes the ESC escapes. displayLineOf maps an index code, taken modulo 128, to a number from a
 * fixed table, with 0 for codes not listed.
 */
#include "browse/DisplayMarkup.h"

#include "net/Windows1250.h"

#include <optional>

namespace DisplayMarkup {
namespace {

// ESC starts a command and SUB ends it.
constexpr char16_t kEsc = 0x1B;
constexpr char16_t kSub = 0x1A;

std::optional<Colour> colour(const QString &argument)
{
    // A '$' argument is hexadecimal, so "$FF0000" gives 0xFF0000; otherwise a single letter from a
    // fixed set names the colour.
    if (argument.startsWith(u'$')) {
        bool ok = false;
        const uint value = argument.mid(1).toUInt(&ok, 16);
        return ok ? std::optional<Colour>(value) : std::nullopt;
    }
    if (argument.size() != 1)
        return std::nullopt;
    switch (argument[0].unicode()) {
    case u'0': return kBlack;
    case u'B': return kBlue;
    case u'G': return kGreen;
    case u'L': return kLime;
    case u'R': return kRed;
    case u'Y': return kYellow;
    default: return std::nullopt;
    }
}

std::optional<int> integer(const QString &argument)
{
    bool ok = false;
    // Blanks around the number are allowed.
    const int n = argument.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The value of a hexadecimal digit, or -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "action||rest": the action and the rest; without "||" nothing.
std::optional<std::pair<QString, QString>> splitAction(const QString &argument)
{
    // Splits at the first "||": "a||b||c" gives "a" and "b||c".
    const qsizetype bars = argument.indexOf(QStringLiteral("||"));
    if (bars < 0)
        return std::nullopt;
    return std::make_pair(argument.left(bars), argument.mid(bars + 2));
}

// The data as the 8-bit characters the server wrote.
QByteArray eightBit(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(Windows1250::fromUnicode(c.unicode()).value_or(static_cast<unsigned char>(c.unicode() & 0xFF))));
    return bytes;
}

void command(QChar letter, const QString &argument, const QString &wholeCommand, Dialect dialect, std::vector<Element> &out)
{
    // The panel dialect skips check marks and J pictures.
    if (dialect == Dialect::Panel && (letter == u'?' || letter == u'J'))
        return;
    switch (letter.unicode()) {
    case u'/':
        out.emplace_back(LineBreak{});
        break;
    case u'C':
        if (const auto c = colour(argument))
            out.emplace_back(TextColour{*c});
        break;
    case u'R':
        if (const auto c = colour(argument))
            out.emplace_back(Background{*c});
        break;
    case u'S':
        // Style letters may come in any order; a missing letter switches that style off.
        out.emplace_back(Style{argument.contains(u'B'), argument.contains(u'I')});
        break;
    case u'H': {
        bool ok = false;
        const double factor = argument.trimmed().toDouble(&ok);
        // The factor must parse and be positive, otherwise the command is skipped.
        if (ok && factor > 0)
            out.emplace_back(SizeFactor{factor});
        break;
    }
    case u'X':
        if (const auto n = integer(argument))
            out.emplace_back(Margin{*n});
        break;
    case u'Y':
        if (const auto n = integer(argument))
            out.emplace_back(LineTop{*n});
        break;
    case u'A':
        if (argument == QStringLiteral("H"))
            out.emplace_back(PictureMode{PictureMode::Mode::Row});
        else if (argument == QStringLiteral("V"))
            out.emplace_back(PictureMode{PictureMode::Mode::Column});
        else if (argument == QStringLiteral("L"))
            out.emplace_back(PictureMode{PictureMode::Mode::Stack});
        break;
    case u'B': {
        const auto split = splitAction(argument);
        // Without "||", the whole argument serves as both the action and the file name.
        out.emplace_back(Picture{Picture::Source::File, split ? split->first : argument, split ? split->second : argument, {}});
        break;
    }
    case u'I': {
        const auto split = splitAction(argument);
        // Inline data arrives as text, so it goes back to bytes before being unescaped in the
        // current dialect.
        out.emplace_back(Picture{Picture::Source::Inline, split ? split->first : QString(), {},
                                 unescapeInlineData(eightBit(split ? split->second : argument), dialect)});
        break;
    }
    case u'J': {
        // Two characters, the identifier, "||", two characters, then the Base64 data; the
        // identifier starts at the command's fifth character (ESC and the letter count).
        const qsizetype bars = wholeCommand.indexOf(QStringLiteral("||"), 4);
        // A command shorter than four characters, or with no "||" from its fifth character on, is
        // skipped.
        if (wholeCommand.size() < 4 || bars < 0)
            break;
        const QString identifier = wholeCommand.mid(4, bars - 4);
        // The data begins two characters after the "||" and is unescaped without passing the
        // dialect.
        const QByteArray data = QByteArray::fromBase64(wholeCommand.mid(bars + 4).toLatin1());
        out.emplace_back(Picture{Picture::Source::Inline, QStringLiteral("RIZI") + identifier, {}, unescapeInlineData(data)});
        break;
    }
    case u'L': {
        // "x||y" splits at the bars. With a single '|', the whole argument is the first field and
        // the part after the bar the second. Otherwise both fields are the argument.
        if (const auto split = splitAction(argument)) {
            out.emplace_back(Link{split->first, split->second});
        } else if (const qsizetype bar = argument.indexOf(u'|'); bar >= 0) {
            out.emplace_back(Link{argument, argument.mid(bar + 1)});
        } else {
            out.emplace_back(Link{argument, argument});
        }
        break;
    }
    case u'?': {
        const auto split = splitAction(argument);
        // Without "||", the argument fills both fields of the check mark.
        out.emplace_back(CheckMark{split ? split->first : argument, split ? split->second : argument});
        break;
    }
    default:
        break; // a command this client does not know is left out
    }
}

} // namespace

QByteArray unescapeInlineData(const QByteArray &data, Dialect dialect)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        // A lone ESC at the very end is copied unchanged.
        if (c != char(kEsc) || i + 1 >= data.size()) {
            out.append(c);
            continue;
        }
        const char code = data[++i];
        switch (code) {
        // Codes 1 to 5 stand for NUL, SUB, ESC, CR and '|'.
        case '1': out.append('\0'); break;
        case '2': out.append(char(0x1A)); break;
        case '3': out.append(char(0x1B)); break;
        case '4': out.append('\r'); break;
        case '5': out.append('|'); break;
        case 'H': {
            if (dialect == Dialect::Panel)
                break; // no runs here: an escape of no meaning
            // Pairs of hexadecimal digits up to the next ESC, which is dropped. A character that
            // is no hexadecimal digit, or a digit without its pair, ends the run's bytes.
            qsizetype end = data.indexOf(char(kEsc), i + 1);
            if (end < 0)
                end = data.size();
            for (qsizetype pair = i + 1; pair + 1 < end; pair += 2) {
                const int high = hexValue(data[pair]);
                const int low = hexValue(data[pair + 1]);
                if (high < 0 || low < 0)
                    break;
                out.append(char(high * 16 + low));
            }
            // Setting i to the closing ESC lets the loop's increment skip it.
            i = end;
            break;
        }
        default:
            break; // an escape this data does not know stands for nothing: both characters go
        }
    }
    return out;
}

std::vector<Element> parse(const QStringList &lines, Dialect dialect)
{
    std::vector<Element> out;
    for (const QString &line : lines) {
        qsizetype position = 0;
        while (position < line.size()) {
            // Text before the next ESC becomes one Text element; text after the last command is
            // emitted the same way.
            const qsizetype esc = line.indexOf(QChar(kEsc), position);
            const qsizetype textEnd = esc < 0 ? line.size() : esc;
            if (textEnd > position)
                out.emplace_back(Text{line.mid(position, textEnd - position)});
            if (esc < 0)
                break;
            qsizetype sub = line.indexOf(QChar(kSub), esc + 1);
            // A command without SUB runs to the line's end.
            if (sub < 0)
                sub = line.size();
            const QString whole = line.mid(esc, sub - esc);
            // A bare ESC with no letter yields nothing.
            if (whole.size() >= 2)
                command(whole[1], whole.mid(2), whole, dialect, out);
            // Reading resumes after the SUB.
            position = sub + 1;
        }
    }
    return out;
}

int displayLineOf(int indexCode)
{
    // Codes of 128 and above fold onto 0 to 127, so 129 gives the same as 1.
    switch (indexCode % 128) {
    case 1: case 13: case 16: case 17: case 21: return 7;
    case 2: case 3: case 18: return 6;
    case 4: case 7: return 5;
    case 6: return 14;
    case 9: case 41: case 42: return 4;
    case 15: return 9;
    case 19: case 70: return 8;
    case 40: case 50: case 51: case 52: case 53: case 82: case 99: return 3;
    case 80: return 12;
    case 81: return 10;
    default: return 0;
    }
}

} // namespace DisplayMarkup
