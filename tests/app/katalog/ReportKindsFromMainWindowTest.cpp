// Every kind of report from the main window's "Zestawienie" menu against a development server of
// its own, over each scope: the text and formatted windows, the card, labels handed to a stand-in
// label program, a file opened by its type and a table report in its preview.
#include "app/katalog/MainWindowFixture.h"
#include "app/katalog/controllers/ReportsController.h"
#include "browse/gui/LMBrowser.h"
#include "records/files/FileTypes.h"
#include "records/gui/TOknoParametrow.h"
#include "reports/gui/TForm2.h"
#include "reports/kindsgui/ReportKindWindows.h"
#include "reports/kindsgui/TKartaKatalogowa.h"
#include "reports/kindsgui/TOknoZestawienia.h"
#include "reports/kinds/ReportSaveFolder.h"
#include "session/ProgramPaths.h"
#include "session/TMultiIniFile.h"

#include "support/UnrtfText.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The demo catalogue with a stand-in label program.
class ReportsFromMainWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The stand-in label program: writes its arguments and the labels it got next to itself.
        const QString labelProgram = folder.filePath(QStringLiteral("druk-naklejek"));
        QFile script(labelProgram);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$@\" > \"$d/argumenty.tmp\"\n"
                     "cat \"$2\" > \"$d/naklejki.tmp\"\nmv \"$d/argumenty.tmp\" \"$d/argumenty.txt\"\n");
        script.close();
        QFile::setPermissions(labelProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile layout(folder.filePath(QStringLiteral("praca/NAKLEJKI1.DAT")));
        ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
        layout.write("uklad 1\r\n");
        layout.close();
        writeConfiguration(QStringLiteral("[NAKLEJKI]\nprogram=%INI%druk-naklejek\n\n"));
        // Kept by the test, not by the main window that goes first.
        ReportKindWindows::setPresenter([this](QDialog *d) {
            d->setParent(nullptr, d->windowFlags());
            shown.emplace_back(d);
        });
        ReportKindWindows::setFileOpener([this](const QString &f) {
            opened << f;
            return true;
        });
        // "PLIK" reports ask where to save them: the test does not save them.
        ReportKindWindows::setSaveChooser([this](const QString &suggested, QWidget *) {
            suggestions << suggested;
            return QString();
        });
    }
    void TearDown() override
    {
        ReportKindWindows::setPresenter([](QDialog *d) { delete d; });
        ReportKindWindows::setFileOpener([](const QString &file) { return FileTypes::open(file); });
        ReportKindWindows::setSaveChooser({});
    }

    // A report from "Zestawienie" (inside the group's submenu when given) over a scope (none: a
    // report with a window of its own), its parameters confirmed as the window opens them.
    void run(TForm1 &window, const QString &group, const QString &report, const QString &scope, bool asks = true)
    {
        QMenu *menu = window.menu(MainWindowAction::ReportMenu);
        if (!group.isEmpty()) {
            QAction *g = menuItem(menu, group);
            ASSERT_NE(g, nullptr) << group.toStdString();
            menu = g->menu();
        }
        QAction *item = menuItem(menu, report);
        ASSERT_NE(item, nullptr) << report.toStdString();
        if (!scope.isEmpty()) {
            ASSERT_NE(item->menu(), nullptr);
            item = menuItem(item->menu(), scope);
            ASSERT_NE(item, nullptr) << scope.toStdString();
        }
        if (asks)
            inNextModal([](QWidget *modal) {
                auto *w = qobject_cast<TOknoParametrow *>(modal);
                ASSERT_NE(w, nullptr);
                w->executeButton()->click();
            });
        item->trigger();
    }
    template <typename W>
    W *last()
    {
        return shown.empty() ? nullptr : qobject_cast<W *>(shown.back().get());
    }

    std::vector<std::unique_ptr<QDialog>> shown;
    QStringList opened;
    QStringList suggestions;
};

void shoot(QWidget *w, const char *name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    w->resize(w->size());
    w->show();
    w->grab().save(QStringLiteral("/tmp/shots/22-") + QLatin1String(name) + QStringLiteral(".png"));
    w->hide();
}

} // namespace

TEST_F(ReportsFromMainWindow, TheScopesOfATextReport)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    const QString list = QStringLiteral("Lista tytułów");

    // Nothing to run over: told before anything is asked.
    const struct {
        const char *scope;
        const char *typed;
        const char *message;
    } empty[] = {
        {"Dla kolekcji zdalnej", "", "Brak kolekcji zdalnej"},
        {"Dla kolekcji lokalnej", "", "Kolekcja lokalna jest pusta"},
        {"Wyróżniony rekord", "", "Żaden rekord nie został wyróżniony"},
        {"Wyróżniony rekord", "U2|U8", "Żaden rekord nie został wyróżniony"},
        {"Wyróżniony rekord", "Pan Tadeusz", "Żaden rekord nie został wyróżniony"},
    };
    for (const auto &c : empty) {
        messages.clear();
        window.desk()->goToField()->setEditText(QString::fromUtf8(c.typed));
        run(window, {}, list, QString::fromUtf8(c.scope), false);
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)}) << c.scope << " " << c.typed;
    }
    EXPECT_TRUE(shown.empty());

    // The record of "Idź do".
    messages.clear();
    window.desk()->goToField()->setEditText(QStringLiteral("U8"));
    run(window, {}, list, QStringLiteral("Wyróżniony rekord"));
    auto *text = last<TOknoZestawienia>();
    ASSERT_NE(text, nullptr) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(text->view()->toPlainText().startsWith(QStringLiteral("Lista tytułów\n")));
    EXPECT_TRUE(text->view()->toPlainText().contains(QStringLiteral("   1. U8 "))) << text->view()->toPlainText().toStdString();
    EXPECT_FALSE(text->view()->toPlainText().contains(QStringLiteral("   2. ")));
    shoot(text, "zestawienie-lista");

    // The local collection: two records put there from the browser's popup.
    QMenu *popup = nullptr;
    for (QMenu *m : window.findChildren<QMenu *>())
        if (menuItem(m, QStringLiteral("Dodaj do kolekcji lokalnej")))
            popup = m;
    ASSERT_NE(popup, nullptr);
    for (const char *key : {"U2", "U5"}) {
        window.desk()->goToField()->setEditText(QString::fromLatin1(key));
        menuItem(popup, QStringLiteral("Dodaj do kolekcji lokalnej"))->trigger();
    }
    run(window, {}, list, QStringLiteral("Dla kolekcji lokalnej"));
    text = last<TOknoZestawienia>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->view()->toPlainText().contains(QStringLiteral("   1. U2 "))) << text->view()->toPlainText().toStdString();
    EXPECT_TRUE(text->view()->toPlainText().contains(QStringLiteral("   2. U5 "))) << text->view()->toPlainText().toStdString();

    // The remote collection: restored from a file of numbers.
    const QString numbers = folder.filePath(QStringLiteral("zdalna.num"));
    QFile f(numbers);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("U1\r\nU3\r\nU4\r\n");
    f.close();
    window.setFileChooser([&](bool, const QString &, const QString &, const QString &) { return numbers; });
    QMenu *query = window.menu(MainWindowAction::QueryMenu);
    menuItem(menuItem(query, QStringLiteral("Odtwórz kolekcję"))->menu(), QStringLiteral("Zdalną"))->trigger();
    run(window, {}, list, QStringLiteral("Dla kolekcji zdalnej"));
    text = last<TOknoZestawienia>();
    ASSERT_NE(text, nullptr);
    for (const char *line : {"   1. U1 ", "   2. U3 ", "   3. U4 "})
        EXPECT_TRUE(text->view()->toPlainText().contains(QString::fromLatin1(line))) << text->view()->toPlainText().toStdString();

    // The table report over the same collection, in its preview.
    run(window, QStringLiteral("Wydruki"), QStringLiteral("Tabela egzemplarzy"), QStringLiteral("Dla kolekcji zdalnej"));
    TForm2 *preview = window.findChild<TForm2 *>();
    ASSERT_NE(preview, nullptr) << messages.texts().join(u'\n').toStdString();
    shoot(preview, "tabela");
    delete preview;
    window.close();
}

TEST_F(ReportsFromMainWindow, CardFormattedTextLabelsAndFiles)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    window.desk()->goToField()->setEditText(QStringLiteral("U8"));

    // "KARTA": the card window.
    run(window, QStringLiteral("Wydruki"), QStringLiteral("Karty katalogowe"), QStringLiteral("Wyróżniony rekord"));
    auto *card = last<TKartaKatalogowa>();
    ASSERT_NE(card, nullptr) << messages.texts().join(u'\n').toStdString();
    ASSERT_GE(card->cards().size(), 2);
    EXPECT_TRUE(card->cards().last().first().startsWith(QStringLiteral("U8 "))) << card->cards().last().join(u'\n').toStdString();
    shoot(card, "karta");

    // "FORMAT", with a window of its own: run as its procedure, over the whole catalogue.
    run(window, {}, QStringLiteral("Statystyka katalogu"), {});
    auto *formatted = last<TOknoZestawienia>();
    ASSERT_NE(formatted, nullptr) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(formatted->view()->toPlainText().startsWith(QStringLiteral("Statystyka katalogu\n\nStan na ")));
    ASSERT_FALSE(formatted->document().paragraphs.isEmpty());
    EXPECT_TRUE(formatted->document().paragraphs.first().runs.first().bold);
    shoot(formatted, "zestawienie-statystyka");
    const QString rtf = folder.filePath(QStringLiteral("statystyka.rtf"));
    formatted->askSaveFile = [&](QWidget *) { return rtf; };
    formatted->saveButton()->click();
    if (unrtfInstalled()) {
        const QString text = unrtfText(rtf);
        EXPECT_TRUE(text.contains(QStringLiteral("Statystyka katalogu"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(" rekordów."))) << text.toStdString();
    }

    // "ETYKIETA": the stand-in label program gets the label file and the working file.
    messages.clear();
    run(window, QStringLiteral("Wydruki"), QStringLiteral("Naklejki na grzbiet"), QStringLiteral("Wyróżniony rekord"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    const QString argumentsFile = folder.filePath(QStringLiteral("argumenty.txt"));
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(argumentsFile) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile got(argumentsFile);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(got.readAll()), folder.filePath(QStringLiteral("praca/NAKLEJKI1.DAT")) + QLatin1Char('\n')
                                                    + folder.filePath(QStringLiteral("praca/etykiety.tmp")) + QLatin1Char('\n'));
    QFile labels(folder.filePath(QStringLiteral("naklejki.tmp")));
    ASSERT_TRUE(labels.open(QIODevice::ReadOnly));
    EXPECT_TRUE(labels.readAll().startsWith("NAKLEJKI 1\r\n"));

    // "PLIK": the file named after the report's pattern in the program's private folder (never in
    // the working folder itself); the user is offered the folder the last report was saved into
    // (the RTF above: every report save starts in the same one), and, not saving it, it is opened
    // by its type where it came.
    run(window, QStringLiteral("Eksport"), QStringLiteral("Eksport egzemplarzy"), QStringLiteral("Wyróżniony rekord"));
    const QString produced =
        QDir(ProgramPaths::privateFolder(folder.filePath(QStringLiteral("praca")))).filePath(QStringLiteral("egzemplarzeraport.csv"));
    EXPECT_EQ(opened, QStringList{produced});
    EXPECT_EQ(suggestions, QStringList{folder.filePath(QStringLiteral("egzemplarzeraport.csv"))}) << suggestions.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("praca/egzemplarzeraport.csv"))));
    QFile csv(produced);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().startsWith("\xef\xbb\xbf" "Egzemplarz;"));
    window.close();
}

// "RAPORT" in an index entry: the report of that name, its values from the entry merged into the
// remembered ones, run as a procedure and shown by its kind.
TEST_F(ReportsFromMainWindow, AnEntrysReportLinkRunsTheReportByName)
{
    TForm1 window(program());
    window.startUp({configuration(), QStringLiteral("-login=katalog/katalog")});
    window.desk()->goToField()->setEditText(QStringLiteral("U8"));
    window.desk()->goToRecord();
    LMBrowser *browser = window.desk()->activeBrowser();
    ASSERT_TRUE(browser && browser->selectedKey());
    QString initialValues;
    inNextModal([&initialValues](QWidget *modal) {
        auto *w = qobject_cast<TOknoParametrow *>(modal);
        ASSERT_NE(w, nullptr);
        initialValues = w->windowTitle();
        w->executeButton()->click();
    });
    // The entry's record list need not end with "|": the card still has its record.
    browser->source().action(*browser->selectedKey(), QStringLiteral("RAPORTKarty katalogowe|HASLA|T|#.1|U8"));
    EXPECT_EQ(initialValues, QStringLiteral("Karty katalogowe"));
    auto *card = last<TKartaKatalogowa>();
    ASSERT_NE(card, nullptr) << messages.texts().join(u'\n').toStdString();
    ASSERT_FALSE(card->cards().isEmpty());
    EXPECT_TRUE(card->cards().last().first().startsWith(QStringLiteral("U8 "))) << card->cards().last().join(u'\n').toStdString();
    // The values are kept for this report alone, without the one entry's record list, and go
    // into the configuration with it.
    const QMap<QString, QString> remembered = window.area<ReportsController>().reportParameters().all();
    ASSERT_EQ(remembered.size(), 1);
    EXPECT_FALSE(remembered.first().contains(QStringLiteral("#.1"))) << remembered.first().toStdString();
    EXPECT_TRUE(remembered.first().contains(QStringLiteral("HASLA|T|"))) << remembered.first().toStdString();
    // So does the one folder every report save starts in.
    const QString savedInto = folder.filePath(QStringLiteral("obrazy"));
    ReportSaveFolder::shared().remember(QDir(savedInto).filePath(QStringLiteral("raport.csv")));
    window.close();
    const TMultiIniFile written(configuration());
    EXPECT_EQ(written.readString(QStringLiteral("ZESTAWIENIA"), QStringLiteral("wartości_") + remembered.firstKey()), remembered.first());
    EXPECT_EQ(written.readString(QStringLiteral("ZESTAWIENIA"), QStringLiteral("folder")), savedInto);
    ReportSaveFolder::shared().setLastFolder(QString());
    TForm1 again(program());
    again.startUp({configuration()});
    EXPECT_EQ(again.area<ReportsController>().reportParameters().all(), remembered);
    EXPECT_EQ(ReportSaveFolder::shared().lastFolder(), savedInto);
}
