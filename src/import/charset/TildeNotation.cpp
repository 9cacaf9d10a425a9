#include "import/charset/TildeNotation.h"

#include "import/charset/CharsetTables.h"
#include "net/Windows1250.h"

#include <unordered_map>
#include <vector>

namespace {

const std::unordered_map<char32_t, char16_t> &ownResults()
{
    static const std::unordered_map<char32_t, char16_t> results = [] {
        std::unordered_map<char32_t, char16_t> built;
        for (int i = 0; i < CharsetTables::kTildeResultCount; ++i) {
            const CharsetTables::TildeResult &r = CharsetTables::kTildeResults[i];
            built.emplace(char32_t(r.mark) << 16 | r.letter, r.result);
        }
        return built;
    }();
    return results;
}

const CharsetTables::TildeMark *markOf(char16_t mark)
{
    for (int i = 0; i < CharsetTables::kTildeMarkCount; ++i)
        if (CharsetTables::kTildeMarks[i].mark == mark)
            return &CharsetTables::kTildeMarks[i];
    return nullptr;
}

// The character itself when Windows-1250 has it, its escape otherwise.
void appendCharacter(std::u16string &out, char16_t ch)
{
    if (Windows1250::fromUnicode(ch)) {
        out.push_back(ch);
        return;
    }
    static const char16_t digits[] = u"0123456789ABCDEF";
    out.push_back(u'\x1B');
    out.push_back(u'U');
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(digits[(ch >> shift) & 0xF]);
    out.push_back(u'\x1A');
}

bool isLetterlessMark(char16_t mark)
{
    return mark == u'C' || mark == u'D' || mark == u'E' || mark == u'G' || mark == u'M' || mark == u'P';
}

} // namespace

QString decode_tilde_notation(const QString &text)
{
    // The text still to read, last character first: a result that contains a "~" (a tilde given
    // as the letter) is pushed back and read again, as if the text had been rewritten in place.
    std::vector<char16_t> pending;
    pending.reserve(size_t(text.size()));
    for (qsizetype i = text.size(); i > 0; --i)
        pending.push_back(text.at(i - 1).unicode());
    std::u16string out;
    out.reserve(size_t(text.size()));
    std::u16string result;
    while (!pending.empty()) {
        const char16_t ch = pending.back();
        pending.pop_back();
        if (ch != u'~') {
            out.push_back(ch);
            continue;
        }
        if (pending.empty())
            break; // a "~" at the end is deleted
        const char16_t mark = pending.back();
        if (isLetterlessMark(mark)) {
            pending.pop_back();
            if (mark == u'C') {
                // Written as an escape even though the code page has the degree sign.
                out += u"\x1BU00B0\x1A";
            } else {
                out.push_back(u'"');
            }
            continue;
        }
        const CharsetTables::TildeMark *rule = markOf(mark);
        if (!rule)
            continue; // only the "~" goes
        pending.pop_back();
        if (pending.empty())
            break; // a mark without its letter goes with the "~"
        const char16_t letter = pending.back();
        pending.pop_back();

        result.clear();
        const auto own = ownResults().find(char32_t(mark) << 16 | letter);
        if (own != ownResults().end()) {
            appendCharacter(result, own->second);
        } else {
            switch (rule->rule) {
            case CharsetTables::TildeRule::LetterAlone:
                result.push_back(letter);
                break;
            case CharsetTables::TildeRule::LetterThenMark:
                result.push_back(letter);
                appendCharacter(result, rule->extra);
                break;
            case CharsetTables::TildeRule::MarkThenLetter:
                appendCharacter(result, rule->extra);
                result.push_back(letter);
                break;
            }
        }
        if (result.find(u'~') == std::u16string::npos) {
            out += result;
        } else {
            // Everything before the tilde is final; the rest is read again.
            const size_t tilde = result.find(u'~');
            out.append(result, 0, tilde);
            pending.insert(pending.end(), result.rbegin(), result.rend() - std::ptrdiff_t(tilde));
        }
    }
    return QString::fromStdU16String(out);
}
