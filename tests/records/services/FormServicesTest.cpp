// The form program services as requests and replies: a scripted server, and hosts that write down
// what the windows were asked to do. Index recipes by server generation, the session's values,
// messages and dialogs, files (with the escaping of "\" and "|" and the files a program may not
// reach), records with and without an editing object, queries, attached files, and the pickers.
#include "records/services/FormServices.h"

#include "FakeServiceClient.h"
#include "net/WireText.h"
#include "records/editing/RememberedFolders.h"
#include "records/editing/TEdycja.h"
#include "records/model/my_record.h"
#include "session/catalogue/vesk_files.h"
#include "support/MessageCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The ESC character. A save refusal uses it to end each error message before a field name. The
// ANSI write uses it to start the escape for a character the code page lacks.
const QString kEsc = QString(QChar(27));

// Returns "<missing>" for a file that cannot be opened, so an assertion can tell a missing file
// from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed open stops only this helper, so the caller goes on and fails later at the read.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Records each dialog as a line of text. choice, font and fileChoice are the answers: a font of
// nullopt or an empty fileChoice stands for a cancelled dialog.
struct FakeDialogs : FormServiceDialogs {
    QStringList calls;
    QString choice = QStringLiteral("chosen");
    std::optional<QString> font;
    QString fileChoice;
    QString clipboard;
    QString chooseFromList(const QString &description, const QString &defaultValue) override
    {
        calls << QStringLiteral("list ") + description + u'/' + defaultValue;
        return choice;
    }
    QString chooseFromTree(const QString &description, const QString &defaultValue) override
    {
        calls << QStringLiteral("tree ") + description + u'/' + defaultValue;
        return choice;
    }
    std::optional<QString> chooseFont(const QString &preset) override
    {
        calls << QStringLiteral("font ") + preset;
        return font;
    }
    QString openFileName(const QString &folder, const QString &fileName, const QString &filter) override
    {
        calls << QStringLiteral("open %1 %2 %3").arg(folder, fileName, filter);
        return fileChoice;
    }
    QString saveFileName(const QString &folder, const QString &fileName, const QString &filter) override
    {
        calls << QStringLiteral("save %1 %2 %3").arg(folder, fileName, filter);
        return fileChoice;
    }
    void textMenu(const QString &variable, const QString &prefix, const QString &suffix, const QStringList &items) override
    {
        calls << QStringLiteral("menu %1 [%2] [%3] %4").arg(variable, prefix, suffix, items.join(u','));
    }
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    // Always succeeds with no message. It records only the file name, so the expected lines do not
    // depend on the temporary folder's path.
    bool openDocument(const QString &file, QString &message) override
    {
        calls << QStringLiteral("document ") + QFileInfo(file).fileName();
        message.clear();
        return true;
    }
};

// Fixed opened and saved numbers and a fixed caret. Only kind "B" is available, and `deletes` sets
// what deleteRecord reports.
struct FakeEditing : FormServiceEditing {
    FakeEditing(TVeskClient &client, const QString &folder) : edycja(client, folder) {}
    TEdycja edycja;
    QStringList calls;
    QStringList opened{QStringLiteral("B2"), QStringLiteral("B1")};
    QStringList saved{QStringLiteral("B9")};
    bool deletes = true;
    TEdycja &records() override { return edycja; }
    QString caret() override { return QStringLiteral("245Z.1.1.1.1|4"); }
    bool kindAvailable(const QString &kind) override { return kind == u'B'; }
    void openRecord(const QString &number) override { calls << QStringLiteral("open ") + number; }
    void openNewRecord(const QString &kind, my_record record) override
    {
        // The record's "\r" line ends become ";" so the whole record fits in one call line.
        calls << QStringLiteral("new %1 %2").arg(kind, record.full_text().replace(u'\r', u';'));
    }
    bool deleteRecord(const QString &number) override
    {
        calls << QStringLiteral("delete ") + number;
        return deletes;
    }
    void recordStored(const QString &number, bool isSaved) override
    {
        calls << QStringLiteral("stored %1 %2").arg(number, isSaved ? u"saved" : u"new");
    }
    QStringList openedNumbers() override { return opened; }
    QStringList savedNumbers() override { return saved; }
};

// Records each picker call. An `answer` of nullopt stands for a picker closed without a choice.
struct FakePickers : FormServicePickers {
    QStringList calls;
    std::optional<QString> answer;
    bool hasClosedOrders = true;
    std::optional<QString> pickRecord(const QString &start, bool anyKind, const QString &filter) override
    {
        calls << QStringLiteral("record %1 %2 %3").arg(start, anyKind ? u"any" : u"same", filter);
        return answer;
    }
    std::optional<QString> pickReader(const QString &start) override
    {
        calls << QStringLiteral("reader ") + start;
        return answer;
    }
    std::optional<QString> pickInTree(const QString &type, const QString &start) override
    {
        calls << QStringLiteral("tree %1 %2").arg(type, start);
        return answer;
    }
    std::optional<QString> pickFromCollection(int collection, const QString &caption, const QString &kinds) override
    {
        calls << QStringLiteral("collection %1 %2 %3").arg(collection).arg(caption, kinds);
        return answer;
    }
    std::optional<QString> pickInOtherCatalogue(const QString &address, int port, const QString &index,
                                                const QString &key, const QString &catalogue) override
    {
        calls << QStringLiteral("other %1 %2 %3 %4 %5").arg(address).arg(port).arg(index, key, catalogue);
        return answer;
    }
    // Logs the file name, K for the key mode and F otherwise, the start text, and each index as
    // name:code:mode:restriction.
    std::optional<QString> authorityFile(const vesk_KHW &file, HeadingResult mode, const QString &start) override
    {
        QStringList indexes;
        for (const vesk_KHW_index &index : file.indexes)
            indexes << QStringLiteral("%1:%2:%3:%4").arg(index.name).arg(index.indexCode).arg(index.mode).arg(index.restriction);
        calls << QStringLiteral("authority %1 %2 %3 [%4]")
                     .arg(file.name, mode == HeadingResult::Key ? u"K" : u"F", start, indexes.join(u','));
        return answer;
    }
    std::optional<QString> simpleAuthoritySearch(const QString &letter, const QString &start) override
    {
        calls << QStringLiteral("simple %1 %2").arg(letter, start);
        return answer;
    }
    // When hasClosedOrders is false it returns nullopt before recording anything, standing for a
    // workstation without that window. Otherwise a closed window answers the given text itself.
    std::optional<QString> closedOrders(const QString &text) override
    {
        if (!hasClosedOrders)
            return std::nullopt;
        calls << QStringLiteral("orders ") + text;
        return answer.value_or(text);
    }
    void printLabel(const QString &identifier, const QString &data) override
    {
        calls << QStringLiteral("label %1 %2").arg(identifier, data);
    }
};

// One catalogue over the scripted server, the hosts, and the services over them.
class Services : public testing::Test
{
protected:
    // Builds the catalogue over a FakeServiceClient made by the factory. The factory runs inside
    // catalogue.open, so `client` is set only after that call. `parameters` goes to the fake
    // client, for example "VESK3&rekordy=AB". withEditing=false leaves the context without an
    // editing object.
    void open(const QString &parameters, bool withEditing = true)
    {
        ASSERT_TRUE(folder.isValid());
        vesk_files::OpenArguments arguments;
        arguments.address = QStringLiteral("test");
        arguments.port = 1;
        arguments.loadDescription = false;
        arguments.factory = [this, parameters](const vesk_files::ClientTarget &) {
            auto made = std::make_unique<FakeServiceClient>(parameters);
            client = made.get();
            return made;
        };
        catalogue.open(arguments);
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
        // Description loading is off, so the formats, report 4 "Policz" and the "Osoby" authority
        // file with one index are filled in by hand for the recipes and lookups.
        CatalogueDescription &description = catalogue.description();
        description.formats = {{3, QStringLiteral("Odsyłacz"), QStringLiteral("referencja")},
                               {7, QStringLiteral("Hasło"), QStringLiteral("KHW")},
                               {5, QStringLiteral("Opis pełny"), QStringLiteral("pełny")}};
        vesk_report report;
        report.id = 4;
        report.name = QStringLiteral("Policz");
        description.reports = {report};
        vesk_KHW file;
        file.name = QStringLiteral("Osoby");
        file.id = QStringLiteral("OS");
        vesk_KHW_index index;
        index.name = QStringLiteral("nazwiska");
        index.indexCode = 22;
        index.mode = 2;
        index.restriction = QStringLiteral(" A ");
        file.indexes = {index};
        description.authorityFiles = {file};
        folders.setWorkingFolder(folder.path());
        // Needs *client, which exists only after catalogue.open.
        editing = std::make_unique<FakeEditing>(*client, folder.path());
        FormServices::Context context;
        context.catalogue = &catalogue;
        context.workingFolder = folder.path();
        // A scale of 1.24 is what "=S" later answers as "1,240".
        context.scale = [] { return 1.24; };
        context.programVersion = QStringLiteral("3.1.0.7");
        context.dialogs = &dialogs;
        context.editing = withEditing ? editing.get() : nullptr;
        context.pickers = &pickers;
        context.folders = &folders;
        services = std::make_unique<FormServices>(context);
    }
    QString ask(const QString &request) { return services->handle(request); }
    // Joins a name to the working folder. This is the absolute form of a file the services may
    // reach.
    QString inFolder(const QString &name) const { return folder.path() + u'/' + name; }

    QTemporaryDir folder;
    vesk_files catalogue;
    FakeServiceClient *client = nullptr;
    FakeDialogs dialogs;
    FakePickers pickers;
    RememberedFolders folders;
    std::unique_ptr<FakeEditing> editing;
    MessageCapture messages;
    // Declared last, so it is destroyed before the hosts and the catalogue its context points at.
    std::unique_ptr<FormServices> services;
};

// --- index recipes -------------------------------------------------------------------------------------

struct RecipeCase {
    const char *name;
    const char *parameters;
    const char *request;
    std::vector<std::pair<const char *, QStringList>> entries;
    const char *reply;
    QStringList calls;
};

// Lets gtest name a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const RecipeCase &c, std::ostream *os)
{
    *os << c.name;
}

class Recipes : public Services, public testing::WithParamInterface<RecipeCase>
{
};

TEST_P(Recipes, AskTheIndexesAsTheGenerationWants)
{
    const RecipeCase &c = GetParam();
    open(QString::fromUtf8(c.parameters));
    // Any call not listed here finds no entry in the fake client.
    for (const auto &[call, lines] : c.entries)
        client->entries.insert(QString::fromUtf8(call), lines);
    EXPECT_EQ(ask(QString::fromUtf8(c.request)), QString::fromUtf8(c.reply));
    EXPECT_EQ(client->calls, c.calls);
}

// The index form of 25, used as the key on the second generation.
const QString kCode25 = Base75Encode(25);

// Worked cases. ED looks for the copy at the start text: with "EDAB|x" the first entry's third
// field "ABx" equals "AB"+"x", so its sixth field gives "ABx|six". If the first entry is "ABy"
// instead, "prev" from its key gives "ABw|w6". If nothing comes back from "first", the "last"
// entry answers, and with no entry at all the reply is empty. A missing format or a non-number
// index asks nothing. A missing presentation format answers "** B25 **".
INSTANTIATE_TEST_SUITE_P(
    FormServices, Recipes,
    testing::Values(
        RecipeCase{"EdExact", "VESK3&rekordy=AB", "EDAB|x",
                   {{"first 6/0/3 AB|x", {"k1", "", "ABx", "", "", "six"}}}, "ABx|six", {"first 6/0/3 AB|x"}},
        RecipeCase{"EdBefore", "VESK3&rekordy=AB", "EDAB|x",
                   {{"first 6/0/3 AB|x", {"k1", "", "ABy", "", "", "y6"}}, {"prev 6/0/3 AB|k1", {"k0", "", "ABw", "", "", "w6"}}},
                   "ABw|w6", {"first 6/0/3 AB|x", "prev 6/0/3 AB|k1"}},
        RecipeCase{"EdPastTheEnd", "VESK1", "EDAB|z",
                   {{"last 6/0/3 AB", {"k9", "", "ABt", "", "", "t6"}}}, "ABt|t6", {"first 6/0/3 AB|z", "last 6/0/3 AB"}},
        RecipeCase{"EdNothing", "VESK3&rekordy=AB", "EDAB|z", {}, "", {"first 6/0/3 AB|z", "last 6/0/3 AB"}},
        RecipeCase{"ElFirstGeneration", "VESK1", "EL123",
                   {{"last 6/0/3 123", {"k", "", "123/4", "", "", "egz"}}}, "123/4|egz", {"last 6/0/3 123"}},
        RecipeCase{"ElLaterWithoutField", "VESK3&rekordy=AB", "ELxxB25",
                   {{"last 21/0/5 B25", {"k", "B25", "", "Tytuł"}}}, "B25|Tytuł", {"last 21/0/5 B25"}},
        RecipeCase{"ElLaterWithField", "VESK3&rekordy=AB", "ELxxB25|245Z.1.1.1.1",
                   {{"last 21/0/5 B25", {"k", "B25", "", "Tytuł"}},
                    {"first 21/0/2 B25|245Z.1.1.1.1|", {"k", "B25", "", "", "", "Wartość"}}},
                   "Wartość", {"last 21/0/5 B25", "first 21/0/2 B25|245Z.1.1.1.1|"}},
        RecipeCase{"ExactHeadingLater", "VESK3&rekordy=AB", "IKHW|A|Kowalski",
                   {{"first 22/7/2 AKowalski|", {"k", "B3", "1", "Kowalski", "Kowalski, Jan"}}}, "Kowalski, Jan",
                   {"first 22/7/2 AKowalski|"}},
        RecipeCase{"ExactHeadingLaterOtherHeading", "VESK3&rekordy=AB", "IKHW|A|Kowal",
                   {{"first 22/7/2 AKowal|", {"k", "B3", "1", "Kowalski", "Kowalski, Jan"}}}, "", {"first 22/7/2 AKowal|"}},
        RecipeCase{"ExactHeadingFirst", "VESK1", "IKHW|A|Kowalski",
                   {{"first 9/7/2 AKowalski|", {"k", "", "Kowalski", "Kowalski, J."}}}, "Kowalski, J.",
                   {"first 9/7/2 AKowalski|"}},
        RecipeCase{"ExactHeadingNoFormat", "VESK3&rekordy=AB", "Ibrak|A|Kowalski", {}, "", {}},
        RecipeCase{"LastHeadingLater", "VESK3&rekordy=AB", "LA|Kow",
                   {{"last 22/0/2 AKow", {"k", "B3", "1", "Kowalski"}}}, "Kowalski", {"last 22/0/2 AKow"}},
        RecipeCase{"LastHeadingFirst", "VESK1", "L13|2|key|5",
                   {{"last 13/0/2 key", {"1", "2", "3", "4", "piąta"}}}, "piąta", {"last 13/0/2 key"}},
        RecipeCase{"LastHeadingFirstNotANumber", "VESK1", "L13|x|key|5", {}, "", {}},
        RecipeCase{"ListKeys", "VESK3&rekordy=AB", "S051",
                   {{"first 8/0/1 051|", {"k1", "a  ", "b "}}, {"next 8/0/1 051|k1", {"k2", "c", "d"}}}, "a|b|c|d|",
                   {"first 8/0/1 051|", "next 8/0/1 051|k1", "next 8/0/1 051|k2"}},
        RecipeCase{"PresentationLater", "VESK3&rekordy=AB", "VB25",
                   {{"first 21/3/1 B25|", {"1", "2", "3", "4", "5", "6", "Opis"}}}, "Opis", {"first 21/3/1 B25|"}},
        RecipeCase{"PresentationFirstWithType", "VESK1", "V8|pełny",
                   {{"first 1/5/1          8|", {"1", "2", "3", "4", "5", "6", "Pełny"}}}, "Pełny",
                   {"first 1/5/1          8|"}},
        RecipeCase{"PresentationNoFormat", "VESK3&rekordy=AB", "VB25|brak", {}, "** B25 **", {}},
        RecipeCase{"PresentationNoEntry", "VESK3&rekordy=AB", "VB25", {}, "", {"first 21/3/1 B25|"}},
        RecipeCase{"ReaderEntry", "VESK3&rekordy=AB", "cVB25|x",
                   {{"first 18/2/1 B25|", {"1", "2", "3", "4", "5", "Czytelnik"}}}, "Czytelnik", {"first 18/2/1 B25|"}},
        RecipeCase{"ValueByRecordAndField", "VESK3&rekordy=AB", "<B25|245Z.1.1.1.1",
                   {{"first 21/0/2 B25|245Z.1.1.1.1|", {"1", "2", "3", "4", "5", "Tytuł"}}}, "Tytuł",
                   {"first 21/0/2 B25|245Z.1.1.1.1|"}}),
    [](const testing::TestParamInfo<RecipeCase> &param) { return std::string(param.param.name); });

// On the second generation the keys sent to the indexes take the index form (B plus kCode25),
// while the reply still shows the number as B25.
TEST_F(Services, SecondGenerationRecipesUseTheIndexFormOfKeys)
{
    open(QStringLiteral("VESK2&rekordy=AB"));
    client->entries.insert(QStringLiteral("first 21/3/1 B") + kCode25 + u'|', {"1", "2", "3", "4", "5", "6", "Opis"});
    client->entries.insert(QStringLiteral("last 21/0/5 B25"), {"k", QStringLiteral("B") + kCode25, "", "Tytuł"});
    EXPECT_EQ(ask(QStringLiteral("VB25")), QStringLiteral("Opis"));
    // The entry's record number in display form.
    EXPECT_EQ(ask(QStringLiteral("ELxxB25")), QStringLiteral("B25|Tytuł"));
}

// --- the session's values --------------------------------------------------------------------------

TEST_F(Services, SessionValues)
{
    // "wersja" in the fake client's parameters is what "=O" reads. The spaces around the name in
    // the request are ignored, and an unknown name gives empty.
    open(QStringLiteral("VESK3&rekordy=AB&wersja=2020.01.01"));
    EXPECT_EQ(ask(QStringLiteral("=W")), QStringLiteral("VESK3"));
    EXPECT_EQ(ask(QStringLiteral("=S")), QStringLiteral("1,240"));
    EXPECT_EQ(ask(QStringLiteral("=V")), QStringLiteral("3.1.0.7"));
    EXPECT_EQ(ask(QStringLiteral("=O wersja ")), QStringLiteral("2020.01.01"));
    EXPECT_EQ(ask(QStringLiteral("=Obrak")), QString());
    // Not logged in: nothing about the user.
    EXPECT_EQ(ask(QStringLiteral("UN")), QString());
    // The fake client's login makes the user name, full name and the third value available to
    // "UN", "UP" and "UR".
    client->login(QStringLiteral("anna"), QStringLiteral("Anna Nowak"), QStringLiteral("ABC"));
    EXPECT_EQ(ask(QStringLiteral("UN")), QStringLiteral("anna"));
    EXPECT_EQ(ask(QStringLiteral("UP")), QStringLiteral("Anna Nowak"));
    EXPECT_EQ(ask(QStringLiteral("UR")), QStringLiteral("ABC"));
}

TEST_F(Services, FirstGenerationIsVesk1)
{
    open(QStringLiteral("VESK1"));
    EXPECT_EQ(ask(QStringLiteral("=W")), QStringLiteral("VESK1"));
}

TEST_F(Services, ScaleHasThreeDecimalsAndAComma)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // The context can be changed after construction, and the scale is read again on each "=S":
    // three decimals with a comma, so 1.75 gives "1,750".
    services->context().scale = [] { return 1.0; };
    EXPECT_EQ(ask(QStringLiteral("=S")), QStringLiteral("1,000"));
    services->context().scale = [] { return 1.75; };
    EXPECT_EQ(ask(QStringLiteral("=S")), QStringLiteral("1,750"));
}

// --- unknown requests ---------------------------------------------------------------------------------

TEST_F(Services, UnknownRequestsGoToTheExtraHandler)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // Without the closed-orders window, a "Z" request is treated as unknown.
    pickers.hasClosedOrders = false;
    // Without a handler, and without the closed-orders window: empty.
    EXPECT_EQ(ask(QStringLiteral("ZZ")), QString());
    EXPECT_EQ(ask(QStringLiteral("#x")), QString());
    QStringList handed;
    services->context().extra = [&handed](const QString &request) {
        handed << request;
        return QStringLiteral("extra");
    };
    // Each request starts like a known group but is not one of its requests. The empty request is
    // included. All sixteen reach the extra handler and return its reply.
    for (const char *request : {"ZZ", "#x", "=Q", "Dx|y", "FW|x", "HQ", "JX", "KX", "MX", "PX", "QX", "UX", "cX", "CX", "EX", ""})
        EXPECT_EQ(ask(QString::fromUtf8(request)), QStringLiteral("extra")) << request;
    // Sixteen: the two requests asked before the handler was set are not counted.
    EXPECT_EQ(handed.size(), 16);
    EXPECT_EQ(handed.first(), QStringLiteral("ZZ"));
}

TEST_F(Services, ClosedOrdersWindow)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // Closed without a choice: the text itself.
    EXPECT_EQ(ask(QStringLiteral("Zzam 12")), QStringLiteral("zam 12"));
    pickers.answer = QStringLiteral("zam 14");
    EXPECT_EQ(ask(QStringLiteral("Zzam 12")), QStringLiteral("zam 14"));
    // Both calls passed the text after "Z". The first had no answer and returned that text.
    EXPECT_EQ(pickers.calls, QStringList({"orders zam 12", "orders zam 12"}));
}

// --- messages and dialogs ---------------------------------------------------------------------------------

TEST_F(Services, MessagesAndQuestions)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // DE, DW and DM show an error, a warning and a plain message, and each replies empty.
    EXPECT_EQ(ask(QStringLiteral("DE|Zły rok")), QString());
    EXPECT_EQ(ask(QStringLiteral("DW|Uwaga")), QString());
    EXPECT_EQ(ask(QStringLiteral("DM|Gotowe")), QString());
    ASSERT_EQ(messages.requests().size(), 3u);
    EXPECT_EQ(messages.texts(), QStringList({"Zły rok", "Uwaga", "Gotowe"}));
    EXPECT_EQ(messages.requests()[0].kind, MessageRequest::Kind::Error);
    messages.clear();
    // The default answer is "Nie".
    EXPECT_EQ(ask(QStringLiteral("DQ|Usunąć?")), QStringLiteral("N"));
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].defaultAnswer, Messages::kNo);
    EXPECT_EQ(messages.texts(), QStringList({"Usunąć?"}));
    messages.answerWith(Messages::kYes);
    // A "yes" answer replies empty and a "no" answer replies "N".
    EXPECT_EQ(ask(QStringLiteral("DQ|Usunąć?")), QString());
    messages.answerWith(Messages::kNo);
    EXPECT_EQ(ask(QStringLiteral("DQ|Usunąć?")), QStringLiteral("N"));
}

TEST_F(Services, ChoicesAndDialogs)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // The \x01 in the list description is passed to the dialog unchanged.
    const QString one = QString(QChar(1));
    EXPECT_EQ(ask(QStringLiteral("DL|a") + one + QStringLiteral("Ala")), QStringLiteral("chosen"));
    EXPECT_EQ(ask(QStringLiteral("DT||b|Książki")), QStringLiteral("chosen"));
    // A cancelled font dialog replies empty. The preset goes to the dialog as given.
    EXPECT_EQ(ask(QStringLiteral("DF|Arial/238/10/BI")), QString());
    dialogs.font = QStringLiteral("Tahoma/238/12/B");
    EXPECT_EQ(ask(QStringLiteral("DF|Arial/238/10/BI")), QStringLiteral("Tahoma/238/12/B"));
    // DP takes a variable, a prefix, a suffix and then the menu items. It opens the menu and
    // replies empty.
    EXPECT_EQ(ask(QStringLiteral("DP|245Z.1.1.1.1|<|>|jeden|dwa")), QString());
    EXPECT_EQ(dialogs.calls, QStringList({QStringLiteral("list a") + one + QStringLiteral("Ala/"), "tree |b|Książki/",
                                          "font Arial/238/10/BI", "font Arial/238/10/BI",
                                          "menu 245Z.1.1.1.1 [<] [>] jeden,dwa"}));
    dialogs.calls.clear();
    dialogs.clipboard = QStringLiteral("schowek");
    EXPECT_EQ(ask(QStringLiteral("KG")), QStringLiteral("schowek"));
    // KS puts everything after "KS" on the clipboard, bars included.
    EXPECT_EQ(ask(QStringLiteral("KSnowy|tekst")), QString());
    EXPECT_EQ(dialogs.clipboard, QStringLiteral("nowy|tekst"));
}

TEST_F(Services, FileDialogsStartInTheRememberedFolderAndAllowTheChosenFile)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.path() + QStringLiteral("/wybrany.txt");
    write(chosen, "jeden\r\ndwa|trzy\r\n");
    // Outside the working folder: refused until the user chooses it.
    EXPECT_EQ(ask(QStringLiteral("FO|") + chosen), QString());
    // The refusal is both shown and absent from the reply.
    EXPECT_EQ(messages.texts(), QStringList({FormServiceFiles::refusal(chosen)}));
    // Cancelled.
    EXPECT_EQ(ask(QStringLiteral("DO|lista.txt|*.txt")), QString());
    dialogs.fileChoice = chosen;
    // The open dialog starts in the working folder while no other folder is remembered, and the
    // chosen path is the reply.
    EXPECT_EQ(ask(QStringLiteral("DO|lista.txt|*.txt")), chosen);
    // After a choice, the save dialog starts in the chosen file's folder. With no filter given,
    // the recorded call ends in a space.
    EXPECT_EQ(ask(QStringLiteral("DS|lista.txt")), chosen);
    EXPECT_EQ(dialogs.calls, QStringList({QStringLiteral("open %1 lista.txt *.txt").arg(folder.path()),
                                          QStringLiteral("open %1 lista.txt *.txt").arg(folder.path()),
                                          QStringLiteral("save %1 lista.txt ").arg(elsewhere.path())}));
    // The chosen folder is remembered for other file names as well.
    EXPECT_EQ(folders.folderFor(QStringLiteral("inny.txt")), elsewhere.path());
    // A file the user chose may be read even outside the working folder. Lines are joined with a
    // "|" after each one, and a bar inside a line becomes "\|".
    EXPECT_EQ(ask(QStringLiteral("FO|") + chosen), QStringLiteral("jeden|dwa\\|trzy|"));
}

// --- files ------------------------------------------------------------------------------------------------

TEST_F(Services, WorkingFolder)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    EXPECT_EQ(ask(QStringLiteral("FW")), folder.path());
}

TEST_F(Services, ReadEscapesBarsAndBackslashes)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // Worked example: "C:\dane\|x" becomes "C:\\dane\\\|x|". Each "\" is doubled and the bar is
    // escaped. The empty line stays as an empty part, and a lone "\n" ends a line just as "\r\n"
    // does.
    write(inFolder(QStringLiteral("a.txt")), "C:\\dane\\|x\r\n\r\nzażółć\n");
    EXPECT_EQ(ask(QStringLiteral("FO|a.txt")), QStringLiteral("C:\\\\dane\\\\\\|x||zażółć|"));
    // FT with the absolute path inside the folder reads the same as FO with the relative name.
    EXPECT_EQ(ask(QStringLiteral("FT|") + inFolder(QStringLiteral("a.txt"))), ask(QStringLiteral("FO|a.txt")));
    // Windows-1250 text.
    write(inFolder(QStringLiteral("b.txt")), "\xBF\xF3\xB3w\r\n");
    // Bytes that are not valid UTF-8 are read as the code page, giving "żółw".
    EXPECT_EQ(ask(QStringLiteral("FT|b.txt")), QStringLiteral("żółw|"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(Services, MissingFiles)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // A missing file: FO shows "Brak pliku", FT stays silent, and FH shows a message starting
    // "HEXFILE: ". All three reply empty.
    EXPECT_EQ(ask(QStringLiteral("FO|brak.txt")), QString());
    EXPECT_EQ(messages.texts(), QStringList({"Brak pliku \"brak.txt\""}));
    messages.clear();
    EXPECT_EQ(ask(QStringLiteral("FT|brak.txt")), QString());
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(ask(QStringLiteral("FH|brak.bin")), QString());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("HEXFILE: ")));
}

TEST_F(Services, HexOfAFile)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    write(inFolder(QStringLiteral("c.bin")), QByteArray("\x00\x1f\xab\xff", 4));
    // Two upper-case hex digits per byte, with no separators.
    EXPECT_EQ(ask(QStringLiteral("FH|c.bin")), QStringLiteral("001FABFF"));
}

TEST_F(Services, WriteAndReadBackKeepEveryLine)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    const QStringList lines{QStringLiteral("C:\\dane\\"), QStringLiteral("a|b"), QString(), QStringLiteral("\\|"),
                            QStringLiteral("żółw")};
    // encodeLines escapes each line as a reply would. FS writes the decoded lines in UTF-8, each
    // ending "\r\n", with the empty line and the "\" characters kept.
    const QString text = FormServiceFiles::encodeLines(lines);
    EXPECT_EQ(ask(QStringLiteral("FS|d.txt|") + text), QString());
    EXPECT_EQ(readAll(inFolder(QStringLiteral("d.txt"))),
              QByteArray("C:\\dane\\\r\na|b\r\n\r\n\\|\r\n") + QStringLiteral("żółw").toUtf8() + "\r\n");
    // Reading back gives the same escaped text, and decoding it gives the original lines.
    EXPECT_EQ(ask(QStringLiteral("FO|d.txt")), text);
    EXPECT_EQ(FormServiceFiles::decodeLines(text), lines);
    // A program's own text: a part ending in "\" goes on with the bar kept, as before.
    EXPECT_EQ(ask(QStringLiteral("FS|e.txt|jeden\\|dwa|trzy")), QString());
    // The "\|" in the program's own text was kept as one line with its bar, "jeden|dwa".
    EXPECT_EQ(readAll(inFolder(QStringLiteral("e.txt"))), QByteArray("jeden|dwa\r\ntrzy\r\n"));
}

TEST_F(Services, WriteEscapedAnsi)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // FA writes the code page. "Ω" is not in it, so it is written as ESC, "U03A9" and a closing
    // \x1a.
    EXPECT_EQ(ask(QStringLiteral("FA|f.txt|żółw|Ω")), QString());
    EXPECT_EQ(readAll(inFolder(QStringLiteral("f.txt"))),
              QByteArray("\xBF\xF3\xB3w\r\n") + kEsc.toLatin1() + "U03A9\x1a\r\n");
}

TEST_F(Services, WriteFailure)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // A directory named like the target file makes the write fail.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("katalog")));
    // The FS reply is the error text, and the same text is shown as a message.
    const QString reply = ask(QStringLiteral("FS|katalog|x"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Błąd zapisu \""))) << reply.toStdString();
    EXPECT_EQ(messages.texts(), QStringList({reply}));
    messages.clear();
    // FA's failure has its own fixed text, "Błąd zapisu do pliku", which is both the reply and the
    // message.
    EXPECT_EQ(ask(QStringLiteral("FA|katalog|x")), QStringLiteral("Błąd zapisu do pliku \"katalog\""));
    EXPECT_EQ(messages.texts(), QStringList({"Błąd zapisu do pliku \"katalog\""}));
}

TEST_F(Services, FilesOutsideTheWorkingFolderAreRefused)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/tajne.txt");
    write(outside, "tajne\n");
    // A link inside the working folder that points to the other folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), inFolder(QStringLiteral("link"))));
    const QString escaped = folder.path() + QStringLiteral("/../") + QFileInfo(elsewhere.path()).fileName() + QStringLiteral("/tajne.txt");
    // A name with a NUL in it would be cut short by the file system: "a.txt" then "/../x".
    const QString withNul = QStringLiteral("a.txt") + QChar(0) + QStringLiteral("/../tajne.txt");
    // Each name leaves the working folder in a different way: an absolute path, "..", the link,
    // ".." after the folder's own path, a system file, the folder itself, and a NUL.
    for (const QString &name : {outside, QStringLiteral("../tajne.txt"), QStringLiteral("link/tajne.txt"), escaped,
                                QStringLiteral("/etc/passwd"), folder.path(), withNul}) {
        messages.clear();
        EXPECT_EQ(ask(QStringLiteral("FO|") + name), QString()) << name.toStdString();
        EXPECT_EQ(ask(QStringLiteral("FT|") + name), QString()) << name.toStdString();
        EXPECT_EQ(ask(QStringLiteral("FH|") + name), QString()) << name.toStdString();
        // Writes reply with the refusal text, while reads and "!" reply empty.
        EXPECT_EQ(ask(QStringLiteral("FS|") + name + QStringLiteral("|x")), FormServiceFiles::refusal(name));
        EXPECT_EQ(ask(QStringLiteral("FA|") + name + QStringLiteral("|x")), FormServiceFiles::refusal(name));
        EXPECT_EQ(ask(QStringLiteral("!") + name), QString());
        // Six messages, one for each request above, all the refusal.
        EXPECT_EQ(messages.texts(), QStringList(6, FormServiceFiles::refusal(name))) << name.toStdString();
    }
    // The outside file is unchanged, and no dialog was opened, so "!" started no document.
    EXPECT_EQ(readAll(outside), QByteArray("tajne\n"));
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(Services, TheWorkstationsOwnFilesInTheWorkingFolderAreRefused)
{
    // The working folder may be the program's own: its configuration names the programs that open
    // documents, so a program writing it could have any program started.
    open(QStringLiteral("VESK3&rekordy=AB"));
    write(inFolder(QStringLiteral("katalog.ini")), "[PLIKI]\n");
    write(inFolder(QStringLiteral("narzedzie")), "#!/bin/sh\n");
    QFile::setPermissions(inFolder(QStringLiteral("narzedzie")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The names are refused whatever their letter case or whether they exist: skrypt.sh and
    // program.exe were never written.
    for (const QString &name : {QStringLiteral("katalog.ini"), QStringLiteral("KATALOG.INI"), QStringLiteral("skrypt.sh"),
                                QStringLiteral("program.exe"), QStringLiteral("narzedzie")}) {
        messages.clear();
        // The content would name a program that opens documents, and the write is refused.
        EXPECT_EQ(ask(QStringLiteral("FS|") + name + QStringLiteral("|*.pdf=/bin/sh")), FormServiceFiles::refusal(name)) << name.toStdString();
        EXPECT_EQ(ask(QStringLiteral("FO|") + name), QString()) << name.toStdString();
    }
    // The configuration keeps its original bytes.
    EXPECT_EQ(readAll(inFolder(QStringLiteral("katalog.ini"))), QByteArray("[PLIKI]\n"));
}

// A form program reaches for the workstation's secrets in the working folder: the connection log
// (every byte exchanged with the server, the login included), certificates and keys, a password
// file. Reading and writing them is refused, and so is reading a file past 16 MB.
TEST_F(Services, SecretsInTheWorkingFolderAreRefused)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // Each name is refused by its form, not its content, since all of them hold the same text.
    const QStringList secrets{QStringLiteral("log_tcp_2024-01-15_10-00-00-000.txt"), QStringLiteral("cert.pem"),
                              QStringLiteral("klucz.KEY"), QStringLiteral("ca.crt"), QStringLiteral("osoba.p12"),
                              QStringLiteral("moje-haslo"), QStringLiteral("katalog.password")};
    for (const QString &name : secrets) {
        write(inFolder(name), "sekret\n");
        messages.clear();
        EXPECT_EQ(ask(QStringLiteral("FO|") + name), QString()) << name.toStdString();
        EXPECT_EQ(ask(QStringLiteral("FT|") + name), QString()) << name.toStdString();
        EXPECT_EQ(ask(QStringLiteral("FH|") + name), QString()) << name.toStdString();
        EXPECT_EQ(ask(QStringLiteral("FS|") + name + QStringLiteral("|nadpisane")), FormServiceFiles::refusal(name));
        // Four messages: FO, FT, FH and FS each show the refusal. A refused FT shows it, unlike FT
        // on a missing file.
        EXPECT_EQ(messages.texts(), QStringList(4, FormServiceFiles::refusal(name))) << name.toStdString();
        EXPECT_EQ(readAll(inFolder(name)), QByteArray("sekret\n")) << name.toStdString();
    }
}

TEST_F(Services, FilesPastTheLimitAreNotRead)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    QFile big(inFolder(QStringLiteral("duzy.txt")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(FormServiceFiles::kLargestFile + 1)); // sparse: no time or disk spent
    big.close();
    // One byte past the limit: FO shows the size message, FT replies empty in silence, and FH
    // shows a "HEXFILE: " message.
    EXPECT_EQ(ask(QStringLiteral("FO|duzy.txt")), QString());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Plik \"duzy.txt\" jest większy niż 16 MB")});
    messages.clear();
    EXPECT_EQ(ask(QStringLiteral("FT|duzy.txt")), QString());
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(ask(QStringLiteral("FH|duzy.txt")), QString());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("HEXFILE: plik jest większy niż 16 MB")});
    // Exactly at the limit is still read.
    ASSERT_TRUE(big.resize(FormServiceFiles::kLargestFile));
    messages.clear();
    // The zero bytes form one line of kLargestFile characters. The reply is one longer because of
    // the "|" after the line.
    EXPECT_EQ(ask(QStringLiteral("FT|duzy.txt")).size(), FormServiceFiles::kLargestFile + 1); // one line and its "|"
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(Services, OpenADocumentOfTheWorkingFolder)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    write(inFolder(QStringLiteral("opis.pdf")), "%PDF");
    // "!" opens a document of the working folder through the dialogs host and replies empty.
    EXPECT_EQ(ask(QStringLiteral("!opis.pdf")), QString());
    EXPECT_EQ(dialogs.calls, QStringList({"document opis.pdf"}));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// --- records ------------------------------------------------------------------------------------------------

TEST_F(Services, WithoutAnEditingObjectTheRecordServicesRefuse)
{
    // No editing object in the context.
    open(QStringLiteral("VESK3&rekordy=AB"), false);
    const QString unavailable = QStringLiteral("Operacja niedostępna z tego programu");
    // A and O reply with the unavailable text and show it. N only shows it and replies empty,
    // hence three messages.
    EXPECT_EQ(ask(QStringLiteral("AB|100Z.1.1.1.1=x")), unavailable);
    EXPECT_EQ(ask(QStringLiteral("OB25")), unavailable);
    EXPECT_EQ(ask(QStringLiteral("NB|100Z.1.1.1.1=x")), QString());
    EXPECT_EQ(messages.texts(), QStringList(3, unavailable));
    messages.clear();
    // Delete replies with its own text and shows no message.
    EXPECT_EQ(ask(QStringLiteral("-B25")), QStringLiteral("Operacja usunięcia jest niedostępna"));
    // These reply empty without a message. The client's sent list stays empty, so none of them
    // reached the server.
    for (const char *request : {"MOB25", "MCB25", "MSB25|100Z.1.1.1.1=", "POB|245", "PSB25|pomoc", "HO", "HZ", "?"})
        EXPECT_EQ(ask(QString::fromUtf8(request)), QString()) << request;
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(client->sent().isEmpty());
}

TEST_F(Services, OpenedAndSavedNumbersAndTheCaret)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // Each number is followed by "|". The caret text is passed through unchanged.
    EXPECT_EQ(ask(QStringLiteral("HO")), QStringLiteral("B2|B1|"));
    EXPECT_EQ(ask(QStringLiteral("HZ")), QStringLiteral("B9|"));
    EXPECT_EQ(ask(QStringLiteral("?")), QStringLiteral("245Z.1.1.1.1|4"));
}

TEST_F(Services, OpenReleaseAndHelp)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // Each queued answer holds a status and then the data. An empty status means success. The "*"
    // at the start of a line is dropped from the returned text.
    client->answer({"", "100Z.1.1.1.1=Kowalski\r*001Z.1.1.1.1=B25\r"});
    EXPECT_EQ(ask(QStringLiteral("MOB25")), QStringLiteral("100Z.1.1.1.1=Kowalski\r001Z.1.1.1.1=B25\r"));
    // A non-empty status is an error: it is shown, and the reply is empty.
    client->answer({"Rekord nie był otwarty"});
    EXPECT_EQ(ask(QStringLiteral("MCB25")), QString());
    EXPECT_EQ(messages.texts(), QStringList({"Rekord nie był otwarty"}));
    client->answer({"", "Tekst pomocy"});
    EXPECT_EQ(ask(QStringLiteral("POB245Z.1.1.1.1")), QStringLiteral("Tekst pomocy"));
    client->answer({"Zapisano"});
    EXPECT_EQ(ask(QStringLiteral("PSB25|pomoc")), QStringLiteral("Zapisano"));
    ASSERT_EQ(client->sent().size(), 4);
    // The fourth request sent carries the kind and the number apart, "B|25", then the help text.
    EXPECT_TRUE(client->sent()[3].endsWith(QStringLiteral("B|25|pomoc"))) << client->sent()[3].toStdString();
    // O opens the record in the editing object. It sends nothing to the server.
    EXPECT_EQ(ask(QStringLiteral("OB25")), QString());
    EXPECT_EQ(editing->calls, QStringList({"open B25"}));
}

TEST_F(Services, SaveByNumberClearsFieldsGivenWithoutAValue)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    client->answer({"", "B25"});
    // A field with an empty value is sent as it stands, so the server clears it.
    EXPECT_EQ(ask(QStringLiteral("MSB25|100Z.1.1.1.1=Nowak\r500Z.1.1.1.1=\r")), QString());
    ASSERT_EQ(client->sent().size(), 1);
    EXPECT_TRUE(client->sent()[0].contains(QStringLiteral("|B25|100Z.1.1.1.1=Nowak\r500Z.1.1.1.1=\r")))
        << client->sent()[0].toStdString();
    // A successful save tells the editing object that B25 is stored, with the saved flag set.
    EXPECT_EQ(editing->calls, QStringList({"stored B25 saved"}));
    // Refused: the errors' messages up to their ESC, joined.
    client->answer({"Błędy", "Zły rok" + kEsc + "x\r260Z.1.1.1.1\rBrak tytułu\r245Z.1.1.1.1\r"});
    EXPECT_EQ(ask(QStringLiteral("MSB25|260Z.1.1.1.1=x")), QStringLiteral("Zły rok. Brak tytułu"));
    // A message alone.
    client->answer({"Rekord zajęty"});
    EXPECT_EQ(ask(QStringLiteral("MSB25|260Z.1.1.1.1=x")), QStringLiteral("Rekord zajęty"));
    // Neither refused save reached recordStored.
    EXPECT_EQ(editing->calls.size(), 1);
}

TEST_F(Services, NewRecordSavedAtOnce)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // N asks first for the kind's empty record, then saves it with the given fields filled in. The
    // reply is the new number, reported with the "new" flag.
    client->answer({"", "100Z.1.1.1.1=\r"});
    client->answer({"", "B31"});
    EXPECT_EQ(ask(QStringLiteral("NB|100Z.1.1.1.1=Nowak")), QStringLiteral("B31"));
    EXPECT_EQ(editing->calls, QStringList({"stored B31 new"}));
    client->answer({"", "100Z.1.1.1.1=\r"});
    client->answer({"Nie zapisano"});
    // A failed save shows its message and replies empty.
    EXPECT_EQ(ask(QStringLiteral("NB|100Z.1.1.1.1=Nowak")), QString());
    EXPECT_EQ(messages.texts(), QStringList({"Nie zapisano"}));
}

TEST_F(Services, NewRecordInATab)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // A kind that is not listed does nothing.
    EXPECT_EQ(ask(QStringLiteral("AX|100Z.1.1.1.1=x")), QString());
    EXPECT_TRUE(client->sent().isEmpty());
    // The kind's empty record is fetched and merged with the given fields. The empty 100Z field is
    // kept and 245Z is filled, then it is opened in a tab without saving.
    client->answer({"", "100Z.1.1.1.1=\r245Z.1.1.1.1=\r"});
    EXPECT_EQ(ask(QStringLiteral("AB|245Z.1.1.1.1=Tytuł")), QString());
    EXPECT_EQ(editing->calls, QStringList({"new B 100Z.1.1.1.1=;245Z.1.1.1.1=Tytuł;"}));
    client->answer({"Brak uprawnień"});
    // An error while fetching the empty record is both the reply and a message. No tab is opened.
    EXPECT_EQ(ask(QStringLiteral("AB|245Z.1.1.1.1=Tytuł")), QStringLiteral("Brak uprawnień"));
    EXPECT_EQ(messages.texts(), QStringList({"Brak uprawnień"}));
    EXPECT_EQ(editing->calls.size(), 1);
}

TEST_F(Services, DeleteByNumber)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    EXPECT_EQ(ask(QStringLiteral("-B25")), QString());
    editing->deletes = false;
    // When the editing object does not delete, the reply names the record.
    EXPECT_EQ(ask(QStringLiteral("-B26")), QStringLiteral("Rekord B26 nie został usuniety"));
    EXPECT_EQ(editing->calls, QStringList({"delete B25", "delete B26"}));
}

// --- queries, reports and attached files ------------------------------------------------------------------

TEST_F(Services, ProcedureAndReportTexts)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // A report is found by name in the description, "Policz" being id 4. The rest of the request
    // is its argument text.
    client->texts.insert(QStringLiteral("report procedure 4 a|b"), "wynik");
    EXPECT_EQ(ask(QStringLiteral("GPolicz|a|b")), QStringLiteral("wynik"));
    // An unknown report name replies empty without any call to the client.
    EXPECT_EQ(ask(QStringLiteral("Gbrak|a")), QString());
    // Written as report files are: Windows-1250 with escapes.
    client->texts.insert(QStringLiteral("report procedure 4 c"), "Has\xb3o " + kEsc.toLatin1() + "U03A9\x1a");
    EXPECT_EQ(ask(QStringLiteral("GPolicz|c")), QStringLiteral("Hasło Ω"));
    // QR asks for collection 12's report. This text is read as UTF-8.
    client->texts.insert(QStringLiteral("report collection 12/0"), QStringLiteral("żółw").toUtf8());
    EXPECT_EQ(ask(QStringLiteral("QR12")), QStringLiteral("żółw"));
    // The collection reply is an id and a count. With a count of "0", the query returns empty
    // without asking for the report.
    client->collection = {"12", "3"};
    EXPECT_EQ(ask(QStringLiteral("QLautor=Kowalski")), QStringLiteral("żółw"));
    client->collection = {"13", "0"};
    EXPECT_EQ(ask(QStringLiteral("QLautor=Nikt")), QString());
    EXPECT_EQ(client->calls, QStringList({"report procedure 4 a|b", "report procedure 4 c", "report collection 12/0", "collection autor=Kowalski",
                                          "report collection 12/0", "collection autor=Nikt"}));
}

TEST_F(Services, QueryOfferedInThePicker)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // A third element is a warning, shown each time. The picker's caption is built from the count
    // and the kinds: "Kolekcja 3 rekordy AB".
    client->collection = {"12", "3", "Wynik ograniczony"};
    EXPECT_EQ(ask(QStringLiteral("QVAB|autor=Kowalski")), QString());
    pickers.answer = QStringLiteral("B7");
    EXPECT_EQ(ask(QStringLiteral("QVAB|autor=Kowalski")), QStringLiteral("B7"));
    EXPECT_EQ(pickers.calls, QStringList(2, "collection 12 Kolekcja 3 rekordy AB"));
    EXPECT_EQ(messages.texts(), QStringList(2, "Wynik ograniczony"));
    EXPECT_EQ(messages.requests()[0].kind, MessageRequest::Kind::Warning);
    messages.clear();
    // A single element is an error. It is shown, and no picker opens.
    client->collection = {"Błąd w zapytaniu"};
    EXPECT_EQ(ask(QStringLiteral("QVAB|autor=(")), QString());
    EXPECT_EQ(messages.texts(), QStringList({"Błąd w zapytaniu"}));
    EXPECT_EQ(pickers.calls.size(), 2);
}

TEST_F(Services, AttachedFiles)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    client->replies.insert(QStringLiteral("blob list B25"), QStringLiteral("okladka.jpg|opis.pdf|"));
    client->replies.insert(QStringLiteral("blob delete B25 opis.pdf"), QStringLiteral("Usunięto"));
    EXPECT_EQ(ask(QStringLiteral("JLB25")), QStringLiteral("okladka.jpg|opis.pdf|"));
    EXPECT_EQ(ask(QStringLiteral("JDB25|opis.pdf")), QStringLiteral("Usunięto"));
    const QString local = inFolder(QStringLiteral("skan.jpg"));
    write(local, "JPEG bytes");
    // With no name, the local name has its spaces cut and is taken from the working folder. Its
    // bytes are uploaded with "blob add".
    EXPECT_EQ(ask(QStringLiteral("JAB25||skan.jpg  ")), QString());
    EXPECT_EQ(client->uploaded, QByteArray("JPEG bytes"));
    // With a name, the file is stored under it with "blob saveas".
    EXPECT_EQ(ask(QStringLiteral("JAB25|okladka.jpg|") + local), QString());
    EXPECT_EQ(client->calls.mid(2), QStringList({QStringLiteral("blob add B25 ") + local,
                                                 QStringLiteral("blob saveas B25 okladka.jpg ") + local}));
    // A file the user did not choose, outside the working folder, is not sent.
    EXPECT_EQ(ask(QStringLiteral("JAB25||/etc/passwd")), FormServiceFiles::refusal(QStringLiteral("/etc/passwd")));
    // The refused file made no client call.
    EXPECT_EQ(client->calls.size(), 4);
}

// --- pickers and other windows -----------------------------------------------------------------------------

TEST_F(Services, PickersAnswerTheStartWhenClosed)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // "*" lets the picker show any kind. Anything else keeps the same kind and is not a filter. A
    // closed record or reader picker replies with its start text.
    EXPECT_EQ(ask(QStringLiteral("RB25|*|AUT")), QStringLiteral("B25"));
    EXPECT_EQ(ask(QStringLiteral("RB25|B")), QStringLiteral("B25"));
    EXPECT_EQ(ask(QStringLiteral("cRA3|x")), QStringLiteral("A3"));
    // The tree picker replies empty when closed.
    EXPECT_EQ(ask(QStringLiteral("WKHW|B25")), QString());
    pickers.answer = QStringLiteral("B7");
    EXPECT_EQ(ask(QStringLiteral("RB25|*|AUT")), QStringLiteral("B7"));
    EXPECT_EQ(ask(QStringLiteral("cRA3")), QStringLiteral("B7"));
    EXPECT_EQ(ask(QStringLiteral("WKHW|B25")), QStringLiteral("B7"));
    EXPECT_EQ(pickers.calls, QStringList({"record B25 any AUT", "record B25 same ", "reader A3", "tree KHW B25",
                                          "record B25 any AUT", "reader A3", "tree KHW B25"}));
}

TEST_F(Services, PickersThatAreNotThere)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // With no pickers host, R and cR reply with the start text, X replies empty, and CV shows the
    // connection error.
    services->context().pickers = nullptr;
    EXPECT_EQ(ask(QStringLiteral("RB25|*")), QStringLiteral("B25"));
    EXPECT_EQ(ask(QStringLiteral("cRA3|x")), QStringLiteral("A3"));
    EXPECT_EQ(ask(QStringLiteral("XOS|Kow")), QString());
    EXPECT_EQ(ask(QStringLiteral("CV10.0.0.1:2000|x|AUT|Kow|KAT")), QString());
    EXPECT_EQ(messages.texts(), QStringList({"Błąd połączenia z ZODI"}));
}

TEST_F(Services, OtherCatalogue)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    EXPECT_EQ(ask(QStringLiteral("CV10.0.0.1:2000|x|AUT|Kow|KAT")), QString());
    EXPECT_EQ(messages.texts(), QStringList({"Błąd połączenia z ZODI"}));
    // CV splits address and port at ":" and passes the index, key and catalogue.
    pickers.answer = QStringLiteral("100Z.1.1.1.1=Kowalski\r");
    EXPECT_EQ(ask(QStringLiteral("CV10.0.0.1:2000|x|AUT|Kow|KAT")), QStringLiteral("100Z.1.1.1.1=Kowalski\r"));
    EXPECT_EQ(pickers.calls, QStringList(2, "other 10.0.0.1 2000 AUT Kow KAT"));
    // Without a port nothing is tried.
    EXPECT_EQ(ask(QStringLiteral("CV10.0.0.1|x|AUT|Kow|KAT")), QString());
    EXPECT_EQ(pickers.calls.size(), 2);
}

TEST_F(Services, Labels)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    // An empty identifier shows a message and prints nothing.
    EXPECT_EQ(ask(QStringLiteral("B|dane")), QString());
    EXPECT_EQ(messages.texts(), QStringList({"Przed wydrukiem naklejki trzeba wypełnić identyfikator!"}));
    // The identifier is what follows "B". Everything after the first bar is the label data.
    EXPECT_EQ(ask(QStringLiteral("B123|dane|więcej")), QString());
    EXPECT_EQ(pickers.calls, QStringList({"label 123 dane|więcej"}));
}

TEST_F(Services, AuthorityLookUps)
{
    open(QStringLiteral("VESK3&rekordy=AB"));
    pickers.answer = QStringLiteral("wynik");
    // A file by its id, and by the restriction of one of its indexes.
    EXPECT_EQ(ask(QStringLiteral("XKHWOS|Kow")), QStringLiteral("wynik"));
    EXPECT_EQ(ask(QStringLiteral("YA|Kow")), QStringLiteral("wynik"));
    // Not a file: the simple search for a letter, or a list of the values kept under the name.
    EXPECT_EQ(ask(QStringLiteral("XW|Pol")), QStringLiteral("wynik"));
    // With no matching file, Y builds a value list for the letter: "Lista wartości" with one index
    // named after it.
    EXPECT_EQ(ask(QStringLiteral("YW|Pol")), QStringLiteral("wynik"));
    EXPECT_EQ(pickers.calls, QStringList({"authority Osoby K Kow [nazwiska:22:2: A ]",
                                          "authority Osoby F Kow [nazwiska:22:2: A ]", "simple W Pol",
                                          "authority Lista wartości F Pol [indeks W:22:2:W]"}));
    pickers.answer.reset();
    // A closed lookup replies empty.
    EXPECT_EQ(ask(QStringLiteral("XW|Pol")), QString());
}

} // namespace
