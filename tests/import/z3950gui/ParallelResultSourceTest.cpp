// The result browser's view of several servers at once, over targets of the test's own that answer
// at once with records written out here.
#include "import/z3950view/ParallelResultSource.h"

#include "import/marcrecord/MarcWriter.h"

#include <gtest/gtest.h>

namespace {

MarcRecord book(const QString &title, const QString &author, const QString &date)
{
    MarcRecord record;
    record.leader = QStringLiteral("00000nam a2200000 a 4500");
    record.fields.append({QStringLiteral("100"), {}, u'1', u' ', {{u'a', author}}});
    record.fields.append({QStringLiteral("245"), {}, u'1', u'0', {{u'a', title + QStringLiteral(" /")}}});
    record.fields.append({QStringLiteral("260"), {}, u' ', u' ', {{u'c', date}}});
    return record;
}

// A server that has its records at once: ISO 2709, or MARC XML as SRU sends it.
class ReadyTarget final : public SearchTarget
{
public:
    // The server handed to SearchTarget carries only a name; the lambda is called at once, so
    // capturing name by reference cannot outlive the argument.
    ReadyTarget(const QString &name, std::vector<MarcRecord> records, bool xml)
        : SearchTarget([&name] {
              Z3950Server server;
              server.name = name;
              return server;
          }()),
          m_records(std::move(records)), m_xml(xml)
    {
    }
    bool open() override { return true; }
    // The query and criteria are ignored: every search finds exactly the records given to the
    // constructor.
    std::optional<int> search(const QString &, const QList<Z3950Criterion> &) override { return int(m_records.size()); }
    // Records are held from the start, so any fetch succeeds and record() can answer for every
    // position up to hitCount().
    bool fetch(int, int) override { return true; }
    int hitCount() const override { return int(m_records.size()); }
    // Positions are 1-based, as in Z39.50 result sets: with two records, position 2 reads
    // m_records[1], while 0 or 3 return an empty TargetRecord.
    TargetRecord record(int position) const override
    {
        TargetRecord record;
        if (position < 1 || position > hitCount())
            return record;
        const MarcRecord &marc = m_records[std::size_t(position - 1)];
        // The xml flag decides both the declared form and the writer, so the source must decode
        // ISO 2709 in UTF-8 and MARC XML from the same target interface.
        record.form = m_xml ? TargetRecord::Form::MarcXml : TargetRecord::Form::Iso2709;
        record.bytes = m_xml ? MarcWriter::marcXmlRecord(marc).bytes : MarcWriter::iso2709(marc, MarcEncoding::Utf8).bytes;
        return record;
    }
    void close() override {}
    void abort() override {}
    void resetAbort() override {}
    QString errorString() const override { return {}; }
    QString notice() const override { return {}; }

private:
    std::vector<MarcRecord> m_records;
    bool m_xml;
};

class ParallelResultSourceTest : public ::testing::Test
{
protected:
    // Two servers answer: Zebra with two ISO 2709 records and Katalog SRU with one MARC XML
    // record, so every test starts with three hits from two sources.
    void SetUp() override
    {
        std::vector<std::unique_ptr<SearchTarget>> targets;
        targets.push_back(std::make_unique<ReadyTarget>(
            QStringLiteral("Zebra"), std::vector<MarcRecord>{book(QStringLiteral("Żółw"), QStringLiteral("Nowak, Jan"), QStringLiteral("c1999.")),
                                                             book(QStringLiteral("Ala"), QStringLiteral("Zięba, Ewa"), QStringLiteral("2004"))},
            false));
        targets.push_back(std::make_unique<ReadyTarget>(
            QStringLiteral("Katalog SRU"), std::vector<MarcRecord>{book(QStringLiteral("Łódź"), QStringLiteral("Ąbel, Adam"), QStringLiteral("[1987]"))}, true));
        m_search = std::make_unique<ParallelSearch>(std::move(targets));
        // The criterion is arbitrary since ReadyTarget ignores it; the limit of 10 exceeds every
        // server's count, so all three records arrive and no server keeps an entry for fetching
        // more.
        m_search->start(QString(), {{u'!', QStringLiteral("x")}}, 10);
        ASSERT_TRUE(m_search->wait(10000));
        m_source = std::make_unique<ParallelResultSource>(*m_search);
        m_source->setConverter(nullptr, true);
        // The source shows nothing until refresh() pulls the finished search's hits into its list.
        m_source->refresh();
    }

    // Walks the keys from first() through next() in the order shown and turns each key into a hit
    // index, so the result follows the current sort.
    QStringList column(ParallelResultSource::Column column) const
    {
        QStringList texts;
        for (std::optional<QString> key = m_source->first(); key; key = m_source->next(*key))
            texts << m_source->columnText(m_source->hitOf(*key), column);
        return texts;
    }

    std::unique_ptr<ParallelSearch> m_search;
    std::unique_ptr<ParallelResultSource> m_source;
};

TEST_F(ParallelResultSourceTest, EveryHitNamesItsSource)
{
    // Keys are positions in the shown list written as text, so three hits give keys "1" to "3".
    ASSERT_EQ(m_source->count(), 3);
    EXPECT_EQ(m_source->last(), QStringLiteral("3"));
    QStringList sources = column(ParallelResultSource::Column::Source);
    sources.sort();
    // Sorted here because without a sort column the order depends on which server answered first.
    EXPECT_EQ(sources, (QStringList{QStringLiteral("Katalog SRU"), QStringLiteral("Zebra"), QStringLiteral("Zebra")}));
    for (const QString &key : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        const std::optional<QStringList> lines = m_source->lines(key);
        ASSERT_TRUE(lines);
        const ParallelSearch::Hit &hit = m_source->hit(m_source->hitOf(key));
        // Each hit's first line starts with its key and, in brackets, the name of the server it
        // came from, as the search's status for its target reports it.
        EXPECT_TRUE(lines->front().startsWith(key + QStringLiteral(". [") + m_search->status(hit.target).name + QStringLiteral("] ")))
            << lines->front().toStdString();
    }
    // A key past the end has no lines, and key "0" maps to no hit (-1), since keys start at 1.
    EXPECT_FALSE(m_source->lines(QStringLiteral("4")));
    EXPECT_EQ(m_source->hitOf(QStringLiteral("0")), -1);
}

TEST_F(ParallelResultSourceTest, SortedByAnyColumn)
{
    // Ascending by default; the expected order puts Ł after A and before Ż, so titles compare as
    // Polish text, not by code point.
    m_source->sortBy(ParallelResultSource::Column::Title);
    // The titles come without the " /" that book() adds to 245$a.
    EXPECT_EQ(column(ParallelResultSource::Column::Title), (QStringList{QStringLiteral("Ala"), QStringLiteral("Łódź"), QStringLiteral("Żółw")}));
    // The false argument sorts descending.
    m_source->sortBy(ParallelResultSource::Column::Author, false);
    EXPECT_EQ(column(ParallelResultSource::Column::Author),
              (QStringList{QStringLiteral("Zięba, Ewa"), QStringLiteral("Nowak, Jan"), QStringLiteral("Ąbel, Adam")}));
    m_source->sortBy(ParallelResultSource::Column::Year);
    // Only the digits of 260$c are kept, so "c1999." and "[1987]" sort and show as 1999 and 1987.
    EXPECT_EQ(column(ParallelResultSource::Column::Year), (QStringList{QStringLiteral("1987"), QStringLiteral("1999"), QStringLiteral("2004")}));
    m_source->sortBy(ParallelResultSource::Column::Source);
    EXPECT_EQ(column(ParallelResultSource::Column::Source), (QStringList{QStringLiteral("Katalog SRU"), QStringLiteral("Zebra"), QStringLiteral("Zebra")}));
    // The lines follow the order.
    EXPECT_TRUE(m_source->lines(QStringLiteral("1"))->front().startsWith(QStringLiteral("1. [Katalog SRU] \x1bSB\x1aŁódź / Ąbel, Adam\x1bS\x1a")))
        << m_source->lines(QStringLiteral("1"))->front().toStdString();
}

TEST_F(ParallelResultSourceTest, ActionsNameTheHit)
{
    m_source->sortBy(ParallelResultSource::Column::Title);
    int chosen = -1;
    int selected = -1;
    m_source->onChosen = [&chosen](int hit) { chosen = hit; };
    m_source->onSelected = [&selected](int hit) { selected = hit; };
    // After the title sort, key 3 is Żółw and key 1 is Ala; "*" chooses a hit and "!" selects it,
    // and each callback receives the hit index, not the key.
    m_source->action(QStringLiteral("3"), QStringLiteral("*"));
    m_source->action(QStringLiteral("1"), QStringLiteral("!"));
    EXPECT_EQ(m_source->columnText(chosen, ParallelResultSource::Column::Title), QStringLiteral("Żółw"));
    EXPECT_EQ(m_source->columnText(selected, ParallelResultSource::Column::Title), QStringLiteral("Ala"));
    EXPECT_EQ(ParallelResultSource::columnLabel(ParallelResultSource::Column::Year), QStringLiteral("Rok"));
}

TEST_F(ParallelResultSourceTest, MarkedCellsAreTakenInTheOrderShown)
{
    m_source->sortBy(ParallelResultSource::Column::Title);
    std::vector<std::pair<int, bool>> told;
    m_source->onMarked = [&told](int hit, bool marked) { told.emplace_back(hit, marked); };
    // The cell's link marks it, and marks it off again.
    const QString first = m_source->lines(QStringLiteral("1"))->front();
    EXPECT_TRUE(first.contains(QStringLiteral("\x1bLzaznacz||☐ zaznacz\x1a"))) << first.toStdString();
    // Marks Żółw (key 3), Ala (key 1), then Łódź (key 2) twice, so four notifications arrive, the
    // last one unmarking, and two marks remain.
    m_source->action(QStringLiteral("3"), ResultMarks::action());
    m_source->action(QStringLiteral("1"), ResultMarks::action());
    m_source->action(QStringLiteral("2"), ResultMarks::action());
    m_source->action(QStringLiteral("2"), ResultMarks::action());
    ASSERT_EQ(told.size(), 4u);
    EXPECT_TRUE(told[0].second);
    EXPECT_FALSE(told[3].second);
    EXPECT_EQ(m_source->marks().count(), 2);
    const QString marked = m_source->lines(QStringLiteral("1"))->front();
    // Marked: the link says so, and the cell is pale yellow.
    EXPECT_TRUE(marked.contains(QStringLiteral("☑ zaznaczony\x1a\x1bR$B0FFFF\x1a"))) << marked.toStdString();
    QStringList titles;
    // markedInOrder follows the shown order: Ala comes before Żółw although Żółw was marked first.
    for (int hit : m_source->markedInOrder())
        titles << m_source->columnText(hit, ParallelResultSource::Column::Title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Ala"), QStringLiteral("Żółw")}));
    // The marks follow the records, not the places.
    m_source->sortBy(ParallelResultSource::Column::Title, false);
    titles.clear();
    for (int hit : m_source->markedInOrder())
        titles << m_source->columnText(hit, ParallelResultSource::Column::Title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Żółw"), QStringLiteral("Ala")}));
    EXPECT_TRUE(m_source->lines(QStringLiteral("1"))->front().contains(QStringLiteral("☑ zaznaczony")));
    EXPECT_TRUE(m_source->lines(QStringLiteral("2"))->front().contains(QStringLiteral("☐ zaznacz")));
}

TEST_F(ParallelResultSourceTest, WithoutASortTheHitsStandAsTheyCame)
{
    // Which titles arrived first is left open; only the hit indices 0, 1, 2 are fixed.
    const QStringList arrived = column(ParallelResultSource::Column::Title);
    EXPECT_EQ(m_source->hitsInOrder(), (std::vector<int>{0, 1, 2}));
    // One way or the other the entries move, whichever server answered first.
    m_source->sortBy(ParallelResultSource::Column::Title);
    const QStringList ascending = column(ParallelResultSource::Column::Title);
    m_source->sortBy(ParallelResultSource::Column::Title, false);
    // Three distinct titles cannot match both the ascending and the descending order, so at least
    // one of the sorts must differ from the arrival order.
    EXPECT_TRUE(ascending != arrived || column(ParallelResultSource::Column::Title) != arrived);
    // Passing no column drops the sort and brings back the arrival order.
    m_source->sortBy(std::nullopt);
    EXPECT_EQ(m_source->hitsInOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(column(ParallelResultSource::Column::Title), arrived);
    // keyOf and hitOf undo each other for every hit; a hit index past the count, such as 7, has no
    // key.
    for (int hit = 0; hit < m_source->count(); ++hit)
        EXPECT_EQ(m_source->hitOf(*m_source->keyOf(hit)), hit);
    EXPECT_FALSE(m_source->keyOf(7));
}

// A server that found more than it sent has an entry of its own at the end of the list, which
// fetches more of that server; hits that come later join the order of the sort.
TEST(ParallelResultSourceMore, EachServerFetchesMoreOfItsOwn)
{
    // Zebra holds three records and SRU one, and the fetch limit of 1 leaves two Zebra records
    // unfetched.
    std::vector<std::unique_ptr<SearchTarget>> targets;
    targets.push_back(std::make_unique<ReadyTarget>(
        QStringLiteral("Zebra"), std::vector<MarcRecord>{book(QStringLiteral("Żółw"), QStringLiteral("A"), QStringLiteral("1999")),
                                                         book(QStringLiteral("Ala"), QStringLiteral("B"), QStringLiteral("2004")),
                                                         book(QStringLiteral("Kot"), QStringLiteral("C"), QStringLiteral("2001"))},
        false));
    targets.push_back(std::make_unique<ReadyTarget>(QStringLiteral("SRU"), std::vector<MarcRecord>{book(QStringLiteral("Łódź"), QStringLiteral("D"), QStringLiteral("1987"))}, true));
    ParallelSearch search(std::move(targets));
    ParallelResultSource source(search);
    // Before any search there are no keys at all.
    EXPECT_FALSE(source.first());
    search.start(QString(), {{u'!', QStringLiteral("x")}}, 1);
    ASSERT_TRUE(search.wait(10000));
    // The sort is set before the first refresh, so the hits that arrive are placed in title order
    // straight away.
    source.sortBy(ParallelResultSource::Column::Title);
    // refresh() reports whether new hits came in; a second call with nothing new returns false.
    EXPECT_TRUE(source.refresh());
    EXPECT_FALSE(source.refresh()); // nothing new
    ASSERT_EQ(source.count(), 2);
    // The "more" entry for target 0 follows the last hit, and its key "+0" is what moreKey(0)
    // gives.
    EXPECT_EQ(source.next(QStringLiteral("2")), ParallelResultSource::moreKey(0));
    EXPECT_EQ(source.last(), QStringLiteral("+0"));
    EXPECT_EQ(source.previous(QStringLiteral("+0")), QStringLiteral("2"));
    EXPECT_FALSE(source.next(QStringLiteral("+0")));
    const std::optional<QStringList> more = source.lines(QStringLiteral("+0"));
    ASSERT_TRUE(more);
    // "1 z 3" is the number of records fetched against the number Zebra found.
    EXPECT_EQ(more->join(QString()), QStringLiteral("\x1bL+0||Pobierz następne rekordy z „Zebra” (1 z 3)\x1a"));
    EXPECT_FALSE(source.lines(QStringLiteral("+1"))); // the SRU server sent all it found
    // Found 4 is 3 from Zebra plus 1 from SRU; fetched 2 is one from each; both servers are done.
    EXPECT_EQ(ParallelResultSource::summary(source.statuses()), QStringLiteral("Znaleziono: 4, pobrano: 2; gotowe: 2 z 2"));
    int wanted = -1;
    source.onMoreWanted = [&wanted](int target) { wanted = target; };
    // The action only reports the target index through onMoreWanted; fetching is left to the
    // caller, as the fetchMore call below does.
    source.action(QStringLiteral("+0"), QStringLiteral("+0"));
    EXPECT_EQ(wanted, 0);
    // Asking Zebra for up to 5 more records fetches its remaining two.
    search.fetchMore(0, 5);
    ASSERT_TRUE(search.wait(10000));
    EXPECT_TRUE(source.refresh());
    // With all of Zebra fetched, its "more" entry is gone and key 4 is the last entry.
    ASSERT_EQ(source.count(), 4);
    EXPECT_FALSE(source.lines(QStringLiteral("+0")));
    EXPECT_FALSE(source.next(QStringLiteral("4")));
    QStringList titles;
    for (std::optional<QString> key = source.first(); key; key = source.next(*key))
        titles << source.columnText(source.hitOf(*key), ParallelResultSource::Column::Title);
    // Kot, which arrived later, is placed between Ala and Łódź by the title sort instead of being
    // appended at the end.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Ala"), QStringLiteral("Kot"), QStringLiteral("Łódź"), QStringLiteral("Żółw")}));
}

TEST(ParallelResultSourceSummary, SaysWhatTheServersDo)
{
    // Found and fetched count only the Done server's 45 and 20; a server still searching adds
    // "szukanie trwa", and the refused one is counted neither as done nor as still searching, so 1
    // of 3 is ready.
    std::vector<ParallelSearch::TargetStatus> statuses(3);
    statuses[0].state = ParallelSearch::State::Done;
    statuses[0].hits = 45;
    statuses[0].fetched = 20;
    statuses[1].state = ParallelSearch::State::Searching;
    statuses[2].state = ParallelSearch::State::Refused;
    EXPECT_EQ(ParallelResultSource::summary(statuses), QStringLiteral("Znaleziono: 45, pobrano: 20; szukanie trwa, gotowe: 1 z 3"));
}

} // namespace
