// The edit window's record operations against a development server of their own: the working
// files of forms and form programs, opening with the lock, saving and verifying with errors tied
// to fields, new records, deleting, help.
#include "records/editing/TEdycja.h"

#include "net/TVeskClient.h"
#include "records/form/FormItems.h"
#include "session/catalogue/vesk_files.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Editing : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(first, server.port()));
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(second, server.port()));
    }

    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files first;
    vesk_files second;
    QTemporaryDir folder;
};

} // namespace

TEST_F(Editing, FormsAndProgramsComeThroughTheirWorkingFiles)
{
    TEdycja editing(*first.client(), folder.path());
    std::vector<FormMessage> messages;
    const std::unique_ptr<my_formular> form = editing.fetchForm(QStringLiteral("U"), &messages);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(form->children().empty());
    QFile file(QDir(folder.path()).filePath(QStringLiteral("EPR-U.TMP")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Written as the working files are: Windows-1250, "ł" one byte.
    EXPECT_TRUE(file.readAll().contains("Tytu\xb3"));

    QStringList complaints;
    EXPECT_FALSE(editing.fetchPrograms(QStringLiteral("U"), [&](const QString &m) { complaints << m; }).empty());
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("ACT-U.TMP"))));

    // A kind that would name a file elsewhere is refused.
    EXPECT_FALSE(TEdycja::isUsableKind(QStringLiteral("../U")));
    EXPECT_FALSE(TEdycja::isUsableKind(QStringLiteral("a/b")));
    EXPECT_TRUE(TEdycja::isUsableKind(QStringLiteral("U")));
    EXPECT_EQ(editing.fetchForm(QStringLiteral("../U")), nullptr);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(Editing, AnOpenRecordIsLockedAndItsErrorsNameTheirFields)
{
    TEdycja editing(*first.client(), folder.path());
    TEdycja other(*second.client(), folder.path());
    TEdycja::Opened opened = editing.openRecord(QStringLiteral("1"));
    ASSERT_TRUE(opened.record) << opened.message.toStdString();
    EXPECT_EQ(opened.record->identifier(), QStringLiteral("1"));
    EXPECT_TRUE(opened.record->get_value(QStringLiteral("245Z.1.1.1.1")).startsWith(QStringLiteral("^aActivePerl")));
    const TEdycja::Opened refused = other.openRecord(QStringLiteral("1"));
    EXPECT_FALSE(refused.record);
    EXPECT_FALSE(refused.message.isEmpty());

    // Verifying an emptied title: the error names the field, nothing is stored.
    my_record &record = *opened.record;
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QString());
    const TEdycja::Saved checked = editing.verify(QStringLiteral("1"), record);
    EXPECT_FALSE(checked.ok);
    EXPECT_FALSE(checked.message.isEmpty());
    ASSERT_FALSE(record.errors().empty());
    EXPECT_EQ(record.errors()[0].field_spec, QStringLiteral("245Z.1.1.1.1"));
    EXPECT_EQ(editing.save(QStringLiteral("1"), record).ok, false);

    // Mended, it saves; the errors go.
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aPoprawiony tytuł"));
    const TEdycja::Saved saved = editing.save(QStringLiteral("1"), record);
    EXPECT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_FALSE(saved.number.isEmpty());
    EXPECT_TRUE(record.errors().empty());
    EXPECT_EQ(editing.releaseRecord(QStringLiteral("1")), QString());
    EXPECT_TRUE(other.openRecord(QStringLiteral("1")).record);
}

TEST_F(Editing, ASavedRecordIsFreeAtOnceARefusedSaveKeepsItsLock)
{
    // One cataloguer opens and saves, and stays connected; another opens the record at once.
    TEdycja editing(*first.client(), folder.path());
    TEdycja other(*second.client(), folder.path());
    TEdycja::Opened opened = editing.openRecord(QStringLiteral("2"));
    ASSERT_TRUE(opened.record) << opened.message.toStdString();
    opened.record->set_value(QStringLiteral("500Z.1.1.7.1"), QStringLiteral("^aSprawdzono"));
    const TEdycja::Saved saved = editing.save(QStringLiteral("2"), *opened.record);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    ASSERT_FALSE(first.client()->IsBroken());
    const TEdycja::Opened next = other.openRecord(QStringLiteral("2"));
    ASSERT_TRUE(next.record) << next.message.toStdString();
    EXPECT_EQ(next.record->get_value(QStringLiteral("500Z.1.1.7.1")), QStringLiteral("^aSprawdzono"));
    // Now the other one holds it.
    EXPECT_FALSE(editing.openRecord(QStringLiteral("2")).record);
    EXPECT_EQ(other.releaseRecord(QStringLiteral("2")), QString());

    // A save the server refuses keeps the lock: the cataloguer goes on with the record, and gives
    // it up with a release.
    TEdycja::Opened kept = editing.openRecord(QStringLiteral("3"));
    ASSERT_TRUE(kept.record);
    kept.record->set_value(QStringLiteral("245Z.1.1.1.1"), QString());
    EXPECT_FALSE(editing.save(QStringLiteral("3"), *kept.record).ok);
    const TEdycja::Opened refused = other.openRecord(QStringLiteral("3"));
    EXPECT_FALSE(refused.record);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("zablokowany"))) << refused.message.toStdString();
    EXPECT_EQ(editing.releaseRecord(QStringLiteral("3")), QString());
    EXPECT_TRUE(other.openRecord(QStringLiteral("3")).record);
}

TEST_F(Editing, ANewRecordIsSavedHelpedAndDeleted)
{
    TEdycja editing(*first.client(), folder.path());
    TEdycja::Opened created = editing.newRecord(QStringLiteral("U"));
    ASSERT_TRUE(created.record) << created.message.toStdString();
    EXPECT_EQ(created.message, QString());
    EXPECT_EQ(created.record->identifier(), QStringLiteral("U"));
    created.record->set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aNowa książka"));
    const TEdycja::Saved saved = editing.save(QStringLiteral("U"), *created.record);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();

    EXPECT_FALSE(editing.help(QStringLiteral("U"), QStringLiteral("245Z.1.1.1.1")).isEmpty());
    EXPECT_EQ(editing.deleteRecord(saved.number), QString());
    EXPECT_FALSE(editing.openRecord(saved.number).record);

    // A lost connection: the error is the connection's, on the whole record.
    server.stop();
    my_record record = my_record::parse_transfer_text(QStringLiteral("245Z.1.1.1.1=^aTytuł\r"));
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aInny"));
    const TEdycja::Saved lost = editing.save(QStringLiteral("1"), record);
    EXPECT_FALSE(lost.ok);
    ASSERT_EQ(record.errors().size(), 1u);
    EXPECT_EQ(record.errors()[0].field_spec, QStringLiteral("*"));
    EXPECT_EQ(record.get_value(QStringLiteral("245Z.1.1.1.1")), QStringLiteral("^aInny"));
    EXPECT_FALSE(editing.sortComponents(QStringLiteral("1"), QStringLiteral("A")).isEmpty());
    EXPECT_FALSE(editing.deleteRecord(QStringLiteral("1")).isEmpty());
}
