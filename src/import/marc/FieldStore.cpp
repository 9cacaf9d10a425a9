/*
 * Turns the text of one MARC field into variables of a my_record or of a VariableList, named by
 * tag, part and occurrence. store checks the tag and hands the field to storePlain or
 * storeContent. Each of those asks nextOccurrence for a number, which is cached per tag and is
 * seeded once from the names the target already had. Values go out through setContent or addPlain,
 * and added() counts what the store made, so that lastOccurrenceBefore can tell whether anything
 * else has written to the target since. markersOf rewrites delimiters into markers, and nameHash
 * with VariableList's probe table serves marc-dump without a record.
 */
#include "import/marc/FieldStore.h"

#include "records/model/NamePatterns.h"
#include "records/model/my_record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// contentName caches occurrences 1 to 4 of each three-digit tag and part, which is 1000 × 3 × 4 =
// 12000 strings a thread; later occurrences get a new string on each call.
constexpr int kNamedOccurrences = 4; // occurrences whose content names are kept (see contentName)

// Appends the decimal digits of a number above 0.
void appendNumber(QString &text, int number)
{
    // Ten digits hold any int. The digits are written last first and read back in reverse, so 305
    // is stored as 5, 0, 3 and appended as "305"; the `count == 0` test writes "0" for zero.
    char16_t digits[12];
    int count = 0;
    for (unsigned n = unsigned(number); n > 0 || count == 0; n /= 10)
        digits[count++] = char16_t(u'0' + n % 10);
    while (count > 0)
        text += QChar(digits[--count]);
}

// For example, tag "245", part 'Z' and occurrence 2 give "245Z.1.1.2.1"; the reserve of 20 covers
// the part, both literals and up to ten digits.
QString makeContentName(const QString &tag, QChar part, int occurrence)
{
    QString name;
    name.reserve(tag.size() + 20);
    name += tag;
    name += part;
    name += QLatin1StringView(".1.1.");
    appendNumber(name, occurrence);
    name += QLatin1StringView(".1");
    return name;
}

// Only exactly three ASCII digits count; any other tag goes through the QHash of last occurrences
// and gets names that are not cached.
bool plainTag(const QString &tag)
{
    const auto digit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    return tag.size() == 3 && digit(tag[0]) && digit(tag[1]) && digit(tag[2]);
}

// tag + part ("A", "B" or "Z") + ".1.1." + occurrence + ".1". A record's names are mostly the
// first few occurrences of the usual tags: those are made once a thread and shared.
QString contentName(const QString &tag, int number, QChar part, int occurrence)
{
    // Parts other than A, B and Z, occurrences above 4 and non-digit tags are built fresh, so the
    // cache index below stays in range.
    const int partIndex = part == u'A' ? 0 : part == u'B' ? 1 : part == u'Z' ? 2 : -1;
    if (partIndex < 0 || occurrence < 1 || occurrence > kNamedOccurrences || !plainTag(tag))
        return makeContentName(tag, part, occurrence);
    thread_local std::array<QString, 1000 * 3 * kNamedOccurrences> names;
    // The slot is ((number × 3 + part) × 4 + occurrence − 1): "245", part B, occurrence 3 gives
    // (736 × 4) + 2 = 2946, and the largest, 999/Z/4, gives 11999. This relies on `number` being
    // the value of the tag's digits, which tagNumber guarantees for plain tags.
    QString &name = names[std::size_t((number * 3 + partIndex) * kNamedOccurrences + occurrence - 1)];
    // A null string marks a slot not filled yet; the returned copy shares the cached text.
    if (name.isNull())
        name = makeContentName(tag, part, occurrence);
    return name;
}

// One-character values (indicators) share their text.
QString oneCharacter(QChar c)
{
    // Built once on first use; each returned string shares one of these 128 texts, and characters
    // above 127 get a new string.
    static const std::array<QString, 128> ascii = [] {
        std::array<QString, 128> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString(QChar(char16_t(i)));
        return texts;
    }();
    return c.unicode() < ascii.size() ? ascii[c.unicode()] : QString(c);
}

// How many times the character occurs in the text.
qsizetype countOf(const char16_t *text, qsizetype size, char16_t c)
{
    // The count is the number of matches over the whole text, vector part and scalar tail added
    // together.
    qsizetype count = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Each of eight counters takes one character of every eight, and is added up before it can
    // overflow.
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    while (i + 8 <= size) {
        __m128i counters = _mm_setzero_si128();
        // A match compares to 0xFFFF, which is −1, so subtracting it adds one to the lane. At most
        // 0x7FFF blocks keep each 16-bit lane below its limit before the lanes are summed and the
        // counters start again.
        for (int blocks = 0; blocks < 0x7FFF && i + 8 <= size; ++blocks, i += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
            counters = _mm_sub_epi16(counters, _mm_cmpeq_epi16(block, wanted));
        }
        alignas(16) quint16 lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes), counters);
        for (const quint16 lane : lanes)
            count += lane;
    }
#endif
    for (; i < size; ++i)
        count += text[i] == c ? 1 : 0;
    return count;
}

QString markersOf(QStringView text, QChar delimiter, QChar marker)
{
    const char16_t *from = text.utf16();
    const qsizetype size = text.size();
    const char16_t d = delimiter.unicode();
    const char16_t m = marker.unicode();
    // A delimiter after anything but a blank becomes two characters, and so does a marker
    // character of the data (written twice, as the editors read it): there is room for every one
    // to, and what is not used is cut off.
    QString out(size + countOf(from, size, d) + countOf(from, size, m), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    qsizetype i = 0;
    // Writes one input character. The blank test looks at the previous input character, not the
    // output, so "ab$c" becomes "ab ^c", while "ab $c" gives "ab ^c" and "$a" gives "^a".
    const auto one = [&](qsizetype at) {
        const char16_t c = from[at];
        if (c == m) {
            *to++ = m;
            *to++ = m;
            return;
        }
        if (c != d) {
            *to++ = c;
            return;
        }
        if (at > 0 && from[at - 1] != u' ')
            *to++ = u' ';
        *to++ = m;
    };
#if defined(__SSE2__)
    // Eight characters at a time where none is a delimiter or a marker.
    const __m128i delimiters = _mm_set1_epi16(static_cast<short>(d));
    const __m128i markers = _mm_set1_epi16(static_cast<short>(m));
    // A block that holds neither character is copied as it is; `to` may already be ahead of `i`,
    // so the store is unaligned.
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(block, delimiters), _mm_cmpeq_epi16(block, markers))) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to), block);
            to += 8;
        } else {
            for (qsizetype k = i; k < i + 8; ++k)
                one(k);
        }
    }
#endif
    for (; i < size; ++i)
        one(i);
    // Cuts the string to what was written, dropping the unused room for delimiters after blanks or
    // at the start.
    out.truncate(to - reinterpret_cast<const char16_t *>(out.constData()));
    return out;
}

// Names are short and made of a few kinds of characters: a multiplicative hash over the
// characters spreads them well enough for a table of a record's variables.
std::size_t nameHash(const QString &name)
{
    // The tag and the part at the start, the occurrences at the end: those tell names apart.
    const auto *c = reinterpret_cast<const char16_t *>(name.utf16());
    const qsizetype size = name.size();
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    // Four UTF-16 units fill the 64-bit head and tail. For "245Z.1.1.2.1" the head is "245Z" and
    // the tail ".2.1"; shorter names are packed into the head alone.
    if (size >= 4) {
        memcpy(&head, c, sizeof head);
        memcpy(&tail, c + size - 4, sizeof tail);
    } else {
        for (qsizetype i = 0; i < size; ++i)
            head = head << 16 | c[i];
    }
    // Characters between head and tail are not hashed, so names that differ only there collide;
    // find still compares whole names, so this only costs probes.
    std::uint64_t hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ std::uint64_t(size);
    // A xor-shift and multiply mix so that the low bits, which pick the slot through the mask,
    // depend on every input bit.
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return std::size_t(hash ^ (hash >> 32));
}

} // namespace

// --- targets --------------------------------------------------------------------------------------

const void *RecordTarget::set_value(const QString &name, const QString &value)
{
    return m_record.set_value(name, value);
}

const void *RecordTarget::add_field(const QString &name, const QString &value)
{
    m_record.add_field(name, value);
    // The new field is the last of the record's fields; the pointer is used by FieldStore only to
    // compare with last().
    return m_record.fields().back().get();
}

QString RecordTarget::get_value(const QString &name) const
{
    return m_record.get_value(name);
}

int RecordTarget::last_occurrence(const QString &pattern) const
{
    return m_record.last_occurrence(pattern);
}

std::size_t RecordTarget::size() const
{
    return m_record.fields().size();
}

const QString &RecordTarget::nameAt(std::size_t index) const
{
    return m_record.fields()[index]->name();
}

const void *RecordTarget::last() const
{
    return m_record.fields().empty() ? nullptr : m_record.fields().back().get();
}

// The vectors keep their capacity and the slot table its size, so the next record reuses the
// memory.
void VariableList::clear()
{
    m_variables.clear();
    m_hashes.clear();
    std::fill(m_slots.begin(), m_slots.end(), 0);
}

// Linear probing from hash & mask; the mask works because the slot count is 64 doubled. An empty
// slot ends the search, and index keeps at most half the slots in use, so one always exists.
// Hashes are compared before names to skip most string comparisons.
qsizetype VariableList::find(const QString &name, std::size_t hash) const
{
    if (m_slots.empty())
        return -1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const qsizetype entry = m_slots[slot];
        if (entry == 0)
            return -1;
        if (m_hashes[std::size_t(entry - 1)] == hash && m_variables[std::size_t(entry - 1)].name == name)
            return entry - 1;
    }
}

// Callers push the variable before calling. The size test counts every variable, duplicates of a
// name included, so the table never passes half full; for example, the 33rd variable grows 64
// slots to 128.
void VariableList::index(std::size_t hash, qsizetype variable)
{
    // At most half the slots in use; growing puts every variable in again.
    if (m_variables.size() * 2 > m_slots.size()) {
        m_slots.assign(std::max<std::size_t>(64, m_slots.size() * 2), 0);
        // The last variable is the one this call puts in, so it is left out here. The find test
        // puts in only the first variable of each name, as before.
        for (std::size_t i = 0; i + 1 < m_variables.size(); ++i)
            if (find(m_variables[i].name, m_hashes[i]) < 0)
                index(m_hashes[i], qsizetype(i));
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = variable + 1;
}

// A name already there gets its value replaced and null is returned, since nothing new was made. A
// new name with an empty value makes nothing.
const void *VariableList::set_value(const QString &name, const QString &value)
{
    const std::size_t hash = nameHash(name);
    if (const qsizetype found = find(name, hash); found >= 0) {
        m_variables[std::size_t(found)].value = value;
        return nullptr;
    }
    if (value.isEmpty())
        return nullptr;
    m_variables.push_back({name, value});
    m_hashes.push_back(hash);
    index(hash, qsizetype(m_variables.size() - 1));
    return &m_variables.back();
}

// Always appends, even for a name already present, but only the first of a name is indexed, so
// get_value keeps finding that first one.
const void *VariableList::add_field(const QString &name, const QString &value)
{
    const std::size_t hash = nameHash(name);
    const bool first = find(name, hash) < 0;
    m_variables.push_back({name, value});
    m_hashes.push_back(hash);
    if (first)
        index(hash, qsizetype(m_variables.size() - 1));
    return &m_variables.back();
}

QString VariableList::get_value(const QString &name) const
{
    const qsizetype found = find(name, nameHash(name));
    return found < 0 ? QString() : m_variables[std::size_t(found)].value;
}

// Scans every variable; the result is the highest number capture gives, and 0 when no name
// matches.
int VariableList::last_occurrence(const QString &pattern) const
{
    const OccurrencePattern compiled(pattern);
    int last = 0;
    for (const Variable &variable : m_variables)
        last = std::max(last, compiled.capture(variable.name));
    return last;
}

// --- the store ------------------------------------------------------------------------------------

FieldStore::FieldStore(my_record &record, const ReaderOptions &options, const ReaderMessages &messages)
    : m_ownTarget(std::in_place, record), m_record(*m_ownTarget), m_options(options), m_messages(messages),
      m_variablesBefore(m_record.size())
{
}

// The target is the caller's and is held by reference. m_variablesBefore records its size now, for
// lastOccurrenceBefore.
FieldStore::FieldStore(VariableTarget &record, const ReaderOptions &options, const ReaderMessages &messages)
    : m_record(record), m_options(options), m_messages(messages), m_variablesBefore(record.size())
{
}

QString FieldStore::delimitersToMarkers(const QString &text, QChar delimiter, QChar marker)
{
    return markersOf(text, delimiter, marker);
}

// Plain tags are looked up by number in a short vector. The pointer returned is used at once,
// because a later insertion into the vector or the hash may move the entries.
int *FieldStore::findLastOccurrence(const QString &tag, int number)
{
    if (plainTag(tag)) {
        for (auto &[tagNumber, last] : m_lastOfNumber)
            if (tagNumber == number)
                return &last;
        return nullptr;
    }
    const auto found = m_lastOfText.find(tag);
    return found == m_lastOfText.end() ? nullptr : &*found;
}

int *FieldStore::lastOccurrence(const QString &tag, int number)
{
    if (int *last = findLastOccurrence(tag, number))
        return last;
    if (plainTag(tag)) {
        m_lastOfNumber.emplace_back(number, 0);
        return &m_lastOfNumber.back().second;
    }
    return &*m_lastOfText.insert(tag, 0);
}

// A tag met for the first time is seeded from the target. If the record already has "650Z.1.1.1.1"
// and "650Z.1.1.2.1", the first 650 gets 3, and the next one gets 4 from the cache without a scan.
int FieldStore::nextOccurrence(const QString &tag, int number, QLatin1StringView patternRest)
{
    int *last = findLastOccurrence(tag, number);
    if (!last) {
        // Computed before lastOccurrence inserts, so the scan sees the target as it was.
        const int before = lastOccurrenceBefore(tag, patternRest);
        last = lastOccurrence(tag, number);
        *last = before;
    }
    return ++*last;
}

int FieldStore::lastOccurrenceBefore(const QString &tag, QLatin1StringView patternRest) const
{
    // Every variable this store made is counted in the last occurrences of its tag, so while
    // nobody else has added to the record only the variables it had at the start can hold
    // occurrences of a tag first seen; the pattern's literal start is the tag.
    const bool untouched = m_record.size() == m_variablesBefore + m_variablesAdded
                           && (m_variablesAdded == 0 || m_record.last() == m_lastAdded);
    // Once something else has added or replaced the last variable, the cached counts cannot be
    // trusted, and the target's own search over all names is used.
    if (!untouched)
        return m_record.last_occurrence(tag + patternRest);
    int last = 0;
    std::optional<OccurrencePattern> pattern;
    for (std::size_t i = 0; i < m_variablesBefore; ++i) {
        const QString &name = m_record.nameAt(i);
        if (!name.startsWith(tag))
            continue;
        // The pattern is compiled only once a name with the tag's prefix turns up.
        if (!pattern)
            pattern.emplace(tag + patternRest);
        last = std::max(last, pattern->capture(name));
    }
    return last;
}

// Null means set_value changed a variable that was already there, or made none, so nothing is
// counted.
void FieldStore::added(const void *variable)
{
    if (variable) {
        ++m_variablesAdded;
        m_lastAdded = variable;
    }
}

bool FieldStore::tagNumber(const QString &tag, int *number)
{
    if (plainTag(tag)) {
        *number = (tag[0].unicode() - u'0') * 100 + (tag[1].unicode() - u'0') * 10 + (tag[2].unicode() - u'0');
        return true;
    }
    bool numeric = false;
    *number = tag.toInt(&numeric);
    return numeric && tag.size() == 3 && *number >= 0;
}

FieldText FieldStore::fieldOf(const QString &tag, QChar delimiter, const QString &fieldText) const
{
    // Position 0 of the field text is the placeholder character.
    const QStringView text = QStringView(fieldText).mid(1);
    if (tag.startsWith(QLatin1String("00")))
        return {tag, QString(), markersOf(text.size() >= 3 && text[0] == u' ' && text[1] == u' ' && text[2] == delimiter ? text.mid(2) : text,
                                          delimiter, m_options.marker)};
    QString indicators = text.left(2).toString();
    QStringView rest = text.mid(std::min<qsizetype>(2, text.size()));
    // For example, "#1$aX" with '$' gives indicators "1$", which become "1 ", and the rest "$aX"
    // becomes "^aX".
    if (indicators.size() == 2 && indicators[1] == delimiter) {
        // A second indicator missing.
        indicators[1] = u' ';
        rest = text.mid(1);
    }
    while (indicators.size() < 2)
        indicators += u' ';
    return {tag, indicators, markersOf(rest, delimiter, m_options.marker)};
}

void FieldStore::store(const QString &tag, QChar delimiter, const QString &fieldText)
{
    // A placeholder with at most one character after it holds no data and is skipped without a
    // message.
    if (fieldText.size() <= 2)
        return;
    int number = 0;
    if (!tagNumber(tag, &number)) {
        m_messages.reportError(QStringLiteral("TRANSLATE: znacznik pola \"") + tag + QStringLiteral("\" nie jest liczbą"));
        m_messages.reportDropped(fieldOf(tag, delimiter, fieldText));
        return;
    }
    if (m_options.form == RecordForm::Plain)
        storePlain(tag, number, delimiter, fieldText);
    else
        storeContent(tag, number, delimiter, fieldText);
}

void FieldStore::storeWhole(const QString &tag, const QString &value)
{
    int number = 0;
    if (!tagNumber(tag, &number)) {
        m_messages.reportError(QStringLiteral("TRANSLATE: znacznik pola \"") + tag + QStringLiteral("\" nie jest liczbą"));
        m_messages.reportDropped({tag, QString(), value});
        return;
    }
    if (m_options.form == RecordForm::Plain) {
        addPlain(tag, nextOccurrence(tag, number, QLatin1StringView(".?")), value);
        return;
    }
    // The occurrence is taken even for an empty value, which then stores nothing.
    const int n = contentOccurrence(tag, number, value);
    if (n == 0)
        m_messages.reportDropped({tag, QString(), value});
    else if (!value.isEmpty())
        setContent(tag, number, u'Z', n, value);
}

int FieldStore::contentOccurrence(const QString &tag, int number, const QString &fieldText)
{
    // Every occurrence is kept, under a number of its own: whether a tag may repeat is for the
    // import to judge, which knows what kind of record it makes.
    const int n = nextOccurrence(tag, number, QLatin1StringView("*.*.*.?.*"));
    // The counter has already advanced, so every later occurrence of the tag is over the limit
    // too. With a limit of 3, the fourth 500 gets n = 4, is reported and returns 0.
    if (m_options.occurrenceLimit > 0 && n > m_options.occurrenceLimit) {
        m_messages.reportError(QStringLiteral("Za duża liczba wystąpień pola \"") + tag + fieldText
                               + QStringLiteral("\". Dane zostały pominięte."));
        return 0;
    }
    return n;
}

void FieldStore::setContent(const QString &tag, int number, QChar part, int occurrence, const QString &value)
{
    // set_value returns null when it replaced an existing value, so only newly made variables are
    // counted.
    added(m_record.set_value(contentName(tag, number, part, occurrence), value));
}

void FieldStore::addPlain(const QString &tag, int occurrence, const QString &value)
{
    QString name;
    // For example, "245" with occurrence 2 gives "245.2"; add_field makes a new variable even when
    // the name exists.
    name.reserve(tag.size() + 12);
    name += tag;
    name += u'.';
    appendNumber(name, occurrence);
    added(m_record.add_field(name, value));
}

void FieldStore::storePlain(const QString &tag, int number, QChar delimiter, const QString &fieldText)
{
    const int n = nextOccurrence(tag, number, QLatin1StringView(".?"));
    // The whole text after the placeholder is kept, indicators included.
    addPlain(tag, n, markersOf(QStringView(fieldText).mid(1), delimiter, m_options.marker));
}

void FieldStore::storeContent(const QString &tag, int number, QChar delimiter, const QString &fieldText)
{
    const int n = contentOccurrence(tag, number, fieldText);
    if (n == 0) {
        m_messages.reportDropped(fieldOf(tag, delimiter, fieldText));
        return;
    }
    const QStringView text(fieldText);
    if (tag.startsWith(QLatin1String("00"))) {
        // Two blanks before the first subfield are indicators a control field does not have.
        const QStringView data = text.size() >= 4 && text[1] == u' ' && text[2] == u' ' && text[3] == delimiter ? text.mid(3) : text.mid(1);
        QString value;
        if (m_options.removeControlSubfields) {
            value.resize(data.size());
            QChar *to = value.data();
            for (qsizetype i = 0; i < data.size(); ++i) {
                // Skipping the delimiter and the code after it turns "$a123" into "123"; a
                // delimiter at the very end ends the loop.
                if (data[i] == delimiter)
                    ++i; // the code goes with its delimiter
                else
                    *to++ = data[i];
            }
            value.truncate(to - value.constData());
        } else {
            value = markersOf(data, delimiter, m_options.marker);
        }
        if (!value.isEmpty())
            setContent(tag, number, u'Z', n, value);
        return;
    }
    // The occurrence number is already taken when a holdings field is dropped here, and no message
    // is given.
    if (m_options.dropHoldings && tag == QLatin1String("949"))
        return;
    const QChar first = text.size() > 1 ? text[1] : u' ';
    QChar second = text.size() > 2 ? text[2] : u' ';
    QStringView rest = text.size() > 3 ? text.mid(3) : QStringView();
    // "#1$aX" gives indicator 1, a blank and subfields "$aX". When text[2] and text[3] are both
    // delimiters, text[2] stays the second indicator.
    if ((text.size() >= 4 && text[2] == delimiter && text[3] != delimiter) || (text.size() == 3 && text[2] == delimiter)) {
        // A second indicator missing: the subfields start where it would be.
        second = u' ';
        rest = text.mid(2);
    }
    // Blank indicators store nothing; oneCharacter lets the values share their text.
    if (first != u' ')
        setContent(tag, number, u'A', n, oneCharacter(first));
    if (second != u' ')
        setContent(tag, number, u'B', n, oneCharacter(second));
    const QString subfields = markersOf(rest, delimiter, m_options.marker);
    if (!subfields.isEmpty())
        setContent(tag, number, u'Z', n, subfields);
}

void store_field(my_record &record, const ReaderOptions &options, const ReaderMessages &messages, const QString &tag,
                 QChar delimiter, const QString &fieldText)
{
    // Each call makes a new store, so its occurrence cache starts empty and every field is
    // numbered from the record's names through lastOccurrenceBefore.
    FieldStore(record, options, messages).store(tag, delimiter, fieldText);
}
