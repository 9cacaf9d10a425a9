// The answer rules of the edit window's record operations, one table: what the server answers (or
// a lost connection) and what the caller gets and the record keeps. Then the links between records
// over the same scripted answers.
#include "records/editing/RecordLinks.h"
#include "records/editing/TEdycja.h"

#include "support/ScriptedClient.h"

#include <gtest/gtest.h>

namespace {

const QString kEsc = QString(QChar(27));

// One row of the table: the scripted answer or a lost connection, the operation to run, and what
// the caller and the record must end with.
struct AnswerCase {
    const char *name;
    const char *operation; // new, open, release, save, verify, delete, help, sort
    QStringList answer;    // the lines; empty with `broken` for a lost connection
    // When set, the answer lines are ignored and the client fails with the connection's text
    // instead.
    bool broken;
    // What comes back: the message (or help text, or release text) and, for save and verify,
    // whether it succeeded and the number; for new and open, whether a record came.
    const char *message;
    // Only new, open, save and verify set this; every other row expects false.
    bool ok;
    // Only save and verify fill the number; for all other operations it stays empty.
    const char *number;
    // The record's errors afterwards, "message@spec" joined by ";".
    const char *errors;
};

// Formats the record's errors into one comparable string; a record with no errors gives an empty
// one.
QString errorsOf(const my_record &record)
{
    QStringList shown;
    for (const my_error &error : record.errors())
        shown << error.message + u'@' + error.field_spec;
    return shown.join(u';');
}

// A parameterised fixture with no state of its own; each row is run by the single test below.
class AnswerRules : public testing::TestWithParam<AnswerCase>
{
};

TEST_P(AnswerRules, GiveWhatTheEditWindowExpects)
{
    const AnswerCase &c = GetParam();
    ScriptedClient client;
    // Both branches script exactly one exchange. breakOn with 1 and the connection's text makes
    // the exchange fail with that text, which the lost-connection rows expect as their message.
    if (c.broken)
        client.breakOn(1, QStringLiteral("Połączenie zostało przerwane"));
    else
        client.answer(c.answer);
    TEdycja editing(client, QString());
    my_record record;
    // The record starts as "Stary", is changed to "Nowy", and carries an old error on "*". This
    // lets the save and verify rows check that the old error is replaced: SaveGivesNumber ends
    // with no errors at all.
    record.add_field(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aStary"));
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aNowy"));
    record.add_error(QStringLiteral("Dawny błąd"), QStringLiteral("*"));
    const QString op = QString::fromLatin1(c.operation);
    QString message;
    bool ok = false;
    QString number;
    // New is asked with the kind "U" and open with the number "U12". A record that comes back must
    // carry the name it was asked for.
    if (op == QLatin1String("new") || op == QLatin1String("open")) {
        const TEdycja::Opened opened = op == QLatin1String("new") ? editing.newRecord(QStringLiteral("U"))
                                                                 : editing.openRecord(QStringLiteral("U12"));
        message = opened.message;
        ok = opened.record.has_value();
        if (ok)
            EXPECT_EQ(opened.record->identifier(), op == QLatin1String("new") ? QStringLiteral("U") : QStringLiteral("U12"));
    } else if (op == QLatin1String("save") || op == QLatin1String("verify")) {
        // Save is given the kind "U" and verify the number "U12"; both fill the same Saved result.
        const TEdycja::Saved saved = op == QLatin1String("save") ? editing.save(QStringLiteral("U"), record)
                                                                 : editing.verify(QStringLiteral("U12"), record);
        message = saved.message;
        ok = saved.ok;
        number = saved.number;
        EXPECT_EQ(errorsOf(record), QString::fromUtf8(c.errors));
        // Only the changes travel.
        ASSERT_EQ(client.sent().size(), 1);
        EXPECT_TRUE(client.sent()[0].contains(QStringLiteral("^aNowy"))) << client.sent()[0].toStdString();
        EXPECT_FALSE(client.sent()[0].contains(QStringLiteral("Stary")));
    } else if (op == QLatin1String("release")) {
        message = editing.releaseRecord(QStringLiteral("U12"));
    } else if (op == QLatin1String("delete")) {
        message = editing.deleteRecord(QStringLiteral("U12"));
    } else if (op == QLatin1String("help")) {
        message = editing.help(QStringLiteral("U"), QStringLiteral("245Z.1.1.1.1"));
    } else if (op == QLatin1String("sort")) {
        message = editing.sortComponents(QStringLiteral("U12"), QStringLiteral("T"));
    }
    // Every operation is reduced to a message, ok and number, compared as one row, so a wrong
    // field shows in whichever expectation fails.
    EXPECT_EQ(message, QString::fromUtf8(c.message));
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(number, QString::fromUtf8(c.number));
}

const QString kBroken = QStringLiteral("Połączenie zostało przerwane");

// An empty first line marks success, and a second line carries the record, number or help text. A
// first line alone is the message. No lines at all give "Błąd komunikacji", except for help and
// sort, which answer empty. A save or verify second line splits at carriage returns into message
// and field pairs. With three lines no pairs are taken, and the first line becomes one error on
// "*". Verify answers ok with no number. Delete and sort report only their message, so ok stays
// false even when they succeed.
INSTANTIATE_TEST_SUITE_P(
    Editing, AnswerRules,
    testing::Values(
        AnswerCase{"NewRecordParsed", "new", {"", "L.1\x1f" "00000nam"}, false, "", true, "", ""},
        AnswerCase{"NewRecordWithMessageIsEmpty", "new", {"Uwaga"}, false, "Uwaga", true, "", ""},
        AnswerCase{"NewRecordEmptyAnswer", "new", {}, false, "Błąd komunikacji", false, "", ""},
        AnswerCase{"NewRecordLostConnection", "new", {}, true, "Połączenie zostało przerwane", false, "", ""},
        AnswerCase{"OpenRefused", "open", {"Rekord jest zablokowany"}, false, "Rekord jest zablokowany", false, "", ""},
        AnswerCase{"OpenParsed", "open", {"", "245Z.1.1.1.1\x1f^aTytuł"}, false, "", true, "", ""},
        AnswerCase{"OpenLostConnection", "open", {}, true, "Połączenie zostało przerwane", false, "", ""},
        AnswerCase{"ReleaseMessage", "release", {"Nie był otwarty"}, false, "Nie był otwarty", false, "", ""},
        AnswerCase{"ReleaseEmptyAnswerGivesErrorText", "release", {}, true, "Połączenie zostało przerwane", false, "", ""},
        AnswerCase{"SaveGivesNumber", "save", {"", "U77"}, false, "", true, "U77", ""},
        AnswerCase{"SaveErrorsTiedToFields", "save",
                   {"Rekord zawiera błędy", "Brak tytułu\r245Z.1.1.1.1\rZły lider\rL.1"}, false,
                   "Rekord zawiera błędy", false, "", "Brak tytułu@245Z.1.1.1.1;Zły lider@L.1"},
        AnswerCase{"SaveMessageWithEmptySecondLine", "save", {"Brak uprawnień", ""}, false, "Brak uprawnień", false, "",
                   "Brak uprawnień@*"},
        AnswerCase{"SaveMessageAlone", "save", {"Brak uprawnień"}, false, "Brak uprawnień", false, "", "Brak uprawnień@*"},
        AnswerCase{"SaveMessageWithThreeLinesTakesNoPairs", "save", {"Błąd", "a\rb", "c"}, false, "Błąd", false, "",
                   "Błąd@*"},
        // Lost after the save went out: the server may have stored it (a new record, here), so the
        // one error says that the outcome is not known and what to look for.
        AnswerCase{"SaveLostConnectionKeepsOneErrorSayingTheOutcomeIsUnknown", "save", {}, true,
                   "Połączenie z serwerem zostało przerwane w trakcie zapisu (nowy rekord „Nowy”), zanim nadeszła "
                   "odpowiedź: nie wiadomo, czy serwer zapisał rekord. Zapisu nie powtórzono samoczynnie, żeby nie "
                   "powstał drugi taki sam rekord. Wyszukaj go w katalogu, zanim zapiszesz go ponownie; wpisane dane "
                   "zostają w zakładce.",
                   false, "",
                   "Połączenie z serwerem zostało przerwane w trakcie zapisu (nowy rekord „Nowy”), zanim nadeszła "
                   "odpowiedź: nie wiadomo, czy serwer zapisał rekord. Zapisu nie powtórzono samoczynnie, żeby nie "
                   "powstał drugi taki sam rekord. Wyszukaj go w katalogu, zanim zapiszesz go ponownie; wpisane dane "
                   "zostają w zakładce.@*"},
        AnswerCase{"SaveEmptyAnswer", "save", {}, false, "Błąd komunikacji", false, "", "Błąd komunikacji@*"},
        AnswerCase{"VerifyClean", "verify", {"", "U12"}, false, "", true, "", ""},
        AnswerCase{"VerifyErrors", "verify", {"Rekord zawiera błędy", "Brak tytułu\r245*"}, false,
                   "Rekord zawiera błędy", false, "", "Brak tytułu@245*"},
        AnswerCase{"DeleteDone", "delete", {""}, false, "", false, "", ""},
        AnswerCase{"DeleteRefused", "delete", {"Rekord ma egzemplarze"}, false, "Rekord ma egzemplarze", false, "", ""},
        AnswerCase{"DeleteEmptyAnswer", "delete", {}, false, "Błąd komunikacji", false, "", ""},
        AnswerCase{"HelpLine2", "help", {"", "Tytuł"}, false, "Tytuł", false, "", ""},
        AnswerCase{"HelpLine1WhenNotEmpty", "help", {"Brak pomocy", "x"}, false, "Brak pomocy", false, "", ""},
        AnswerCase{"HelpEmptyAnswer", "help", {}, false, "", false, "", ""},
        AnswerCase{"SortDone", "sort", {""}, false, "", false, "", ""},
        AnswerCase{"SortNoLine", "sort", {}, false, "", false, "", ""},
        AnswerCase{"SortLostConnection", "sort", {}, true, "Połączenie zostało przerwane", false, "", ""}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

// Builds the link context over the same scripted client and editing. Without a program, links
// depend on firstGeneration alone, as the refusal test shows.
RecordLinks::Context linksOver(ScriptedClient &client, TEdycja &editing, bool firstGeneration, bool withProgram)
{
    RecordLinks::Context context;
    context.editing = &editing;
    context.client = &client;
    context.firstGeneration = firstGeneration;
    if (withProgram) {
        // Each link request carries this id directly followed by "LINK", as the endsWith checks
        // below show.
        context.linkProgramId = QStringLiteral("3");
        context.linkProgramCallName = QStringLiteral("WIAZANIE|LINK");
    }
    // The "d" and "i" prefixes show which form each number went through. The program receives
    // display forms such as "dU12", while a created record's number comes back in index form,
    // "iC9".
    context.displayForm = [](const QString &key) { return QStringLiteral("d") + key; };
    context.indexForm = [](const QString &key) { return QStringLiteral("i") + key; };
    return context;
}

} // namespace

// Two exchanges: the save, answered "C9", then the link. The save carries "|U|U|", and the link
// passes the source in display form and the new number as the server gave it.
TEST(RecordLinks, ANewLinkedRecordIsSavedUnderTheDocumentsKindThenLinked)
{
    ScriptedClient client;
    client.answer({QString(), QStringLiteral("C9")}); // the save
    client.answer({QString()});                         // the link program
    TEdycja editing(client, QString());
    RecordLinks links(linksOver(client, editing, false, true));
    const RecordLinks::Result made = links.createLinkedRecord(QStringLiteral("U12"));
    EXPECT_EQ(made.number, QStringLiteral("iC9"));
    EXPECT_EQ(made.error, QString());
    ASSERT_EQ(client.sent().size(), 2);
    EXPECT_TRUE(client.sent()[0].contains(QStringLiteral("|U|U|"))) << client.sent()[0].toStdString();
    EXPECT_TRUE(client.sent()[1].endsWith(QStringLiteral("3|LINK|dU12||C9|"))) << client.sent()[1].toStdString();
}

// When the link program refuses, a third request deletes the new record "C9". The caller gets the
// program's text and no number.
TEST(RecordLinks, ALinkTheProgramRefusesTakesTheNewRecordAway)
{
    ScriptedClient client;
    client.answer({QString(), QStringLiteral("C9")});
    client.answer({QStringLiteral("Nie ma dokumentu")});
    client.answer({QString()}); // the delete
    TEdycja editing(client, QString());
    RecordLinks links(linksOver(client, editing, false, true));
    const RecordLinks::Result made = links.createLinkedRecord(QStringLiteral("U12"));
    EXPECT_EQ(made.number, QString());
    EXPECT_EQ(made.error, QStringLiteral("Nie ma dokumentu"));
    ASSERT_EQ(client.sent().size(), 3);
    EXPECT_TRUE(client.sent()[2].endsWith(QStringLiteral("D|C9"))) << client.sent()[2].toStdString();
}

// In the first generation one save does everything. The request carries "DOK_IDO", and the number
// " 41" comes back as given, leading blank kept, without the index form.
TEST(RecordLinks, FirstGenerationKeepsTheLinkInTheRecord)
{
    ScriptedClient client;
    client.answer({QString(), QStringLiteral(" 41")});
    TEdycja editing(client, QString());
    RecordLinks links(linksOver(client, editing, true, false));
    EXPECT_EQ(links.createLinkedRecord(QStringLiteral(" 12")).number, QStringLiteral(" 41"));
    ASSERT_EQ(client.sent().size(), 1);
    EXPECT_TRUE(client.sent()[0].contains(QStringLiteral("DOK_IDO"))) << client.sent()[0].toStdString();
}

// With no link program and not the first generation, both operations refuse at once, and nothing
// is sent.
TEST(RecordLinks, WithoutLinkProgramTheServerCannot)
{
    ScriptedClient client;
    TEdycja editing(client, QString());
    RecordLinks links(linksOver(client, editing, false, false));
    EXPECT_EQ(links.createLinkedRecord(QStringLiteral("U12")).error, QStringLiteral("Serwer nie realizuje tej funkcji"));
    EXPECT_EQ(links.changeRecordLink(QStringLiteral("C9"), QString(), {}), QStringLiteral("Serwer nie realizuje tej funkcji"));
    EXPECT_TRUE(client.sent().isEmpty());
}

// An empty target sends empty fields ("|||dC9|"), succeeds and tells the listener "dC9". The
// refused change returns the program's "Odmowa", and the listener hears nothing from it.
TEST(RecordLinks, ChangingOrRemovingALinkTellsWhoListens)
{
    ScriptedClient client;
    client.answer({QString()});
    client.answer({QStringLiteral("Odmowa")});
    TEdycja editing(client, QString());
    RecordLinks links(linksOver(client, editing, false, true));
    QStringList heard;
    const auto listen = [&heard](const QString &number) { heard << number; };
    EXPECT_EQ(links.changeRecordLink(QStringLiteral("C9"), QString(), listen), QString());
    EXPECT_EQ(links.changeRecordLink(QStringLiteral("C9"), QStringLiteral("U12"), listen), QStringLiteral("Odmowa"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("dC9")});
    EXPECT_TRUE(client.sent()[0].endsWith(QStringLiteral("3|LINK|||dC9|"))) << client.sent()[0].toStdString();
    EXPECT_TRUE(client.sent()[1].endsWith(QStringLiteral("3|LINK|dU12||dC9|"))) << client.sent()[1].toStdString();
}
