#include "records/model/OccurrenceIndex.h"

#include "records/model/my_field.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <optional>
#include <utility>

namespace {

// Where the next "." is from `from` on, or -1; names are short, so a plain loop does best.
qsizetype dotFrom(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (text[i] == u'.')
            return i;
    return -1;
}

// A level's text as a number, exactly as QStringView::toLongLong reads it; plain runs of digits,
// which nearly every level is, are read here without it.
std::optional<qint64> levelNumber(QStringView text)
{
    if (!text.isEmpty() && text.size() <= 18) {
        qint64 number = 0;
        bool digits = true;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            number = number * 10 + (c.unicode() - u'0');
        }
        if (digits)
            return number;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The key of a group and levels above that do not pack: the group's text, then the levels above.
QString spelledKey(QStringView group, QStringView above)
{
    QString key;
    key.reserve(group.size() + above.size());
    key.append(group);
    key.append(above);
    return key;
}

bool byNumber(const OccurrenceIndex::Occurrence &occurrence, qint64 number)
{
    return occurrence.number < number;
}

// A group and its levels above packed into one number, when the group has at most four characters,
// each below 128 and not 0, and every level above is written plainly: a number below 2048 without
// sign or leading zeros. The number holds the group's length, its characters at 7 bits each and
// the levels at 11 bits each; the length fixes where everything is, so no two groups and levels
// above share a number.
class PackedKey
{
public:
    bool addCharacter(QChar c)
    {
        if (m_characters == 4 || c.unicode() == 0 || c.unicode() >= 128)
            return m_packs = false;
        m_characterBits = m_characterBits << 7 | c.unicode();
        ++m_characters;
        return true;
    }

    bool addLevel(QStringView text)
    {
        if (text.isEmpty() || text.size() > 4 || (text.size() > 1 && text[0] == u'0') || m_levels == 3)
            return m_packs = false;
        quint64 number = 0;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9')
                return m_packs = false;
            number = number * 10 + (c.unicode() - u'0');
        }
        if (number >= 2048)
            return m_packs = false;
        m_levelBits = m_levelBits << 11 | number;
        ++m_levels;
        return true;
    }

    bool packs() const { return m_packs; }
    quint64 key() const
    {
        return quint64(m_characters) << (7 * m_characters + 11 * m_levels) | m_characterBits << (11 * m_levels)
               | m_levelBits;
    }

private:
    int m_characters = 0;
    int m_levels = 0;
    quint64 m_characterBits = 0;
    quint64 m_levelBits = 0;
    bool m_packs = true;
};

} // namespace

OccurrenceIndex::Occurrences OccurrenceIndex::at_level(const Fields &fields, QStringView group, QStringView above) const
{
    if (!m_levelsMade)
        makeLevels(fields);
    // Every name counts under levels above of "" or of "." and each level, as many as the group's
    // characters less one.
    if (group.isEmpty() || (!above.isEmpty() && above[0] != u'.'))
        return {};
    qsizetype dots = 0;
    for (const QChar c : above)
        dots += c == u'.';
    if (dots != group.size() - 1)
        return {};
    PackedKey packed;
    for (const QChar c : group)
        if (!packed.addCharacter(c))
            break;
    for (qsizetype dot = 0; packed.packs() && dot < above.size();) {
        const qsizetype next = dotFrom(above, dot + 1);
        const qsizetype end = next < 0 ? above.size() : next;
        packed.addLevel(above.sliced(dot + 1, end - dot - 1));
        dot = end;
    }
    if (packed.packs())
        return m_packed.find(packed.key());
    if (m_spelled.isEmpty())
        return {};
    const auto it = m_spelled.constFind(spelledKey(group, above));
    return it == m_spelled.cend() ? Occurrences() : Occurrences(it->constData(), std::size_t(it->size()));
}

void OccurrenceIndex::added(const QString &name)
{
    if (m_levelsMade)
        countLevels(name, 1);
    if (m_namesMade)
        ++m_names.try_emplace(name, 0).first->second;
}

void OccurrenceIndex::removed(const QString &name)
{
    if (m_levelsMade)
        countLevels(name, -1);
    if (m_namesMade) {
        const auto it = m_names.find(name);
        if (it != m_names.end() && --it->second == 0)
            m_names.erase(it);
    }
}

void OccurrenceIndex::makeLevels(const Fields &fields) const
{
    // A record read a while ago is no longer in the cache, and each name is two loads away (the
    // variable, then its characters). Asking for a run of variables first, then for their
    // characters, lets the loads overlap instead of waiting for each name in turn.
    const std::size_t count = fields.size();
    // Most names reach four levels, and most of those levels are shared with other names.
    m_packed.reserve(count * 3);
    constexpr std::size_t kChunk = 32; // well within the first-level cache
    PreviousName previous;
    for (std::size_t from = 0; from < count; from += kChunk) {
        const std::size_t to = std::min(count, from + kChunk);
        for (std::size_t i = from; i < to; ++i)
            __builtin_prefetch(fields[i].get());
        for (std::size_t i = from; i < to; ++i)
            __builtin_prefetch(fields[i]->name().constData());
        for (std::size_t i = from; i < to; ++i)
            countLevels(fields[i]->name(), 1, &previous);
    }
    m_levelsMade = true;
}

void OccurrenceIndex::makeNames(const Fields &fields) const
{
    m_names.clear();
    for (const auto &field : fields)
        ++m_names.try_emplace(field->name(), 0).first->second;
    m_namesMade = true;
}

void OccurrenceIndex::count(Level &level, qint64 number, int change)
{
    Occurrence *at = std::lower_bound(level.begin(), level.end(), number, byNumber);
    const bool present = at != level.end() && at->number == number;
    if (change > 0) {
        if (present)
            ++at->variables;
        else
            level.insert(at, Occurrence{number, 1});
    } else if (present && --at->variables == 0) {
        level.erase(at);
    }
}

// Counts `change` (1 or -1) at every level the name reaches, one for each character of its stem.
// With `previous`, the name before it in the list while the index is made: a level at which both
// names read the same (the same characters of the stem, the same levels up to this one) counts
// the same number under the same key, so the count the previous name reached is taken up again
// without looking for it.
void OccurrenceIndex::countLevels(const QString &name, int change, PreviousName *previous) const
{
    const QStringView whole(name);
    const qsizetype stemEnd = dotFrom(whole, 0);
    qsizetype sameStem = 0;
    qsizetype sameDotted = 0;
    if (previous && previous->levels > 0 && previous->packings == m_packed.packings() && stemEnd > 0) {
        const QStringView other = previous->name;
        const qsizetype stems = std::min(stemEnd, previous->stemEnd);
        while (sameStem < stems && whole[sameStem] == other[sameStem])
            ++sameStem;
        const QStringView dotted = whole.sliced(stemEnd);
        const QStringView otherDotted = other.sliced(previous->stemEnd);
        const qsizetype both = std::min(dotted.size(), otherDotted.size());
        while (sameDotted < both && dotted[sameDotted] == otherDotted[sameDotted])
            ++sameDotted;
    }
    int levels = 0;
    if (stemEnd > 0) {
        PackedKey packed;
        qsizetype dot = stemEnd; // the dot before level j
        for (qsizetype j = 1; j <= stemEnd; ++j) {
            const qsizetype next = dotFrom(whole, dot + 1);
            const qsizetype end = next < 0 ? whole.size() : next;
            if (packed.packs())
                packed.addCharacter(whole[j - 1]);
            const bool remembered = previous && j <= PreviousName::kLevels;
            const std::size_t at = std::size_t(j - 1);
            if (remembered && j <= previous->levels && j <= sameStem && end - stemEnd <= sameDotted
                && end - stemEnd == previous->ends[at] && previous->counted[at] != PreviousName::kLooked) {
                if (previous->counted[at] >= 0)
                    m_packed.countAgain(std::size_t(previous->counted[at]));
            } else {
                qint64 counted = PreviousName::kNothing;
                const QStringView text = whole.sliced(dot + 1, end - dot - 1);
                if (const std::optional<qint64> number = levelNumber(text)) {
                    if (packed.packs()) {
                        counted = m_packed.count(packed.key(), *number, change);
                    } else {
                        counted = PreviousName::kLooked;
                        const QString spelled = spelledKey(whole.first(j), whole.sliced(stemEnd, dot - stemEnd));
                        if (change > 0) {
                            count(m_spelled[spelled], *number, change);
                        } else if (const auto it = m_spelled.find(spelled); it != m_spelled.end()) {
                            count(*it, *number, change);
                            if (it->isEmpty())
                                m_spelled.erase(it);
                        }
                    }
                }
                if (remembered)
                    previous->counted[at] = counted;
            }
            if (remembered)
                previous->ends[at] = end - stemEnd;
            levels = int(j);
            if (next < 0)
                break;
            if (packed.packs())
                packed.addLevel(whole.sliced(dot + 1, end - dot - 1));
            dot = next;
        }
    }
    if (previous) {
        previous->name = whole;
        previous->stemEnd = stemEnd;
        previous->levels = std::min(levels, PreviousName::kLevels);
        previous->packings = m_packed.packings();
    }
}

OccurrenceIndex::Occurrences OccurrenceIndex::PackedLevels::find(quint64 key) const
{
    if (m_slots.empty())
        return {};
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.key == key)
            return Occurrences(m_pool.data() + slot.begin, slot.size);
        if (slot.key == 0)
            return {};
    }
}

OccurrenceIndex::PackedLevels::Slot *OccurrenceIndex::PackedLevels::findSlot(quint64 key)
{
    if (m_slots.empty())
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        Slot &slot = m_slots[i];
        if (slot.key == key)
            return &slot;
        if (slot.key == 0)
            return nullptr;
    }
}

OccurrenceIndex::PackedLevels::Slot &OccurrenceIndex::PackedLevels::insertSlot(quint64 key)
{
    // At most three slots in four taken, so that a probe meets a free one soon.
    if ((m_used + 1) * 4 > m_slots.size() * 3)
        grow(std::max<std::size_t>(16, m_slots.size() * 2));
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = home(key);
    while (m_slots[i].key != 0)
        i = (i + 1) & mask;
    ++m_used;
    m_slots[i] = Slot{key, 0, 0};
    return m_slots[i];
}

qint64 OccurrenceIndex::PackedLevels::count(quint64 key, qint64 number, int change)
{
    Slot *slot = findSlot(key);
    if (change < 0) {
        if (!slot)
            return -1;
        Occurrence *first = m_pool.data() + slot->begin;
        Occurrence *last = first + slot->size;
        Occurrence *at = std::lower_bound(first, last, number, byNumber);
        if (at == last || at->number != number)
            return -1;
        if (--at->variables > 0)
            return at - m_pool.data();
        std::move(at + 1, last, at);
        --m_counted;
        if (--slot->size == 0)
            eraseSlot(*slot);
        return -1;
    }
    if (!slot)
        slot = &insertSlot(key);
    Occurrence *first = m_pool.data() + slot->begin;
    Occurrence *last = first + slot->size;
    Occurrence *at = std::lower_bound(first, last, number, byNumber);
    if (at != last && at->number == number) {
        ++at->variables;
        return at - m_pool.data();
    }
    const std::size_t index = std::size_t(at - first);
    const std::size_t size = slot->size;
    // The room is a power of two at least as large as the size; when the size is one, the room
    // may be full, and the numbers move to a room twice as large at the end of the pool.
    if ((size & (size - 1)) == 0) {
        const std::size_t begin = m_pool.size();
        m_pool.resize(begin + std::max<std::size_t>(1, size * 2));
        std::copy_n(m_pool.begin() + slot->begin, size, m_pool.begin() + std::ptrdiff_t(begin));
        slot->begin = quint32(begin);
    }
    Occurrence *moved = m_pool.data() + slot->begin;
    std::move_backward(moved + index, moved + size, moved + size + 1);
    moved[index] = Occurrence{number, 1};
    ++slot->size;
    ++m_counted;
    const qint64 counted = qint64(slot->begin + index);
    if (m_pool.size() <= 4 * m_counted + 64)
        return counted;
    packPool();
    return -1;
}

// Takes the slot out and moves later slots of the same run back into the gap where their home
// allows, so that no probe stops short of its key.
void OccurrenceIndex::PackedLevels::eraseSlot(Slot &erased)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t gap = std::size_t(&erased - m_slots.data());
    for (std::size_t next = (gap + 1) & mask; m_slots[next].key != 0; next = (next + 1) & mask) {
        const std::size_t wanted = home(m_slots[next].key);
        // It stays when its home lies after the gap, up to where it is (cyclically).
        const bool stays = gap <= next ? (wanted > gap && wanted <= next) : (wanted > gap || wanted <= next);
        if (!stays) {
            m_slots[gap] = m_slots[next];
            gap = next;
        }
    }
    m_slots[gap] = Slot();
    --m_used;
}

void OccurrenceIndex::PackedLevels::clear()
{
    m_slots.clear();
    m_pool.clear();
    m_used = 0;
    m_counted = 0;
    m_shift = 64;
}

void OccurrenceIndex::PackedLevels::reserve(std::size_t keys)
{
    std::size_t size = 16;
    while (keys * 4 > size * 3)
        size *= 2;
    if (size > m_slots.size())
        grow(size);
    m_pool.reserve(keys * 2);
}

void OccurrenceIndex::PackedLevels::grow(std::size_t size)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
    m_shift = 64 - std::countr_zero(size);
    const std::size_t mask = size - 1;
    for (const Slot &slot : old) {
        if (slot.key == 0)
            continue;
        std::size_t i = home(slot.key);
        while (m_slots[i].key != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

// Every key's numbers again side by side, each with the room its size calls for.
void OccurrenceIndex::PackedLevels::packPool()
{
    std::vector<Occurrence> packed;
    packed.reserve(2 * m_counted);
    for (Slot &slot : m_slots) {
        if (slot.key == 0)
            continue;
        const std::size_t begin = packed.size();
        packed.insert(packed.end(), m_pool.begin() + slot.begin, m_pool.begin() + slot.begin + slot.size);
        packed.resize(begin + std::bit_ceil(std::size_t(slot.size)));
        slot.begin = quint32(begin);
    }
    m_pool = std::move(packed);
    ++m_packings;
}
