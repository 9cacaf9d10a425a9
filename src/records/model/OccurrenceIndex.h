#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <bitset>
#include <map>
#include <memory>
#include <span>
#include <vector>

class my_field;

// Two orderings of a record's variable names that let the occurrences of a field be walked without
// reading every variable of the record. Each is made the first time it is asked for (the levels a
// first character at a time) and from then on kept up to date with every variable added or taken
// out: a record nobody walks pays nothing, and one that is walked has its index made while the
// walk needs it.
//
// By level. A name is a stem, everything before its first ".", and the levels after it: the name
// "260Z.1.1.3.1" has the stem "260Z" and the levels 1, 1, 3 and 1. The script interpreter walks a
// record one character of the stem and one level at a time (the group "2" at the position ".1",
// "26" at ".1.1", "260" at ".1.1.3"), so each name is counted once for every length j of its stem
// that its levels reach: under the first j characters of the stem and the levels above level j,
// the number at level j. "260Z.1.1.3.1" counts 1 under ("2", ""), 1 under ("26", ".1"), 3 under
// ("260", ".1.1") and 1 under ("260Z", ".1.1.3"). One look-up of a group and the levels above then
// gives, in order, every number at that level among the variables whose names begin with the
// group. A level's number is its text read as QStringView::toLongLong reads it; a level that does
// not read as a number is not counted. Names without a "." count nowhere.
//
// By name: the distinct names in order, so that the names beginning with a text are one range.
class OccurrenceIndex
{
public:
    using Fields = std::vector<std::unique_ptr<my_field>>;

    struct Occurrence {
        qint64 number = 0;
        qsizetype variables = 0; // how many variables have it there
    };
    // In increasing order of number; valid until the next question to the index, or until a
    // variable is added or taken out.
    using Occurrences = std::span<const Occurrence>;

    // The numbers at level group.size() of the variables whose names begin with `group`, under the
    // levels `above`: "" for the first level, otherwise "." and the group.size() - 1 levels above,
    // dots between them. `group` holds no "." and is not empty.
    Occurrences at_level(const Fields &fields, QStringView group, QStringView above) const;

    // Every distinct name beginning with `start`, in order; `visit` takes the name.
    template<typename Visit>
    void for_names_starting(const Fields &fields, QStringView start, Visit visit) const
    {
        if (!m_namesMade)
            makeNames(fields);
        for (auto it = m_names.lower_bound(start); it != m_names.end() && QStringView(it->first).startsWith(start); ++it)
            visit(it->first);
    }

    // One variable of the name was appended, or taken out.
    void added(const QString &name);
    void removed(const QString &name);

private:
    using Level = QVarLengthArray<Occurrence, 1>;

    // Levels under packed keys: open addressing with linear probing over a power-of-two array of
    // slots, 0 marking a free one (no packed key is 0: each begins with its group's length). Each
    // key's numbers lie together in one pool, with room for a power of two of them; a key that
    // outgrows its room moves to the end of the pool, and the pool is packed again once more of it
    // is left behind than is used.
    class PackedLevels
    {
    public:
        Occurrences find(quint64 key) const;
        // One variable more (1) or less (-1) with the number under the key. Where the count
        // stands in the pool, while it is there; -1 when it is gone, or moved with the pool.
        qint64 count(quint64 key, qint64 number, int change);
        // One variable more with a number counted before, where count said it stands.
        void countAgain(std::size_t counted) { ++m_pool[counted].variables; }
        // How many times the pool has been packed again, which moves every count.
        quint64 packings() const { return m_packings; }
        void clear();
        void reserve(std::size_t keys);

    private:
        // Plain data, so that a new array of free slots is only zeroed memory.
        struct Slot {
            quint64 key;
            quint32 begin; // in the pool
            quint32 size;
        };
        std::size_t home(quint64 key) const { return std::size_t((key * 0x9E3779B97F4A7C15ULL) >> m_shift); }
        Slot *findSlot(quint64 key);
        void eraseSlot(Slot &slot);
        void grow(std::size_t size);
        void packPool();

        std::vector<Slot> m_slots;
        std::vector<Occurrence> m_pool;
        std::size_t m_used = 0;     // slots
        std::size_t m_counted = 0;  // numbers in the pool that belong to a key
        quint64 m_packings = 0;
        int m_shift = 64;
    };
    // A group and its levels above packed into one number, when the group has at most four
    // characters, each below 128 and not 0, and every level above is written plainly: a number
    // below 2048 without sign or leading zeros. The number holds the group's length, its
    // characters at 7 bits each and the levels at 11 bits each; the length fixes where everything
    // is, so no two groups and levels above share a number.
    class Packer
    {
    public:
        bool addCharacter(char16_t c)
        {
            if (m_characters == 4 || c == 0 || c >= 128)
                return m_packs = false;
            m_characterBits = m_characterBits << 7 | c;
            ++m_characters;
            return true;
        }
        // A level read already: whether it is all digits, how many, whether it begins with a
        // zero, and the number they make (when there are at most 18 of them).
        bool addLevel(bool digits, qsizetype length, bool leadingZero, qint64 number)
        {
            if (!digits || length < 1 || length > 4 || leadingZero || number >= 2048 || m_levels == 3)
                return m_packs = false;
            m_levelBits = m_levelBits << 11 | quint64(number);
            ++m_levels;
            return true;
        }
        bool packs() const { return m_packs; }
        quint64 key() const
        {
            return quint64(m_characters) << (7 * m_characters + 11 * m_levels)
                   | m_characterBits << (11 * m_levels) | m_levelBits;
        }

    private:
        int m_characters = 0;
        int m_levels = 0;
        quint64 m_characterBits = 0;
        quint64 m_levelBits = 0;
        bool m_packs = true;
    };

    struct NameOrder {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a.compare(b) < 0; }
    };

    // Levels are made for the names of one first character at a time, when a group beginning
    // with it is first asked for: the other names are read no further than their first character.
    // Characters past ASCII share one bucket.
    static int bucketOf(QChar c) { return c.unicode() < 128 ? c.unicode() : 128; }
    bool made(const QString &name) const { return !name.isEmpty() && m_made[std::size_t(bucketOf(name[0]))]; }
    void makeLevels(const Fields &fields, int bucket) const;
    void makeNames(const Fields &fields) const;
    // The name counted just before.
    struct PreviousName {
        static constexpr int kLevels = 8; // remembered of each name
        static constexpr qint64 kNothing = -1; // no number at the level
        static constexpr qint64 kLooked = -2;  // counted under a key that did not pack
        QStringView name;
        qsizetype stemEnd = 0;
        int levels = 0;
        quint64 packings = 0;
        std::array<qsizetype, kLevels> ends{};   // where each level ends, after the stem
        std::array<qint64, kLevels> counted{};   // where its count stands in the pool, or the above
        std::array<Packer, kLevels> packers{};   // the key after each level
    };
    void countLevels(const QString &name, int change, PreviousName *previous = nullptr) const;
    static void count(Level &level, qint64 number, int change);

    mutable std::bitset<129> m_made;
    // The last name counted, while no variable has been taken out since: names are appended one
    // after another, often of the same field.
    mutable PreviousName m_previous;
    // Nearly every group and its levels above, short and plain, pack into a number (see
    // Packer); the rest are kept under the group's text followed by the levels above.
    mutable PackedLevels m_packed;
    mutable QHash<QString, Level> m_spelled;
    mutable bool m_namesMade = false;
    mutable std::map<QString, qsizetype, NameOrder> m_names; // name → its variables
};
