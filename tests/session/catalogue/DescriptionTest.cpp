/*
 * Tests how a catalogue's description is built. The DescriptionFromStructure cases feed a
 * brace-nested structure text to DescriptionLoader::fromStructure and check each kind of element.
 * The CatalogueOnDevServer cases start a development server process and open catalogues through
 * vesk_files over the standard, legacy and HTTPS ports, checking the description, record numbers,
 * LoginSilently and HttpVersionFetcher. The last case drives DescriptionLoader against a
 * ScriptedPeer that answers fixed byte exchanges.
 */
#include "session/catalogue/DescriptionLoader.h"
#include "session/HttpVersionFetcher.h"
#include "session/SessionLogin.h"
#include "session/catalogue/vesk_files.h"

#include "net/TStandardVeskClient.h"
#include "net/TVeskClient.h"

#include "net/NetTestSupport.h"
#include "net/ScriptedPeer.h"
#include "net/WireBytes.h"

#include "support/DevServerProcess.h"

#include <gtest/gtest.h>

namespace {

// Wraps the static loader: error is set empty on success and to the loader's message on failure,
// and the description is returned either way.
CatalogueDescription fromStructure(const QString &structure, QString *error = nullptr)
{
    CatalogueDescription description;
    QString message;
    const bool ok = DescriptionLoader::fromStructure(structure, nullptr, description, message);
    if (error)
        *error = ok ? QString() : message;
    return description;
}

} // namespace

TEST(DescriptionFromStructure, TwoIndexesInOrderWithEmptyRestrictions)
{
    // In an x element, nam gives the label, tab the index code, ind the mode and pre the
    // restriction; an empty pre and a missing one both leave the restriction empty.
    const CatalogueDescription d = fromStructure(
        QStringLiteral("{x={nam=Autor}{tab=2}{ind=2}{pre=}}{x={nam=Tytuł}{tab=3}{ind=2}}"));
    ASSERT_EQ(d.indexes.size(), 2);
    EXPECT_EQ(d.indexes[0].label, QStringLiteral("Autor"));
    EXPECT_EQ(d.indexes[0].indexCode, 2);
    EXPECT_EQ(d.indexes[0].mode, 2);
    EXPECT_EQ(d.indexes[1].label, QStringLiteral("Tytuł"));
    EXPECT_EQ(d.indexes[1].indexCode, 3);
    EXPECT_TRUE(d.indexes[0].restriction.isEmpty());
    EXPECT_TRUE(d.indexes[1].restriction.isEmpty());
}

TEST(DescriptionFromStructure, IndexCriterionTakesParametersAndActionFromIxfFoundLater)
{
    // ixf comes after both criteria, yet its par and act still reach the INDEX criterion.
    const CatalogueDescription d = fromStructure(
        QStringLiteral("{q={nam=Hasło}{typ=INDEX}}{q={nam=Rok}{typ=LICZBA}}{ixf={par=P}{act=A}}"));
    ASSERT_EQ(d.criteria.size(), 2);
    EXPECT_EQ(d.criteria[0].name, QStringLiteral("Hasło"));
    EXPECT_EQ(d.criteria[0].parameters, QStringLiteral("P"));
    EXPECT_EQ(d.criteria[0].action, QStringLiteral("A"));
    EXPECT_TRUE(d.criteria[1].parameters.isEmpty()); // only criteria of type INDEX borrow
}

TEST(DescriptionFromStructure, EveryKindOfElement)
{
    // One of each element: w holds an authority file with its own x indexes, s and sd give search
    // structures and sort orders, f formats, r reports, p programs and c filters. blob and czt are
    // present, but their results are not checked here.
    const CatalogueDescription d = fromStructure(QStringLiteral(
        "{w={id=KA}{nam=Kartoteka osobowa}{x={nam=Nazwisko}{tab=18}{ind=1}{pre=A}}{x={nam=Inne}{tab=18}{ind=2}}}"
        "{s={nam=Prosta}}{sd={nam=Tytuł}}{f={nam=Opis}{typ=prezentacja}{id=3}}"
        "{r={nam=Lista}{fat=1,2}{lan=PL}{ico=lista.bmp}{win=OKNO}{act=X}{opt=o}{id=7}}"
        "{r={nam=Karta}{par=}{id=8}}"
        "{p={nam=Przelicz}{id=P1}{par=a}{act=b}{opt=c}{cal=przelicz|x}{aft=U}{app=ap}{fat=1}}"
        "{c={nam=Tylko książki}{id=K}}{blob={id=U}{nam=okładka}}{czt={x={nam=Czytelnik}{id=1}}}"));
    ASSERT_EQ(d.authorityFiles.size(), 1);
    EXPECT_EQ(d.authorityFiles[0].id, QStringLiteral("KA"));
    ASSERT_EQ(d.authorityFiles[0].indexes.size(), 2);
    EXPECT_EQ(d.authorityFiles[0].indexes[0].indexCode, 18);
    EXPECT_EQ(d.authorityFiles[0].indexes[0].restriction, QStringLiteral("A"));
    EXPECT_EQ(d.searchStructures, QStringList{QStringLiteral("Prosta")});
    EXPECT_EQ(d.sortOrders, QStringList{QStringLiteral("Tytuł")});
    ASSERT_EQ(d.formats.size(), 1);
    EXPECT_EQ(d.formats[0].id, 3);
    ASSERT_EQ(d.reports.size(), 2);
    EXPECT_TRUE(d.reports[0].hasWindow); // no "par": the window named by "win"
    EXPECT_EQ(d.reports[0].parametersOrWindow, QStringLiteral("OKNO"));
    EXPECT_FALSE(d.reports[1].hasWindow); // an empty "par" is still a "par"
    EXPECT_EQ(d.reports[1].id, 8);
    ASSERT_EQ(d.programs.size(), 1);
    // cal becomes callName and aft becomes after, both kept verbatim, the bar included.
    EXPECT_EQ(d.programs[0].callName, QStringLiteral("przelicz|x"));
    EXPECT_EQ(d.programs[0].after, QStringLiteral("U"));
    ASSERT_EQ(d.filters.size(), 1);
    EXPECT_EQ(d.filters[0].name, QStringLiteral("Tylko książki"));
}

TEST(DescriptionFromStructure, MalformedNumbersAndBracesFailTheWholeDescription)
{
    // A word for a number, an empty id, an id with trailing letters, an empty nested ind and an
    // unclosed brace each make the whole text fail, not just the element.
    for (const char *bad : {"{x={nam=A}{tab=2}{ind=2}}{x={nam=B}{tab=dwa}{ind=2}}", "{f={nam=F}{id=}}",
                            "{r={nam=R}{id=1x}}", "{w={id=K}{x={nam=N}{tab=1}{ind=}}}", "{x={nam=A}{tab=2}"}) {
        QString error;
        const CatalogueDescription d = fromStructure(QString::fromUtf8(bad), &error);
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

// Against the development server: the declared structure, and the walk of its special indexes
// when the structure is left out.
class CatalogueOnDevServer : public testing::Test
{
protected:
    // The ASSERT inside ends only this helper, so each caller wraps open in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void open(const QStringList &serverArguments)
    {
        server = std::make_unique<DevServerProcess>(QStringLiteral(KATALOG_SOURCE_DIR), serverArguments);
        ASSERT_TRUE(server->start()) << server->log().toStdString();
    }
    std::unique_ptr<DevServerProcess> server;
};

TEST_F(CatalogueOnDevServer, WalksTheSpecialIndexesWithoutAStructureText)
{
    // --plain-params leaves out the structure text, so the description has to come from walking
    // the special indexes.
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--plain-params")}));
    vesk_files catalogue;
    catalogue.open({QStringLiteral("127.0.0.1"), server->port(), {}, true, QStringLiteral("version=K0.1.0"), {}, {}, true, 0, {}});
    ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    EXPECT_EQ(catalogue.databaseType(), DatabaseType::Vesk3);
    const CatalogueDescription &d = catalogue.description();
    ASSERT_GE(d.indexes.size(), 4);
    EXPECT_EQ(d.indexes[1].label, QStringLiteral("Autor"));
    // The walked entry carries its code, mode and restriction as well as its label.
    EXPECT_EQ(d.indexes[1].indexCode, 21);
    EXPECT_EQ(d.indexes[1].mode, 5);
    EXPECT_EQ(d.indexes[1].restriction, QStringLiteral("AUT"));
    EXPECT_EQ(d.indexes.last().label, QStringLiteral("Kolekcja zdalna"));
    EXPECT_EQ(d.indexes.last().indexCode, 99);
    ASSERT_FALSE(d.criteria.isEmpty());
    EXPECT_EQ(d.criteria[0].name, QStringLiteral("Autor"));
    EXPECT_EQ(d.criteria[0].type, QStringLiteral("INDEX"));
    ASSERT_FALSE(d.formats.isEmpty());
    EXPECT_EQ(d.formats[0].type, QStringLiteral("prezentacja"));
    // formatIdByType finds a format by its type text.
    EXPECT_EQ(catalogue.formatIdByType(QStringLiteral("prezentacja")), d.formats[0].id);
    EXPECT_EQ(catalogue.edition(), std::optional<int>(1));
}

TEST_F(CatalogueOnDevServer, ReadsTheDeclaredStructureAndConvertsRecordNumbers)
{
    ASSERT_NO_FATAL_FAILURE(open({}));
    vesk_files catalogue;
    catalogue.open({QStringLiteral("127.0.0.1"), server->port(), {}, true, QStringLiteral("version=K0.1.0"), {}, {}, true, 0, {}});
    ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    const CatalogueDescription &d = catalogue.description();
    EXPECT_FALSE(d.indexes.isEmpty());
    EXPECT_FALSE(d.reports.isEmpty());
    // Record keys are a kind letter and a number: the numbers of the client count through the
    // letters of "rekordy".
    const RecordNumbers &numbers = catalogue.numbers();
    // keyToNumber and numberToKey must undo each other, so U8 survives the round trip.
    const qint64 number = numbers.keyToNumber(QStringLiteral("U8"));
    EXPECT_GT(number, 0);
    EXPECT_EQ(numbers.numberToKey(number), QStringLiteral("U8"));
    // setSelector reaches every index already in the description.
    catalogue.setSelector(2);
    for (const vesk_order &order : catalogue.description().indexes)
        EXPECT_EQ(order.selector, 2);
}

TEST_F(CatalogueOnDevServer, UnknownDatabaseTypeIsRefused)
{
    // The server reports a database type the client does not know, and opening stops with that
    // message.
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--db-type"), QStringLiteral("XESK3"), QStringLiteral("--plain-params")}));
    vesk_files catalogue;
    catalogue.open({QStringLiteral("127.0.0.1"), server->port(), {}, true, QString(), {}, {}, true, 0, {}});
    EXPECT_FALSE(catalogue.ready());
    EXPECT_EQ(catalogue.errorText(), QStringLiteral("Nieznany typ bazy VESK"));
}

TEST(Catalogue, UnreachableServerLeavesItNotReadyWithTheClientsText)
{
    vesk_files catalogue;
    // Nothing listens on port 1, and the error text names the host and port joined by a slash.
    catalogue.open({QStringLiteral("127.0.0.1"), 1, {}, true, QString(), {}, {}, true, 0, {}});
    EXPECT_FALSE(catalogue.ready());
    EXPECT_EQ(catalogue.errorText(), QStringLiteral("Brak połączenia z serwerem 127.0.0.1/1"));
}

// A VESK1 catalogue without a structure text: the fixed cursors, with those of index 8 between
// "tytuł" and "impreza"; its keys are plain decimal numbers.
TEST_F(CatalogueOnDevServer, Vesk1CatalogueGetsTheFixedCursorsAndThoseOfIndex8)
{
    // The server replaces port 0 with the port it actually uses, read back through legacyPort,
    // which must not stay 0.
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--legacy-port"), QStringLiteral("0")}));
    ASSERT_NE(server->legacyPort(), 0);
    vesk_files catalogue;
    catalogue.open({QStringLiteral("127.0.0.1"), server->legacyPort(), {}, true, QString(), {}, {}, true, 0, {}});
    ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    EXPECT_EQ(catalogue.databaseType(), DatabaseType::Vesk1);
    QStringList labels;
    for (const vesk_order &order : catalogue.description().indexes)
        labels << order.label;
    ASSERT_GE(labels.size(), 8) << labels.join(u',').toStdString();
    EXPECT_EQ(labels.mid(0, 2), (QStringList{QStringLiteral("autor"), QStringLiteral("tytuł")}));
    const qsizetype impreza = labels.indexOf(QStringLiteral("impreza"));
    ASSERT_GT(impreza, 2) << labels.join(u',').toStdString(); // index 8 gave cursors in between
    // Each cursor between tytuł and impreza comes from index 8, with code 4, mode 2 and a
    // one-letter restriction.
    for (qsizetype i = 2; i < impreza; ++i) {
        EXPECT_EQ(catalogue.description().indexes[i].indexCode, 4);
        EXPECT_EQ(catalogue.description().indexes[i].mode, 2);
        EXPECT_EQ(catalogue.description().indexes[i].restriction.size(), 1);
    }
    EXPECT_EQ(labels.mid(impreza, 5), (QStringList{QStringLiteral("impreza"), QStringLiteral("wydawca"), QStringLiteral("identyfikator"),
                                                   QStringLiteral("sygnatura"), QStringLiteral("numer")}));
    EXPECT_TRUE(catalogue.description().oldStyleAuthority); // "wersja" 2006.01.20 >= 2003.11.25
    // VESK1 keys are decimal numbers padded with blanks on the left; keyToNumber reads the padded
    // form and indexForm pads a plain number back.
    EXPECT_EQ(catalogue.numbers().keyToNumber(QStringLiteral("         8")), 8);
    EXPECT_EQ(catalogue.numbers().indexForm(QStringLiteral("8")), QStringLiteral("         8"));
}

TEST_F(CatalogueOnDevServer, OpensAnHttpsCatalogueByItsAddress)
{
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--https-port"), QStringLiteral("0")}));
    vesk_files catalogue;
    vesk_files::OpenArguments arguments;
    arguments.address = server->httpsUrl();
    // The server's own certificate is given as the CA, so the TLS connection can be trusted.
    arguments.caFile = server->certificate();
    catalogue.open(arguments);
    ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    // This catalogue's client does not use UTF-8.
    EXPECT_FALSE(catalogue.client()->IsUtf8());
    EXPECT_FALSE(catalogue.description().indexes.isEmpty());
    EXPECT_FALSE(catalogue.description().reports.isEmpty());
}

// Logging in from the command line or the hand-over: only with the right to edit, and never
// leaving a session behind that the main window would not show.
TEST_F(CatalogueOnDevServer, LoginSilentlyLogsOutWhatItCannotUse)
{
    ASSERT_NO_FATAL_FAILURE(open({}));
    vesk_files catalogue;
    catalogue.open({QStringLiteral("127.0.0.1"), server->port(), {}, true, QString(), {}, {}, true, 0, {}});
    ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    QStringList shown;
    const auto show = [&](const QString &text) { shown << text; };

    // A user without the right to edit is told so and logged out again.
    EXPECT_FALSE(LoginSilently(catalogue, QStringLiteral("czytelnik"), QStringLiteral("czytelnik"), show));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Brak uprawnień")});
    EXPECT_FALSE(catalogue.client()->isLoggedIn());

    shown.clear();
    // A user who is asked for a new password is logged out without any message.
    EXPECT_FALSE(LoginSilently(catalogue, QStringLiteral("nowy"), QStringLiteral("nowy"), show));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(catalogue.client()->isLoggedIn()); // asked for a new password: no window to give it

    EXPECT_TRUE(LoginSilently(catalogue, QStringLiteral("katalog"), QStringLiteral("katalog"), show));
    EXPECT_TRUE(catalogue.client()->isLoggedIn());
    // A successful login leaves the description loaded.
    EXPECT_FALSE(catalogue.description().indexes.isEmpty());
}

// The update service's version document, over plain HTTP and over HTTPS (trusting the server's
// certificate), as the update check asks for it.
TEST_F(CatalogueOnDevServer, FetchesTheVersionDocument)
{
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--update-port"), QStringLiteral("0"), QStringLiteral("--https-port"),
                                  QStringLiteral("0"), QStringLiteral("--client-version"), QStringLiteral("10.2.0")}));
    VersionDocumentRequest request;
    request.headers = {{"Accept-Encoding", "identity"}};
    // This address ends in a slash and the HTTPS one below does not; both reach the document.
    request.serviceAddress = QStringLiteral("http://127.0.0.1:%1/").arg(server->updatePort());
    HttpVersionFetcher plain;
    auto answer = plain.fetch(request);
    ASSERT_TRUE(answer.has_value()) << plain.lastError().toStdString();
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(answer->body.contains("10.2.0")) << answer->body.toStdString();

    request.serviceAddress = QStringLiteral("https://127.0.0.1:%1").arg(server->httpsPort());
    HttpVersionFetcher secure(server->certificate());
    answer = secure.fetch(request);
    ASSERT_TRUE(answer.has_value()) << secure.lastError().toStdString();
    EXPECT_TRUE(answer->body.contains("10.2.0"));

    // Without the server's certificate the HTTPS fetch fails and gives no answer.
    HttpVersionFetcher untrusting;
    EXPECT_FALSE(untrusting.fetch(request).has_value());
}

// A server that answers "the next entry" with the same key again would keep a walk going for ever:
// the walk stops there.
TEST(DescriptionWalk, StopsWhenTheServerRepeatsAKey)
{
    using namespace wire;
    TTimer timerThread{500};
    ScriptedPeer peer;
    peer.acceptInBackground();
    // Each expect pairs the exact bytes the client must send with the reply it gets; the first two
    // form the opening exchange.
    peer.expect(bytes({b(253), s("UTF8|")}), answer({"s"}));
    peer.expect(bytes({b(30)}), s("VESK3&wersja=2024").bytes);
    peer.expect(bytes({b(55), i(20), i(0), i(1), s(""), s("")}), answer({"K1", "AUT", " Autor "}));
    // The request that passes K1 back gets K1 again, and that repeated key ends the walk of this
    // index after one entry.
    peer.expect(bytes({b(56), i(20), i(0), i(1), s("K1"), s("")}), answer({"K1", "AUT", " Autor "}));
    // The remaining indexes answer with nothing, so they add no entries.
    peer.expect(bytes({b(55), i(98), i(0), i(1), s(""), s("")}), answer({}));
    peer.expect(bytes({b(55), i(11), i(0), i(1), s(""), s("")}), answer({}));
    peer.expect(bytes({b(55), i(97), i(0), i(1), s(""), s("")}), answer({}));
    TStandardVeskClient::Setup setup;
    setup.address = QStringLiteral("127.0.0.1");
    setup.port = peer.port();
    setup.timing = quickTiming(2);
    setup.timerThread = &timerThread;
    TStandardVeskClient client(setup);
    ASSERT_TRUE(peer.waitAccepted());
    DescriptionLoader loader(client, DatabaseType::Vesk3);
    CatalogueDescription description;
    ASSERT_TRUE(loader.load(description));
    ASSERT_EQ(description.indexes.size(), 1);
    // The label comes back without the blanks that surround it in the reply.
    EXPECT_EQ(description.indexes[0].label, QStringLiteral("Autor"));
    EXPECT_EQ(description.indexes[0].indexCode, 21);
    EXPECT_EQ(description.indexes[0].restriction, QStringLiteral("AUT"));
    // Stopping the walk does not mark the connection broken.
    EXPECT_FALSE(client.IsBroken()) << client.GetErrorText().toStdString();
}
