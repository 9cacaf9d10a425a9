#include "records/model/OccurrenceIndex.h"

#include "records/model/my_field.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <optional>
#include <utility>

namespace {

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

} // namespace

OccurrenceIndex::Occurrences OccurrenceIndex::at_level(const Fields &fields, QStringView group, QStringView above) const
{
    if (group.isEmpty())
        return {};
    if (const int bucket = bucketOf(group[0]); !m_made[std::size_t(bucket)])
        makeLevels(fields, bucket);
    // Every name counts under levels above of "" or of "." and each level, as many as the group's
    // characters less one. One pass over the levels above counts them and packs them.
    if (group.isEmpty() || (!above.isEmpty() && above[0] != u'.'))
        return {};
    Packer packed;
    for (const QChar c : group)
        if (!packed.addCharacter(c.unicode()))
            break;
    const char16_t *text = above.utf16();
    const qsizetype size = above.size();
    qsizetype levels = 0;
    for (qsizetype dot = 0; dot < size;) {
        ++levels;
        qsizetype end = dot + 1;
        qint64 number = 0;
        bool digits = true;
        while (end < size && text[end] != u'.') {
            const char16_t c = text[end];
            if (c < u'0' || c > u'9')
                digits = false;
            else if (number < 2048)
                number = number * 10 + (c - u'0');
            ++end;
        }
        if (packed.packs())
            packed.addLevel(digits, end - dot - 1, end - dot - 1 > 1 && text[dot + 1] == u'0', number);
        dot = end;
    }
    if (levels != group.size() - 1)
        return {};
    if (packed.packs())
        return m_packed.find(packed.key());
    if (m_spelled.isEmpty())
        return {};
    const auto it = m_spelled.constFind(spelledKey(group, above));
    return it == m_spelled.cend() ? Occurrences() : Occurrences(it->constData(), std::size_t(it->size()));
}

void OccurrenceIndex::added(const QString &name)
{
    if (made(name))
        countLevels(name, 1, &m_previous);
    if (m_namesMade)
        ++m_names.try_emplace(name, 0).first->second;
}

void OccurrenceIndex::removed(const QString &name)
{
    // The counts the name before reached may move or go, and so may its variable.
    m_previous.levels = 0;
    if (made(name))
        countLevels(name, -1);
    if (m_namesMade) {
        const auto it = m_names.find(name);
        if (it != m_names.end() && --it->second == 0)
            m_names.erase(it);
    }
}

// The levels of the names that begin with the bucket's character.
void OccurrenceIndex::makeLevels(const Fields &fields, int bucket) const
{
    const std::size_t count = fields.size();
    if (m_made.none()) {
        // Most names reach four levels, and most of those levels are shared with other names.
        m_packed.reserve(count * 3);
    }
    // A record read a while ago is no longer in the cache, and each name is two loads away (the
    // variable, then its characters): both are asked for a few names ahead.
    PreviousName &previous = m_previous;
    previous.levels = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 8 < count)
            __builtin_prefetch(fields[i + 8].get());
        if (i + 4 < count)
            __builtin_prefetch(fields[i + 4]->name().constData());
        const QString &name = fields[i]->name();
        if (!name.isEmpty() && bucketOf(name[0]) == bucket)
            countLevels(name, 1, &previous);
    }
    m_made[std::size_t(bucket)] = true;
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
// With `previous`, the name before it in the list while the index is made: the levels at which
// both names read the same (the same characters of the stem, the same levels up to this one)
// count the same numbers under the same keys, so the counts the previous name reached are taken
// up again without looking for them.
void OccurrenceIndex::countLevels(const QString &name, int change, PreviousName *previous) const
{
    const char16_t *text = reinterpret_cast<const char16_t *>(name.constData());
    const qsizetype size = name.size();
    qsizetype stemEnd = 0;
    while (stemEnd < size && text[stemEnd] != u'.')
        ++stemEnd;
    if (stemEnd == 0 || stemEnd == size) {
        if (previous)
            previous->levels = 0;
        return;
    }

    const quint64 packings = m_packed.packings();
    int same = 0;
    if (previous && previous->levels > 0 && previous->packings == packings) {
        const char16_t *other = reinterpret_cast<const char16_t *>(previous->name.data());
        const qsizetype otherStemEnd = previous->stemEnd;
        const qsizetype stems = std::min(stemEnd, otherStemEnd);
        qsizetype sameStem = 0;
        while (sameStem < stems && text[sameStem] == other[sameStem])
            ++sameStem;
        const int most = int(std::min<qsizetype>(sameStem, previous->levels));
        // Characters after the stems, compared so far.
        qsizetype compared = 0;
        for (int j = 1; j <= most; ++j) {
            const std::size_t at = std::size_t(j - 1);
            const qsizetype end = previous->ends[at];
            if (previous->counted[at] == PreviousName::kLooked || stemEnd + end > size)
                break;
            while (compared < end && text[stemEnd + compared] == other[otherStemEnd + compared])
                ++compared;
            if (compared < end || (stemEnd + end < size && text[stemEnd + end] != u'.'))
                break;
            same = j;
        }
        for (int j = 1; j <= same; ++j) {
            const qint64 counted = previous->counted[std::size_t(j - 1)];
            if (counted >= 0)
                m_packed.countAgain(std::size_t(counted));
        }
    }

    Packer packed = same > 0 ? previous->packers[std::size_t(same - 1)] : Packer();
    // The dot before level j, or the end of the name.
    qsizetype dot = same > 0 ? stemEnd + previous->ends[std::size_t(same - 1)] : stemEnd;
    int levels = same;
    for (qsizetype j = same + 1; j <= stemEnd && dot < size; ++j) {
        // Level j runs from after the dot to the next one; read as a number on the way.
        qsizetype end = dot + 1;
        quint64 digitsValue = 0; // wraps past 18 digits, where it is not used
        bool digits = true;
        while (end < size && text[end] != u'.') {
            const char16_t c = text[end];
            if (c < u'0' || c > u'9')
                digits = false;
            else
                digitsValue = digitsValue * 10 + (c - u'0');
            ++end;
        }
        const qsizetype length = end - dot - 1;
        if (packed.packs())
            packed.addCharacter(text[j - 1]);
        std::optional<qint64> number;
        if (digits && length >= 1 && length <= 18)
            number = qint64(digitsValue);
        else
            number = levelNumber(QStringView(text + dot + 1, length));
        qint64 counted = PreviousName::kNothing;
        if (number) {
            if (packed.packs()) {
                counted = m_packed.count(packed.key(), *number, change);
            } else {
                counted = PreviousName::kLooked;
                const QStringView whole(text, size);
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
        if (packed.packs())
            packed.addLevel(digits, length, length > 1 && text[dot + 1] == u'0', qint64(std::min<quint64>(digitsValue, 2048)));
        if (previous && j <= PreviousName::kLevels) {
            const std::size_t at = std::size_t(j - 1);
            previous->ends[at] = end - stemEnd;
            previous->counted[at] = counted;
            previous->packers[at] = packed;
        }
        levels = int(j);
        dot = end;
    }
    if (previous) {
        previous->name = QStringView(text, size);
        previous->stemEnd = stemEnd;
        previous->levels = std::min(levels, PreviousName::kLevels);
        // A pool packed again on the way has moved the counts of this name's first levels too.
        if (m_packed.packings() != packings)
            previous->levels = 0;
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

qint64 OccurrenceIndex::PackedLevels::count(quint64 key, qint64 number, int change)
{
    if (change < 0) {
        Slot *slot = findSlot(key);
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
    // At most three slots in four taken, so that a probe meets a free one soon.
    if ((m_used + 1) * 4 > m_slots.size() * 3)
        grow(std::max<std::size_t>(16, m_slots.size() * 2));
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = home(key);
    while (m_slots[i].key != key && m_slots[i].key != 0)
        i = (i + 1) & mask;
    Slot *slot = &m_slots[i];
    if (slot->key == 0) {
        // A new key, its one number at the end of the pool.
        *slot = Slot{key, quint32(m_pool.size()), 1};
        m_pool.push_back(Occurrence{number, 1});
        ++m_used;
        ++m_counted;
        return qint64(slot->begin);
    }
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
    m_slots[gap] = Slot{0, 0, 0};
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
