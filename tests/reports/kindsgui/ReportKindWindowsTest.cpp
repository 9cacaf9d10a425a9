/*
 * Exercises ReportKindWindows::show, which acts by report kind. Plain and formatted text open a
 * TOknoZestawienia and cards open a TKartaKatalogowa; labels go to an outside program, and a table
 * report can post a description error. A "PLIK" report is saved where the user picks and then
 * opened. The fixture swaps each user-facing hook (messages, dialog display, label starter, file
 * opener, save chooser) for a recorder, so a test reads back what would have been shown, started
 * or opened. The last test runs a development server whose "PLIK" report carries the configuration
 * file's name.
 */
#include "reports/kinds/ReportSaveFolder.h"
#include "reports/kindsgui/ReportKindWindows.h"
#include "reports/kindsgui/TKartaKatalogowa.h"
#include "reports/kindsgui/TOknoZestawienia.h"
#include "session/messages/MessagePresenter.h"
#include "support/UnrtfText.h"

#include "records/files/FileTypes.h"
#include "session/ProgramPaths.h"
#include "session/ProgramSettings.h"
#include "session/catalogue/vesk_files.h"
#include "support/DevServerProcess.h"

#include "net/TVeskClient.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Keeps each message text and answers OK, so a test can check both which messages came and that
// none came.
class Recorder : public MessagePresenter
{
public:
    // Returning kOk makes every message look confirmed, so show() goes on as if the user pressed
    // OK.
    int present(MessageRequest &request) override
    {
        texts << request.text;
        return Messages::kOk;
    }
    QStringList texts;
};

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Shows the widget and saves a grab of it as a PNG for later viewing; nothing here is checked.
void shoot(QWidget *w, const char *name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    w->show();
    w->grab().save(QStringLiteral("/tmp/shots/22-") + QLatin1String(name) + QStringLiteral(".png"));
}

class ReportKindWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        recorder = std::make_shared<Recorder>();
        // The previous presenter is kept so TearDown can put it back for later tests.
        previous = Messages::setPresenter(recorder);
        // Dialogs come to the fixture instead of being shown; resetting the unique_ptr deletes the
        // window of an earlier show() in the same test.
        ReportKindWindows::setPresenter([this](QDialog *d) { shown.reset(d); });
        settings.workingFolder = dir.path();
        // layoutFile() derives the numbered layout names, such as NAKLEJKI1.DAT, from this name,
        // so the tests write those files into the temporary folder.
        settings.labelsFile = dir.filePath(QStringLiteral("NAKLEJKI.DAT"));
        settings.labelsProgram = QStringLiteral("/opt/naklejki/druk");
        // "PLIK" reports ask where to save them: not saved unless a test says otherwise.
        ReportKindWindows::setSaveChooser([this](const QString &suggested, QWidget *) {
            // Each suggested path is recorded so a test can check where the save dialog would
            // start.
            suggestions << suggested;
            return chosenPlace;
        });
    }
    void TearDown() override
    {
        Messages::setPresenter(previous);
        // Puts back a presenter that deletes each dialog at once and the library's starter and
        // opener, so no lambda capturing this fixture outlives it.
        ReportKindWindows::setPresenter([](QDialog *d) { delete d; });
        ReportKindWindows::setLabelStarter(LabelHandOver::startDetached);
        ReportKindWindows::setFileOpener([](const QString &file) { return FileTypes::open(file); });
        ReportKindWindows::setSaveChooser({});
    }
    bool show(const char *language, const QString &file)
    {
        // The request is the title, the language name and the working file, in that order.
        return ReportKindWindows::show({QStringLiteral("Raport"), QString::fromUtf8(language), file}, settings, nullptr);
    }

    QTemporaryDir dir;
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<MessagePresenter> previous;
    // Holds the last dialog show() produced, or null when none was; tests inspect it through
    // qobject_cast.
    std::unique_ptr<QDialog> shown;
    ReportKindWindows::Settings settings;
    QStringList suggestions;
    // The path the save chooser returns; it is empty by default, which leaves a "PLIK" report
    // unsaved.
    QString chosenPlace;
};

} // namespace

TEST_F(ReportKindWindowsTest, MessagesForMissingFilesAndUnknownKinds)
{
    const QString none = dir.filePath(QStringLiteral("brak.tmp"));
    const QString empty = dir.filePath(QStringLiteral("pusty.tmp"));
    // The file exists but holds only line ends, so a card report finds no card in it.
    write(empty, "\r\n\r\n");
    // Every case must fail, post exactly its one message and open no window; the lowercase "text"
    // fails as an unknown kind even though its file exists.
    const struct {
        const char *language;
        QString file;
        const char *message;
    } cases[] = {
        {"TEXT", none, "TEXT_REPORT: Brak pliku roboczego zestawienia"},
        {"FORMAT", none, "SPEC_REPORT: Brak pliku roboczego zestawienia"},
        {"KARTA", none, "CARD_REPORT: Brak pliku roboczego zestawienia"},
        {"KARTA", empty, "Pusta zawartość karty"},
        {"ETYKIETA", none, "BARC_REPORT: Brak pliku roboczego zestawienia"},
        {"text", empty, "Nieznany typ zestawienia \"text\""},
        {"HTML", empty, "Nieznany typ zestawienia \"HTML\""},
    };
    for (const auto &c : cases) {
        recorder->texts.clear();
        EXPECT_FALSE(show(c.language, c.file)) << c.language;
        EXPECT_EQ(recorder->texts, QStringList{QString::fromUtf8(c.message)}) << c.language;
        EXPECT_FALSE(shown) << c.language;
    }
}

TEST_F(ReportKindWindowsTest, PlainTextIsReadAsAnEscapedTextFile)
{
    const QString file = dir.filePath(QStringLiteral("report.tmp"));
    // Windows-1250 bytes: "Lista tytułów", then a line.
    write(file, "Lista tytu\xb3\xf3w\r\n   1. U1     Pan Tadeusz\r\n");
    ASSERT_TRUE(show("TEXT", file));
    auto *window = qobject_cast<TOknoZestawienia *>(shown.get());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zestawienie"));
    // CRLF line ends become newlines, and the final line end adds no empty line.
    EXPECT_EQ(window->view()->toPlainText(), QStringLiteral("Lista tytułów\n   1. U1     Pan Tadeusz"));
    EXPECT_EQ(window->printButton()->text(), QStringLiteral("Drukuj"));
    EXPECT_EQ(window->saveButton()->text(), QStringLiteral("Zapisz"));
    EXPECT_EQ(TOknoZestawienia::qtSaveFilter(), QStringLiteral("Dokumenty RTF (*.rtf);;Wszystkie pliki (*.*)"));
    shoot(window, "zestawienie-text");
}

// A text in columns is shown (and so printed and saved) in a fixed-pitch font, unwrapped; prose
// keeps the report font; a report with nothing in it says so and opens no window.
TEST_F(ReportKindWindowsTest, ColumnsGetAFixedPitchAndAnEmptyReportSaysSo)
{
    const QString file = dir.filePath(QStringLiteral("report.tmp"));
    write(file, "Wykaz egzemplarzy\r\n20000001   QA76.73.P22 M37 2000   Czytelnia\r\n20000008   QA76.73.P22 W35 2000   Magazyn\r\n");
    ASSERT_TRUE(show("TEXT", file));
    auto *window = qobject_cast<TOknoZestawienia *>(shown.get());
    ASSERT_TRUE(window);
    // Both the window's font and the document's default font must be fixed-pitch, and lines are
    // not wrapped, so the columns stay aligned.
    EXPECT_TRUE(QFontInfo(window->textFont()).fixedPitch()) << window->textFont().family().toStdString();
    EXPECT_TRUE(QFontInfo(window->view()->document()->defaultFont()).fixedPitch());
    EXPECT_EQ(window->view()->lineWrapMode(), QTextEdit::NoWrap);
    shoot(window, "zestawienie-kolumny");

    write(file, "Lista tytułów\r\nPan Tadeusz / Mickiewicz\r\n");
    // reportFont is a family and a point size separated by a comma; prose takes the family from
    // it.
    settings.reportFont = QStringLiteral("DejaVu Serif,11");
    ASSERT_TRUE(show("TEXT", file));
    window = qobject_cast<TOknoZestawienia *>(shown.get());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->textFont().family(), QStringLiteral("DejaVu Serif"));

    recorder->texts.clear();
    // Dropping the window here makes the check on shown below see only the outcome of the empty
    // reports.
    shown.reset();
    write(file, "\r\n  \r\n");
    EXPECT_FALSE(show("TEXT", file));
    // A formatted report whose only line is a paragraph marker has no text, so it counts as empty
    // too.
    write(file, "[PARAGRAF 0 0 0\r\n");
    EXPECT_FALSE(show("FORMAT", file));
    EXPECT_FALSE(shown);
    EXPECT_EQ(recorder->texts, (QStringList{QStringLiteral("Zestawienie jest puste"), QStringLiteral("Zestawienie jest puste")}));
}

TEST_F(ReportKindWindowsTest, FormattedTextFillsTheWindowAndSavesAsRtf)
{
    const QString file = dir.filePath(QStringLiteral("report.tmp"));
    // The backspace line keeps its own blank after the backspace, so the two lines join as ": 12";
    // the second paragraph marker after text adds the empty line seen in the plain text.
    write(file, "[CZCIONKA +B 14\r\n[PARAGRAF 0 0 0\r\nStatystyka katalogu\r\n[CZCIONKA -B 10\r\n[PARAGRAF 0 0 0\r\n"
                "Stan na dzi\x9c:\r\n\b 12 rekord\xf3w.\r\n[PARAGRAF 20 0 0\r\nKsi\xb9\xbfki: 9\r\n");
    settings.reportFont = QStringLiteral("DejaVu Sans,11");
    ASSERT_TRUE(show("FORMAT", file));
    auto *window = qobject_cast<TOknoZestawienia *>(shown.get());
    ASSERT_TRUE(window);
    QTextEdit *view = window->view();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Statystyka katalogu\n\nStan na dziś: 12 rekordów.\n\nKsiążki: 9"));
    const QTextBlock title = view->document()->firstBlock();
    // The title's first fragment must carry the bold and the 14-point size set by the first font
    // line.
    EXPECT_EQ(title.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(title.begin().fragment().charFormat().fontPointSize(), 14);
    const QTextBlock indented = view->document()->lastBlock();
    // The block margin is the indent in points, 20, while the RTF below writes the same indent as
    // \li400.
    EXPECT_EQ(indented.blockFormat().leftMargin(), 20);
    EXPECT_EQ(view->document()->defaultFont().family(), QStringLiteral("DejaVu Sans"));
    shoot(window, "zestawienie-format");

    // "Drukuj" through the print hook, onto a PDF file.
    const QString pdf = dir.filePath(QStringLiteral("wydruk.pdf"));
    // askPrinter replaces the print dialog; returning true lets printing go on, here into a PDF
    // file.
    window->askPrinter = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    window->printButton()->click();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF-"));
    // pdftotext is optional; without it only the PDF signature is checked.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        QProcess text;
        text.start(pdftotext, {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(10000));
        EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Stan na dziś: 12 rekordów.")));
    }

    // "Zapisz" through the save hook, then read back.
    const QString rtf = dir.filePath(QStringLiteral("wynik.rtf"));
    // askSaveFile replaces the save dialog and returns the target path.
    window->askSaveFile = [&](QWidget *) { return rtf; };
    window->saveButton()->click();
    QFile saved(rtf);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Report size 11 gives \fs22 in the header; the last paragraph's run took size 10 from
    // "[CZCIONKA -B 10", giving \fs20, and its indent 20 gives \li400.
    EXPECT_TRUE(bytes.startsWith("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 DejaVu Sans;}}\n\\uc1\\f0\\fs22\n"));
    EXPECT_TRUE(bytes.contains("{\\b\\fs28 Statystyka katalogu}\\par"));
    EXPECT_TRUE(bytes.contains("\\pard\\li400\\fi0\\ri0{\\fs20 Ksi\\u261\\'b9\\u380\\'bfki: 9}\\par"));
    if (unrtfInstalled()) {
        const QString text = unrtfText(rtf);
        EXPECT_TRUE(text.contains(QStringLiteral("Stan na dziś: 12 rekordów."))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Książki: 9"))) << text.toStdString();
    }
}

TEST_F(ReportKindWindowsTest, TheCardWindowShowsOneCardPerRecord)
{
    const QString file = dir.filePath(QStringLiteral("report.tmp"));
    // The heading, count and rule come before the first record, and a blank line ends each card.
    write(file, "Karty katalogowe\r\nLiczba rekord\xf3w: 2\r\n------------------------------\r\n"
                "U1   Pan Tadeusz\r\n    Mickiewicz, Adam\r\n    Warszawa : PIW, 1982\r\n    1. Poezja polska\r\n\r\n"
                "U2   Lalka\r\n    Prus, Boles\xb3\x61w\r\n\r\n");
    ASSERT_TRUE(show("KARTA", file));
    auto *window = qobject_cast<TKartaKatalogowa *>(shown.get());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Karta katalogowa"));
    // Three cards: the lines before the first record, then one for each record, so the records sit
    // at 1 and 2.
    ASSERT_EQ(window->cards().size(), 3);
    EXPECT_EQ(window->cards()[1].first(), QStringLiteral("U1   Pan Tadeusz"));
    // A card's label shows its lines joined by newlines, leading blanks kept.
    EXPECT_EQ(window->cardLabels()[2]->text(), QStringLiteral("U2   Lalka\n    Prus, Bolesław"));
    shoot(window, "karta");
}

TEST_F(ReportKindWindowsTest, LabelsGoToTheConfiguredProgramAndFilesToTheirType)
{
    const QString file = dir.filePath(QStringLiteral("report.tmp"));
    write(dir.filePath(QStringLiteral("NAKLEJKI1.DAT")), "uklad\r\n");
    write(file, "NAKLEJKI 1\r\nE001|SYG-1\r\n");
    QStringList started;
    // The starter records the program and its arguments instead of starting anything, and reports
    // success.
    ReportKindWindows::setLabelStarter([&](const QString &program, const QStringList &arguments, const QString &) {
        started << program << arguments;
        return true;
    });
    EXPECT_TRUE(show("ETYKIETA", file));
    // The program gets a copy of the working file that the next report does not overwrite.
    EXPECT_EQ(started, (QStringList{QStringLiteral("/opt/naklejki/druk"), dir.filePath(QStringLiteral("NAKLEJKI1.DAT")),
                                    dir.filePath(QStringLiteral("etykiety.tmp"))}));
    EXPECT_TRUE(recorder->texts.isEmpty());

    write(file, "NAKLEJKI 4\r\nE001|SYG-1\r\n");
    // No NAKLEJKI4.DAT exists, so show fails with the open error as its only message.
    EXPECT_FALSE(show("ETYKIETA", file));
    EXPECT_EQ(recorder->texts, QStringList{QStringLiteral("Błąd otwarcia pliku naklejek nr 4")});

    QStringList opened;
    ReportKindWindows::setFileOpener([&](const QString &f) {
        opened << f;
        return true;
    });
    const QString csv = dir.filePath(QStringLiteral("egzemplarzeraport.csv"));
    write(csv, "a;b\r\n");
    // With chosenPlace empty the report is not saved, and the produced file itself goes to the
    // opener.
    EXPECT_TRUE(show("PLIK", csv));
    EXPECT_EQ(opened, QStringList{csv});
}

TEST_F(ReportKindWindowsTest, ATableReportWithoutItsEndLineTellsTheDescriptionError)
{
    const QString file = dir.filePath(QStringLiteral("report.tmp"));
    write(file, "[REPORT 100 ALIGN=FULL]\r\n[LINE 10]\r\n&tyt\r\n");
    ProgramSettings program;
    // A table report is shown with program settings present, which the test supplies.
    settings.programSettings = &program;
    // The return value is not checked; only the posted message is.
    ReportKindWindows::show({QStringLiteral("Tabela"), QStringLiteral("TABELA"), file}, settings, nullptr);
    EXPECT_TRUE(recorder->texts.contains(QStringLiteral("Błąd opisu zestawienia (spodziewane [END])")))
        << recorder->texts.join(u'\n').toStdString();
    // Any top-level TForm2 window left open by the table report is deleted so later tests start
    // without it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("TForm2"))
            delete w;
}

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as the marker "(nie ma)", so an absent file is told apart
    // from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nie ma)");
}

} // namespace

// A "PLIK" report: saved where the user says (the working folder first, then the folder used
// last), then opened; never over the configuration or a program, and an earlier file there is
// replaced only whole.
TEST_F(ReportKindWindowsTest, FileReportsAreSavedWhereTheUserSays)
{
    const QString privateFolder = ProgramPaths::privateFolder(dir.path());
    // The report file is written into the private folder, as the server's output would be.
    ASSERT_FALSE(privateFolder.isEmpty());
    const QString produced = QDir(privateFolder).filePath(QStringLiteral("egzemplarzeraport.csv"));
    write(produced, "a;b\r\n");
    QStringList opened;
    ReportKindWindows::setFileOpener([&](const QString &f) {
        opened << f;
        return true;
    });
    ProgramSettings program;
    settings.programSettings = &program;
    // The save folder is shared between tests, so its last folder is cleared first to make the
    // working folder the starting point.
    ReportSaveFolder::shared().setLastFolder(QString());

    QTemporaryDir elsewhere;
    chosenPlace = elsewhere.filePath(QStringLiteral("eksport.csv"));
    EXPECT_TRUE(show("PLIK", produced));
    // The first suggestion is the working folder with the produced file's name, not the private
    // folder the file came from.
    EXPECT_EQ(suggestions, QStringList{dir.filePath(QStringLiteral("egzemplarzeraport.csv"))});
    EXPECT_EQ(contents(chosenPlace), QByteArray("a;b\r\n"));
    EXPECT_EQ(opened, QStringList{chosenPlace});
    // The folder of the chosen place is remembered, as an absolute path.
    EXPECT_EQ(ReportSaveFolder::shared().lastFolder(), QFileInfo(elsewhere.path()).absoluteFilePath());

    // The next one is offered the folder used last; not saving it opens the report as it came.
    suggestions.clear();
    opened.clear();
    chosenPlace.clear();
    EXPECT_TRUE(show("PLIK", produced));
    // The second suggestion uses the remembered folder with the same file name.
    EXPECT_EQ(suggestions, QStringList{QDir(ReportSaveFolder::shared().lastFolder()).filePath(QStringLiteral("egzemplarzeraport.csv"))});
    EXPECT_EQ(opened, QStringList{produced});

    // Never over the configuration or a program.
    write(dir.filePath(QStringLiteral("katalog.ini")), "[KATALOG1]\r\nip=10.0.0.1\r\n");
    // katalog.ini exists and uruchom.sh does not; both targets are refused, nothing is opened, and
    // neither file is written.
    for (const QString &name : {QStringLiteral("katalog.ini"), QStringLiteral("uruchom.sh")}) {
        recorder->texts.clear();
        opened.clear();
        chosenPlace = dir.filePath(name);
        EXPECT_FALSE(show("PLIK", produced)) << name.toStdString();
        EXPECT_EQ(recorder->texts,
                  QStringList{QStringLiteral("Zestawienie nie może zastąpić pliku konfiguracji ani programu: \"") + chosenPlace + u'"'});
        EXPECT_TRUE(opened.isEmpty());
    }
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("katalog.ini"))), QByteArray("[KATALOG1]\r\nip=10.0.0.1\r\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("uruchom.sh"))));
}

// A hostile server names "katalog.ini" as its "PLIK" report's file. The report comes into the
// program's private folder, the configuration in the working folder stays as it was, and saving
// over it is refused even when the user takes the suggested place.
TEST_F(ReportKindWindowsTest, AServerNamedReportFileNeverReplacesTheConfiguration)
{
    // The development server runs from the source tree and is told to name its "PLIK" report file
    // "katalog.ini".
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR),
                            {QStringLiteral("--report-file-pattern"), QStringLiteral("katalog.ini")});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    const QByteArray configuration = "[KATALOG1]\r\nnazwa=Mój katalog\r\nip=10.0.0.1\r\n";
    write(dir.filePath(QStringLiteral("katalog.ini")), configuration);

    vesk_files catalogue;
    vesk_files::OpenArguments arguments;
    arguments.address = QStringLiteral("127.0.0.1");
    arguments.port = server.port();
    catalogue.open(arguments);
    ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    // Login returns an empty string on success.
    ASSERT_EQ(catalogue.client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QString()), QString());
    const vesk_report *report = catalogue.reportByName(QStringLiteral("Eksport egzemplarzy"));
    ASSERT_NE(report, nullptr);
    // The report's options carry the server's file pattern, which workingFile then takes as the
    // file name.
    ASSERT_EQ(report->options, QStringLiteral("katalog.ini"));

    const ReportKinds::WorkingFile working = ReportKinds::workingFile(dir.path(), ReportKinds::Kind::File, report->options);
    ASSERT_TRUE(working.ok()) << working.error.toStdString();
    EXPECT_EQ(QFileInfo(working.path).absolutePath(), QFileInfo(ProgramPaths::privateFolder(dir.path())).absoluteFilePath());
    // The report runs for record "U8|" and writes the server's output to the path in the private
    // folder.
    ASSERT_TRUE(catalogue.client()->ReportList(report->id, QStringLiteral("U8|"), working.path, std::nullopt))
        << catalogue.client()->GetErrorText().toStdString();
    EXPECT_FALSE(contents(working.path).isEmpty());
    // The configuration of the same name in the working folder is left as it was written.
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("katalog.ini"))), configuration);

    QStringList opened;
    ReportKindWindows::setFileOpener([&](const QString &f) {
        opened << f;
        return true;
    });
    // The chooser accepts the suggested place, the working folder's katalog.ini, which must still
    // be refused.
    ReportKindWindows::setSaveChooser([](const QString &suggested, QWidget *) { return suggested; });
    EXPECT_FALSE(show("PLIK", working.path));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("katalog.ini"))), configuration);
    EXPECT_EQ(recorder->texts, QStringList{QStringLiteral("Zestawienie nie może zastąpić pliku konfiguracji ani programu: \"")
                                           + dir.filePath(QStringLiteral("katalog.ini")) + u'"'});
}
