// Building a record's structure: from the text the server draws with a format, and by climbing to
// the top along the parents and walking down the children on first-generation servers; what a
// ring of parents or children and a missing entry do.
#include "browse/links/StructureBuilder.h"

#include "support/ScriptedClient.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

constexpr qint32 kTree = 7; // the "drzewo" format of these catalogues

// A server of index entries written down by the test. An entry asked for with GetFirstEntry is
// found under "index/selector/mode restriction"; the following ones (GetNextEntry) are the rest
// of the same list, found by the key (line 1) of the entry before.
class EntryServer : public ScriptedClient
{
public:
    QMap<QString, QList<QStringList>> lists;
    QStringList asked;

    void entry(int index, int selector, int mode, const QString &restriction, const QStringList &lines)
    {
        lists[call(index, selector, mode, restriction)].append(lines);
    }

    std::unique_ptr<TVeskRecord> GetFirstEntry(int index, int selector, int mode, const QString &restriction,
                                               const QString &) override
    {
        const QString name = call(index, selector, mode, restriction);
        asked << QStringLiteral("first ") + name;
        const QList<QStringList> list = lists.value(name);
        return list.isEmpty() ? nullptr : record(list.front());
    }
    std::unique_ptr<TVeskRecord> GetNextEntry(int index, int selector, int mode, const QString &currentKey,
                                              const QString &restriction) override
    {
        const QString name = call(index, selector, mode, restriction);
        asked << QStringLiteral("next ") + name;
        const QList<QStringList> list = lists.value(name);
        for (qsizetype i = 0; i + 1 < list.size(); ++i)
            if (list[i].value(0) == currentKey)
                return record(list[i + 1]);
        return nullptr;
    }

private:
    static QString call(int index, int selector, int mode, const QString &restriction)
    {
        return QStringLiteral("%1/%2/%3 %4").arg(index).arg(selector).arg(mode).arg(restriction);
    }
    static std::unique_ptr<TVeskRecord> record(const QStringList &lines)
    {
        auto out = std::make_unique<TVeskRecord>();
        out->count = int(lines.size());
        for (int i = 0; i < out->count; ++i)
            out->lines[std::size_t(i)] = lines[i];
        return out;
    }
};

QString key1(int number)
{
    return QString::number(number).rightJustified(10, u' ');
}

const QString kNoParent = QStringLiteral("         0");

// A first-generation record's own entry (index 1, mode 1, selector 0): line 3 its parent.
void own(EntryServer &server, int number, const QString &parent)
{
    server.entry(1, 0, 1, key1(number), {key1(number), key1(number), parent});
}
// Its entry drawn with the tree format: line 7 its caption.
void drawn(EntryServer &server, int number, const QString &caption)
{
    server.entry(1, kTree, 1, key1(number), {key1(number), key1(number), {}, {}, {}, {}, caption});
}
// Its children, in order (index 1, mode 2, restriction the parent).
void children(EntryServer &server, int parent, const QList<std::pair<int, QString>> &list)
{
    int row = 0;
    for (const auto &[number, caption] : list)
        server.entry(1, kTree, 2, key1(parent),
                     {QStringLiteral("k%1-%2").arg(parent).arg(++row), key1(number), {}, {}, {}, {}, caption});
}

QStringList described(const StructureTree &tree)
{
    QStringList out;
    for (const StructureNode &node : tree.nodes())
        out << QString(node.level - 1, u'.') + node.number + u'=' + node.caption + u'#' + QString::number(node.value);
    return out;
}

// A series 1 with volumes 2 and 3; volume 2 holds articles 4 and 5.
void series(EntryServer &server)
{
    own(server, 1, kNoParent);
    own(server, 2, key1(1));
    own(server, 3, key1(1));
    own(server, 4, key1(2));
    own(server, 5, key1(2));
    drawn(server, 1, QStringLiteral("Seria\rdruga linia"));
    children(server, 1, {{2, QStringLiteral("Tom 1")}, {3, QStringLiteral("Tom 2")}});
    children(server, 2, {{4, QStringLiteral("Artykuł A")}, {5, QStringLiteral("Artykuł B")}});
}

} // namespace

TEST(StructureBuilder, WithAFormatTheServerDrawsTheWholeStructure)
{
    const struct {
        DatabaseType type;
        QString record;       // as the window is given it
        QString restriction;  // as the server is asked
        int index;
        QString text;
        QString selected;
        qint64 value;         // of the selected node
    } cases[] = {
        {DatabaseType::Vesk3, QStringLiteral("B12"), QStringLiteral("B12"), 21,
         QStringLiteral("|B10|Seria\r |B11|Tom\r  |B12|Artykuł"), QStringLiteral("B12"), 12 * 2 + 1},
        {DatabaseType::Vesk2, QStringLiteral("B75"), QStringLiteral("B") + Base75Encode(75), 21,
         QStringLiteral("|B74|Seria\r |B75|Tom"), QStringLiteral("B75"), 75 * 2 + 1},
        {DatabaseType::Vesk1, QStringLiteral("12"), key1(12), 1, QStringLiteral("|10|Seria\r |12|Tom"),
         QStringLiteral("12"), 12},
    };
    for (const auto &c : cases) {
        EntryServer server;
        server.entry(c.index, 5, 1, c.restriction, {{}, {}, {}, {}, {}, {}, c.text});
        const StructureBuilder builder(server, RecordNumbers(c.type, QStringLiteral("AB")), kTree);
        const StructureBuild built = builder.build(c.record, 5);
        EXPECT_EQ(server.asked, QStringList{QStringLiteral("first %1/5/1 %2").arg(c.index).arg(c.restriction)});
        EXPECT_TRUE(built.error.isEmpty()) << c.text.toStdString();
        ASSERT_GE(built.selected, 0) << c.text.toStdString();
        EXPECT_EQ(built.tree.node(built.selected).number, c.selected);
        EXPECT_EQ(built.tree.node(built.selected).value, c.value);
        EXPECT_EQ(built.tree.node(built.selected).level, 2 + (c.type == DatabaseType::Vesk3 ? 1 : 0));
    }
}

TEST(StructureBuilder, WithAFormatAMissingEntryIsAnInconsistency)
{
    EntryServer server;
    const StructureBuilder builder(server, RecordNumbers(DatabaseType::Vesk3, QStringLiteral("A")), kTree);
    const StructureBuild built = builder.build(QStringLiteral("A1"), 5);
    EXPECT_EQ(built.error, QStringLiteral("Wykryto niespójność bazy"));
    EXPECT_TRUE(built.tree.isEmpty());
    EXPECT_EQ(built.selected, -1);
}

TEST(StructureBuilder, ClimbsToTheTopAndWalksDownDepthFirst)
{
    EntryServer server;
    series(server);
    const StructureBuilder builder(server, RecordNumbers(DatabaseType::Vesk1, {}), kTree);
    const StructureBuild built = builder.build(QStringLiteral("4"), 0);
    EXPECT_TRUE(built.error.isEmpty()) << built.error.toStdString();
    EXPECT_EQ(described(built.tree), (QStringList{"1=Seria#1", ".2=Tom 1#2", ".3=Tom 2#3", "..4=Artykuł A#4",
                                                  "..5=Artykuł B#5"}));
    ASSERT_GE(built.selected, 0);
    EXPECT_EQ(built.tree.node(built.selected).number, QStringLiteral("4"));
    EXPECT_EQ(built.tree.node(built.tree.node(built.selected).parent).number, QStringLiteral("2"));
    // The climb: 4, its parent 2, its parent 1 (no parent); then the top drawn, the walk.
    EXPECT_EQ(server.asked.mid(0, 4),
              (QStringList{"first 1/0/1 " + key1(4), "first 1/0/1 " + key1(2), "first 1/0/1 " + key1(1),
                           "first 1/7/1 " + key1(1)}));
    EXPECT_EQ(server.asked[4], "first 1/7/2 " + key1(1));
}

TEST(StructureBuilder, TheClimbStopsAtEitherFormOfNoParent)
{
    for (const QString &none : {kNoParent, QString(10, u' ')}) {
        EntryServer server;
        own(server, 8, none);
        own(server, 9, key1(8));
        drawn(server, 8, QStringLiteral("Góra"));
        const StructureBuilder builder(server, RecordNumbers(DatabaseType::Vesk1, {}), kTree);
        const StructureBuild built = builder.build(key1(9), 0);
        // 9 has no children entry and is no child of 8's list either: only the top is there.
        EXPECT_EQ(described(built.tree), QStringList{"8=Góra#8"}) << '"' << none.toStdString() << '"';
        EXPECT_TRUE(built.error.isEmpty());
        EXPECT_EQ(server.asked.count(QStringLiteral("first 1/0/1 ") + key1(8)), 1);
    }
}

TEST(StructureBuilder, LongCaptionsAreCutInTheClimbingBuild)
{
    EntryServer server;
    own(server, 1, kNoParent);
    drawn(server, 1, QString(300, u'x'));
    children(server, 1, {{2, QString(255, u'y') + QStringLiteral("\rz")}});
    const StructureBuilder builder(server, RecordNumbers(DatabaseType::Vesk1, {}), kTree);
    const StructureBuild built = builder.build(QStringLiteral("1"), 0);
    ASSERT_EQ(built.tree.size(), 2);
    EXPECT_EQ(built.tree.node(0).caption, QString(252, u'x') + QStringLiteral("..."));
    EXPECT_EQ(built.tree.node(1).caption, QString(255, u'y'));
}

TEST(StructureBuilder, RingsStopTheirBranchWithAnInconsistency)
{
    const QString inconsistent = QStringLiteral("Wykryto niespójność bazy");
    {
        // Parents in a ring: 1 → 2 → 3 → 2. The climb stops at 3, the last record not seen before.
        EntryServer server;
        own(server, 1, key1(2));
        own(server, 2, key1(3));
        own(server, 3, key1(2));
        drawn(server, 3, QStringLiteral("Trzy"));
        children(server, 3, {{2, QStringLiteral("Dwa")}});
        children(server, 2, {{1, QStringLiteral("Jeden")}, {3, QStringLiteral("Trzy znowu")}});
        const StructureBuilder builder(server, RecordNumbers(DatabaseType::Vesk1, {}), kTree);
        const StructureBuild built = builder.build(QStringLiteral("1"), 0);
        EXPECT_EQ(built.error, inconsistent);
        EXPECT_EQ(described(built.tree), (QStringList{"3=Trzy#3", ".2=Dwa#2", "..1=Jeden#1"}));
        EXPECT_EQ(built.selected, 2);
        EXPECT_LT(server.asked.size(), 20);
    }
    {
        // Children in a ring below a proper top: 1 has the child 2, whose child is 1 again.
        EntryServer server;
        own(server, 1, kNoParent);
        drawn(server, 1, QStringLiteral("Jeden"));
        children(server, 1, {{2, QStringLiteral("Dwa")}});
        children(server, 2, {{1, QStringLiteral("Jeden znowu")}, {2, QStringLiteral("Dwa znowu")}});
        const StructureBuilder builder(server, RecordNumbers(DatabaseType::Vesk1, {}), kTree);
        const StructureBuild built = builder.build(QStringLiteral("1"), 0);
        EXPECT_EQ(built.error, inconsistent);
        EXPECT_EQ(described(built.tree), (QStringList{"1=Jeden#1", ".2=Dwa#2"}));
        EXPECT_LT(server.asked.size(), 20);
    }
}

TEST(StructureBuilder, AMissingEntryIsAnInconsistencyAndTheTreeKeepsWhatWasRead)
{
    const QString inconsistent = QStringLiteral("Wykryto niespójność bazy");
    {
        // The record itself has no entry: nothing to show.
        EntryServer server;
        const StructureBuilder builder(server, RecordNumbers(DatabaseType::Vesk1, {}), kTree);
        const StructureBuild built = builder.build(QStringLiteral("6"), 0);
        EXPECT_EQ(built.error, inconsistent);
        EXPECT_TRUE(built.tree.isEmpty());
    }
    {
        // Its parent has none: the record is the top of what can be shown.
        EntryServer server;
        own(server, 6, key1(5));
        drawn(server, 6, QStringLiteral("Sześć"));
        children(server, 6, {{7, QStringLiteral("Siedem")}});
        const StructureBuilder builder(server, RecordNumbers(DatabaseType::Vesk1, {}), kTree);
        const StructureBuild built = builder.build(QStringLiteral("6"), 0);
        EXPECT_EQ(built.error, inconsistent);
        EXPECT_EQ(described(built.tree), (QStringList{"6=Sześć#6", ".7=Siedem#7"}));
        EXPECT_EQ(built.selected, 0);
    }
    {
        // The top's drawn entry is missing.
        EntryServer server;
        own(server, 6, kNoParent);
        const StructureBuilder builder(server, RecordNumbers(DatabaseType::Vesk1, {}), kTree);
        const StructureBuild built = builder.build(QStringLiteral("6"), 0);
        EXPECT_EQ(built.error, inconsistent);
        EXPECT_TRUE(built.tree.isEmpty());
    }
}

TEST(StructureBuilder, KeysFromEitherForm)
{
    EntryServer server;
    const StructureBuilder vesk1(server, RecordNumbers(DatabaseType::Vesk1, {}), 0);
    EXPECT_EQ(vesk1.keyOf(QStringLiteral("12")), key1(12));
    EXPECT_EQ(vesk1.keyOf(key1(12)), key1(12));
    const StructureBuilder vesk2(server, RecordNumbers(DatabaseType::Vesk2, QStringLiteral("AB")), 0);
    EXPECT_EQ(vesk2.keyOf(QStringLiteral("B75")), QStringLiteral("B   !0"));
    EXPECT_EQ(vesk2.keyOf(QStringLiteral("B   !0")), QStringLiteral("B   !0"));
    const StructureBuilder vesk3(server, RecordNumbers(DatabaseType::Vesk3, QStringLiteral("AB")), 0);
    EXPECT_EQ(vesk3.keyOf(QStringLiteral("B75")), QStringLiteral("B75"));
}
