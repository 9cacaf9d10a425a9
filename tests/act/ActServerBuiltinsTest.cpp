// The built-ins of ACT that ask the catalogue, over an in-memory catalogue: each index (code, mode,
// restriction) is a list of entries in the server's order.
#include "act/ActServerBuiltins.h"

#include "act/ActCatalogue.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace {

// An index-21 entry: key, record (line 2), line 3, line 4, index id, heading (line 6), display.
QStringList entry(const QString &key, const QString &record, const QString &heading, const QString &line3 = {})
{
    return {key, record, line3, heading, QStringLiteral("TYT"), heading, QStringLiteral("opis ") + record};
}

// One request made to the fake catalogue, kept so tests can check the index, selector, mode and
// restriction of every call and the order of the walk.
struct Call {
    QString what; // "first", "next", "last"
    int index = 0;
    int selector = 0;
    int mode = 0;
    // Set only for next calls: the key the walk moved on from.
    QString key;
    QString restriction;
};

// An ActCatalogue held in memory, with lists stored per (index, mode, restriction). first and last
// answer with the ends of a list, and next answers with the entry after the one holding the given
// key. Every request is logged in calls. The selector is logged but plays no part in the lookup.
class FakeCatalogue : public ActCatalogue
{
public:
    // Tests set this to 0 to show the walking built-ins return empty without asking anything; 1
    // and 2 both allow the walk.
    int numberingMode() const override { return numbering; }

    QStringList firstEntry(int index, int selector, int mode, const QString &restriction) override
    {
        calls.push_back({QStringLiteral("first"), index, selector, mode, {}, restriction});
        const QList<QStringList> &list = entries(index, mode, restriction);
        // An empty QStringList stands for no entry, which is also how an unknown index or
        // restriction answers.
        return list.isEmpty() ? QStringList() : list.first();
    }

    QStringList nextEntry(int index, int selector, int mode, const QString &currentKey, const QString &restriction) override
    {
        calls.push_back({QStringLiteral("next"), index, selector, mode, currentKey, restriction});
        // A set hook answers every next move regardless of the lists, so tests can play a server
        // that repeats, circles or never ends.
        if (next)
            return next(currentKey);
        const QList<QStringList> &list = entries(index, mode, restriction);
        for (qsizetype i = 0; i + 1 < list.size(); ++i)
            if (list[i].first() == currentKey)
                return list[i + 1];
        return {};
    }

    QStringList lastEntry(int index, int selector, int mode, const QString &restriction) override
    {
        calls.push_back({QStringLiteral("last"), index, selector, mode, {}, restriction});
        const QList<QStringList> &list = entries(index, mode, restriction);
        return list.isEmpty() ? QStringList() : list.last();
    }

    // QMap::value gives an empty string for an unknown name.
    QString parameter(const QString &name) override { return parameters.value(name); }

    // Record keys are a kind letter and a number right-aligned in five characters in the index,
    // the letter and the number without blanks on display.
    QString displayNumber(const QString &key) const override { return QString(key).remove(u' '); }
    QString indexKey(const QString &number) const override
    {
        // The letter stays and the rest is padded on the left to five characters, so "A13" becomes
        // "A   13".
        return number.left(1) + number.mid(1).rightJustified(5, u' ');
    }

    // Replaces any list already stored for the same three values.
    void add(int index, int mode, const QString &restriction, QList<QStringList> list)
    {
        indexes[{index, mode, restriction}] = std::move(list);
    }

    // The keys the walk asked to move on from, in order.
    QStringList nextKeys() const
    {
        // Taken from the log in call order, so the last element is where the walk last moved from.
        QStringList keys;
        for (const Call &call : calls)
            if (call.what == QStringLiteral("next"))
                keys << call.key;
        return keys;
    }

    // Starts at 2, a numbering mode under which the built-ins walk the index.
    int numbering = 2;
    QMap<QString, QString> parameters;
    std::vector<Call> calls;
    // When set, answers every next move instead of the lists.
    std::function<QStringList(const QString &currentKey)> next;

private:
    // Returns a reference, so a missing key answers with the function-static empty list, which
    // outlives the call.
    const QList<QStringList> &entries(int index, int mode, const QString &restriction) const
    {
        static const QList<QStringList> none;
        const auto found = indexes.constFind({index, mode, restriction});
        return found == indexes.constEnd() ? none : *found;
    }

    // std::tuple compares member by member, which gives QMap the ordering it needs.
    QMap<std::tuple<int, int, QString>, QList<QStringList>> indexes;
};

// Titles in the server's order (by the upper-case form). U4 stands under the same heading twice.
FakeCatalogue titles()
{
    // Index 21, mode 5, restriction "TYT". The lower-case "perl in a nutshell" sits among the PERL
    // headings, before "Python", which lets tests tell the case-sensitive match from the
    // case-blind bound.
    FakeCatalogue catalogue;
    catalogue.add(21, 5, QStringLiteral("TYT"),
                  {entry(QStringLiteral("t1"), QStringLiteral("U1"), QStringLiteral("Ala ma kota")),
                   entry(QStringLiteral("t2"), QStringLiteral("U2"), QStringLiteral("Perl cookbook")),
                   entry(QStringLiteral("t3"), QStringLiteral("N3"), QStringLiteral("Perl for dummies")),
                   entry(QStringLiteral("t4"), QStringLiteral("U4"), QStringLiteral("Perl for dummies")),
                   entry(QStringLiteral("t5"), QStringLiteral("U4"), QStringLiteral("Perl for dummies")),
                   entry(QStringLiteral("t6"), QStringLiteral("A5"), QStringLiteral("perl in a nutshell")),
                   entry(QStringLiteral("t7"), QStringLiteral("U6"), QStringLiteral("Python")),
                   entry(QStringLiteral("t8"), QStringLiteral("U7"), QStringLiteral("Zebra"))});
    return catalogue;
}

} // namespace

TEST(ActServerSelect, WalksIndex21AndStopsPastThePattern)
{
    // One run of select: the record kinds asked for, the pattern, the expected "|"-terminated
    // record numbers, and the last key moved on from.
    struct Case {
        const char *kinds;
        const char *pattern;
        const char *result;
        const char *lastKey; // the last key the walk moved on from; "" when it never moved
    };
    // Trace of "Perl*": "Ala ma kota" fails to match, and t2 to t5 match, with U4 listed once. t6
    // fails MATCHES, but its upper-case form is still within the bound, so the walk moves on to
    // "Python"; that sorts after "PERL" and ends the walk, the last move being from t6. For "AN"
    // and "Perl for dummies", t3 has kind N, and N is not smaller than N, so it counts. t4 has
    // kind U, and both A and N are smaller, so the walk stops after moving from t3.
    const Case cases[] = {
        // a wildcard: every heading that matches, each record once; the walk ends at the first
        // heading whose start sorts after "PERL"
        {"", "Perl*", "U2|N3|U4|", "t6"},
        {"UN", "Perl*", "U2|N3|U4|", "t6"},
        {"N", "Perl*", "N3|", "t6"},
        // MATCHES is case-sensitive, the walk's bound is not
        {"", "perl*", "A5|", "t6"},
        // no wildcard and kinds given: under the equal heading the walk goes on only while a kind
        // asked for is not smaller than the entry's kind
        {"U", "Perl for dummies", "U4|", "t5"},
        {"N", "Perl for dummies", "N3|", "t3"},
        {"AN", "Perl for dummies", "N3|", "t3"},
        // no wildcard, no kinds: on to the first heading past it
        {"", "Perl for dummies", "N3|U4|", "t5"},
        // a pattern that starts with a wildcard bounds nothing: the whole index, to its end
        {"", "*dummies", "N3|U4|", "t8"},
        {"", "*", "U1|U2|N3|U4|A5|U6|U7|", "t8"},
        // nothing matches; the walk stops at the first heading after "Q"
        {"", "Q*", "", "t7"},
        // the heading sorts after the pattern at once
        {"", "Aaa*", "", ""},
        // kinds none of the records has
        {"S", "Perl*", "", "t6"},
    };
    // Each case gets a fresh catalogue, so the log holds only that case's calls.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kinds) + " / " + c.pattern);
        FakeCatalogue catalogue = titles();
        EXPECT_EQ(ActServerBuiltins::select(&catalogue, QString::fromUtf8(c.kinds), QStringLiteral("TYT"),
                                            QString::fromUtf8(c.pattern)),
                  QString::fromUtf8(c.result));
        const QStringList moved = catalogue.nextKeys();
        EXPECT_EQ(moved.isEmpty() ? QString() : moved.last(), QString::fromUtf8(c.lastKey));
        // Every request, first and next alike, must go to index 21 with selector 0, mode 5 and the
        // caller's restriction unchanged.
        for (const Call &call : catalogue.calls) {
            EXPECT_EQ(call.index, 21);
            EXPECT_EQ(call.selector, 0);
            EXPECT_EQ(call.mode, 5);
            EXPECT_EQ(call.restriction, QStringLiteral("TYT"));
        }
    }
}

TEST(ActServerSelect, RecordNumberIsLinesTwoAndThreeInDisplayForm)
{
    FakeCatalogue catalogue;
    catalogue.add(21, 5, QStringLiteral("ROK 19"),
                  {entry(QStringLiteral("r1"), QStringLiteral("U"), QStringLiteral("1999"), QStringLiteral("    8")),
                   entry(QStringLiteral("r2"), QStringLiteral("N"), QStringLiteral("1999"), QStringLiteral("   12"))});
    EXPECT_EQ(ActServerBuiltins::select(&catalogue, QString(), QStringLiteral("ROK 19"), QStringLiteral("19*")),
              QStringLiteral("U8|N12|"));
    EXPECT_EQ(ActServerBuiltins::select(&catalogue, QStringLiteral("N"), QStringLiteral("ROK 19"), QStringLiteral("19*")),
              QStringLiteral("N12|"));
}

TEST(ActServerSelect, BoundComparesTheUpperCaseForm)
{
    // In the code page "Ś" (upper case of "ś") comes before "Ź": the walk stops at "Źródło".
    FakeCatalogue catalogue;
    catalogue.add(21, 5, QStringLiteral("HAS"),
                  {entry(QStringLiteral("h1"), QStringLiteral("C1"), QStringLiteral("Śnieg")),
                   entry(QStringLiteral("h2"), QStringLiteral("C2"), QStringLiteral("śpiew")),
                   entry(QStringLiteral("h3"), QStringLiteral("C3"), QStringLiteral("Źródło")),
                   entry(QStringLiteral("h4"), QStringLiteral("C4"), QStringLiteral("śpiewak"))});
    // h1 "Śnieg" fails the case-sensitive match, h2 "śpiew" matches, and h3 "Źródło" is past the
    // bound. So h4, which would match, is never read.
    EXPECT_EQ(ActServerBuiltins::select(&catalogue, QString(), QStringLiteral("HAS"), QStringLiteral("ś*")),
              QStringLiteral("C2|"));
    EXPECT_EQ(catalogue.nextKeys(), (QStringList{QStringLiteral("h1"), QStringLiteral("h2")}));

    // Characters the code page lacks sort after all of its own.
    FakeCatalogue other;
    other.add(21, 5, QStringLiteral("TYT"),
              {entry(QStringLiteral("a"), QStringLiteral("U1"), QStringLiteral("Żuk")),
               entry(QStringLiteral("b"), QStringLiteral("U2"), QStringLiteral("Жук")),
               entry(QStringLiteral("c"), QStringLiteral("U3"), QStringLiteral("Żuk"))});
    // Without a wildcard only "Żuk" itself matches. "Жук" sorts past "ŻUK", so the walk stops
    // there and entry c is never read.
    EXPECT_EQ(ActServerBuiltins::select(&other, QString(), QStringLiteral("TYT"), QStringLiteral("Żuk")),
              QStringLiteral("U1|"));
    EXPECT_EQ(other.nextKeys(), QStringList{QStringLiteral("a")});
}

TEST(ActServerSelect, WalkAlwaysEnds)
{
    const QString restriction = QStringLiteral("TYT");
    const QStringList first = entry(QStringLiteral("k0"), QStringLiteral("U1"), QStringLiteral("Ala"));

    // The server answers the same key again.
    {
        FakeCatalogue catalogue;
        catalogue.add(21, 5, restriction, {first});
        // Moving from k0 returns k0 again: the walk stops after that one move and U1 is listed
        // once.
        catalogue.next = [&](const QString &) { return first; };
        EXPECT_EQ(ActServerBuiltins::select(&catalogue, QString(), restriction, QStringLiteral("A*")), QStringLiteral("U1|"));
        EXPECT_EQ(catalogue.nextKeys().size(), 1);
    }
    // The server goes round in a circle.
    {
        FakeCatalogue catalogue;
        catalogue.add(21, 5, restriction, {first});
        // k0 leads to k1 and k1 back to k0: two moves, both records listed, and the walk stops
        // when a key comes round again.
        catalogue.next = [](const QString &key) {
            return key == QStringLiteral("k0") ? entry(QStringLiteral("k1"), QStringLiteral("U2"), QStringLiteral("Ala"))
                                               : entry(QStringLiteral("k0"), QStringLiteral("U1"), QStringLiteral("Ala"));
        };
        EXPECT_EQ(ActServerBuiltins::select(&catalogue, QString(), restriction, QStringLiteral("A*")),
                  QStringLiteral("U1|U2|"));
        EXPECT_EQ(catalogue.nextKeys().size(), 2);
    }
    // An entry without a key ends the walk after it.
    {
        FakeCatalogue catalogue;
        catalogue.add(21, 5, restriction, {first});
        // The empty-keyed entry is still counted, giving U2, but nothing is asked after it.
        catalogue.next = [](const QString &) { return entry(QString(), QStringLiteral("U2"), QStringLiteral("Ala")); };
        EXPECT_EQ(ActServerBuiltins::select(&catalogue, QString(), restriction, QStringLiteral("A*")),
                  QStringLiteral("U1|U2|"));
        EXPECT_EQ(catalogue.nextKeys().size(), 1);
    }
    // The server never runs out of new keys: the walk reads 100000 entries.
    {
        FakeCatalogue catalogue;
        catalogue.add(21, 5, restriction, {first});
        int made = 0;
        // Every answer has a new key and record U1. The result stays "U1|" while the walk runs
        // until 99999 next answers, plus the first entry, have been read.
        catalogue.next = [&made](const QString &) {
            ++made;
            return entry(QStringLiteral("k%1").arg(made), QStringLiteral("U1"), QStringLiteral("Ala"));
        };
        EXPECT_EQ(ActServerBuiltins::select(&catalogue, QString(), restriction, QStringLiteral("A*")), QStringLiteral("U1|"));
        EXPECT_EQ(made, 99999);
    }
}

TEST(ActServerSelect, EmptyWithoutKeyedNumberingOrCatalogue)
{
    // Numbering mode 0 makes select and limited return empty before any request, and a null
    // catalogue also gives empty. An index with no stored list, such as XYZ, answers the first
    // request empty, so select returns empty too.
    FakeCatalogue catalogue = titles();
    catalogue.numbering = 0;
    EXPECT_EQ(ActServerBuiltins::select(&catalogue, QString(), QStringLiteral("TYT"), QStringLiteral("Perl*")), QString());
    EXPECT_EQ(ActServerBuiltins::limited(&catalogue, QString(), QStringLiteral("TYT"), QStringLiteral("Perl*"),
                                         QStringLiteral("5")),
              QString());
    EXPECT_TRUE(catalogue.calls.empty());
    EXPECT_EQ(ActServerBuiltins::select(nullptr, QString(), QStringLiteral("TYT"), QStringLiteral("Perl*")), QString());

    // Numbering mode 1 is keyed as well.
    catalogue.numbering = 1;
    EXPECT_EQ(ActServerBuiltins::select(&catalogue, QString(), QStringLiteral("TYT"), QStringLiteral("Perl*")),
              QStringLiteral("U2|N3|U4|"));

    // No such index.
    EXPECT_EQ(ActServerBuiltins::select(&catalogue, QString(), QStringLiteral("XYZ"), QStringLiteral("*")), QString());
}

TEST(ActServerLimited, NonZeroIntegerAsSelect)
{
    struct Case {
        const char *limit;
        bool asSelect;
    };
    // The limit must read as a whole number other than zero, with an optional sign: "-3" and "+2"
    // pass, while "-0", "000", empty, "5x", "1.5" and a lone "-" do not. A passing limit does not
    // shorten anything here: even "1" yields all three records.
    const Case cases[] = {
        {"1", true}, {"5", true}, {"100", true}, {"-3", true}, {"+2", true},
        {"0", false}, {"-0", false}, {"000", false}, {"", false}, {"abc", false}, {"5x", false}, {"1.5", false}, {"-", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        FakeCatalogue catalogue = titles();
        EXPECT_EQ(ActServerBuiltins::limited(&catalogue, QString(), QStringLiteral("TYT"), QStringLiteral("Perl*"),
                                             QString::fromUtf8(c.limit)),
                  c.asSelect ? QStringLiteral("U2|N3|U4|") : QString());
        // A rejected limit returns before asking the catalogue anything.
        EXPECT_EQ(catalogue.calls.empty(), !c.asSelect);
    }
}

TEST(ActServerLast, Line4OfTheLastHeading)
{
    FakeCatalogue catalogue;
    catalogue.add(22, 2, QStringLiteral("A Sh"),
                  {{QStringLiteral("WZA:sh1"), QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("Shakespeare, William")},
                   {QStringLiteral("WZA:sh2"), QStringLiteral("A2"), QStringLiteral("1"), QStringLiteral("Shange, Ntozake"),
                    QStringLiteral("opis")}});
    catalogue.add(22, 2, QStringLiteral("W"), {{QStringLiteral("WYD:x"), QStringLiteral("U1"), QStringLiteral("1")}});

    struct Case {
        const char *a;
        const char *b;
        const char *result;
    };
    // The restriction is a and b joined as they are, so "A" + " Sh", "A Sh" + "" and "" + "A Sh"
    // all reach the same list.
    const Case cases[] = {
        {"A", " Sh", "Shange, Ntozake"},
        {"A Sh", "", "Shange, Ntozake"},
        {"", "A Sh", "Shange, Ntozake"},
        {"W", "", ""},  // the entry has three lines only
        {"C", "", ""},  // no entry
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + "+" + c.b);
        catalogue.calls.clear();
        EXPECT_EQ(ActServerBuiltins::last(&catalogue, QString::fromUtf8(c.a), QString::fromUtf8(c.b)),
                  QString::fromUtf8(c.result));
        // Each call to last makes exactly one "last" request and never walks.
        ASSERT_EQ(catalogue.calls.size(), 1u);
        EXPECT_EQ(catalogue.calls[0].what, QStringLiteral("last"));
        EXPECT_EQ(catalogue.calls[0].index, 22);
        EXPECT_EQ(catalogue.calls[0].selector, 0);
        EXPECT_EQ(catalogue.calls[0].mode, 2);
        EXPECT_EQ(catalogue.calls[0].restriction, QString::fromUtf8(c.a) + QString::fromUtf8(c.b));
    }

    catalogue.calls.clear();
    // Mode 0 again means no request and an empty answer.
    catalogue.numbering = 0;
    EXPECT_EQ(ActServerBuiltins::last(&catalogue, QStringLiteral("A"), QStringLiteral(" Sh")), QString());
    EXPECT_TRUE(catalogue.calls.empty());
    EXPECT_EQ(ActServerBuiltins::last(nullptr, QStringLiteral("A"), QStringLiteral(" Sh")), QString());
}

namespace {

// The records that refer to A13: the restriction is "R", the index form "A   13" and a blank after
// the second character.
FakeCatalogue referring()
{
    FakeCatalogue catalogue;
    catalogue.add(21, 3, QStringLiteral("RA    13"),
                  {entry(QStringLiteral("r1"), QStringLiteral("U1"), QStringLiteral("Kowalski")),
                   entry(QStringLiteral("r2"), QStringLiteral("N2"), QStringLiteral("Kowalski")),
                   entry(QStringLiteral("r3"), QStringLiteral("U1"), QStringLiteral("Kowalski, Jan")),
                   entry(QStringLiteral("r4"), QStringLiteral("C"), QStringLiteral("Kowalski"), QStringLiteral("   40")),
                   entry(QStringLiteral("r5"), QStringLiteral("U"), QStringLiteral("Kowalski"), QStringLiteral("    9"))});
    return catalogue;
}

} // namespace

TEST(ActServerReferences, RecordsReferringToARecord)
{
    struct Case {
        bool filtered;
        const char *kinds;
        const char *result;
    };
    // REFERENCES takes every kind. REFS keeps only records whose kind letter is in the list, and
    // an empty list keeps nothing.
    const Case cases[] = {
        {false, "", "U1|N2|C40|U9|"},
        {true, "UNC", "U1|N2|C40|U9|"},
        {true, "U", "U1|U9|"},
        {true, "CN", "N2|C40|"},
        {true, "S", ""},
        {true, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.filtered ? "REFS " : "REFERENCES ") + c.kinds);
        FakeCatalogue catalogue = referring();
        const QString result = c.filtered
            ? ActServerBuiltins::refs(&catalogue, QStringLiteral("A13"), QString::fromUtf8(c.kinds))
            : ActServerBuiltins::references(&catalogue, QStringLiteral("A13"));
        EXPECT_EQ(result, QString::fromUtf8(c.result));
        ASSERT_FALSE(catalogue.calls.empty());
        for (const Call &call : catalogue.calls) {
            EXPECT_EQ(call.index, 21);
            EXPECT_EQ(call.selector, 0);
            EXPECT_EQ(call.mode, 3);
            EXPECT_EQ(call.restriction, QStringLiteral("RA    13"));
        }
        // Filtering does not shorten the walk: all five entries are read, the last move being from
        // r5, whose answer is empty.
        EXPECT_EQ(catalogue.nextKeys(), (QStringList{QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"),
                                                     QStringLiteral("r4"), QStringLiteral("r5")}));
    }
}

TEST(ActServerReferences, EmptyWithoutKeyedNumberingOrReferences)
{
    FakeCatalogue catalogue = referring();
    // No list is stored for U8, so the first request answers empty and so does the result.
    EXPECT_EQ(ActServerBuiltins::references(&catalogue, QStringLiteral("U8")), QString());
    catalogue.numbering = 0;
    catalogue.calls.clear();
    EXPECT_EQ(ActServerBuiltins::references(&catalogue, QStringLiteral("A13")), QString());
    EXPECT_EQ(ActServerBuiltins::refs(&catalogue, QStringLiteral("A13"), QStringLiteral("U")), QString());
    // With numbering mode 0, neither built-in asks anything.
    EXPECT_TRUE(catalogue.calls.empty());
    EXPECT_EQ(ActServerBuiltins::references(nullptr, QStringLiteral("A13")), QString());
    EXPECT_EQ(ActServerBuiltins::refs(nullptr, QStringLiteral("A13"), QStringLiteral("U")), QString());
}

TEST(ActServerReferences, WalkAlwaysEnds)
{
    FakeCatalogue catalogue = referring();
    // The server keeps answering r1: after one move the repeat ends the walk and U1 is listed
    // once.
    catalogue.next = [](const QString &) { return entry(QStringLiteral("r1"), QStringLiteral("U1"), QStringLiteral("x")); };
    EXPECT_EQ(ActServerBuiltins::references(&catalogue, QStringLiteral("A13")), QStringLiteral("U1|"));
    EXPECT_EQ(catalogue.nextKeys().size(), 1);
}

TEST(ActServerCfg, ServerParameterByName)
{
    FakeCatalogue catalogue;
    catalogue.parameters.insert(QStringLiteral("CFG_EGZ_ID"), QStringLiteral("99999999"));
    catalogue.parameters.insert(QStringLiteral("rekordy"), QStringLiteral("UNSAC"));
    // cfg returns the parameter's value as given; an unknown or empty name gives an empty string.
    EXPECT_EQ(ActServerBuiltins::cfg(&catalogue, QStringLiteral("CFG_EGZ_ID")), QStringLiteral("99999999"));
    EXPECT_EQ(ActServerBuiltins::cfg(&catalogue, QStringLiteral("rekordy")), QStringLiteral("UNSAC"));
    EXPECT_EQ(ActServerBuiltins::cfg(&catalogue, QStringLiteral("nieznany")), QString());
    EXPECT_EQ(ActServerBuiltins::cfg(&catalogue, QString()), QString());
    // Any numbering mode.
    catalogue.numbering = 0;
    EXPECT_EQ(ActServerBuiltins::cfg(&catalogue, QStringLiteral("CFG_EGZ_ID")), QStringLiteral("99999999"));
    EXPECT_EQ(ActServerBuiltins::cfg(nullptr, QStringLiteral("CFG_EGZ_ID")), QString());
    // parameter is not logged, so calls stays empty; cfg works under numbering mode 0, unlike the
    // walking built-ins.
    EXPECT_TRUE(catalogue.calls.empty());
}
