// The table report's preview over an SRP file: pages, the page buttons, saving in every form,
// printing to a PDF file through the program's printer, and a printer that is not installed.
#include "support/MessageCapture.h"
#include "support/QtPrinters.h"

#include "reports/gui/ReportPrinters.h"
#include "reports/gui/TForm2.h"
#include "reports/gui/TableReports.h"
#include "reports/kinds/ReportSaveFolder.h"
#include "reports/table/tbl_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// 250 rows of 20 units under a 30-unit header and a 10-unit footer: three pages on screen.
QByteArray srpFile()
{
    // The report has a header with a title and a page number, and each row shows its number, its
    // title cut to 200 units and a bar code of the number. A footer line closes each page. Rows
    // follow as &field=value lines ending in CRLF.
    QByteArray text = "[REPORT 300]\r\n[HEADER 30]\r\nTEXT #Spis_egzemplarzy 0 0 BOLD\r\nTEXT #str._%P 300 0 RIGHT\r\n"
                      "[LINE 20]\r\nTEXT &nr 0 0\r\nTEXT &tyt 60 0 LIMIT 200\r\nBAR &nr 200 2 90 16\r\n"
                      "[FOOTER 10]\r\nH 0 5 300\r\n[END]\r\n";
    // Rows are numbered 1001 to 1250, and the CSV check further down expects the first of them.
    for (int i = 1; i <= 250; ++i)
        text += QByteArray("&nr=") + QByteArray::number(1000 + i) + "&tyt=Tytu\xB3 " + QByteArray::number(i) + "\r\n";
    return text;
}

// A file of the test's folder with these bytes; its name.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    // The QFile closes when it goes out of scope, so the bytes are on disk by the time the caller
    // opens the returned name.
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// Returns the first push button whose caption matches exactly, or nullptr. The tests call methods
// on the result right away.
QPushButton *button(QWidget &window, const QString &caption)
{
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Writes the sample report to report.tmp and opens it in a preview window with fixed geometry. The
// window is deleted when the Preview goes out of scope. QPointer turns null if the window is
// deleted elsewhere, and deleting a null pointer does nothing.
struct Preview {
    QTemporaryDir dir;
    ProgramSettings settings;
    QPointer<TForm2> window;

    Preview()
    {
        QFile file(dir.filePath(QStringLiteral("report.tmp")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(srpFile());
        // The file is closed before showReportFile reads it, so all of the report is flushed.
        file.close();
        settings.reportWindow = {10, 20, 640, 480, false};
        window = TableReports::showReportFile(QStringLiteral("Tabela egzemplarzy"), file.fileName(), QStringLiteral("Biblioteka Miejska"),
                                              settings, nullptr);
    }
    ~Preview() { delete window; }
};

} // namespace

TEST(TForm2Test, ShowsAPageAtATimeWithItsButtons)
{
    Preview p;
    ASSERT_TRUE(p.window);
    TForm2 &w = *p.window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tabela egzemplarzy"));
    EXPECT_EQ(w.geometry().size(), QSize(640, 480));
    // The shown page is 30 + 10 + 100 × 20 = 2040 units high, so 100 rows fit on a page and 250
    // rows take 100, 100 and 50, which is three pages.
    EXPECT_EQ(w.pageCount(), 3);
    EXPECT_EQ(w.shownPage().size(), QSize(300, 30 + 10 + 100 * 20));
    EXPECT_TRUE(button(w, QStringLiteral("Zapisz"))->isVisibleTo(&w));
    // On the first page both backward buttons are disabled, and ">>" is enabled.
    EXPECT_FALSE(button(w, QStringLiteral("|<"))->isEnabled());
    EXPECT_FALSE(button(w, QStringLiteral("<<"))->isEnabled());
    EXPECT_TRUE(button(w, QStringLiteral(">>"))->isEnabled());
    // ">|" jumps to the last page, and page indexes start at 0, so the last of three is 2.
    button(w, QStringLiteral(">|"))->click();
    EXPECT_EQ(w.pageIndex(), 2);
    EXPECT_FALSE(button(w, QStringLiteral(">>"))->isEnabled());
    EXPECT_TRUE(button(w, QStringLiteral("<<"))->isEnabled());
    button(w, QStringLiteral("<<"))->click();
    EXPECT_EQ(w.pageIndex(), 1);
    // The header's ink: the title in black at the top left, white where nothing is drawn.
    const QImage page = w.shownPage();
    bool ink = false;
    // Scans the top-left 60 × 16 pixels for any pixel darker than grey 100, where the bold title
    // is drawn.
    for (int x = 0; x < 60 && !ink; ++x)
        for (int y = 0; y < 16 && !ink; ++y)
            ink = qGray(page.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
    // (150, 25) lies inside the 30-unit header, between the title on the left and the page number
    // on the right, and must be pure white.
    EXPECT_EQ(page.pixel(150, 25), qRgb(255, 255, 255));
}

TEST(TForm2Test, SavesInEveryForm)
{
    Preview p;
    ASSERT_TRUE(p.window);
    TForm2 &w = *p.window;
    // names below lines up with these filters by index, and the index of the filter picks the save
    // form.
    EXPECT_EQ(w.saveFilters(), (QStringList{QStringLiteral("Mapę bitową (BMP)|*.bmp"), QStringLiteral("Zestawienie VESK (SRP)|*.srp"),
                                            QStringLiteral("Tabela tekstowa (CSV)|*.csv"), QStringLiteral("Tekst separowany tabulacja|*.txt"),
                                            QStringLiteral("Dokument PDF|*.pdf")}));
    QTemporaryDir out;
    const QStringList names{QStringLiteral("r.bmp"), QStringLiteral("r.srp"), QStringLiteral("r.csv"), QStringLiteral("r.txt"), QStringLiteral("r.pdf")};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE(w.saveAs(out.filePath(names[i]), w.saveFilters()[i])) << names[i].toStdString();
    // The bitmap holds the page as shown, at the same size.
    EXPECT_EQ(QImage(out.filePath(QStringLiteral("r.bmp"))).size(), w.shownPage().size());
    QFile srp(out.filePath(QStringLiteral("r.srp")));
    ASSERT_TRUE(srp.open(QIODevice::ReadOnly));
    // Saving as SRP gives back the input file byte for byte.
    EXPECT_EQ(srp.readAll(), srpFile());
    QFile csv(out.filePath(QStringLiteral("r.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The CSV has a line of field names joined by semicolons, then quoted values, with CRLF line
    // ends.
    EXPECT_TRUE(csv.readAll().startsWith("nr;tyt\r\n\"1001\";\"Tytu\xB3 1\"\r\n"));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {out.filePath(QStringLiteral("r.pdf"))});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString about = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(about.contains(QRegularExpression(QStringLiteral("Title: +Tabela egzemplarzy\n")))) << about.toStdString();
    // On A4 the 300 units fill 190 mm, so 19 rows of 20 units fit a page: 250 rows take 14 pages.
    EXPECT_TRUE(about.contains(QRegularExpression(QStringLiteral("Pages: +14\n")))) << about.toStdString();

    MessageCapture messages;
    // Saving into a folder that does not exist fails and shows exactly one message.
    EXPECT_FALSE(w.saveAs(out.filePath(QStringLiteral("brak/r.csv")), w.saveFilters()[2]));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Błąd zapisywania pliku")});
}

// "Zapisz" starts in the working folder, then where a report was saved last; the filter chosen
// picks the form.
TEST(TForm2Test, SaveStartsInTheWorkingFolderThenInTheLastOne)
{
    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    QDir(folders.path()).mkpath(QStringLiteral("praca"));
    QDir(folders.path()).mkpath(QStringLiteral("wydruki"));
    // The shared save folder is reset before and after the test so it neither sees nor leaves a
    // folder from another test.
    ReportSaveFolder::shared() = ReportSaveFolder();
    Preview p;
    ASSERT_TRUE(p.window);
    ReportSaveFolder::shared().setWorkingFolder(folders.filePath(QStringLiteral("praca")));
    QStringList starts;
    // askSaveFile is replaced so no dialog opens. It records the start path and always chooses
    // wydruki/tabela.csv with filter index 2, which is CSV.
    p.window->askSaveFile = [&](QWidget *, const QString &start, const QStringList &filters) {
        starts << start;
        EXPECT_EQ(filters, p.window->saveFilters());
        return std::optional<TForm2::SaveChoice>({folders.filePath(QStringLiteral("wydruki/tabela.csv")), 2});
    };
    p.window->save();
    p.window->save();
    // The first start is the working folder with the default name "raport", and the second is the
    // folder of the file just saved.
    EXPECT_EQ(starts, (QStringList{folders.filePath(QStringLiteral("praca/raport")), folders.filePath(QStringLiteral("wydruki/raport"))}));
    QFile csv(folders.filePath(QStringLiteral("wydruki/tabela.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().startsWith("nr;tyt\r\n"));
    ReportSaveFolder::shared() = ReportSaveFolder();
}

// A report without rows says so instead of opening nothing.
TEST(TForm2Test, AReportWithoutRowsSaysItIsEmpty)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("report.tmp"), "[REPORT 300]\r\n[LINE 20]\r\nTEXT &nr 0 0\r\n[END]\r\n");
    ProgramSettings settings;
    MessageCapture messages;
    // A report without data rows opens no window and shows one message.
    EXPECT_EQ(TableReports::showReportFile(QStringLiteral("Tabela"), file, QString(), settings, nullptr), nullptr);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Zestawienie jest puste")});
}

TEST(TForm2Test, PrintsThroughTheProgramsPrinterWithThePageNote)
{
    Preview p;
    ASSERT_TRUE(p.window);
    QTemporaryDir out;
    // The program's shared printer is pointed at a PDF file for this print and set back to native
    // output afterwards.
    QPrinter &printer = ReportPrinters::instance().printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("printed.pdf")));
    // With 2 and 2 as the range, only the second page is printed. Its text carries "str. 2" and
    // the third argument given to showReportFile, and it has no "str. 1" line.
    ASSERT_TRUE(ReportPrinters::instance().print(p.window->report(), 2, 2));
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {out.filePath(QStringLiteral("printed.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Biblioteka Miejska")));
    EXPECT_TRUE(printed.contains(QStringLiteral("str. 2")));
    EXPECT_FALSE(printed.contains(QStringLiteral("str. 1\n")));
    // Printing leaves the preview at its own scale.
    EXPECT_EQ(p.window->report().scale, 1);
}

TEST(TForm2Test, APrinterThatIsNotInstalledIsNamed)
{
    QTemporaryDir dir;
    // The description file has a single-line section that prints field &a, and the QFile is only
    // used for its name.
    const QFile description(writeFile(dir, QStringLiteral("kwit"), "[REPORT 100]\r\n[LINE 10]\r\nTEXT &a 0 0\r\n[END]\r\n"));
    MessageCapture messages;
    // A printer name that is not installed makes printing fail with a message naming that printer.
    EXPECT_FALSE(TableReports::printTableReport(QStringLiteral("rewers"), description.fileName(), {QStringLiteral("&a=1")}, QString(),
                                                QStringLiteral("Nie ma takiej"), QString()));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("W systemie brak drukarki \"Nie ma takiej\"")});
    messages.clear();
    // When both the description file and the printer are missing, only the file is named, with its
    // full path.
    EXPECT_FALSE(TableReports::printTableReport(QStringLiteral("rewers"), dir.filePath(QStringLiteral("brak")), {QStringLiteral("&a=1")},
                                                QString(), QStringLiteral("Nie ma takiej"), QString()));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Brak pliku: ") + dir.filePath(QStringLiteral("brak"))});
    // No rows: nothing is done.
    messages.clear();
    // An empty list of rows returns false and shows no message, even for a printer "x" that does
    // not exist.
    EXPECT_FALSE(TableReports::printTableReport(QStringLiteral("rewers"), description.fileName(), {}, QString(), QStringLiteral("x"), QString()));
    EXPECT_TRUE(messages.texts().isEmpty());
}
