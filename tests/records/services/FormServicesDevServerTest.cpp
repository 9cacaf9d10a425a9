// The form program services against a development server of their own, on both generations: the
// index recipes meet the demo catalogue's entries, the record services open, save (clearing a
// field) and release the services kind's records, attached files are listed.
#include "records/services/FormServices.h"

#include "records/editing/TEdycja.h"
#include "session/catalogue/vesk_files.h"
#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Editing object over a real TEdycja on the logged-in client. Only recordStored does anything: it
// keeps each stored number, so a test can count the saves.
struct Editing : FormServiceEditing {
    Editing(TVeskClient &client, const QString &folder) : edycja(client, folder) {}
    TEdycja edycja;
    QStringList stored;
    TEdycja &records() override { return edycja; }
    QString caret() override { return {}; }
    bool kindAvailable(const QString &) override { return true; }
    void openRecord(const QString &) override {}
    void openNewRecord(const QString &, my_record) override {}
    bool deleteRecord(const QString &) override { return false; }
    void recordStored(const QString &number, bool) override { stored << number; }
    QStringList openedNumbers() override { return {}; }
    QStringList savedNumbers() override { return {}; }
};

class OnTheServer : public testing::Test
{
protected:
    // Every test needs the server process. A failed start stops the test and prints the server's
    // log.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.log().toStdString(); }

    // Fatal assertions here return only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. Editing and services are built only after open and login, because
    // Editing needs the client that open creates.
    void open(int port)
    {
        vesk_files::OpenArguments arguments;
        arguments.address = QStringLiteral("127.0.0.1");
        arguments.port = port;
        arguments.loadDescription = true;
        catalogue.open(arguments);
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
        // An empty reply from Login means success.
        ASSERT_EQ(catalogue.client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QString()), QString());
        editing = std::make_unique<Editing>(*catalogue.client(), folder.path());
        FormServices::Context context;
        context.catalogue = &catalogue;
        context.workingFolder = folder.path();
        context.editing = editing.get();
        services = std::make_unique<FormServices>(context);
    }
    QString ask(const QString &request) { return services->handle(request); }

    // One server process serves both generations: port() answers the later one and legacyPort()
    // the first.
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--services"), QStringLiteral("--legacy-port"),
                                                                QStringLiteral("0")}};
    QTemporaryDir folder;
    vesk_files catalogue;
    std::unique_ptr<Editing> editing;
    // Declared after catalogue and editing, so it is destroyed first while the objects it points
    // at still exist.
    std::unique_ptr<FormServices> services;
    // Gathers any message the services would show the user. The tests expect none.
    MessageCapture messages;
};

} // namespace

TEST_F(OnTheServer, RecipesOnTheLaterGeneration)
{
    ASSERT_NO_FATAL_FAILURE(open(server.port()));
    // "=W" names the server generation, and "UN" the logged-in user name.
    EXPECT_EQ(ask(QStringLiteral("=W")), QStringLiteral("VESK3"));
    EXPECT_EQ(ask(QStringLiteral("UN")), QStringLiteral("katalog"));
    // The copy at a start text, and the last copy with its record, then a field of that record.
    EXPECT_EQ(ask(QStringLiteral("ED2000|0008")), QStringLiteral("20000008|dostępny"));
    EXPECT_EQ(ask(QStringLiteral("EL--EGZ 2000")), QStringLiteral("U97|20000097"));
    // The EL route with a field and the "<" route by record and field must read the same value.
    EXPECT_EQ(ask(QStringLiteral("EL--EGZ 2000|245Z.1.1.1.1")), ask(QStringLiteral("<U97|245Z.1.1.1.1")));
    EXPECT_TRUE(ask(QStringLiteral("EL--EGZ 2000|245Z.1.1.1.1")).startsWith(QStringLiteral("^a")));
    EXPECT_TRUE(ask(QStringLiteral("IKHW|A |Shange, Ntozake")).startsWith(QStringLiteral("Shange, Ntozake")));
    // A heading that only starts like the given text is not an exact match, so the reply is empty.
    EXPECT_EQ(ask(QStringLiteral("IKHW|A |Shange")), QString());
    EXPECT_EQ(ask(QStringLiteral("LA| Sh")), QStringLiteral("Shange, Ntozake"));
    EXPECT_TRUE(ask(QStringLiteral("cVA11")).endsWith(QStringLiteral("Karta czytelnika: K000011")));
    EXPECT_EQ(ask(QStringLiteral("VU8")), QStringLiteral("Programming Perl / Wall, Larry, 2000"));
    EXPECT_TRUE(ask(QStringLiteral("SJEZ")).startsWith(QStringLiteral("pol|  polski|")));
    // Trimmed because the query reply may carry surrounding white space.
    EXPECT_EQ(ask(QStringLiteral("QLautor=wall")).trimmed(), QStringLiteral("U8"));
    EXPECT_TRUE(ask(QStringLiteral("GStatystyka katalogu|EGZ|T|")).contains(QStringLiteral("Usługi programów formularza: 2")));
    EXPECT_TRUE(ask(QStringLiteral("JLP118")).contains(QStringLiteral("|spis treści.pdf|")));
    // None of the requests above may have shown a message.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(OnTheServer, RecipesOnTheFirstGeneration)
{
    // On the first generation the recipes take other shapes. EL without a field answers the copy
    // and its status, and L takes an index number, a number, a key and a one-based column.
    ASSERT_NO_FATAL_FAILURE(open(server.legacyPort()));
    EXPECT_EQ(ask(QStringLiteral("=W")), QStringLiteral("VESK1"));
    EXPECT_EQ(ask(QStringLiteral("ED2000|0008")), QStringLiteral("20000008|dostępny"));
    EXPECT_EQ(ask(QStringLiteral("EL2000")), QStringLiteral("20000097|dostępny"));
    EXPECT_TRUE(ask(QStringLiteral("IKHW|A |Shange, Ntozake")).startsWith(QStringLiteral("Shange, Ntozake")));
    // Here index 9 is asked with key "A Sh" and the third column is returned.
    EXPECT_EQ(ask(QStringLiteral("L9|2|A Sh|3")), QStringLiteral("Shange, Ntozake"));
    EXPECT_TRUE(ask(QStringLiteral("S051")).contains(QStringLiteral("RROK|  Rok wydania|")));
    EXPECT_EQ(ask(QStringLiteral("V8")), QStringLiteral("Programming Perl / Wall, Larry, 2000"));
}

TEST_F(OnTheServer, SaveByNumberClearsAField)
{
    ASSERT_NO_FATAL_FAILURE(open(server.port()));
    // MOP119 opens record P119 and returns its text, which must hold the known title line.
    const QString text = ask(QStringLiteral("MOP119"));
    ASSERT_TRUE(text.contains(QStringLiteral("245Z.1.1.1.1=^aRekord do prób usług"))) << text.toStdString();
    // Saving "500Z.1.1.1.1=Uwaga" sets the field. Saving it again with an empty value removes it,
    // so reading it back gives empty.
    EXPECT_EQ(ask(QStringLiteral("MSP119|500Z.1.1.1.1=Uwaga\r")), QString());
    EXPECT_EQ(ask(QStringLiteral("<P119|500Z.1.1.1.1")), QStringLiteral("Uwaga"));
    EXPECT_EQ(ask(QStringLiteral("MSP119|500Z.1.1.1.1=\r")), QString());
    EXPECT_EQ(ask(QStringLiteral("<P119|500Z.1.1.1.1")), QString());
    // MCP119 releases the record opened above and replies empty on success.
    EXPECT_EQ(ask(QStringLiteral("MCP119")), QString());
    // Each of the two successful saves told the editing object, and the release did not.
    EXPECT_EQ(editing->stored, QStringList({"P119", "P119"}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}
