// "Program globalnej modyfikacji" against a scripted client: the remembered program, the files,
// Ctrl+A, and what "Wykonaj" sends and makes of the answer.
#include "act/globalgui/TOknoGlobalne.h"

#include "records/editing/RememberedFolders.h"

#include "support/MessageCapture.h"
#include "support/ScriptedClient.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Walks every descendant push button and returns the first whose visible text equals the caption
// exactly, or null when none matches; the tests click the result straight away, so each caption
// they pass must be on the window.
QPushButton *button(QWidget &window, const QString &caption)
{
    for (QPushButton *found : window.findChildren<QPushButton *>())
        if (found->text() == caption)
            return found;
    return nullptr;
}

// Works in the window once it is up, then lets the test go on.
void whenShown(const std::function<void(TOknoGlobalne &)> &work)
{
    // showFor runs a modal loop that returns only when the window closes, so the work has to be
    // queued before that call; this parentless timer checks every 10 ms whether the active modal
    // widget is a TOknoGlobalne.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, work] {
        if (auto *window = qobject_cast<TOknoGlobalne *>(QApplication::activeModalWidget())) {
            // The timer is stopped and deleted before the work runs, so an event loop entered by
            // the work (a click that reports a message) cannot run the work a second time.
            poll->stop();
            poll->deleteLater();
            work(*window);
        }
    });
    poll->start(10);
}

void saveShot(QWidget &widget, const QString &name)
{
    // Screenshots go to /tmp/shots, which is created first; the result of save is not checked, so
    // a failed write does not fail the test.
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    widget.grab().save(QStringLiteral("/tmp/shots/") + name);
}

} // namespace

TEST(TOknoGlobalne, RemembersItsProgramHoweverItClosesAndSendsItOnce)
{
    // Collects the texts and kinds of the messages the window reports; the checks below compare
    // against them.
    MessageCapture messages;
    ScriptedClient client;
    // The scripted answers are used in order, one for each "Wykonaj": first a single line holding
    // the server's error, then an empty first line followed by the count of changed records.
    client.answer({QStringLiteral("Błąd w wierszu 2: nieznane polecenie \"x\"")});
    client.answer({QString(), QStringLiteral("Zmienione rekordy: 2 z 2")});
    int succeeded = 0;
    TOknoGlobalne::Setup setup;
    setup.client = &client;
    setup.scope = GlobalScope::LocalCollection;
    // The record list goes into the request unchanged, right after "200|L|", as the expected sent
    // text shows.
    setup.records = QStringLiteral("U8|A13|");
    setup.succeeded = [&succeeded] { ++succeeded; };

    // The first opening shows "begin" and "end"; "Rezygnacja" keeps what was typed.
    EXPECT_EQ(TOknoGlobalne::rememberedProgram(), QStringLiteral("begin\r\nend"));
    // The editor shows "\n" where the remembered program holds "\r\n".
    whenShown([](TOknoGlobalne &window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Program globalnej modyfikacji"));
        EXPECT_EQ(window.editor()->toPlainText(), QStringLiteral("begin\nend"));
        window.editor()->setPlainText(QStringLiteral("begin\nx\nend"));
        saveShot(window, QStringLiteral("22-global-program.png"));
        button(window, QStringLiteral("Rezygnacja"))->click();
    });
    // "Rezygnacja" gives Rejected and sends nothing, yet the next opening still shows the typed
    // text.
    EXPECT_EQ(TOknoGlobalne::showFor(setup), int(QDialog::Rejected));
    EXPECT_TRUE(client.sent().isEmpty());

    // "Wykonaj" with a program the server refuses: the message, the window stays; then put right.
    whenShown([&](TOknoGlobalne &window) {
        EXPECT_EQ(window.editor()->toPlainText(), QStringLiteral("begin\nx\nend"));
        button(window, QStringLiteral("Wykonaj"))->click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.resultText(), QStringLiteral("Błąd w wierszu 2: nieznane polecenie \"x\""));
        EXPECT_EQ(messages.texts(), QStringList{window.resultText()});
        EXPECT_EQ(succeeded, 0);
        // After the error the same window takes a corrected program; the second click accepts it,
        // so this showFor returns Accepted and the callback runs once.
        window.editor()->setPlainText(QStringLiteral("begin\nadd 500 \"^aA\"\nend"));
        button(window, QStringLiteral("Wykonaj"))->click();
    });
    EXPECT_EQ(TOknoGlobalne::showFor(setup), int(QDialog::Accepted));
    EXPECT_EQ(succeeded, 1);
    // The run the server carried out ends with its count of the records changed.
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Błąd w wierszu 2: nieznane polecenie \"x\""),
                                             QStringLiteral("Zmienione rekordy: 2 z 2")}));
    EXPECT_EQ(messages.kinds().back(), MessageRequest::Kind::Information);
    // Each program line ends in "\r", the last included: "begin\nx\nend" becomes
    // "begin\rx\rend\r", after "200|L|" and the records.
    EXPECT_EQ(client.sent(), (QStringList{QStringLiteral("200|L|U8|A13||begin\rx\rend\r"),
                                          QStringLiteral("200|L|U8|A13||begin\radd 500 \"^aA\"\rend\r")}));
    EXPECT_EQ(TOknoGlobalne::rememberedProgram(), QStringLiteral("begin\nadd 500 \"^aA\"\nend"));

    // Another scope shows the same text; an answer without a line is not to be trusted.
    ScriptedClient silent;
    // An answer with no lines is reported as untrustworthy and leaves the window open; close()
    // then gives Rejected, and the callback stays at 1.
    silent.answer({});
    setup.client = &silent;
    setup.scope = GlobalScope::RemoteCollection;
    setup.collection = 12;
    messages.clear();
    whenShown([&](TOknoGlobalne &window) {
        EXPECT_EQ(window.editor()->toPlainText(), QStringLiteral("begin\nadd 500 \"^aA\"\nend"));
        button(window, QStringLiteral("Wykonaj"))->click();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Wynik operacji nie jest wiarygodny")});
        window.close();
    });
    EXPECT_EQ(TOknoGlobalne::showFor(setup), int(QDialog::Rejected));
    // For a remote collection the request carries "G" and the collection number instead of the
    // record list.
    EXPECT_EQ(silent.sent(), QStringList{QStringLiteral("200|G|12|begin\radd 500 \"^aA\"\rend\r")});
    EXPECT_EQ(succeeded, 1);
    // The remembered program is static state shared across tests, so it is reset to the
    // first-opening text here.
    TOknoGlobalne::setRememberedProgram(QStringLiteral("begin\r\nend"));
}

TEST(TOknoGlobalne, OpensAndSavesProgramFilesFromTheRememberedFolder)
{
    MessageCapture messages;
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("programy"));
    RememberedFolders folders;
    folders.setWorkingFolder(folder.path());
    QString picked;
    QStringList asked;
    TOknoGlobalne::Setup setup;
    setup.folders = &folders;
    // Stands in for the file dialog: records whether it was a save and the folder it starts in,
    // then returns whatever path the test has set.
    setup.chooseFile = [&](bool save, const QString &start) {
        asked << (save ? QStringLiteral("zapis ") : QStringLiteral("odczyt ")) + start;
        return picked;
    };
    // The window is built but never shown; saveProgram and openProgram are called directly.
    TOknoGlobalne window(setup);
    const QString kept = folder.filePath(QStringLiteral("programy/zmiana.apr"));
    window.editor()->setPlainText(QStringLiteral("begin\nset 260b \"Łódź\"\nend"));
    picked = kept;
    window.saveProgram();
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every line is written with CRLF, the last one included, and each of the four letters in the
    // quoted value takes one byte.
    EXPECT_EQ(file.readAll(), QByteArray("begin\r\nset 260b \"\xA3\xF3\x64\x9F\"\r\nend\r\n"));

    window.editor()->setPlainText(QStringLiteral("inny"));
    // Opens the same file again; its CRLF lines come back as editor lines.
    window.openProgram();
    EXPECT_EQ(window.editor()->toPlainText(), QStringLiteral("begin\nset 260b \"Łódź\"\nend"));
    // Both dialogs start where a program file was last opened or saved.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("zapis ") + folder.path(),
                                  QStringLiteral("odczyt ") + folder.filePath(QStringLiteral("programy"))}));

    // The folder "brak" does not exist, so the save fails and the open that follows fails too.
    // Each reports its message with the path, and the failed open leaves the editor empty.
    picked = folder.filePath(QStringLiteral("brak/x.apr"));
    window.saveProgram();
    window.openProgram();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Błąd zapisu do pliku ") + picked,
                                             QStringLiteral("Błąd czytania pliku ") + picked}));
    EXPECT_TRUE(window.editor()->toPlainText().isEmpty());

    // Ctrl+A selects the whole text; with Alt it does not.
    window.editor()->setPlainText(QStringLiteral("begin\nend"));
    // With Alt also held the key is not treated as select-all, so no selection appears.
    QTest::keyClick(window.editor(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(window.editor()->textCursor().hasSelection());
    window.editor()->setPlainText(QStringLiteral("begin\nend"));
    QTest::keyClick(window.editor(), Qt::Key_A, Qt::ControlModifier);
    // QTextCursor::selectedText joins blocks with U+2029 instead of a newline.
    EXPECT_EQ(window.editor()->textCursor().selectedText(), QStringLiteral("begin\u2029end"));
}
