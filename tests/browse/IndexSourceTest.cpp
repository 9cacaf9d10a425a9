// The main window's index source over the development server's catalogue.
#include "browse/IndexSource.h"

#include "session/catalogue/vesk_files.h"

#include "net/TVeskClient.h"

#include "support/DevServerProcess.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

struct RecordingHost : IndexActionHost {
    void perform(const IndexAction &action, const EntryRecord &record) override
    {
        actions.push_back(action);
        records.push_back(record);
    }
    std::vector<IndexAction> actions;
    std::vector<EntryRecord> records;
};

struct Collection : RecordSet {
    bool contains(qint64 number) const override { return numbers.contains(number); }
    QSet<qint64> numbers;
};

class IndexSource : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        catalogue.open({QStringLiteral("127.0.0.1"), server.port(), {}, true, QString(), {}, {}, true});
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    }

    const vesk_order &index(const QString &label)
    {
        for (const vesk_order &order : catalogue.description().indexes)
            if (order.label == label)
                return order;
        ADD_FAILURE() << "no index " << label.toStdString();
        return catalogue.description().indexes.first();
    }

    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files catalogue;
};

} // namespace

TEST_F(IndexSource, WalksDrawsAndActs)
{
    RecordingHost host;
    Collection collection;
    vesk_serwer source(catalogue, index(QStringLiteral("Tytuł")), &host, &collection);

    const std::optional<QString> first = source.first();
    ASSERT_TRUE(first.has_value());
    const std::optional<QString> second = source.next(*first);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    EXPECT_EQ(source.previous(*second), first);
    EXPECT_FALSE(source.next(QStringLiteral("no such key")).has_value());
    const std::optional<QString> last = source.last();
    ASSERT_TRUE(last.has_value());
    EXPECT_FALSE(source.next(*last).has_value());

    // The display lines end with the local-collection check mark of the entry's record.
    const std::optional<EntryRecord> record = source.recordOf(*first);
    ASSERT_TRUE(record.has_value());
    EXPECT_GT(record->number, 0);
    const std::optional<QStringList> lines = source.lines(*first);
    ASSERT_TRUE(lines.has_value());
    ASSERT_GE(lines->size(), 2);
    const QString check = QStringLiteral("kolekcja|") + QString::number(record->number);
    EXPECT_EQ(lines->last(), QChar(0x1B) + QStringLiteral("?") + check + QStringLiteral("||kolekcja.bmp"));
    EXPECT_FALSE(source.is_checked(*first, check));
    collection.numbers.insert(record->number);
    EXPECT_TRUE(source.is_checked(*first, check));
    EXPECT_FALSE(source.is_checked(*first, QStringLiteral("kolekcja|x")));

    source.action(*first, QStringLiteral("!"));
    source.action(*first, QStringLiteral("zapytanieautor=Prus"));
    ASSERT_EQ(host.actions.size(), 2u);
    EXPECT_EQ(host.actions[0].kind, IndexAction::Kind::Select);
    EXPECT_EQ(host.records[0].number, record->number);
    EXPECT_EQ(host.records[0].displayNumber, record->displayNumber);
    EXPECT_EQ(host.actions[1].kind, IndexAction::Kind::Query);
}

TEST_F(IndexSource, SearchesByTextAndByRecordNumber)
{
    vesk_serwer titles(catalogue, index(QStringLiteral("Tytuł")));
    const std::optional<QString> found = titles.searchText(QStringLiteral("opera"));
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->contains(QStringLiteral("opera"), Qt::CaseInsensitive)) << found->toStdString();

    vesk_serwer numbers(catalogue, index(QStringLiteral("Numer rekordu")));
    const std::optional<QString> record = numbers.searchRecord(QStringLiteral(" U8 "));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(numbers.recordOf(*record)->displayNumber, QStringLiteral("U8"));
    EXPECT_FALSE(numbers.searchRecord(QStringLiteral("U99999")).has_value());
}
