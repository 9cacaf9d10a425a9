// The record finds variables through an index; these tests hold it to what a walk over the list in
// order would answer, through long runs of additions, changes and deletions of repeated names.
#include "records/model/NamePatterns.h"
#include "records/model/my_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

// The plain list the index must agree with.
struct Reference {
    struct Variable {
        QString name;
        QString value;
        bool readOnly = false;
    };
    std::vector<Variable> variables;

    Variable *first(const QString &name)
    {
        for (Variable &v : variables)
            if (v.name == name)
                return &v;
        return nullptr;
    }
};

} // namespace

TEST(FieldIndex, AgreesWithAWalkInListOrder)
{
    std::mt19937 random(20240611);
    const auto name = [&random] { return QStringLiteral("v%1").arg(random() % 40); };
    my_record record;
    Reference reference;
    for (int step = 0; step < 20000; ++step) {
        const QString n = name();
        const QString value = random() % 4 == 0 ? QString() : QString::number(random() % 100);
        switch (random() % 5) {
        case 0:
            record.add_field(n, value, random() % 2);
            reference.variables.push_back({n, value, record.fields().back()->read_only()});
            break;
        case 1:
            record.set_value(n, value);
            if (auto *v = reference.first(n))
                v->value = value;
            else if (!value.isEmpty())
                reference.variables.push_back({n, value, false});
            break;
        case 2: {
            const bool flag = random() % 2;
            record.set_read_only(n, flag);
            if (auto *v = reference.first(n))
                v->readOnly = flag;
            else if (flag)
                reference.variables.push_back({n, QString(), true});
            break;
        }
        default:
            record.delete_field(n);
            if (auto *v = reference.first(n))
                reference.variables.erase(reference.variables.begin() + (v - reference.variables.data()));
            break;
        }
        const QString probe = name();
        const auto *expected = reference.first(probe);
        ASSERT_EQ(record.get_value(probe), expected ? expected->value : QString()) << "step " << step;
        ASSERT_EQ(record.is_read_only(probe), expected && expected->readOnly) << "step " << step;
    }
    ASSERT_EQ(record.fields().size(), reference.variables.size());
    for (std::size_t i = 0; i < reference.variables.size(); ++i) {
        EXPECT_EQ(record.fields()[i]->name(), reference.variables[i].name);
        EXPECT_EQ(record.fields()[i]->value(), reference.variables[i].value);
    }
}

TEST(FieldIndex, ThousandsOfVariables)
{
    QString text;
    for (int n = 1; n <= 5000; ++n)
        text += QStringLiteral("949Z.1.1.%1.1=^aWypożyczalnia ^p%2\r").arg(n).arg(20000000 + n);
    my_record record = my_record::parse_transfer_text(text);
    EXPECT_EQ(record.fields().size(), 5000u);
    EXPECT_EQ(record.get_value(u"949Z.1.1.4321.1"_qs), u"^aWypożyczalnia ^p20004321");
    EXPECT_EQ(record.last_occurrence(u"949Z.1.1.?.1"_qs), 5000);
    record.delete_field(u"949Z.1.1.1.1"_qs);
    EXPECT_EQ(record.first_occurrence(u"949Z.1.1.?.1"_qs), 2);
}

namespace {

// The numbers at level group.size() under the levels `above`, as a walk over every variable finds
// them: names beginning with the group, whose text after the first "." reads `above` up to its
// (group.size())th "." and a number after it.
std::vector<std::pair<qint64, qsizetype>> levelWalk(const my_record &record, const QString &group, const QString &above)
{
    std::map<qint64, qsizetype> found;
    const qsizetype k = group.size();
    for (const auto &field : record.fields()) {
        const QString &name = field->name();
        const qsizetype stemEnd = name.indexOf(u'.');
        if (stemEnd < 0 || !name.left(stemEnd).startsWith(group))
            continue;
        const QString dotted = name.mid(stemEnd);
        qsizetype at = -1;
        for (qsizetype level = 0; level < k && (level == 0 || at >= 0); ++level)
            at = dotted.indexOf(u'.', at + 1);
        if (at < 0 || dotted.left(at) != above)
            continue;
        const qsizetype end = dotted.indexOf(u'.', at + 1);
        bool ok = false;
        const qint64 number = dotted.mid(at + 1, end < 0 ? -1 : end - at - 1).toLongLong(&ok);
        if (ok)
            ++found[number];
    }
    return {found.begin(), found.end()};
}

// The levels of `above` as numbers, when each is written as std::to_chars writes its number and
// there are as many as the group asks for; none otherwise.
std::optional<std::vector<qint64>> levelNumbers(const QString &group, const QString &above)
{
    if (!above.isEmpty() && !above.startsWith(u'.'))
        return std::nullopt;
    std::vector<qint64> numbers;
    if (!above.isEmpty()) {
        for (const QString &level : above.mid(1).split(u'.')) {
            bool ok = false;
            const qint64 number = level.toLongLong(&ok);
            if (!ok || QString::number(number) != level)
                return std::nullopt;
            numbers.push_back(number);
        }
    }
    if (qsizetype(numbers.size()) != group.size() - 1)
        return std::nullopt;
    return numbers;
}

// The index's answers, each of its three questions held to the others: the next number after a
// number it gives (and after the numbers between), and the largest below it. Where the levels
// above read as numbers, asking with the numbers answers the same.
std::vector<std::pair<qint64, qsizetype>> levelIndex(const my_record &record, const QString &group, const QString &above)
{
    const std::optional<std::vector<qint64>> numbers = levelNumbers(group, above);
    const auto next = [&](qint64 after) {
        const std::optional<qint64> answer = record.next_level_occurrence(group, above, after);
        if (numbers)
            EXPECT_EQ(record.next_level_occurrence(group, above, after, numbers->data()), answer) << after;
        return answer;
    };
    const auto largest = [&](qint64 limit) {
        const std::optional<qint64> answer = record.largest_level_occurrence(group, above, limit);
        if (numbers)
            EXPECT_EQ(record.largest_level_occurrence(group, above, limit, numbers->data()), answer) << limit;
        return answer;
    };
    std::vector<std::pair<qint64, qsizetype>> found;
    for (const OccurrenceIndex::Occurrence &occurrence : record.level_occurrences(group, above))
        found.emplace_back(occurrence.number, occurrence.variables);
    const auto numberAt = [&found](std::size_t i) { return std::optional<qint64>(found[i].first); };
    const std::optional<qint64> none;
    EXPECT_EQ(next(std::numeric_limits<qint64>::min()), found.empty() ? none : numberAt(0));
    EXPECT_EQ(largest(std::numeric_limits<qint64>::max()),
              found.empty() ? none : numberAt(found.size() - 1));
    // The first number, one in the middle and the last: enough to meet every edge, few enough
    // for thousands of questions.
    for (const std::size_t i : {std::size_t(0), found.size() / 2, found.size() - 1}) {
        if (i >= found.size())
            continue;
        const qint64 number = found[i].first;
        const std::optional<qint64> following = i + 1 < found.size() ? numberAt(i + 1) : none;
        const std::optional<qint64> previous = i > 0 ? numberAt(i - 1) : none;
        EXPECT_EQ(next(number), following) << number;
        EXPECT_EQ(largest(number), previous) << number;
        if (following && *following > number + 1) {
            EXPECT_EQ(next(number + 1), following) << number;
            EXPECT_EQ(largest(*following - 1), numberAt(i)) << number;
        }
    }
    return found;
}

// What first, next and last occurrence answer by capturing from every variable in turn.
int patternWalk(const my_record &record, const QString &pattern, int after, bool last)
{
    int best = 0;
    for (const auto &field : record.fields()) {
        const int n = NamePatterns::captureOccurrence(pattern, field->name());
        if (n <= 0 || (!last && n <= after))
            continue;
        best = best == 0 ? n : (last ? std::max(best, n) : std::min(best, n));
    }
    return best;
}

// Names of every shape the index has to tell apart: stems that begin other stems, levels that read
// as the same number in different spellings or as no number, levels too large to pack, stems too
// long to pack, characters outside ASCII, no stem, no levels; numbers on either side of the
// largest that packs.
class NameMaker
{
public:
    explicit NameMaker(std::mt19937 &random) : m_random(random) {}

    QString stem() { return pick(kStems); }
    QString level() { return pick(kLevels); }
    QString levels(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += u'.' + level();
        return text;
    }
    QString name()
    {
        if (m_random() % 25 == 0)
            return stem(); // no levels
        return stem() + levels(int(m_random() % 6));
    }
    // A group and levels above as the interpreter asks; now and then of the wrong shape.
    std::pair<QString, QString> query()
    {
        const QString from = stem();
        const int length = from.isEmpty() ? 1 : 1 + int(m_random() % from.size());
        const QString group = from.isEmpty() ? QStringLiteral("2") : from.left(length);
        int count = int(group.size()) - 1;
        if (m_random() % 10 == 0)
            count += m_random() % 2 ? 1 : -1;
        QString above = count > 0 ? levels(count) : QString();
        if (m_random() % 30 == 0)
            above = u'x' + above;
        return {group, above};
    }

private:
    template<std::size_t N>
    QString pick(const char *const (&items)[N])
    {
        return QString::fromUtf8(items[m_random() % N]);
    }

    static constexpr const char *kStems[] = {"2", "26", "260", "260Z", "260A", "2600", "264Z", "26Z", "949Z", "949A",
                                             "9", "L", "ą9Z", "abcde", "abcdef", "x", ""};
    static constexpr const char *kLevels[] = {"1", "1", "1", "2", "3", "10", "0", "01", "+1", " 1", "-1", "9999", "2047",
                                              "2048", "99999", "2097151", "2097152", "9999999", "", "x", "1x",
                                              "123456789012345678901"};
    std::mt19937 &m_random;
};

} // namespace

TEST(OccurrenceIndex, LevelsAgreeWithAWalkOverEveryVariable)
{
    std::mt19937 random(20240612);
    NameMaker names(random);
    my_record record;
    for (int step = 0; step < 3000; ++step) {
        const QString name = names.name();
        switch (random() % 4) {
        case 0:
        case 1: record.add_field(name, QStringLiteral("v")); break; // repeated names too
        case 2: record.set_value(name, random() % 3 ? QStringLiteral("w") : QString()); break;
        default: record.delete_field(random() % 2 || record.fields().empty() ? name : record.fields()[random() % record.fields().size()]->name()); break;
        }
        for (int probe = 0; probe < 4; ++probe) {
            const auto [group, above] = names.query();
            ASSERT_EQ(levelIndex(record, group, above), levelWalk(record, group, above))
                << "step " << step << ": " << group.toStdString() << " " << above.toStdString();
        }
        // A record read afresh makes its index in one go.
        if (step % 500 == 499) {
            const my_record copy = my_record::parse_transfer_text(record.full_text());
            for (int probe = 0; probe < 200; ++probe) {
                const auto [group, above] = names.query();
                ASSERT_EQ(levelIndex(copy, group, above), levelWalk(copy, group, above))
                    << "copy at step " << step << ": " << group.toStdString() << " " << above.toStdString();
            }
        }
    }
}

TEST(OccurrenceIndex, PatternsAgreeWithAWalkOverEveryVariable)
{
    std::mt19937 random(20240613);
    NameMaker names(random);
    const QString patterns[] = {u"260Z.1.1.?.1"_qs, u"260*.*.*.?.*"_qs, u"2*.?"_qs, u"*.?.1"_qs, u"949Z.1.?"_qs,
                                u"260Z.1.1.1.1"_qs, u"2?"_qs, u"?"_qs, u"L.?"_qs, u"ą9Z.?.*"_qs};
    my_record record;
    for (int step = 0; step < 3000; ++step) {
        const QString name = names.name();
        if (random() % 3 == 0)
            record.delete_field(name);
        else
            record.add_field(name, QString());
        const QString &pattern = patterns[random() % std::size(patterns)];
        const int after = int(random() % 12) - 1;
        ASSERT_EQ(record.first_occurrence(pattern), patternWalk(record, pattern, 0, false)) << step << " " << pattern.toStdString();
        ASSERT_EQ(record.next_occurrence(pattern, after), patternWalk(record, pattern, after, false)) << step << " " << pattern.toStdString();
        ASSERT_EQ(record.last_occurrence(pattern), patternWalk(record, pattern, 0, true)) << step << " " << pattern.toStdString();
    }
}

// Thousands of keys, most of them taken out again and put back: the index grows, closes the gaps
// the deleted keys leave and packs its numbers again.
TEST(OccurrenceIndex, ManyKeysComeAndGo)
{
    std::mt19937 random(20240614);
    my_record record;
    std::vector<QString> present;
    const auto name = [&random] {
        return QStringLiteral("%1%2.1.%3.%4.1").arg(100 + random() % 900).arg(QChar(char16_t(u'A' + random() % 3))).arg(random() % 3).arg(random() % 300);
    };
    for (int n = 0; n < 3000; ++n) {
        present.push_back(name());
        record.add_field(present.back(), QString());
    }
    for (int round = 0; round < 6; ++round) {
        ASSERT_EQ(levelIndex(record, u"949"_qs, u".1.1"_qs), levelWalk(record, u"949"_qs, u".1.1"_qs));
        std::shuffle(present.begin(), present.end(), random);
        const std::size_t keep = present.size() / (round % 2 ? 1 : 10);
        for (std::size_t i = keep; i < present.size(); ++i)
            record.delete_field(present[i]);
        present.resize(keep);
        while (present.size() < 3000 && round % 2 == 0) {
            present.push_back(name());
            record.add_field(present.back(), QString());
        }
        for (int probe = 0; probe < 300; ++probe) {
            const QString group = QString::number(100 + random() % 900).left(1 + random() % 3);
            QString above;
            for (int level = 1; level < group.size(); ++level)
                above += u'.' + QString::number(level == 1 ? 1 : random() % 3);
            ASSERT_EQ(levelIndex(record, group, above), levelWalk(record, group, above)) << round << " " << group.toStdString();
            const QString full = group.size() == 3 ? group + QChar(char16_t(u'A' + random() % 3)) : QString();
            if (!full.isEmpty()) {
                const QString fullAbove = above + u'.' + QString::number(random() % 300);
                ASSERT_EQ(levelIndex(record, full, fullAbove), levelWalk(record, full, fullAbove)) << round;
            }
        }
    }
}
