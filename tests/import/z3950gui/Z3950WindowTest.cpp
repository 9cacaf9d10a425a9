// "Import Z39.50" on the offscreen platform: against yaz-ztest a search shows its hits, more are
// fetched on demand, a record goes to the edit window as it is or through the note plug-in; a
// server that never answers is left at once with "Przerwij".
#include "import/z3950gui/TOknoZ3950.h"

#include "browse/gui/LMBrowser.h"
#include "import/charset/SharedConverters.h"
#include "import/marc/Iso2709Record.h"
#include "import/z3950list/ConverterPlugins.h"
#include "records/model/my_record.h"
#include "session/gui/ProgressWindow.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

#include "../z3950/FakeZ3950Server.h"
#include "../z3950/YazZtest.h"
#include "support/MessageCapture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Builds a source from an id, a group, a server name, a port and the database "Default". The group
// text becomes a submenu of the source menu and the server name becomes its item, as the first
// test checks.
Z3950Source sourceAt(int port, const QString &id = QStringLiteral("YAZ"))
{
    Z3950Source source;
    source.id = id;
    source.group = QStringLiteral("Serwery lokalne");
    source.server.name = QStringLiteral("Serwer testowy");
    source.server.port = port;
    source.server.database = QStringLiteral("Default");
    return source;
}

// Each test gets a running yaz-ztest, a window whose services read the fixture's source list and
// log every opened record, and a capture of the window's messages. Members are destroyed in
// reverse order, so the window goes before the server, the lists and the message capture.
class Z3950Window : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body as well, so no test of this fixture runs where
        // the yaz-ztest program is missing.
        if (!YazZtest::available())
            GTEST_SKIP() << "yaz-ztest is not installed";
        ASSERT_TRUE(ztest.start());
        TOknoZ3950::Services services;
        // The lambda reads the member each time it is called, so filling sources after
        // setServices, or adding to it later, is seen at the next reload.
        services.sources = [this] { return sources; };
        // Logs each record the window hands over and always reports success. The title and note
        // slots hold the first values the record gives for the 245 and 590 keys.
        services.openRecord = [this](my_record &record, const QString &name) {
            opened.push_back({name, record.get_value(QStringLiteral("245Z.1.1.1.1")), record.get_value(QStringLiteral("590Z.1.1.1.1"))});
            return true;
        };
        window.setServices(services);
        sources = {sourceAt(ztest.port())};
        // The source list is read here, after it has been filled; with a single source the window
        // chooses it, which the first test checks.
        window.reloadSources();
    }

    // The values the query dialog would give for a title search.
    void answerQueryWith(const QString &values)
    {
        // The dialog's argument is ignored, and every later askQuery gets the same string until
        // the next call.
        window.queryDialog = [values](const QString &) { return values; };
    }

    struct Opened {
        QString name;
        QString title;
        QString note;
    };

    MessageCapture messages;
    YazZtest ztest;
    std::vector<Z3950Source> sources;
    std::vector<Opened> opened;
    TOknoZ3950 window;
};

// With one source and no search yet, that source is checked inside its group's submenu. There is
// no record under the cursor, so the take action is disabled.
TEST_F(Z3950Window, TheOnlyServerIsChosenAndItsGroupIsASubmenu)
{
    ASSERT_TRUE(window.currentSource());
    EXPECT_EQ(window.currentSource()->id, QStringLiteral("YAZ"));
    const QList<QAction *> top = window.sourceMenu()->actions();
    ASSERT_EQ(top.size(), 1);
    ASSERT_TRUE(top[0]->menu());
    EXPECT_EQ(top[0]->text(), QStringLiteral("Serwery lokalne"));
    EXPECT_EQ(top[0]->menu()->actions().at(0)->text(), QStringLiteral("Serwer testowy"));
    EXPECT_TRUE(top[0]->menu()->actions().at(0)->isChecked());
    EXPECT_FALSE(window.takeAction()->isEnabled());
}

TEST_F(Z3950Window, ASearchShowsItsHitsAndFetchesMoreOnDemand)
{
    // The test expects 45 hits for this answer; the same term, "45", is given to yaz-client below
    // to fetch the reference record.
    answerQueryWith(QStringLiteral("Q.1|@|T.1||Q.2|!|T.2|45|WYR||"));
    window.askQuery();
    // Only the browser's button pictures, which the test's folder lacks, may be reported.
    for (const QString &text : messages.texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("Brak pliku"))) << text.toStdString();
    EXPECT_EQ(window.statusText()->text(), QStringLiteral("Znaleziono: 45"));
    ASSERT_TRUE(window.browser());
    LMserwer &source = window.browser()->source();
    // Only 20 records are fetched at first. After key 20 the browser's source gives the extra row
    // that offers the rest, and its text counts 20 of 45.
    EXPECT_EQ(source.first(), QStringLiteral("1"));
    EXPECT_EQ(source.next(QStringLiteral("20")), Z3950ResultSource::moreKey());
    const std::optional<QStringList> more = source.lines(Z3950ResultSource::moreKey());
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->join(QString()).contains(QStringLiteral("Pobierz następne rekordy (20 z 45)")));
    // The first cell is the first record as yaz-client gets it.
    const QByteArray first = ztest.yazClientRecords(QStringLiteral("45"), 1);
    ASSERT_FALSE(first.isEmpty());
    // The reference bytes are cut after the first 0x1d record terminator, so anything yaz-client
    // prints after the record stays out of the comparison.
    EXPECT_EQ(window.client().record(1), first.left(first.indexOf('\x1d') + 1));

    // Acting on the extra row with "*" fetches the remaining 25 records. Key 20 is then followed
    // by 21, the last key is 45, and the extra row has no lines any more.
    source.action(Z3950ResultSource::moreKey(), QStringLiteral("*"));
    EXPECT_EQ(source.next(QStringLiteral("20")), QStringLiteral("21"));
    EXPECT_EQ(source.last(), QStringLiteral("45"));
    EXPECT_FALSE(source.lines(Z3950ResultSource::moreKey()));
}

TEST_F(Z3950Window, PobierzOpensTheRecordUnderTheCursorAsANewRecordFromImport)
{
    answerQueryWith(QStringLiteral("Q.1|!|T.1|3|"));
    window.askQuery();
    ASSERT_TRUE(window.browser());
    // Selecting key 2 puts a record under the cursor, which enables the take action; the record
    // opens under #UZ3950- followed by its key.
    window.browser()->select_key(QStringLiteral("2"));
    EXPECT_TRUE(window.takeAction()->isEnabled());
    window.takeAction()->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].name, QStringLiteral("#UZ3950-2"));
    EXPECT_FALSE(opened[0].title.isEmpty());
    // A double-click takes the record too.
    window.browser()->source().action(QStringLiteral("3"), QStringLiteral("*"));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].name, QStringLiteral("#UZ3950-3"));

    // Once the edit window has saved it, the record is one taken over: not again.
    window.recordSaved(QStringLiteral("#UZ3950-2"), QStringLiteral("U120"));
    // recordSaved ties the name given to the edit window to catalogue number U120, so record 2 now
    // reports it was taken over as "VESK #U120". A second takeRecord(2) opens nothing and shows
    // one message.
    EXPECT_EQ(window.takenOverAs(window.client().record(2)), QStringLiteral("VESK #U120"));
    messages.clear();
    EXPECT_FALSE(window.takeRecord(2));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Rekord został przeniesiony wcześniej")});
    // One never saved may be taken again.
    EXPECT_TRUE(window.takeRecord(3));
}

// A catalogue that holds the record the test gives it under U7, whatever it is asked.
class CatalogueWithTheRecord : public CatalogueLookup
{
public:
    QStringList criteria() override { return {QStringLiteral("Numer")}; }
    // Logs every query and answers U7 whatever was asked.
    std::optional<QStringList> find(const QString &query, int, QString *) override
    {
        asked << query;
        return QStringList{QStringLiteral("U7")};
    }
    std::optional<my_record> read(const QString &, QString *) override
    {
        my_record copy;
        // Each read copies held field by field, so every call returns a fresh record.
        for (const auto &field : held.fields())
            copy.set_value(field->name(), field->value());
        return copy;
    }
    Stored replace(const QString &number, const my_record &incoming, bool onlyHoldings) override
    {
        // A replace that only adds holdings is logged with " 949" after the number, which tells
        // the two kinds of replace apart.
        replaced << number + (onlyHoldings ? QStringLiteral(" 949") : QString());
        replacedTitle = incoming.get_value(QStringLiteral("245Z.1.1.1.1"));
        return {true, false, QString()};
    }

    my_record held;
    QStringList asked, replaced;
    QString replacedTitle;
};

// The services are set again here. openRecord logs the 001 value in the note slot instead of 590,
// and the catalogue and recordReplaced are added.
TEST_F(Z3950Window, ARecordAlreadyInTheCatalogueIsOfferedWhatTheFileImportOffers)
{
    auto catalogue = std::make_shared<CatalogueWithTheRecord>();
    QStringList told;
    TOknoZ3950::Services services;
    services.sources = [this] { return sources; };
    services.openRecord = [this](my_record &record, const QString &name) {
        opened.push_back({name, record.get_value(QStringLiteral("245Z.1.1.1.1")), record.get_value(QStringLiteral("001Z.1.1.1.1"))});
        return true;
    };
    services.catalogue = catalogue;
    services.recordReplaced = [&told](const QString &number) { told << number; };
    window.setServices(services);
    answerQueryWith(QStringLiteral("Q.1|!|T.1|3|"));
    window.askQuery();
    ASSERT_TRUE(window.client().hasRecord(1));
    // The catalogue's record is record 1 itself, parsed from ISO 2709. Its 001 therefore matches,
    // and every take of record 1 meets the duplicate dialog.
    catalogue->held = parse_iso2709_string(window.client().record(1), *SharedConverters::record_source(), false, {});
    ASSERT_FALSE(catalogue->held.get_value(QStringLiteral("001Z.1.1.1.1")).isEmpty());

    std::vector<DuplicateAnswer> answers;
    std::vector<QString> dialogs;
    // Each dialog logs the first match's number, the fields it matched by and the incoming title,
    // then returns the next queued answer.
    window.duplicateDialog = [&](const my_record &incoming, const std::vector<FoundDuplicate> &found) {
        dialogs.push_back(found.at(0).number + u' ' + found.at(0).matchedBy.join(u',') + u' ' + incoming.get_value(QStringLiteral("245Z.1.1.1.1")));
        DuplicateAnswer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    // "Pomiń": nothing is taken.
    answers = {{DuplicateAction::Skip, 0}};
    EXPECT_FALSE(window.takeRecord(1));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].startsWith(QStringLiteral("U7 001"))) << dialogs[0].toStdString();
    EXPECT_TRUE(opened.empty());
    // The catalogue was asked by the Numer criterion with POCZĄTEK and the trimmed 001 value in
    // quotes.
    EXPECT_EQ(catalogue->asked.front(), QStringLiteral("\"Numer\" POCZĄTEK \"") + catalogue->held.get_value(QStringLiteral("001Z.1.1.1.1")).trimmed() + u'"');
    // "Dodaj jako nowy": into the edit window under a control number the catalogue gives.
    answers = {{DuplicateAction::AddAsNew, 0}};
    EXPECT_TRUE(window.takeRecord(1));
    ASSERT_EQ(opened.size(), 1u);
    // Added as new, the record's 001 is replaced by "* nowy rekord *" before it is opened.
    EXPECT_EQ(opened[0].note, QStringLiteral("* nowy rekord *"));
    // "Pokaż": as without the check.
    answers = {{DuplicateAction::Show, 0}};
    EXPECT_TRUE(window.takeRecord(1));
    ASSERT_EQ(opened.size(), 2u);
    // Shown, the record keeps the 001 it came with.
    EXPECT_EQ(opened[1].note, catalogue->held.get_value(QStringLiteral("001Z.1.1.1.1")));
    // "Zastąp": the catalogue's record replaced here, nothing opened; then the record is one taken over.
    answers = {{DuplicateAction::Replace, 0}};
    EXPECT_TRUE(window.takeRecord(1));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(catalogue->replaced, QStringList{QStringLiteral("U7")});
    // The log has no " 949" after U7, so U7 is replaced with the whole incoming record rather than
    // only its holdings.
    EXPECT_EQ(catalogue->replacedTitle, catalogue->held.get_value(QStringLiteral("245Z.1.1.1.1")));
    EXPECT_EQ(told, QStringList{QStringLiteral("U7")});
    EXPECT_EQ(window.takenOverAs(window.client().record(1)), QStringLiteral("VESK #U7"));
    EXPECT_FALSE(window.takeRecord(1));
    // Five takes but four dialogs: the last take stops at the taken-over check before the
    // catalogue is asked.
    EXPECT_EQ(dialogs.size(), 4u);
}

// The dialog is built directly, without the window or yaz-ztest, from one incoming record and one
// found duplicate.
TEST(DuplicateDialogWindow, ShowsBothRecordsAndMarksWhatDiffers)
{
    my_record incoming;
    incoming.set_value(QStringLiteral("001Z.1.1.1.1"), QStringLiteral("ocm1"));
    incoming.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aNowy"));
    std::vector<FoundDuplicate> found(1);
    found[0].number = QStringLiteral("U7");
    found[0].matchedBy = QStringList{QStringLiteral("001")};
    found[0].record.set_value(QStringLiteral("001Z.1.1.1.1"), QStringLiteral("ocm1"));
    found[0].record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aStary"));
    DuplicateDialog dialog(incoming, found);
    // The heading names the found number together with the fields it matched by.
    EXPECT_TRUE(dialog.heading()->text().contains(QStringLiteral("U7 (zgodne pola: 001)")));
    ASSERT_EQ(dialog.table()->rowCount(), 2);
    EXPECT_EQ(dialog.table()->item(0, 0)->text(), QStringLiteral("001"));
    // There is one row per tag: column 0 holds the tag, 1 the incoming value and 2 the found one.
    // A tag whose values differ is marked with "≠ ".
    EXPECT_EQ(dialog.table()->item(1, 0)->text(), QStringLiteral("≠ 245"));
    EXPECT_EQ(dialog.table()->item(1, 1)->text(), QStringLiteral("__ ^aNowy"));
    EXPECT_EQ(dialog.table()->item(1, 2)->text(), QStringLiteral("__ ^aStary"));
    QStringList captions;
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        captions << button->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Pokaż"), QStringLiteral("Zastąp"), QStringLiteral("Dodaj 949"),
                                     QStringLiteral("Dodaj jako nowy"), QStringLiteral("Pomiń")}));
    dialog.choose(DuplicateAction::AddHoldings);
    // choose stores the answer and ends the dialog as accepted.
    EXPECT_EQ(dialog.answer().action, DuplicateAction::AddHoldings);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(Z3950Window, PresentationZoomAndTheListUpdate)
{
    window.resize(720, 560);
    window.show();
    answerQueryWith(QStringLiteral("Q.1|!|T.1|3|"));
    window.askQuery();
    ASSERT_TRUE(window.browser());
    const int height = window.browser()->cellHeight();
    window.zoomCells(1.25);
    // int() truncates the scaled height, so a height of 21 is expected to become 26. The factors
    // 1.25 and 0.8 multiply to 1, and the second zoom must restore the original height exactly.
    EXPECT_EQ(window.browser()->cellHeight(), int(height * 1.25));
    window.zoomCells(0.8);
    EXPECT_EQ(window.browser()->cellHeight(), height);

    window.setPresentation(QStringLiteral("UTF-8"));
    EXPECT_EQ(window.settings().presentation, QStringLiteral("UTF-8"));
    Z3950WindowSettings settings;
    settings.presentation = QStringLiteral("Mazovia"); // not offered here
    window.setSettings(settings);
    // A presentation the window does not offer falls back to "ALA".
    EXPECT_EQ(window.settings().presentation, QStringLiteral("ALA"));

    int updates = 0;
    TOknoZ3950::Services services;
    services.sources = [this] { return sources; };
    // Each update adds a second source, DRUGI, in the same group, so a completed update shows as a
    // second item in the first submenu.
    services.updateList = [&updates, this] {
        ++updates;
        sources.push_back(sourceAt(ztest.port(), QStringLiteral("DRUGI")));
        return true;
    };
    window.setServices(services);
    // updateSources first asks a yes/no question through Messages, and the captured answer No must
    // leave updateList uncalled.
    messages.answerWith(Messages::kNo);
    window.updateSources();
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Czy chcesz zaktualizować listę katalogów źródłowych?"));
    messages.answerWith(Messages::kYes);
    window.updateSources();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(window.sourceMenu()->actions().at(0)->menu()->actions().size(), 2);
}

TEST_F(Z3950Window, KonwertujGoesThroughTheNotePlugIn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("z3950-konwertery.ini"));
    QFile declarations(file);
    ASSERT_TRUE(declarations.open(QIODevice::WriteOnly));
    // Lines end in CRLF. The section declares z=U, do=U and the note "Z serwera testowego";
    // KATALOG_NOTE_PLUGIN is the plug-in's path from the build.
    declarations.write("[KONWERTER_UWAGA]\r\ndll=" KATALOG_NOTE_PLUGIN "\r\nz=U\r\ndo=U\r\nuwaga=Z serwera testowego\r\n");
    declarations.close();
    TOknoZ3950::Services services;
    services.sources = [this] { return sources; };
    services.openRecord = [this](my_record &record, const QString &name) {
        opened.push_back({name, record.get_value(QStringLiteral("245Z.1.1.1.1")), record.get_value(QStringLiteral("590Z.1.1.1.1"))});
        return true;
    };
    const ConverterPlugins plugins = ConverterPlugins::fromFile(file, {});
    // A declaration is looked up for source U and either target letter U or A, and the file's do=U
    // matches.
    services.canConvert = [&plugins] { return plugins.find(QStringLiteral("U"), QStringLiteral("UA")).has_value(); };
    // Each conversion loads the module again and gives nullopt if it cannot be loaded; problems
    // from loading are dropped.
    services.convert = [&plugins](const QByteArray &record) -> std::optional<QByteArray> {
        QStringList problems;
        const auto loaded = plugins.load(*plugins.find(QStringLiteral("U"), QStringLiteral("UA")), &problems);
        return loaded ? loaded->convert(record) : std::nullopt;
    };
    // Converted records are saved at once.
    services.saveRecord = [this](my_record &record, const QString &name) -> std::optional<QString> {
        opened.push_back({name, record.get_value(QStringLiteral("245Z.1.1.1.1")), record.get_value(QStringLiteral("590Z.1.1.1.1"))});
        return QStringLiteral("U500");
    };
    window.setServices(services);
    answerQueryWith(QStringLiteral("Q.1|!|T.1|2|"));
    window.askQuery();
    ASSERT_TRUE(window.convertAction()->isEnabled());
    EXPECT_TRUE(window.convertRecord(1));
    ASSERT_EQ(opened.size(), 1u);
    // A converted record gets the K form of the name, and its 590 holds the section's note as
    // subfield a.
    EXPECT_EQ(opened[0].name, QStringLiteral("#UZ3950K-1"));
    EXPECT_EQ(opened[0].note, QStringLiteral("^aZ serwera testowego"));
    EXPECT_FALSE(opened[0].title.isEmpty());
    // Saving at once marks the record as taken over as U500, so neither a second conversion nor a
    // plain take opens it again.
    EXPECT_EQ(window.takenOverAs(window.client().record(1)), QStringLiteral("VESK #U500"));
    EXPECT_FALSE(window.convertRecord(1));
    EXPECT_FALSE(window.takeRecord(1));
    EXPECT_EQ(opened.size(), 1u);
}

// Needs no yaz-ztest. A scripted server answers the init request and then stays silent, so only
// the abort button can end the search before the 60 s timeout.
TEST(Z3950WindowSilentServer, PrzerwijLeavesAServerThatNeverAnswers)
{
    MessageCapture messages;
    ProgressWindow progress;
    LongOperation::instance().setView(&progress);
    // With no start delay, the progress window and its abort button are in use from the first
    // moment of the long operation.
    LongOperation::instance().setStartDelay(std::chrono::milliseconds(0));
    FakeZ3950Server server([](FakeZ3950Server::Peer &peer) {
        // A peer that sends no request is left without any answer.
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::initResponse(true));
        peer.waitForClose(); // the search is never answered
    });
    TOknoZ3950 window;
    Z3950Source source = sourceAt(server.port(), QStringLiteral("CISZA"));
    source.server.timeoutSeconds = 60;
    TOknoZ3950::Services services;
    services.sources = [source] { return std::vector<Z3950Source>{source}; };
    window.setServices(services);
    window.reloadSources();
    window.queryDialog = [](const QString &) { return QStringLiteral("Q.1|!|T.1|cokolwiek|"); };
    // The click can only happen if askQuery runs the Qt event loop while it waits for the server.
    QTimer::singleShot(800, &progress, [&progress] { progress.abortButton()->click(); });
    QElapsedTimer clock;
    clock.start();
    window.askQuery();
    // Ten seconds is far below the 60 s timeout, so passing shows that the abort, not the timeout,
    // ended the wait.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(window.lastError(), QStringLiteral("Przerwano"));
    EXPECT_FALSE(window.client().isConnected());
    EXPECT_FALSE(window.browser());
    // LongOperation is a singleton and would otherwise keep a pointer to the progress window,
    // which is destroyed when this test ends.
    LongOperation::instance().setView(nullptr);
}

} // namespace
