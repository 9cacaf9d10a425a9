#pragma once

#include <QString>
#include <QStringView>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class my_field;

// Two orderings of a record's variable names that let the occurrences of a field be walked without
// reading every variable of the record.
//
// By level. A name is a stem, everything before its first ".", and the levels after it: the name
// "260Z.1.1.3.1" has the stem "260Z" and the levels 1, 1, 3 and 1. The script interpreter walks a
// record one character of the stem and one level at a time (the group "2" at the position ".1",
// "26" at ".1.1", "260" at ".1.1.3"), asking each time for the numbers at level j = group.size()
// among the names that begin with the group and whose levels above level j read as the position's.
// So a name is read as a row of pairs, the j-th character of its stem with its j-th level, as many
// as both have: "260Z.1.1.3.1" is (2, 1) (6, 1) (0, 3) (Z, 1). Ordered by their pairs, the names
// that answer one question lie side by side, sorted by the number asked for, and one binary search
// finds the answer.
//
// Nearly every name has at most four pairs, ASCII stem characters and levels written plainly (a
// number without sign or leading zeros, below 2^21); such a name is one 128-bit key. Each
// variable's key is worked out when the variable is added, while its name is at hand; the keys
// are sorted, with the variables, the first time a question needs them, and kept sorted from then
// on: a record nobody walks pays only for its keys. The few names that do not pack are kept apart
// and read one by one at every question.
//
// A level's number is its text read as QStringView::toLongLong reads it; a level that does not read
// as a number is not counted. Names without a "." count nowhere.
//
// By name: the distinct names in order, so that the names beginning with a text are one range.
class OccurrenceIndex
{
public:
    using Fields = std::vector<std::unique_ptr<my_field>>;

    struct Occurrence {
        qint64 number = 0;
        qsizetype variables = 0; // how many variables have it there
        bool operator==(const Occurrence &) const = default;
    };

    // Questions about level group.size() among the variables whose names begin with `group`, under
    // the levels above it: `above` is "" for the first level, otherwise "." and the
    // group.size() - 1 levels above, dots between them. `group` holds no ".". Each asks only for
    // numbers, so an answer never points into the index.
    //
    // A caller that has the levels above as numbers already, `above` being each of them written
    // by std::to_chars after its ".", passes them as `aboveNumbers` (group.size() - 1 of them),
    // and `above` is then not read again for names that pack.
    //
    // The smallest number there above `after`.
    std::optional<qint64> next_at_level(const Fields &fields, QStringView group, QStringView above, qint64 after,
                                        const qint64 *aboveNumbers = nullptr) const;
    // The largest number there below `limit`.
    std::optional<qint64> largest_at_level(const Fields &fields, QStringView group, QStringView above,
                                           qint64 limit, const qint64 *aboveNumbers = nullptr) const;
    // Every number there, in increasing order, with how many variables have it.
    std::vector<Occurrence> at_level(const Fields &fields, QStringView group, QStringView above) const;

    // Every distinct name beginning with `start`, in order; `visit` takes the name.
    template<typename Visit>
    void for_names_starting(const Fields &fields, QStringView start, Visit visit) const
    {
        if (!m_namesMade)
            makeNames(fields);
        for (auto it = m_names.lower_bound(start); it != m_names.end() && QStringView(it->first).startsWith(start); ++it)
            visit(it->first);
    }

    // `field` was appended to the list; `field` is about to be taken out of the list, where it
    // stands at `at`.
    void added(my_field *field);
    void removed(const my_field *field, std::size_t at);

private:
    __extension__ typedef unsigned __int128 Key;
    struct Entry {
        Key key;
        my_field *field;
    };

    // A question read once: the pairs above level j and the j-th character packed as a key holds
    // them, or none when no name that packs can answer it.
    struct Question {
        bool packs = false;
        Key prefix = 0; // the pairs above level j and the character of level j, the number 0
        int shift = 0;  // where level j's number begins in a key
    };
    static Question question(QStringView group, QStringView above);
    static Question question(QStringView group, const qint64 *aboveNumbers);
    static Key keyOf(QStringView name);
    // Whether odd names can answer the question at all, and whether one does, with which number.
    static bool oddAnswerable(QStringView group, QStringView above);
    static std::optional<qint64> oddNumber(const QString &name, QStringView group, QStringView above);

    std::optional<qint64> next(const Fields &fields, QStringView group, QStringView above, const Question &q,
                               qint64 after) const;
    std::optional<qint64> largest(const Fields &fields, QStringView group, QStringView above, const Question &q,
                                  qint64 limit) const;
    std::optional<qint64> nextPacked(const Question &q, qint64 after) const;
    std::optional<qint64> largestPacked(const Question &q, qint64 limit) const;
    void makeLevels(const Fields &fields) const;
    void makeNames(const Fields &fields) const;
    // Visits every number an odd name has for the question.
    template<typename Visit>
    void forOddNumbers(QStringView group, QStringView above, Visit visit) const;

    struct NameOrder {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a.compare(b) < 0; }
    };

    std::vector<Key> m_listKeys; // each variable's key, in list order
    mutable bool m_levelsMade = false;
    mutable std::vector<Entry> m_entries;   // by key; variables of one key in list order
    mutable std::vector<my_field *> m_odd;  // in list order
    mutable bool m_namesMade = false;
    mutable std::map<QString, qsizetype, NameOrder> m_names; // name → its variables
};
