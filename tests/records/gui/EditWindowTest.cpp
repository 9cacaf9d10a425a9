// "Otwarte rekordy" against a development server of its own, on the offscreen platform: the road
// from opening a record to saving it, new records of every kind with their form programs'
// defaults, deleting, a record another client holds, the keys of the window, the record's history,
// and a save cut off by a lost connection.
#include "records/gui/TOknoEdycji.h"

#include "net/TVeskClient.h"
#include "records/gui/my_editor.h"
#include "session/catalogue/vesk_files.h"
#include "app/katalog/rules/RecordKinds.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

const QString kTitle = QStringLiteral("245Z.1.1.1.1");

TOknoEdycji::Login loginOf(vesk_files &catalogue, const QString &folder)
{
    TVeskClient *client = catalogue.client();
    TOknoEdycji::Login login;
    login.client = client;
    login.workingFolder = folder;
    login.generation = 3;
    for (const RecordKind &kind : RecordKindsOf(client->serverParameter(QStringLiteral("formularze")),
                                                client->serverParameter(QStringLiteral("rekordy"))))
        login.kinds.emplace_back(kind.kind, kind.caption);
    login.version = client->serverParameter(QStringLiteral("wersja"));
    if (const vesk_programm *link = catalogue.programByCallName(QStringLiteral("WIAZANIE"))) {
        login.linkProgramId = link->id;
        login.linkProgramCallName = link->callName;
    }
    login.displayForm = [&catalogue](const QString &key) { return catalogue.numbers().displayForm(key); };
    login.indexForm = [&catalogue](const QString &key) { return catalogue.numbers().indexForm(key); };
    return login;
}

void saveShot(QWidget &window, const QString &name)
{
    const QString shots = qEnvironmentVariable("KATALOG_SHOTS_DIR");
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    window.grab().save(QDir(shots).filePath(name));
}

class EditWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        serverProcess = std::make_unique<DevServerProcess>(QStringLiteral(KATALOG_SOURCE_DIR), extraArguments());
        ASSERT_TRUE(server().start()) << server().log().toStdString();
        ClientCallbacks callbacks;
        // The user's answer to "reconnect?", as the program's session asks it.
        callbacks.error = [this](const QString &) {
            if (reconnectWhenAsked)
                catalogue.reconnect();
        };
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server().port(), callbacks));
        // Read again logged in: the programs this user may run, the link program among them.
        ASSERT_TRUE(catalogue.loadDescription()) << catalogue.errorText().toStdString();
        window.initialize(loginOf(catalogue, folder.path()), [this](const QString &old, const QString &number) {
            changes << old + u'>' + number;
        });
    }

    // Answers the questions of the window as the test says; errors and information are kept.
    MessageCapture messages;
    std::unique_ptr<DevServerProcess> serverProcess;
    DevServerProcess &server() { return *serverProcess; }
    vesk_files catalogue;
    QTemporaryDir folder;
    TOknoEdycji window;
    QStringList changes;
    bool reconnectWhenAsked = false;

    virtual QStringList extraArguments() const { return {}; }
};

} // namespace

TEST_F(EditWindow, KindsWithoutAFormAreLeftOut)
{
    QStringList codes;
    for (const EditKind &kind : window.kinds())
        codes << kind.code;
    EXPECT_EQ(codes, (QStringList{QStringLiteral("U"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("A"),
                                  QStringLiteral("C")}));
    EXPECT_FALSE(window.kindAvailable(QStringLiteral("K")));
    EXPECT_EQ(window.newRecordPopup()->actions().size(), 5);
    // Each kind's working files, once.
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("EPR-U.TMP"))));
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("ACT-C.TMP"))));
    EXPECT_FALSE(window.openRecord(QStringLiteral("K"), QStringLiteral("K1")));
    EXPECT_EQ(window.tabCount(), 0);
}

TEST_F(EditWindow, OpenChangeVerifyMendSave)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    ASSERT_EQ(window.tabCount(), 1);
    edit_sheet *sheet = window.activeSheet();
    EXPECT_EQ(window.tabs()->tabText(0), QStringLiteral("Rekord \"1\""));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.openedNumbers(), QStringList{QStringLiteral("1")});
    ASSERT_NE(sheet->editors(), nullptr);
    EXPECT_FALSE(sheet->errorPane()->isVisible());

    // The title loses its subfield a: the server's check names the field. (The cursor stands
    // elsewhere: leaving a field clears its errors.)
    QApplication::setActiveWindow(&window);
    sheet->editors()->setCaret(QStringLiteral("L.1"), 0);
    sheet->setVariable(kTitle, QStringLiteral("^bbez tytułu właściwego"));
    window.verifyActive();
    ASSERT_FALSE(sheet->record().errors().empty());
    EXPECT_EQ(sheet->record().errors()[0].field_spec, kTitle);
    EXPECT_TRUE(sheet->errorPane()->isVisible());
    EXPECT_TRUE(sheet->errorPane()->toPlainText().startsWith(QStringLiteral("Brak tytułu")));
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Rekord zawiera błędy"));
    saveShot(window, QStringLiteral("edit-window-error.png"));

    // A click on the error puts the cursor into the title's editor.
    const QRect line = sheet->errorPane()->cursorRect(QTextCursor(sheet->errorPane()->document()->firstBlock()));
    QTest::mouseClick(sheet->errorPane()->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_TRUE(sheet->editors()->caret().startsWith(kTitle + u'|')) << sheet->editors()->caret().toStdString();

    // Mended, saved: the tab closes, the number is told and the window hides.
    sheet->setVariable(kTitle, QStringLiteral("^aPoprawiony tytuł"));
    messages.clear();
    ASSERT_TRUE(window.saveActive());
    EXPECT_EQ(window.tabCount(), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(changes, QStringList{QStringLiteral("1>U1")});
    EXPECT_EQ(window.savedNumbers(), QStringList{QStringLiteral("U1")});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Rekord został zapisany.\n\rU1")});

    // Stored, and no longer locked.
    TEdycja reader(*catalogue.client(), folder.path());
    const TEdycja::Opened again = reader.openRecord(QStringLiteral("1"));
    ASSERT_TRUE(again.record);
    EXPECT_EQ(again.record->get_value(kTitle), QStringLiteral("^aPoprawiony tytuł"));
}

TEST_F(EditWindow, NewRecordsOfEveryKindGetTheirDefaults)
{
    for (const EditKind &kind : window.kinds()) {
        window.newRecord(kind.code);
        ASSERT_EQ(window.tabCount(), 1) << kind.code.toStdString();
        edit_sheet *sheet = window.activeSheet();
        EXPECT_EQ(window.tabs()->tabText(0), QStringLiteral("Nowy \"") + kind.code + u'"');
        EXPECT_TRUE(sheet->isNew());
        EXPECT_FALSE(sheet->record().get_value(QStringLiteral("L.1")).isEmpty()) << kind.code.toStdString();
        saveShot(window, QStringLiteral("edit-window-new-") + kind.code + QStringLiteral(".png"));
        // The form programs' defaults count as changes: "Nie" closes it, and nothing goes to the
        // server for a record it never stored.
        messages.answerWith(Messages::kNo);
        ASSERT_TRUE(window.closeActive());
    }
    EXPECT_EQ(window.tabCount(), 0);
}

TEST_F(EditWindow, NewRecordsFromATemplateAndFromAnImport)
{
    my_record templateRecord;
    templateRecord.add_field(kTitle, QStringLiteral("^aZ szablonu"));
    templateRecord.add_field(QStringLiteral("040Z.1.1.1.1"), QStringLiteral("^aWZOR"), true);
    templateRecord.add_error(QStringLiteral("Sprawdź tytuł"), kTitle);

    window.newRecord(QStringLiteral("U"), &templateRecord);
    ASSERT_EQ(window.tabCount(), 1);
    const my_record &made = window.activeSheet()->record();
    EXPECT_EQ(made.get_value(kTitle), QStringLiteral("^aZ szablonu"));
    EXPECT_TRUE(made.is_read_only(QStringLiteral("040Z.1.1.1.1")));
    ASSERT_EQ(made.errors().size(), 1u);
    EXPECT_EQ(made.errors()[0].message, QStringLiteral("Sprawdź tytuł"));
    EXPECT_TRUE(window.activeSheet()->errorPane()->isVisible());

    // From an import: no word to the server until it is saved; its caption names the import.
    window.newRecordFromImport(QStringLiteral("#U1"), QStringLiteral("U#1"), templateRecord);
    ASSERT_EQ(window.tabCount(), 2);
    EXPECT_EQ(window.tabs()->tabText(1), QStringLiteral("Import \"#U1\""));
    EXPECT_TRUE(window.activeSheet()->isNew());
    EXPECT_EQ(window.activeSheet()->record().get_value(kTitle), QStringLiteral("^aZ szablonu"));
    // An import of a kind without a form makes no tab.
    window.newRecordFromImport(QStringLiteral("#K1"), QStringLiteral("K#1"), templateRecord);
    EXPECT_EQ(window.tabCount(), 2);
    messages.answerWith(Messages::kNo);
    EXPECT_TRUE(window.closeAll());
}

TEST_F(EditWindow, ANewRecordSavedUnderItsKindAndDeleted)
{
    window.newRecord(QStringLiteral("U"));
    ASSERT_EQ(window.tabCount(), 1);
    window.activeSheet()->setVariable(kTitle, QStringLiteral("^aKsiążka do usunięcia"));
    ASSERT_TRUE(window.saveActive(true));
    ASSERT_EQ(window.savedNumbers().size(), 1);
    const QString number = window.savedNumbers().front();
    EXPECT_TRUE(number.startsWith(u'U'));
    EXPECT_EQ(changes, QStringList{QStringLiteral(">") + number});

    // Opened again and deleted, with the question answered "Tak".
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), number));
    messages.answerWith(Messages::kYes);
    window.deleteActive();
    EXPECT_EQ(window.tabCount(), 0);
    EXPECT_EQ(changes.last(), number + u'>');
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Rekord został usunięty"));
    EXPECT_FALSE(window.openRecord(QStringLiteral("U"), number));
}

TEST_F(EditWindow, ARecordHeldByAnotherClientIsRefused)
{
    vesk_files other;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(other, server().port()));
    TEdycja holder(*other.client(), folder.path());
    ASSERT_TRUE(holder.openRecord(QStringLiteral("2")).record);
    EXPECT_FALSE(window.openRecord(QStringLiteral("U"), QStringLiteral("2")));
    EXPECT_EQ(window.tabCount(), 0);
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().last().contains(QStringLiteral("zablokowany"))) << messages.texts().last().toStdString();
    // Released there, it opens here.
    holder.releaseRecord(QStringLiteral("2"));
    EXPECT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("2")));
}

TEST_F(EditWindow, ClosingAskesAboutChangesAndCancelKeepsEverything)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("2")));
    window.sheet(0)->setVariable(QStringLiteral("500Z.1.1.1.1"), QStringLiteral("^aUwaga pierwsza"));
    window.sheet(1)->setVariable(QStringLiteral("500Z.1.1.1.1"), QStringLiteral("^aUwaga druga"));
    messages.clear();
    messages.answerWith(Messages::kCancel); // "Zrezygnuj"
    EXPECT_FALSE(window.closeAll());
    EXPECT_EQ(window.tabCount(), 2);
    ASSERT_EQ(messages.requests().size(), 1u) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.requests()[0].kind, MessageRequest::Kind::WarningQuestion);
    EXPECT_EQ(messages.requests()[0].extraButton, QStringLiteral("Zrezygnuj"));
    EXPECT_EQ(messages.texts()[0], QStringLiteral("Rekord \"1\" był poprawiany.\r\rCzy zapisać zmiany?"));

    // "Nie" for both: released, nothing stored.
    messages.answerWith(Messages::kNo);
    EXPECT_TRUE(window.closeAll());
    EXPECT_EQ(window.tabCount(), 0);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(EditWindow, KeysRaiseEventsAndStepThroughTheHistory)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    edit_sheet *sheet = window.activeSheet();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(sheet->editors()->setCaret(kTitle, 0));
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(sheet->focusedVariable(), kTitle);

    // F1 asks the server for help on the focused field.
    QTest::keyClick(focused, Qt::Key_F1);
    EXPECT_TRUE(sheet->helpPane()->isVisible());
    EXPECT_FALSE(sheet->helpPane()->toPlainText().isEmpty());

    const QString before = sheet->record().get_value(kTitle);
    sheet->setVariable(kTitle, QStringLiteral("^aPierwsza zmiana"));
    sheet->setVariable(kTitle, QStringLiteral("^aDruga zmiana"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(sheet->record().get_value(kTitle), QStringLiteral("^aPierwsza zmiana"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(sheet->record().get_value(kTitle), before);
    EXPECT_FALSE(sheet->record().is_modified());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(sheet->record().get_value(kTitle), QStringLiteral("^aPierwsza zmiana"));

    // Typing is one step once the field is left, however many keys it took.
    const QString note = QStringLiteral("500Z.1.1.1.1");
    const QString noteBefore = sheet->record().get_value(note);
    ASSERT_TRUE(sheet->editors()->setCaret(note, 0));
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    ASSERT_TRUE(sheet->editors()->setCaret(kTitle, 0));
    EXPECT_EQ(sheet->record().get_value(note), QStringLiteral("abc") + noteBefore);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(sheet->record().get_value(note), noteBefore);
    EXPECT_EQ(sheet->record().get_value(kTitle), QStringLiteral("^aPierwsza zmiana"));

    // Alt+T names the changed variables.
    messages.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Rekord 1. Zmieniono pola: 245Z.1.1.1.1")});

    // The scale rebuilds the form with the same record.
    window.setScale(1.38);
    EXPECT_EQ(sheet->record().get_value(kTitle), QStringLiteral("^aPierwsza zmiana"));
    EXPECT_NE(sheet->editors(), nullptr);
    messages.answerWith(Messages::kNo);
    EXPECT_TRUE(window.closeAll());
}

TEST_F(EditWindow, AnOpenTabKeepsItsFormThroughANewLogin)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    window.initialize(loginOf(catalogue, folder.path()), {});
    window.setScale(1.24); // builds the tab's editors again, from its own form
    ASSERT_NE(window.activeSheet()->editors(), nullptr);
    EXPECT_FALSE(window.activeSheet()->editors()->controls().isEmpty());
    EXPECT_TRUE(window.closeActive());
}

TEST_F(EditWindow, SetVariableInOpenRecordsFollowsTheFilter)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("2")));
    window.sheet(0)->setVariable(QStringLiteral("980Z.1.1.1.1"), QStringLiteral("20260101"));
    window.setVariableInOpenRecords(QStringLiteral("980Z.1.1.1.1"), QStringLiteral("2026*"), QStringLiteral("20261213"));
    EXPECT_EQ(window.sheet(0)->record().get_value(QStringLiteral("980Z.1.1.1.1")), QStringLiteral("20261213"));
    EXPECT_NE(window.sheet(1)->record().get_value(QStringLiteral("980Z.1.1.1.1")), QStringLiteral("20261213"));
    messages.answerWith(Messages::kNo);
    window.closeAll();
}

TEST_F(EditWindow, ChangingALinkGoesThroughTheLinkProgram)
{
    EXPECT_EQ(window.changeRecordLink(QStringLiteral("3"), QStringLiteral("1")), QString());
    EXPECT_EQ(changes.size(), 1);
    TEdycja reader(*catalogue.client(), folder.path());
    const TEdycja::Opened linked = reader.openRecord(QStringLiteral("3"));
    ASSERT_TRUE(linked.record);
    EXPECT_TRUE(linked.record->get_value(QStringLiteral("773Z.1.1.1.1")).startsWith(QStringLiteral("^w")));
    reader.releaseRecord(QStringLiteral("3"));
    EXPECT_FALSE(window.changeRecordLink(QStringLiteral("3"), QStringLiteral("U999999")).isEmpty());
}

namespace {

class CutOffSave : public EditWindow
{
protected:
    QStringList extraArguments() const override
    {
        return {QStringLiteral("--fault"), QStringLiteral("drop-mid-save"), QStringLiteral("--fault-times"), QStringLiteral("1")};
    }
};

} // namespace

TEST_F(CutOffSave, KeepsEveryChangeAndSavesOnceAfterReconnecting)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    window.activeSheet()->setVariable(QStringLiteral("500Z.1.1.1.1"), QStringLiteral("^aZapisana raz"));
    EXPECT_FALSE(window.saveActive()) << server().log().toStdString();
    ASSERT_EQ(window.tabCount(), 1);
    edit_sheet *sheet = window.activeSheet();
    EXPECT_EQ(sheet->record().get_value(QStringLiteral("500Z.1.1.1.1")), QStringLiteral("^aZapisana raz"));
    EXPECT_TRUE(sheet->record().is_modified());
    ASSERT_EQ(sheet->record().errors().size(), 1u);
    EXPECT_EQ(sheet->record().errors()[0].field_spec, QStringLiteral("*"));
    EXPECT_TRUE(sheet->errorPane()->isVisible());

    // "Zapisz" again offers to reconnect; agreed to, the record is stored, once.
    reconnectWhenAsked = true;
    ASSERT_TRUE(window.saveActive());
    EXPECT_EQ(window.tabCount(), 0);
    TEdycja reader(*catalogue.client(), folder.path());
    const TEdycja::Opened stored = reader.openRecord(QStringLiteral("1"));
    ASSERT_TRUE(stored.record);
    EXPECT_EQ(stored.record->full_text().count(QStringLiteral("Zapisana raz")), 1);
}
