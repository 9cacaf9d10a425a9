// The texts a global modification sends and what its answer means, against a scripted client.
#include "act/global/GlobalRequests.h"

#include "browse/collections/LMcollection.h"
#include "net/Answers.h"
#include "session/catalogue/RecordNumbers.h"

#include "support/ScriptedClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds an answer whose count equals the number of lines. Lines are stored from index 1, as
// TAnswer numbers them.
TAnswer answerOf(const QStringList &lines)
{
    TAnswer answer;
    answer.count = int(lines.size());
    for (int i = 0; i < answer.count; ++i)
        answer.line(i + 1) = lines[i];
    return answer;
}

} // namespace

TEST(GlobalRequests, ProgramTextEndsEveryLineOfTheEditorWithCr)
{
    const struct {
        QString editor;
        QString sent;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("begin\r\nend"), QStringLiteral("begin\rend\r")},
        {QStringLiteral("begin\nend\n"), QStringLiteral("begin\rend\r")},
        {QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\r\rb\r")},
        {QStringLiteral("\n"), QStringLiteral("\r")},
        {QStringLiteral("x := \"ą|ę\""), QStringLiteral("x := \"ą|ę\"\r")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GlobalRequests::programTextOf(c.editor), c.sent) << c.editor.toStdString();
    // The editor's starting text uses CR LF. programTextOf turns it into "begin\rend\r" for
    // sending.
    EXPECT_EQ(GlobalRequests::initialProgram(), QStringLiteral("begin\r\nend"));
}

TEST(GlobalRequests, TheLocalCollectionTravelsAsItsKeysInDisplayFormEachEndedByABar)
{
    QTemporaryDir folder;
    LMcollection collection;
    ASSERT_TRUE(collection.create(folder.path()));
    const RecordNumbers third(DatabaseType::Vesk3, QStringLiteral("UNSAC"));
    // An empty collection gives an empty record list, with no lone bar.
    EXPECT_EQ(GlobalRequests::recordList(GlobalRequests::localCollectionKeys(collection, third)), QString());
    // Numbers are the key's number times the prefixes plus the prefix's place: U8 = 40, A13 = 68.
    for (const std::uint32_t n : {68u, 40u, 1000u})
        ASSERT_TRUE(collection.add(n));
    // With the five prefixes "UNSAC": 40 = 8×5+0 gives U8, 68 = 13×5+3 gives A13, and 1000 =
    // 200×5+0 gives U200. Keys come out in rising number order, not in the order they were added.
    EXPECT_EQ(GlobalRequests::recordList(GlobalRequests::localCollectionKeys(collection, third)),
              QStringLiteral("U8|A13|U200|"));
    const RecordNumbers second(DatabaseType::Vesk2, QStringLiteral("UNSAC"));
    EXPECT_EQ(GlobalRequests::recordList(GlobalRequests::localCollectionKeys(collection, second)),
              QStringLiteral("U8|A13|U200|"));
    const RecordNumbers first(DatabaseType::Vesk1, QString());
    // Vesk1 numbering has no prefixes, so the raw numbers travel as they are.
    EXPECT_EQ(GlobalRequests::recordList(GlobalRequests::localCollectionKeys(collection, first)),
              QStringLiteral("40|68|1000|"));
}

TEST(GlobalRequests, TheOneRecordScopeTakesOnlyARecordKeyOfTheCatalogue)
{
    const RecordNumbers third(DatabaseType::Vesk3, QStringLiteral("UNSAC"));
    const RecordNumbers second(DatabaseType::Vesk2, QStringLiteral("UNSAC"));
    const RecordNumbers first(DatabaseType::Vesk1, QString());
    const struct {
        const RecordNumbers *numbers;
        QString typed;
        QString key; // empty: refused
    } cases[] = {
        {&third, QStringLiteral("U8"), QStringLiteral("U8")},
        {&third, QStringLiteral("  C117 "), QStringLiteral("C117")},
        {&third, QStringLiteral("U8|U9"), QString()},
        {&third, QStringLiteral("U8|"), QString()},
        {&third, QStringLiteral("|"), QString()},
        {&third, QStringLiteral("X8"), QString()},
        {&third, QStringLiteral("U"), QString()},
        {&third, QStringLiteral("U08"), QString()},
        {&third, QStringLiteral("U 8"), QString()},
        {&third, QStringLiteral("U-8"), QString()},
        {&third, QStringLiteral("8"), QString()},
        {&third, QStringLiteral("Tytuł"), QString()},
        {&second, QStringLiteral("U8"), QStringLiteral("U8")},
        {&second, QStringLiteral("U8|U9"), QString()},
        {&second, QStringLiteral("U    8"), QString()},
        {&first, QStringLiteral("12"), QStringLiteral("12")},
        {&first, QStringLiteral("12|13"), QString()},
        {&first, QStringLiteral("0"), QString()},
        {&first, QStringLiteral("U8"), QString()},
    };
    for (const auto &c : cases) {
        const GlobalRequests::CheckedKey checked = GlobalRequests::checkRecordKey(c.typed, *c.numbers);
        EXPECT_EQ(checked.key, c.key) << c.typed.toStdString();
        EXPECT_EQ(checked.ok(), !c.key.isEmpty()) << c.typed.toStdString();
        if (!checked.ok()) {
            // The error quotes the typed text after trimming, so "  C117 " would be shown without
            // its spaces.
            EXPECT_EQ(checked.error, QStringLiteral("„%1” nie jest numerem rekordu tego katalogu").arg(c.typed.trimmed()));
        }
    }
    // recordList ends every key with a bar, even a single one.
    EXPECT_EQ(GlobalRequests::recordList({QStringLiteral("U8")}), QStringLiteral("U8|"));
}

TEST(GlobalRequests, TheResultRuleInItsOrder)
{
    const QString unreliable = QStringLiteral("Wynik operacji nie jest wiarygodny");
    const struct {
        bool broken;
        bool reconnected;
        QStringList lines;
        QString result;
    } cases[] = {
        {true, true, {}, QStringLiteral("Połączenie zerwane")},
        {true, false, {QStringLiteral("message")}, QStringLiteral("Połączenie zerwane")},
        {false, true, {QString()}, unreliable},
        {false, true, {QStringLiteral("Brak pola")}, unreliable},
        {false, false, {}, unreliable},
        {false, false, {QString()}, QString()},
        {false, false, {QString(), QStringLiteral("12 rekordów")}, QString()},
        {false, false, {QStringLiteral("Błąd w wierszu 2")}, QStringLiteral("Błąd w wierszu 2")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GlobalRequests::result(c.broken, QStringLiteral("Połączenie zerwane"), c.reconnected, answerOf(c.lines)),
                  c.result)
            << c.lines.join(u'/').toStdString();
}

TEST(GlobalRequests, EachScopeIsOneRequestThatIsNeverRepeated)
{
    const QString program = GlobalRequests::programTextOf(QStringLiteral("begin\r\nend"));
    struct Case {
        GlobalRequests::Run run;
        QStringList answer;
        int breakOn;
        QString sent;
        QString result;
    };
    // A remote collection is sent as "200|G|<number>|<program>". A local collection and one record
    // are both sent as "200|L|<list>|<program>". The list already ends in a bar, so two bars
    // follow the last key, and an empty list gives "200|L||".
    const Case cases[] = {
        {{GlobalScope::RemoteCollection, 7, QString(), program}, {QString()}, 0,
         QStringLiteral("200|G|7|begin\rend\r"), QString()},
        {{GlobalScope::LocalCollection, 0, QStringLiteral("U8|A13|"), program}, {QStringLiteral("Błąd programu")}, 0,
         QStringLiteral("200|L|U8|A13||begin\rend\r"), QStringLiteral("Błąd programu")},
        {{GlobalScope::LocalCollection, 0, QString(), program}, {QString()}, 0, QStringLiteral("200|L||begin\rend\r"), QString()},
        {{GlobalScope::OneRecord, 0, QStringLiteral("U8|"), program}, {}, 0, QStringLiteral("200|L|U8||begin\rend\r"),
         QStringLiteral("Wynik operacji nie jest wiarygodny")},
        {{GlobalScope::OneRecord, 0, QStringLiteral("U8|"), program}, {QString()}, 1, QStringLiteral("200|L|U8||begin\rend\r"),
         QStringLiteral("Zerwane")},
    };
    for (const Case &c : cases) {
        ScriptedClient client;
        client.answer(c.answer);
        // With breakOn set, the scripted connection breaks with "Zerwane", and that text becomes
        // the result.
        if (c.breakOn)
            client.breakOn(c.breakOn, QStringLiteral("Zerwane"));
        EXPECT_EQ(GlobalRequests::send(client, c.run), c.result) << c.sent.toStdString();
        // Exactly one request is sent in every case, including the broken one, so a failure is
        // never retried.
        EXPECT_EQ(client.sent(), QStringList{c.sent});
    }
}
