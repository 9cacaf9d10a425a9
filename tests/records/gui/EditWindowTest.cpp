// "Otwarte rekordy" against a development server of its own, on the offscreen platform: the road
// from opening a record to saving it, new records of every kind with their form programs'
// defaults, deleting, a record another client holds, the keys of the window, the record's history,
// and a save cut off by a lost connection.
#include "records/gui/TOknoEdycji.h"

#include "net/TVeskClient.h"
#include "records/gui/TLRichEdit.h"
#include "records/gui/edit_sheet.h"
#include "records/gui/my_editor.h"
#include "session/catalogue/vesk_files.h"
#include "app/katalog/rules/RecordKinds.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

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
    // Closed as it came, the imported record asks nothing: nothing of the cataloguer's is lost.
    messages.clear();
    EXPECT_TRUE(window.activeSheet()->isUntouchedImport());
    EXPECT_TRUE(window.closeActive());
    EXPECT_EQ(window.tabCount(), 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    // Changed, it asks as any record does.
    window.newRecordFromImport(QStringLiteral("#U2"), QStringLiteral("U#2"), templateRecord);
    window.activeSheet()->setVariable(kTitle, QStringLiteral("^aPoprawiony"));
    EXPECT_FALSE(window.activeSheet()->isUntouchedImport());
    messages.answerWith(Messages::kNo);
    EXPECT_TRUE(window.closeActive());
    EXPECT_EQ(messages.texts().size(), 1);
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

TEST_F(EditWindow, NoPathLeavesARecordLocked)
{
    // Another cataloguer tries each record as soon as this window is done with it.
    vesk_files other;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(other, server().port()));
    TEdycja colleague(*other.client(), folder.path());
    const auto freeForOthers = [&](const QString &number) {
        const TEdycja::Opened opened = colleague.openRecord(number);
        if (opened.record)
            colleague.releaseRecord(number);
        return opened.record.has_value();
    };

    // Saved: the tab closes and the record is free at once, the window's connection still up.
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("4")));
    EXPECT_FALSE(freeForOthers(QStringLiteral("4")));
    window.activeSheet()->setVariable(QStringLiteral("500Z.1.1.8.1"), QStringLiteral("^aZapisano"));
    ASSERT_TRUE(window.saveActive(true));
    EXPECT_TRUE(freeForOthers(QStringLiteral("4")));
    // Closed without changes: nothing is asked, the record is released.
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("5")));
    messages.clear();
    EXPECT_TRUE(window.closeActive());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(freeForOthers(QStringLiteral("5")));
    // A save the server refuses keeps the tab and the lock; closing it with "Nie" lets go.
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("6")));
    window.activeSheet()->setVariable(kTitle, QString());
    EXPECT_FALSE(window.saveActive(true));
    EXPECT_EQ(window.tabCount(), 1);
    EXPECT_FALSE(freeForOthers(QStringLiteral("6")));
    messages.answerWith(Messages::kNo);
    EXPECT_TRUE(window.closeActive());
    EXPECT_TRUE(freeForOthers(QStringLiteral("6")));
    // Every tab closed at once (a catalogue change, the program's end): all released.
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("7")));
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("8")));
    window.sheet(0)->setVariable(QStringLiteral("500Z.1.1.8.1"), QStringLiteral("^aPorzucone"));
    EXPECT_TRUE(window.closeAll());
    EXPECT_TRUE(freeForOthers(QStringLiteral("7")));
    EXPECT_TRUE(freeForOthers(QStringLiteral("8")));
}

TEST_F(EditWindow, ARecordOpenAlreadyComesToTheFront)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("2")));
    window.sheet(0)->setVariable(QStringLiteral("500Z.1.1.8.1"), QStringLiteral("^aPierwsza zakładka"));
    messages.clear();
    EXPECT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral(" 1")));
    EXPECT_EQ(window.tabCount(), 2);
    EXPECT_EQ(window.activeSheet(), window.sheet(0));
    EXPECT_EQ(window.activeSheet()->record().get_value(QStringLiteral("500Z.1.1.8.1")), QStringLiteral("^aPierwsza zakładka"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    messages.answerWith(Messages::kNo);
    EXPECT_TRUE(window.closeAll());
}

TEST_F(EditWindow, DeletingANewRecordAsksBeforeDiscardingWhatWasTyped)
{
    window.newRecord(QStringLiteral("U"));
    ASSERT_EQ(window.tabCount(), 1);
    // Nothing typed: the tab just goes.
    messages.clear();
    window.deleteActive();
    EXPECT_EQ(window.tabCount(), 0);
    EXPECT_TRUE(messages.texts().isEmpty());

    window.newRecord(QStringLiteral("U"));
    window.activeSheet()->setVariable(kTitle, QStringLiteral("^aWpisany tytuł"));
    messages.clear();
    window.deleteActive(); // the default answer, "Nie"
    ASSERT_EQ(window.tabCount(), 1);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].kind, MessageRequest::Kind::Question);
    EXPECT_EQ(messages.texts()[0], QStringLiteral("Nastąpi porzucenie danych wpisanych w zakładce Nowy \"U\".\r\rCzy jesteś pewien?"));
    EXPECT_EQ(window.activeSheet()->record().get_value(kTitle), QStringLiteral("^aWpisany tytuł"));
    messages.answerWith(Messages::kYes);
    window.deleteActive();
    EXPECT_EQ(window.tabCount(), 0);
    EXPECT_TRUE(changes.isEmpty());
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

TEST_F(EditWindow, UndoAndRedoStayOnThePageOfTheChange)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    edit_sheet *sheet = window.activeSheet();
    QApplication::setActiveWindow(&window);
    auto *pages = sheet->formArea()->findChild<QTabWidget *>();
    ASSERT_NE(pages, nullptr);
    // A field of "Egzemplarze": typed into and left.
    const QString source = QStringLiteral("003Z.1.1.1.1");
    ASSERT_TRUE(sheet->editors()->setCaret(source, 0));
    EXPECT_EQ(pages->currentIndex(), 2);
    const QString before = sheet->record().get_value(source);
    QTest::keyClicks(QApplication::focusWidget(), "X");
    ASSERT_TRUE(sheet->editors()->setCaret(QStringLiteral("981Z.1.1.1.1"), 0));
    EXPECT_EQ(sheet->record().get_value(source), QStringLiteral("X") + before);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(sheet->record().get_value(source), before);
    // The form was built again for the step: its pages too.
    pages = sheet->formArea()->findChild<QTabWidget *>();
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Egzemplarze"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(sheet->record().get_value(source), QStringLiteral("X") + before);
    pages = sheet->formArea()->findChild<QTabWidget *>();
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Egzemplarze"));
    messages.answerWith(Messages::kNo);
    EXPECT_TRUE(window.closeAll());
}

TEST_F(EditWindow, EnterPressesTheFormsDefaultButton)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    edit_sheet *sheet = window.activeSheet();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(sheet->record().get_value(QStringLiteral("949Z.1.1.2.1")), QString());
    // In a field of the page with "Dodaj egzemplarz": a new copy in the first free 949.
    ASSERT_TRUE(sheet->editors()->setCaret(QStringLiteral("003Z.1.1.1.1"), 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(sheet->record().get_value(QStringLiteral("949Z.1.1.2.1")).startsWith(QStringLiteral("^aWypożyczalnia")))
        << sheet->record().full_text().toStdString();
    // A page without a default button shown: Enter does nothing.
    ASSERT_TRUE(sheet->editors()->setCaret(kTitle, 0));
    const QString all = sheet->record().full_text();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(sheet->record().full_text(), all);
    messages.answerWith(Messages::kNo);
    EXPECT_TRUE(window.closeAll());
}

TEST_F(EditWindow, TheBooksPreviewFollowsTheEdits)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    edit_sheet *sheet = window.activeSheet();
    QApplication::setActiveWindow(&window);
    // The preview at the bottom of "Opis" is the read-only text control there.
    QTextEdit *preview = nullptr;
    for (QTextEdit *each : sheet->formArea()->findChildren<QTextEdit *>())
        if (each->isReadOnly() && each->isVisible() && each->toPlainText().contains(QStringLiteral("F2 w polu autora")))
            preview = each;
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->toPlainText().contains(QStringLiteral("Zmienione")));
    ASSERT_TRUE(sheet->editors()->setCaret(QStringLiteral("250Z.1.1.1.1"), 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), " Zmienione");
    EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("Zmienione"))) << preview->toPlainText().toStdString();
    messages.answerWith(Messages::kNo);
    EXPECT_TRUE(window.closeAll());
}

TEST_F(EditWindow, TheSubjectPanelListsTheHeadingsAndAddsOne)
{
    // U33 has two personal subject headings (600).
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("33")));
    edit_sheet *sheet = window.activeSheet();
    QApplication::setActiveWindow(&window);
    EXPECT_FALSE(sheet->record().is_modified());
    const auto headings = [&] {
        QStringList shown;
        for (QLineEdit *edit : sheet->formArea()->findChildren<QLineEdit *>())
            if (edit->text().startsWith(QStringLiteral("^a")) && edit->parentWidget()
                && edit->parentWidget()->parentWidget() && edit->parentWidget()->parentWidget()->parentWidget()
                && qobject_cast<QScrollArea *>(edit->parentWidget()->parentWidget()->parentWidget()))
                shown << edit->text();
        return shown;
    };
    const QString heading = sheet->record().get_value(QStringLiteral("600Z.1.1.1.1"));
    ASSERT_FALSE(heading.isEmpty());
    EXPECT_TRUE(headings().contains(heading)) << headings().join(u'|').toStdString();

    // "Dodaj pole" -> "Tematy szczegółowe" -> "Osoba (600)": a new, empty one, on "Hasła", with the
    // focus in it and its look-up button.
    const auto lookUpButtons = [&] {
        int shown = 0;
        for (QToolButton *button : sheet->formArea()->findChildren<QToolButton *>())
            shown += button->toolTip() == QStringLiteral("Wyszukaj w kartotece wzorcowej") && !button->isHidden();
        return shown;
    };
    const int buttonsBefore = lookUpButtons();
    sheet->tcp_action(EditorHost::Event::Action, QStringLiteral("NOWE.600"));
    QApplication::processEvents();
    EXPECT_EQ(lookUpButtons(), buttonsBefore + 1);
    auto *pages = sheet->formArea()->findChild<QTabWidget *>();
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Hasła"));
    EXPECT_EQ(sheet->editors()->caret().section(u'|', 0, 0), QStringLiteral("600Z.1.1.3.1"));
    EXPECT_FALSE(sheet->record().is_modified()); // nothing typed yet
    QTest::keyClicks(QApplication::focusWidget(), "^aKowalski, Jan");
    EXPECT_EQ(sheet->record().get_value(QStringLiteral("600Z.1.1.3.1")), QStringLiteral("^aKowalski, Jan"));
    ASSERT_TRUE(window.saveActive(true)) << messages.texts().join(u'|').toStdString();
    TEdycja reader(*catalogue.client(), folder.path());
    const TEdycja::Opened stored = reader.openRecord(QStringLiteral("33"));
    ASSERT_TRUE(stored.record);
    EXPECT_EQ(stored.record->get_value(QStringLiteral("600Z.1.1.3.1")), QStringLiteral("^aKowalski, Jan"));
    EXPECT_EQ(stored.record->get_value(QStringLiteral("600Z.1.1.1.1")), heading);
    EXPECT_FALSE(stored.record->full_text().contains(u'#'));
    reader.releaseRecord(QStringLiteral("33"));
}

TEST_F(EditWindow, UntouchedRecordsOfEveryHeadingCloseWithoutAQuestion)
{
    // A person, a meeting, a uniform title, a corporate body; a book whose indicator lacks a list entry.
    for (const QString &number : {QStringLiteral("A11"), QStringLiteral("A12"), QStringLiteral("A15"), QStringLiteral("A28"),
                                  QStringLiteral("U10")}) {
        SCOPED_TRACE(number.toStdString());
        ASSERT_TRUE(window.openRecord(number.left(1), number));
        edit_sheet *sheet = window.activeSheet();
        EXPECT_FALSE(sheet->record().is_modified()) << sheet->record().changes_text().toStdString();
        messages.clear();
        EXPECT_TRUE(window.closeActive());
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(window.tabCount(), 0);
    }
    // The corporate heading shows in its own field of the form.
    ASSERT_TRUE(window.openRecord(QStringLiteral("A"), QStringLiteral("A28")));
    edit_sheet *sheet = window.activeSheet();
    const QString corporate = sheet->record().get_value(QStringLiteral("110Z.1.1.1.1"));
    ASSERT_FALSE(corporate.isEmpty());
    EXPECT_TRUE(sheet->editors()->screenPosition(QStringLiteral("110Z.1.1.1.1")).has_value());
    EXPECT_TRUE(sheet->editors()->screenPosition(QStringLiteral("111Z.1.1.1.1")).has_value());
    EXPECT_TRUE(sheet->editors()->screenPosition(QStringLiteral("130Z.1.1.1.1")).has_value());
    EXPECT_TRUE(window.closeActive());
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

namespace {

// The server stores the first save, then drops the connection before a word of its answer.
class DroppedSave : public EditWindow
{
protected:
    QStringList extraArguments() const override
    {
        return {QStringLiteral("--fault"), QStringLiteral("drop-after-save"), QStringLiteral("--fault-times"), QStringLiteral("1")};
    }
};

} // namespace

TEST_F(DroppedSave, IsSentOnceTheUserIsToldAndTheTabKeepsItsText)
{
    reconnectWhenAsked = true; // the user agrees to reconnect as soon as asked
    window.newRecord(QStringLiteral("U"));
    ASSERT_EQ(window.tabCount(), 1);
    window.activeSheet()->setVariable(kTitle, QStringLiteral("^aZapisana po cichu"));
    messages.clear();
    EXPECT_FALSE(window.saveActive());

    // The tab keeps everything typed, and says what is not known.
    ASSERT_EQ(window.tabCount(), 1);
    edit_sheet *sheet = window.activeSheet();
    EXPECT_EQ(sheet->record().get_value(kTitle), QStringLiteral("^aZapisana po cichu"));
    EXPECT_TRUE(sheet->record().is_modified());
    ASSERT_EQ(sheet->record().errors().size(), 1u);
    EXPECT_EQ(sheet->record().errors()[0].field_spec, QStringLiteral("*"));
    ASSERT_FALSE(messages.texts().isEmpty());
    const QString told = messages.texts().last();
    EXPECT_TRUE(told.contains(QStringLiteral("nowy rekord „Zapisana po cichu”"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("nie wiadomo"))) << told.toStdString();
    EXPECT_TRUE(sheet->errorPane()->isVisible());
    EXPECT_TRUE(changes.isEmpty());
    // The connection is back and logged in again: the cataloguer can look the record up.
    EXPECT_FALSE(catalogue.client()->IsBroken());
    EXPECT_TRUE(catalogue.client()->isLoggedIn());
    // Not sent again on the new connection: the server dropped the one save it had, and a second
    // one would have been stored and answered, closing the tab.
    server().stop();
    const QString log = server().log();
    EXPECT_EQ(log.count(QStringLiteral("drop-after-save (stored 'U')")), 1) << log.toStdString();
}

// A form from the keyboard alone: Tab and Shift+Tab go through the fields in the form's order,
// out of the field with subfields and the field of many lines too; Ctrl+Tab types a tab where a
// field takes one; the error pane and the help pane are reached and left with keys; the commands
// have their keys; every field has a name for the accessibility layer.
TEST_F(EditWindow, FormsAreWorkedByKeys)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("U"), QStringLiteral("1")));
    edit_sheet *sheet = window.activeSheet();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    QList<QWidget *> fields;
    for (QWidget *control : sheet->editors()->controls())
        if (control->focusPolicy() != Qt::NoFocus && control->isVisible() && control->isEnabled())
            fields << control;
    ASSERT_GE(fields.size(), 3);
    ASSERT_TRUE(sheet->editors()->setCaret(kTitle, 0));
    const qsizetype title = fields.indexOf(QApplication::focusWidget());
    ASSERT_GE(title, 0) << "the title's control takes part in the order";
    EXPECT_TRUE(QApplication::focusWidget()->inherits("TSMemo"));
    EXPECT_FALSE(QApplication::focusWidget()->accessibleName().isEmpty());
    EXPECT_EQ(QApplication::focusWidget()->accessibleDescription(), kTitle);

    // Forward from the title to the end of the page's fields, and back again.
    for (qsizetype i = title + 1; i < fields.size() && fields[i]->window() == &window; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), fields[i]) << "field " << i << " of " << fields.size();
    }
    for (qsizetype i = fields.indexOf(QApplication::focusWidget()); i > title; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), fields[i - 1]) << "field " << i - 1;
    }

    // Ctrl+Tab is a tab character only where a field takes line breaks.
    for (QWidget *field : fields)
        if (auto *text = qobject_cast<TLRichEdit *>(field); text && text->acceptsLineBreaks() && !text->isReadOnly()) {
            text->setFocus();
            const QString before = text->toPlainText();
            QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(text->toPlainText().size(), before.size() + 1);
            EXPECT_TRUE(text->toPlainText().contains(u'\t'));
            QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
            break;
        }

    // F1 brings help; Ctrl+H goes into it, Escape back to the field.
    ASSERT_TRUE(sheet->editors()->setCaret(kTitle, 0));
    QWidget *titleField = QApplication::focusWidget();
    QTest::keyClick(titleField, Qt::Key_F1);
    ASSERT_TRUE(sheet->helpPane()->isVisible());
    QTest::keyClick(titleField, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), sheet->helpPane());
    QTest::keyClick(sheet->helpPane(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), titleField);

    // An error: Ctrl+E goes to the pane, Enter on the error to its field.
    const QString note = QStringLiteral("500Z.1.1.1.1");
    ASSERT_TRUE(sheet->editors()->setCaret(note, 0));
    sheet->setVariable(kTitle, QStringLiteral("^bbez tytułu właściwego"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier); // "Zweryfikuj rekord"
    ASSERT_TRUE(sheet->errorPane()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), sheet->errorPane());
    QTest::keyClick(sheet->errorPane(), Qt::Key_Return);
    EXPECT_EQ(sheet->focusedVariable(), kTitle);

    // Mended and saved with Ctrl+S; the tab closes.
    sheet->setVariable(kTitle, QStringLiteral("^aTytuł z klawiatury"));
    messages.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window.tabCount(), 0);
    EXPECT_EQ(window.savedNumbers(), QStringList{QStringLiteral("U1")});
}

// The menus of the edit window have their letters, and its commands their keys.
TEST_F(EditWindow, MenusHaveLettersAndCommandsKeys)
{
    QStringList bar;
    for (QAction *action : window.menuBar()->actions())
        bar << action->text();
    EXPECT_EQ(bar, (QStringList{QStringLiteral("&Rekord"), QStringLiteral("&Ustawienia"), QStringLiteral("&Pomocy")}));
    QMenu *record = window.menuBar()->actions().front()->menu();
    ASSERT_NE(record, nullptr);
    QStringList keys;
    for (QAction *action : record->actions())
        if (!action->shortcut().isEmpty())
            keys << action->text() + u' ' + action->shortcut().toString();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("&Zamknij Ctrl+W"), QStringLiteral("Zapi&sz  Ctrl+S"),
                                 QStringLiteral("Zapisz &wszystkie rekordy Ctrl+Shift+S"), QStringLiteral("Z&weryfikuj rekord Ctrl+R"),
                                 QStringLiteral("&Otwórz Ctrl+O"),
                                 QStringLiteral("&Następny rekord Ctrl+PgDown"), QStringLiteral("&Poprzedni rekord Ctrl+PgUp"),
                                 QStringLiteral("&Błędy rekordu Ctrl+E"), QStringLiteral("Pomo&c formularza Ctrl+H")}));
}
