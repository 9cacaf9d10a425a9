// The main window's index source over the development server's catalogue.
#include "browse/IndexSource.h"
#include "browse/PickListSource.h"

#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"

#include "support/DevServerProcess.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Keeps each action and its record in parallel vectors, so index i of both belongs to the same
// call.
struct RecordingHost : IndexActionHost {
    void perform(const IndexAction &action, const EntryRecord &record) override
    {
        actions.push_back(action);
        records.push_back(record);
    }
    std::vector<IndexAction> actions;
    std::vector<EntryRecord> records;
};

// Membership is just the numbers the test inserts, which lets the test turn a record's check mark
// on and off.
struct Collection : RecordSet {
    bool contains(qint64 number) const override { return numbers.contains(number); }
    QSet<qint64> numbers;
};

class IndexSource : public testing::Test
{
protected:
    // Each test starts the development server and opens the catalogue over it. A failure here
    // stops the test and shows the server log or the catalogue's error text.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        catalogue.open({QStringLiteral("127.0.0.1"), server.port(), {}, true, QString(), {}, {}, true, 0, {}});
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    }

    // Finds an index by its label in the catalogue description. If none matches, it records a
    // non-fatal failure and returns the first index, so a reference can still be returned.
    const vesk_order &index(const QString &label)
    {
        for (const vesk_order &order : catalogue.description().indexes)
            if (order.label == label)
                return order;
        ADD_FAILURE() << "no index " << label.toStdString();
        return catalogue.description().indexes.first();
    }

    // The server is started from the folder the build passes in KATALOG_SOURCE_DIR.
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files catalogue;
};

} // namespace

TEST_F(IndexSource, WalksDrawsAndActs)
{
    RecordingHost host;
    Collection collection;
    // Walks the title index, sends actions to the recording host, and reads check marks from the
    // collection.
    vesk_serwer source(catalogue, index(QStringLiteral("Tytuł")), &host, &collection);

    const std::optional<QString> first = source.first();
    ASSERT_TRUE(first.has_value());
    const std::optional<QString> second = source.next(*first);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    // previous undoes next: stepping back from the second key gives the first.
    EXPECT_EQ(source.previous(*second), first);
    // A key that is not in the index has no next key.
    EXPECT_FALSE(source.next(QStringLiteral("no such key")).has_value());
    const std::optional<QString> last = source.last();
    ASSERT_TRUE(last.has_value());
    // The last key has no successor, which is how a walk ends.
    EXPECT_FALSE(source.next(*last).has_value());

    // The display lines end with the local-collection check mark of the entry's record.
    const std::optional<EntryRecord> record = source.recordOf(*first);
    ASSERT_TRUE(record.has_value());
    EXPECT_GT(record->number, 0);
    const std::optional<QStringList> lines = source.lines(*first);
    ASSERT_TRUE(lines.has_value());
    ASSERT_GE(lines->size(), 2);
    const QString check = QStringLiteral("kolekcja|") + QString::number(record->number);
    // The last line is ESC, '?', the check key built from the record number, '||' and the icon
    // file. That check key is the text is_checked is asked about next.
    EXPECT_EQ(lines->last(), QChar(0x1B) + QStringLiteral("?") + check + QStringLiteral("||kolekcja.bmp"));
    EXPECT_FALSE(source.is_checked(*first, check));
    collection.numbers.insert(record->number);
    EXPECT_TRUE(source.is_checked(*first, check));
    // A check key whose number part names no record is never checked.
    EXPECT_FALSE(source.is_checked(*first, QStringLiteral("kolekcja|x")));
    // A key as the user writes it names the same record.
    EXPECT_TRUE(source.is_checked(*first, QStringLiteral("kolekcja|") + record->displayNumber));

    // Both actions reach the host in call order, each with the entry's record.
    source.action(*first, QStringLiteral("!"));
    source.action(*first, QStringLiteral("zapytanieautor=Prus"));
    ASSERT_EQ(host.actions.size(), 2u);
    EXPECT_EQ(host.actions[0].kind, IndexAction::Kind::Select);
    EXPECT_EQ(host.records[0].number, record->number);
    // The record arrives with both its internal number and its display form.
    EXPECT_EQ(host.records[0].displayNumber, record->displayNumber);
    EXPECT_EQ(host.actions[1].kind, IndexAction::Kind::Query);
}

TEST_F(IndexSource, SearchesByTextAndByRecordNumber)
{
    vesk_serwer titles(catalogue, index(QStringLiteral("Tytuł")));
    // A text search lands on an entry that contains the text, ignoring case.
    const std::optional<QString> found = titles.searchText(QStringLiteral("opera"));
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->contains(QStringLiteral("opera"), Qt::CaseInsensitive)) << found->toStdString();

    vesk_serwer numbers(catalogue, index(QStringLiteral("Numer rekordu")));
    // The blanks around the typed record number are ignored.
    const std::optional<QString> record = numbers.searchRecord(QStringLiteral(" U8 "));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(numbers.recordOf(*record)->displayNumber, QStringLiteral("U8"));
    // A record number that is not in the catalogue finds nothing.
    EXPECT_FALSE(numbers.searchRecord(QStringLiteral("U99999")).has_value());
}

// The record picker's variant: the owner hears every action, with the record in display form.
TEST_F(IndexSource, PickListHandsActionsToItsOwner)
{
    QStringList heard;
    // The picker takes three callbacks. The first hears each action as kind, text and key. The
    // second gives a record's extra text, whose part after the carriage return becomes the last
    // display line. The third answers check marks by action text.
    PickListSource source(
        catalogue, index(QStringLiteral("Autor")),
        [&](const QString &kind, const QString &text, const QString &key) { heard << kind + u'|' + text + u'|' + key; },
        [](const TVeskRecord &) { return QStringLiteral("\r(dopisek)"); },
        [](const QString &, const QString &action) { return action == QStringLiteral("zaznaczony"); });
    const std::optional<QString> first = source.first();
    ASSERT_TRUE(first.has_value());
    const std::optional<QStringList> lines = source.lines(*first);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->last(), QStringLiteral("(dopisek)"));
    const QString display = source.recordOf(*first)->displayNumber;
    source.action(*first, QStringLiteral("!"));
    source.action(*first, QStringLiteral("*"));
    source.action(*first, QStringLiteral("Lcokolwiek"));
    // Select and toggle are heard with their symbol as kind and the record's display number as
    // text. The third action is heard as kind "L" with its whole text. The entry key comes last
    // each time.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("!|") + display + u'|' + *first, QStringLiteral("*|") + display + u'|' + *first,
                                  QStringLiteral("L|Lcokolwiek|") + *first}));
    // Here is_checked depends only on the callback, which answers yes only for "zaznaczony".
    EXPECT_TRUE(source.is_checked(*first, QStringLiteral("zaznaczony")));
    EXPECT_FALSE(source.is_checked(*first, QStringLiteral("inny")));
    EXPECT_TRUE(source.entryExists(*first));
    EXPECT_FALSE(source.entryExists(QStringLiteral("nie ma takiego")));
}

// Another entry of the same record: the record-number index has one entry a record, so there is
// none; the author index of a record with several authors has more.
TEST_F(IndexSource, OtherEntryOfTheSameRecord)
{
    // Built with no callbacks, which is enough for walking and looking up records.
    PickListSource numbers(catalogue, index(QStringLiteral("Numer rekordu")), {});
    const std::optional<QString> first = numbers.first();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(numbers.otherEntryOfSameRecord(*first).has_value());

    PickListSource authors(catalogue, index(QStringLiteral("Autor")), {});
    std::optional<QString> key = authors.first();
    int walked = 0;
    std::optional<QString> other;
    // Walks at most 200 author entries until one has another entry for the same record. The bound
    // keeps the loop finite if there is none.
    for (; key && !other && walked < 200; ++walked) {
        other = authors.otherEntryOfSameRecord(*key);
        // key advances only while nothing was found, so after the loop it still names the entry
        // whose other entry was found.
        if (!other)
            key = authors.next(*key);
    }
    ASSERT_TRUE(other.has_value()) << "the demo catalogue has records with more than one author";
    EXPECT_NE(*other, *key);
    // The two keys differ but lead to the same record number.
    EXPECT_EQ(authors.recordOf(*other)->number, authors.recordOf(*key)->number);
}
