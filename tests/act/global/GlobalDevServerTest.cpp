// Global operations end to end against a development server of its own: a program over a remote
// collection and over a record list changes exactly the records of its scope; a cataloguer is
// refused; global deletion of a local collection leaves the one record another client holds.
#include "act/global/GlobalDeletion.h"
#include "act/global/GlobalRequests.h"

#include "browse/collections/LMcollection.h"
#include "browse/query/QueryTexts.h"
#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "session/jobs/ProgressView.h"
#include "session/messages/Messages.h"

#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kNote = QStringLiteral("Zmiana globalna 22");
// Adds a note to every record of the scope.
const QString kProgram = GlobalRequests::programTextOf(QStringLiteral("begin\r\nadd 500 \"^a") + kNote + QStringLiteral("\"\r\nend"));

class GlobalOnDevServer : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.log().toStdString(); }

    void open(vesk_files &catalogue, const QString &user)
    {
        catalogue.open({QStringLiteral("127.0.0.1"), server.port(), {}, false, QString(), {}, {}, true, 0, {}});
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
        ASSERT_EQ(catalogue.client()->Login(user, user, QString()), QString());
    }

    // The record's transfer text, or its message when it cannot be opened; released at once.
    static QString recordText(TVeskClient &client, const QString &key)
    {
        TAnswer answer;
        client.OpenRecord(key, answer);
        if (!answer.line(1).isEmpty())
            return answer.line(1);
        const QString text = answer.line(2);
        // The record is left again at once. Otherwise this client would keep it locked, and the
        // next open, by it or by another client, would meet the lock.
        TAnswer left;
        client.LeaveRecord(key, left);
        return text;
    }

    // The demo catalogue's records (1-117) that carry the note.
    static QSet<QString> noted(TVeskClient &client, const RecordNumbers &numbers)
    {
        QSet<QString> found;
        // Keys are built as plain decimal strings, so callers compare against "1", "5", "13" and
        // so on, not prefixed keys.
        for (int n = 1; n <= 117; ++n) {
            const QString key = QString::number(n);
            if (recordText(client, key).contains(kNote))
                found << key;
        }
        (void)numbers;
        return found;
    }

    // Each test gets its own server object, started in SetUp, from the source tree that
    // KATALOG_SOURCE_DIR names.
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
};

} // namespace

TEST_F(GlobalOnDevServer, AProgramOverARemoteCollectionChangesItsRecordsAndNoOthers)
{
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(open(catalogue, QStringLiteral("admin")));
    TVeskClient &client = *catalogue.client();
    // This precondition makes the later sets meaningful: any note found afterwards was written by
    // this test.
    ASSERT_TRUE(noted(client, catalogue.numbers()).isEmpty());

    // The server builds a remote collection from a record-list query of three keys. Its answer
    // lines, numbered from 1 to count, are classified into a collection number and a count.
    const std::unique_ptr<TVeskRecord> made =
        client.GetCollection(QueryTexts::recordListQuery({QStringLiteral("U1"), QStringLiteral("U5"), QStringLiteral("A13")}));
    ASSERT_TRUE(made);
    QStringList strings;
    for (int i = 1; i <= made->count; ++i)
        strings << made->line(i);
    const QueryTexts::QueryAnswer collection = QueryTexts::classifyAnswer(made->count, strings);
    ASSERT_GT(collection.collection, 0) << strings.join(u'/').toStdString();
    // The count comes back as text, "3", matching the three keys queried.
    ASSERT_EQ(collection.count, QStringLiteral("3"));

    QString said;
    // An empty return means the request succeeded. The server's own report is written through the
    // last argument.
    EXPECT_EQ(GlobalRequests::send(client, {GlobalScope::RemoteCollection, collection.collection, QString(), kProgram}, &said),
              QString());
    EXPECT_EQ(said, QStringLiteral("Zmienione rekordy: 3 z 3"));
    // Exactly the three collection records carry the note. No other record among keys 1 to 117
    // does.
    EXPECT_EQ(noted(client, catalogue.numbers()), (QSet<QString>{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("13")}));

    // A record list, and the server's word for a program it cannot read.
    EXPECT_EQ(GlobalRequests::send(client, {GlobalScope::OneRecord, 0, QStringLiteral("U8|"), kProgram}), QString());
    EXPECT_TRUE(noted(client, catalogue.numbers()).contains(QStringLiteral("8")));
    // The program has an unknown statement on its second line. The server rejects it, and the
    // returned text is the server's error.
    const QString refused = GlobalRequests::send(
        client, {GlobalScope::LocalCollection, 0, QStringLiteral("U2|U3|"), GlobalRequests::programTextOf(QStringLiteral("begin\r\nzmień\r\nend"))});
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Błąd w wierszu 2"))) << refused.toStdString();
    // Four noted records means 1, 5, 13 and 8 only. The rejected program wrote nothing to U2 or
    // U3.
    EXPECT_EQ(noted(client, catalogue.numbers()).size(), 4);
}

TEST_F(GlobalOnDevServer, ACataloguerIsRefusedAndNothingChanges)
{
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(open(catalogue, QStringLiteral("katalog")));
    TVeskClient &client = *catalogue.client();
    EXPECT_FALSE(client.hasRight(GlobalRequests::administratorRight()));
    // The window refuses such a user before sending; the server refuses too.
    const QString result = GlobalRequests::send(client, {GlobalScope::OneRecord, 0, QStringLiteral("U1|"), kProgram});
    EXPECT_EQ(result, QStringLiteral("Brak uprawnień administratora"));
    EXPECT_TRUE(noted(client, catalogue.numbers()).isEmpty());
}

TEST_F(GlobalOnDevServer, DeletionKeepsTheRecordAnotherClientHolds)
{
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(open(catalogue, QStringLiteral("admin")));
    vesk_files other;
    ASSERT_NO_FATAL_FAILURE(open(other, QStringLiteral("katalog")));
    TAnswer held;
    other.client()->OpenRecord(QStringLiteral("U4"), held);
    ASSERT_EQ(held.line(1), QString());

    QTemporaryDir folder;
    LMcollection collection;
    ASSERT_TRUE(collection.create(folder.path()));
    const RecordNumbers &numbers = catalogue.numbers();
    // The local collection stores record numbers, not keys, so each key is converted through the
    // catalogue's numbering.
    for (const char *key : {"U3", "U4", "U6"})
        ASSERT_TRUE(collection.add(std::uint32_t(numbers.keyToNumber(QString::fromLatin1(key)))));

    MessageCapture messages;
    // Every question is answered yes, so deletion goes on past the message about the locked
    // record.
    messages.answerWith(Messages::kYes);
    EventLoopProgressView view;
    LongOperation operation(view);
    operation.setStartDelay(std::chrono::milliseconds(0));
    GlobalDeletion::Outcome outcome;
    // runWithProgressAndAbort returns true when the work was not aborted. Messages from the
    // deletion go through the operation to the captured message handler.
    EXPECT_TRUE(operation.runWithProgressAndAbort(QString(), [&](const LongOperation::Report &report) {
        outcome = GlobalDeletion::run(*catalogue.client(), collection, numbers, report,
                                      [&operation](const QString &text) { operation.reportMessage(text); });
    }));
    EXPECT_EQ(outcome.deleted, 2);
    EXPECT_EQ(outcome.refused, 1);
    // Only the refused record stays in the collection; the deleted ones are removed from it.
    EXPECT_EQ(collection.first(), std::uint32_t(numbers.keyToNumber(QStringLiteral("U4"))));
    EXPECT_EQ(collection.count(), 1u);
    // The lock's message was asked about at the next record, with the question to go on.
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(messages.texts()[0].endsWith(QStringLiteral("\r\nKontynuować wykonywanie programu?")))
        << messages.texts()[0].toStdString();
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Rekord jest zablokowany"))) << messages.texts()[0].toStdString();

    // Record text that exists carries fields with '=' (as the tool test's output shows). Text
    // without one is the message for a record that cannot be opened.
    EXPECT_FALSE(recordText(*catalogue.client(), QStringLiteral("U3")).contains(u'='));
    EXPECT_FALSE(recordText(*catalogue.client(), QStringLiteral("U6")).contains(u'='));
    TAnswer left;
    // Once the other client lets go of U4, the first client can open it, and its fields are still
    // there.
    other.client()->LeaveRecord(QStringLiteral("U4"), left);
    EXPECT_TRUE(recordText(*catalogue.client(), QStringLiteral("U4")).contains(u'='));
}
