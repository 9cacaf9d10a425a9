/*
 * Compiles a mask into a vector of places, one per shown character, and converts between a field's
 * text and the control's text. editText and text are the two directions. type and erase both
 * round-trip the control's text through them first, so they work on a text exactly as long as the
 * places and then change single places. accepts and stored decide, for each place, which
 * characters fit and in what case.
 */
#include "records/editors/EditMask.h"

#include <QStringList>

namespace {

// The mask's parts separated by ";" that no "\" escapes.
QStringList maskParts(const QString &mask)
{
    // Starts with one empty part, so a mask without ";" gives one part. An escaped character keeps
    // its backslash, so "\;" reaches the constructor still escaped; a trailing backslash stays as
    // it is.
    QStringList parts{QString()};
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'\\' && i + 1 < mask.size()) {
            parts.back() += mask[i];
            parts.back() += mask[++i];
        } else if (mask[i] == u';') {
            parts << QString();
        } else {
            parts.back() += mask[i];
        }
    }
    return parts;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

EditMask::EditMask(const QString &mask)
{
    const QStringList parts = maskParts(mask);
    if (parts.size() > 1)
        m_keepLiterals = parts[1].trimmed() != QLatin1String("0");
    // Only the part's first character counts; "99;0;" keeps the default "_".
    if (parts.size() > 2 && !parts[2].isEmpty())
        m_blank = parts[2][0];

    const QString &text = parts[0];
    // The case set by ">", "<" or "<>" holds for every following place until the next of them.
    Case letterCase = Case::Keep;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        Place place;
        // The case is taken before the switch, so a ">" or "<" affects only the places after it.
        place.letterCase = letterCase;
        switch (c.unicode()) {
        case u'>':
            letterCase = Case::Upper;
            continue;
        case u'<':
            if (i + 1 < text.size() && text[i + 1] == u'>') {
                ++i;
                letterCase = Case::Keep;
            } else {
                letterCase = Case::Lower;
            }
            continue;
        // "!" adds no place.
        case u'!':
            continue;
        case u'\\':
            // A backslash at the very end adds no place.
            if (i + 1 == text.size())
                continue;
            place.literal = true;
            place.character = text[++i];
            break;
        case u'0': place.accepts = Accepts::Digit; place.required = true; break;
        case u'9': place.accepts = Accepts::Digit; break;
        case u'#': place.accepts = Accepts::DigitOrSign; break;
        case u'L': place.accepts = Accepts::Letter; place.required = true; break;
        case u'l': place.accepts = Accepts::Letter; break;
        case u'A': place.accepts = Accepts::LetterOrDigit; place.required = true; break;
        case u'a': place.accepts = Accepts::LetterOrDigit; break;
        case u'C': place.accepts = Accepts::Any; place.required = true; break;
        case u'c': place.accepts = Accepts::Any; break;
        // Any other character, such as the dots of "99.99.9999", is a literal.
        default:
            place.literal = true;
            place.character = c;
        }
        m_places.push_back(place);
    }
}

bool EditMask::accepts(int position, QChar c) const
{
    if (position < 0 || position >= int(m_places.size()))
        return false;
    const Place &place = m_places[std::size_t(position)];
    // Literal places take nothing. Control characters below 32 are refused everywhere, even in an
    // Any place.
    if (place.literal || c.unicode() < 32)
        return false;
    switch (place.accepts) {
    case Accepts::Digit: return isAsciiDigit(c);
    case Accepts::DigitOrSign: return isAsciiDigit(c) || c == u'+' || c == u'-';
    case Accepts::Letter: return c.isLetter();
    case Accepts::LetterOrDigit: return c.isLetterOrNumber();
    case Accepts::Any: return true;
    }
    return false;
}

QChar EditMask::stored(int position, QChar c) const
{
    // Precondition: the position names a place; unlike accepts, this does not check it.
    switch (m_places[std::size_t(position)].letterCase) {
    case Case::Upper: return c.toUpper();
    case Case::Lower: return c.toLower();
    case Case::Keep: break;
    }
    return c;
}

QString EditMask::editText(const QString &text) const
{
    QString shown;
    shown.reserve(qsizetype(m_places.size()));
    qsizetype next = 0; // the text's next character
    for (int i = 0; i < int(m_places.size()); ++i) {
        const Place &place = m_places[std::size_t(i)];
        // With kept literals the text holds them too, so place i reads text[i]; otherwise `next`
        // advances only at places to fill. Mask "99.99;0" with text "1234" shows "12.34"; with
        // flag "1", text "12.34" shows the same.
        if (m_keepLiterals)
            next = i;
        if (place.literal) {
            shown += place.character;
            continue;
        }
        const QChar c = next < text.size() ? text[next] : QChar(u' ');
        ++next;
        // Spaces and refused characters become the blank.
        shown += c != u' ' && accepts(i, c) ? stored(i, c) : m_blank;
    }
    return shown;
}

QString EditMask::text(const QString &editText) const
{
    QString result;
    for (int i = 0; i < int(m_places.size()); ++i) {
        const Place &place = m_places[std::size_t(i)];
        if (place.literal) {
            if (m_keepLiterals)
                result += place.character;
            continue;
        }
        // Reads by index, so it expects the edit-text layout with literals in place. Missing
        // places count as blank and come back as spaces.
        const QChar c = i < editText.size() ? editText[i] : m_blank;
        result += c == m_blank ? QChar(u' ') : c;
    }
    return result;
}

int EditMask::nextPlace(int position) const
{
    int i = std::max(position, 0);
    while (i < int(m_places.size()) && m_places[std::size_t(i)].literal)
        ++i;
    return i;
}

std::optional<EditMask::Typed> EditMask::type(const QString &editText, int position, QChar c) const
{
    // Works on a text of the mask's own length, whatever the control held.
    const QString current = this->editText(text(editText));
    const int count = int(m_places.size());
    int i = std::max(position, 0);
    // Literals at the position are skipped; typing the literal itself moves the caret just past it
    // and leaves the text unchanged.
    for (; i < count && m_places[std::size_t(i)].literal; ++i)
        if (m_places[std::size_t(i)].character == c)
            return Typed{current, i + 1};
    if (i < count && accepts(i, c)) {
        QString typed = current;
        // The caret then jumps any literals that follow: in "99.99", typing at position 1 leaves
        // the caret at 3.
        typed[i] = stored(i, c);
        return Typed{typed, nextPlace(i + 1)};
    }
    // A separator typed early: the caret moves past the literal it names.
    for (int k = i; k < count; ++k)
        if (m_places[std::size_t(k)].literal && m_places[std::size_t(k)].character == c)
            return Typed{current, k + 1};
    // A character the place refuses and no literal ahead matches changes nothing.
    return std::nullopt;
}

QString EditMask::erase(const QString &editText, int from, int to) const
{
    QString erased = this->editText(text(editText));
    // Positions are clipped to the places and `to` is exclusive: erasing from 2 to 4 blanks places
    // 2 and 3 unless they are literals.
    for (int i = std::max(from, 0); i < std::min(to, int(m_places.size())); ++i)
        if (!m_places[std::size_t(i)].literal)
            erased[i] = m_blank;
    return erased;
}
