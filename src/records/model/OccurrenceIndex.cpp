#include "records/model/OccurrenceIndex.h"

#include "records/model/my_field.h"

#include <algorithm>
#include <utility>

namespace {

// A key holds, from its most significant end, four pairs of 28 bits, then a bit always 0. A pair is a character of 7 bits (never 0, so that a name with fewer pairs
// sorts before every longer one that begins alike) and a number of 21 bits. Keys use 113 bits: a
// key of all ones marks a name that does not pack, the key 0 one that counts nowhere.
__extension__ typedef unsigned __int128 PackedKey;
constexpr int kPairs = 4;
constexpr int kPairBits = 28;
constexpr int kNumberBits = 21;
constexpr PackedKey kOdd = ~PackedKey(0);
constexpr qint64 kLargestNumber = (qint64(1) << kNumberBits) - 1;
constexpr int kMostDigits = 7; // of a number that fits

int shiftOf(qsizetype pair) // from 1
{
    return 1 + kPairBits * int(kPairs - pair);
}

// Everything below a pair's number: the pairs after it and the mark.
PackedKey below(int shift)
{
    return (PackedKey(1) << shift) - 1;
}

// A level written plainly: digits without a leading zero (but "0" itself), small enough to pack.
// Reads the level from `at` (after its ".") up to the next "." or `size`, leaves `at` there and
// gives the number, or -1 (and `at` anywhere) when the level is not written so.
inline qint64 plainNumber(const char16_t *text, qsizetype &at, qsizetype size)
{
    const qsizetype start = at;
    qint64 number = 0;
    for (; at < size && text[at] != u'.'; ++at) {
        const unsigned digit = unsigned(text[at]) - u'0';
        if (digit > 9 || at - start == kMostDigits)
            return -1;
        number = number * 10 + digit;
    }
    const qsizetype length = at - start;
    if (length == 0 || (length > 1 && text[start] == u'0') || number > kLargestNumber)
        return -1;
    return number;
}

// The pairs side by side, the first in the most significant place; pairs not there are 0.
PackedKey packed(const quint32 (&pairs)[kPairs])
{
    return PackedKey(pairs[0]) << (1 + 3 * kPairBits) | PackedKey(pairs[1]) << (1 + 2 * kPairBits)
           | PackedKey(pairs[2]) << (1 + kPairBits) | PackedKey(pairs[3]) << 1;
}

bool packsAsCharacter(char16_t c)
{
    return c != 0 && c < 128 && c != u'.';
}

// A level's text as a number, exactly as QStringView::toLongLong reads it.
std::optional<qint64> levelNumber(QStringView text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

OccurrenceIndex::Key OccurrenceIndex::keyOf(QStringView name)
{
    const char16_t *text = name.utf16();
    const qsizetype size = name.size();
    qsizetype stemEnd = 0;
    while (stemEnd < size && text[stemEnd] != u'.')
        ++stemEnd;
    quint32 pairs[kPairs] = {};
    qsizetype at = stemEnd;
    int pair = 0;
    for (; pair < stemEnd && at < size; ++pair) {
        ++at; // past the "."
        const qint64 number = plainNumber(text, at, size);
        if (pair == kPairs || !packsAsCharacter(text[pair]) || number < 0)
            return kOdd;
        pairs[pair] = quint32(text[pair]) << kNumberBits | quint32(number);
    }
    if (pair == 0)
        return 0;
    return packed(pairs);
}

OccurrenceIndex::Question OccurrenceIndex::question(QStringView group, QStringView above)
{
    Question q;
    const qsizetype levels = group.size();
    if (levels < 1 || levels > kPairs)
        return q;
    const char16_t *characters = group.utf16();
    const char16_t *text = above.utf16();
    const qsizetype size = above.size();
    quint32 pairs[kPairs] = {};
    qsizetype at = 0;
    for (qsizetype pair = 0; pair < levels; ++pair) {
        if (!packsAsCharacter(characters[pair]))
            return q;
        qint64 number = 0;
        if (pair + 1 < levels) {
            if (at >= size || text[at] != u'.')
                return q;
            ++at;
            number = plainNumber(text, at, size);
            if (number < 0)
                return q;
        }
        pairs[pair] = quint32(characters[pair]) << kNumberBits | quint32(number);
    }
    if (at != size)
        return q;
    q.prefix = packed(pairs);
    q.shift = shiftOf(levels);
    q.packs = true;
    return q;
}

// The same question with the levels above read already: a number written by std::to_chars packs
// exactly when it lies between 0 and the largest that packs, as plainNumber reads it.
OccurrenceIndex::Question OccurrenceIndex::question(QStringView group, const qint64 *aboveNumbers)
{
    Question q;
    const qsizetype levels = group.size();
    if (levels < 1 || levels > kPairs)
        return q;
    const char16_t *characters = group.utf16();
    quint32 pairs[kPairs] = {};
    for (qsizetype pair = 0; pair < levels; ++pair) {
        if (!packsAsCharacter(characters[pair]))
            return q;
        const qint64 number = pair + 1 < levels ? aboveNumbers[pair] : 0;
        if (number < 0 || number > kLargestNumber)
            return q;
        pairs[pair] = quint32(characters[pair]) << kNumberBits | quint32(number);
    }
    q.prefix = packed(pairs);
    q.shift = shiftOf(levels);
    q.packs = true;
    return q;
}

// As a walk over the names reads them: the name begins with the group, the text from its first
// "." after the group holds `above` up to its (group.size())th ".", and a number follows. The
// group and `above` are the same for every odd name of a question, so they are checked once
// (`answerable`); each name is then read in one pass.
bool OccurrenceIndex::oddAnswerable(QStringView group, QStringView above)
{
    return !group.isEmpty() && !group.contains(u'.') && above.count(u'.') == group.size() - 1;
}

std::optional<qint64> OccurrenceIndex::oddNumber(const QString &name, QStringView group, QStringView above)
{
    const char16_t *text = reinterpret_cast<const char16_t *>(name.constData());
    const qsizetype size = name.size();
    const qsizetype groupSize = group.size();
    if (size <= groupSize || !std::equal(group.utf16(), group.utf16() + groupSize, text))
        return std::nullopt;
    qsizetype stemEnd = groupSize;
    while (stemEnd < size && text[stemEnd] != u'.')
        ++stemEnd;
    // The dots in `above` are the levels above, so the level asked for begins right after it.
    const qsizetype dot = stemEnd + above.size();
    if (dot >= size || text[dot] != u'.' || !std::equal(above.utf16(), above.utf16() + above.size(), text + stemEnd))
        return std::nullopt;
    qsizetype end = dot + 1;
    while (end < size && text[end] != u'.')
        ++end;
    return levelNumber(QStringView(text + dot + 1, end - dot - 1));
}

template<typename Visit>
void OccurrenceIndex::forOddNumbers(QStringView group, QStringView above, Visit visit) const
{
    if (m_odd.empty() || !oddAnswerable(group, above))
        return;
    for (const my_field *field : m_odd)
        if (const auto number = oddNumber(field->name(), group, above))
            visit(*number);
}

std::optional<qint64> OccurrenceIndex::nextPacked(const Question &q, qint64 after) const
{
    if (!q.packs || after >= kLargestNumber)
        return std::nullopt;
    const Key low = q.prefix | Key(std::max<qint64>(after + 1, 0)) << q.shift;
    const Key high = q.prefix | (Key(kLargestNumber) << q.shift) | below(q.shift);
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), low,
                                        [](const Entry &entry, Key key) { return entry.key < key; });
    if (found == m_entries.end() || found->key > high)
        return std::nullopt;
    return qint64(found->key >> q.shift) & kLargestNumber;
}

std::optional<qint64> OccurrenceIndex::largestPacked(const Question &q, qint64 limit) const
{
    if (!q.packs || limit <= 0)
        return std::nullopt;
    const Key high = q.prefix | (Key(std::min(limit - 1, kLargestNumber)) << q.shift) | below(q.shift);
    const auto found = std::upper_bound(m_entries.begin(), m_entries.end(), high,
                                        [](Key key, const Entry &entry) { return key < entry.key; });
    if (found == m_entries.begin() || (found - 1)->key < q.prefix)
        return std::nullopt;
    return qint64((found - 1)->key >> q.shift) & kLargestNumber;
}

std::optional<qint64> OccurrenceIndex::next(const Fields &fields, QStringView group, QStringView above,
                                            const Question &q, qint64 after) const
{
    if (!m_levelsMade)
        makeLevels(fields);
    std::optional<qint64> best = nextPacked(q, after);
    if (!m_odd.empty()) {
        forOddNumbers(group, above, [&](qint64 number) {
            if (number > after && (!best || number < *best))
                best = number;
        });
    }
    return best;
}

std::optional<qint64> OccurrenceIndex::largest(const Fields &fields, QStringView group, QStringView above,
                                               const Question &q, qint64 limit) const
{
    if (!m_levelsMade)
        makeLevels(fields);
    std::optional<qint64> best = largestPacked(q, limit);
    if (!m_odd.empty()) {
        forOddNumbers(group, above, [&](qint64 number) {
            if (number < limit && (!best || number > *best))
                best = number;
        });
    }
    return best;
}

std::optional<qint64> OccurrenceIndex::next_at_level(const Fields &fields, QStringView group, QStringView above,
                                                     qint64 after, const qint64 *aboveNumbers) const
{
    return next(fields, group, above, aboveNumbers ? question(group, aboveNumbers) : question(group, above), after);
}

std::optional<qint64> OccurrenceIndex::largest_at_level(const Fields &fields, QStringView group, QStringView above,
                                                        qint64 limit, const qint64 *aboveNumbers) const
{
    return largest(fields, group, above, aboveNumbers ? question(group, aboveNumbers) : question(group, above),
                   limit);
}

std::vector<OccurrenceIndex::Occurrence> OccurrenceIndex::at_level(const Fields &fields, QStringView group,
                                                                   QStringView above) const
{
    if (!m_levelsMade)
        makeLevels(fields);
    std::map<qint64, qsizetype> found;
    const Question q = question(group, above);
    if (q.packs) {
        const Key high = q.prefix | (Key(kLargestNumber) << q.shift) | below(q.shift);
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), q.prefix,
                                   [](const Entry &entry, Key key) { return entry.key < key; });
        for (; it != m_entries.end() && it->key <= high; ++it)
            ++found[qint64(it->key >> q.shift) & kLargestNumber];
    }
    forOddNumbers(group, above, [&](qint64 number) { ++found[number]; });
    std::vector<Occurrence> occurrences;
    occurrences.reserve(found.size());
    for (const auto &[number, variables] : found)
        occurrences.push_back({number, variables});
    return occurrences;
}

void OccurrenceIndex::added(my_field *field)
{
    const Key key = keyOf(field->name());
    m_listKeys.push_back(key);
    if (m_levelsMade) {
        if (key == kOdd) {
            m_odd.push_back(field);
        } else if (key != 0) {
            const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), key,
                                             [](Key k, const Entry &entry) { return k < entry.key; });
            m_entries.insert(at, Entry{key, field});
        }
    }
    if (m_namesMade)
        ++m_names.try_emplace(field->name(), 0).first->second;
}

void OccurrenceIndex::removed(const my_field *field, std::size_t at)
{
    const Key key = m_listKeys[at];
    m_listKeys.erase(m_listKeys.begin() + std::ptrdiff_t(at));
    if (m_levelsMade) {
        if (key == kOdd) {
            m_odd.erase(std::find(m_odd.begin(), m_odd.end(), field));
        } else if (key != 0) {
            auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                       [](const Entry &entry, Key k) { return entry.key < k; });
            while (it != m_entries.end() && it->field != field)
                ++it;
            if (it != m_entries.end())
                m_entries.erase(it);
        }
    }
    if (m_namesMade) {
        const auto it = m_names.find(field->name());
        if (it != m_names.end() && --it->second == 0)
            m_names.erase(it);
    }
}

// The keys are worked out already, in list order; a record read in its fields' order has them
// nearly sorted.
void OccurrenceIndex::makeLevels(const Fields &fields) const
{
    m_entries.clear();
    m_odd.clear();
    m_entries.reserve(fields.size() + 16);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Key key = m_listKeys[i];
        if (key == kOdd)
            m_odd.push_back(fields[i].get());
        else if (key != 0)
            m_entries.push_back(Entry{key, fields[i].get()});
    }
    // Nearly sorted (the leader "L.1" comes first yet sorts after the digits): an insertion sort
    // does it in place with few moves; one that has to move too much leaves it to a merge sort.
    // Both keep the variables of one key in list order.
    const auto byKey = [](const Entry &a, const Entry &b) { return a.key < b.key; };
    std::size_t movesLeft = 4 * m_entries.size() + 64;
    for (std::size_t i = 1; i < m_entries.size() && movesLeft > 0; ++i) {
        const Entry entry = m_entries[i];
        std::size_t at = i;
        for (; at > 0 && entry.key < m_entries[at - 1].key && movesLeft > 0; --at, --movesLeft)
            m_entries[at] = m_entries[at - 1];
        m_entries[at] = entry;
    }
    if (movesLeft == 0)
        std::stable_sort(m_entries.begin(), m_entries.end(), byKey);
    m_levelsMade = true;
}

void OccurrenceIndex::makeNames(const Fields &fields) const
{
    m_names.clear();
    for (const auto &field : fields)
        ++m_names.try_emplace(field->name(), 0).first->second;
    m_namesMade = true;
}
