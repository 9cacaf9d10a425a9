// Table reports made by "katalog-tool report" as users run it, read back by outside programs:
// pdftotext and pdfinfo for where texts stand and how the pages go, zbarimg for the bar codes,
// Python's csv module for the CSV table, and the page picture saved as BMP.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kProcessMilliseconds = 30000;

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs a program to its end, for at most kProcessMilliseconds.
ProgramRun runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    ProgramRun run;
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(kProcessMilliseconds))
        return run;
    if (!process.waitForFinished(kProcessMilliseconds)) {
        process.kill();
        process.waitForFinished(kProcessMilliseconds);
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The tool with a runtime folder of its own, as a desktop session gives it, so that its standard
// error holds nothing but its own messages.
ProgramRun katalogTool(const QStringList &arguments)
{
    static QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    return runProgram(QStringLiteral(KATALOG_TOOL_PATH), QStringList{QStringLiteral("report")} + arguments, environment);
}

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool haveTools(std::initializer_list<const char *> programs, QString *missing)
{
    for (const char *program : programs)
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            *missing = QString::fromLatin1(program);
            return false;
        }
    return true;
}

constexpr double kPointsPerMillimetre = 72 / 25.4;

struct Word {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PdfPage {
    double width = 0, height = 0;
    QList<Word> words;

    QStringList texts() const
    {
        QStringList list;
        for (const Word &word : words)
            list << word.text;
        return list;
    }
    // The first word with this text; a word with an empty text when there is none.
    Word find(const QString &text) const
    {
        for (const Word &word : words)
            if (word.text == text)
                return word;
        return {};
    }
};

// The words of every page with their boxes in points (origin top left), as pdftotext sees them.
std::optional<QList<PdfPage>> pdfWords(const QString &pdf)
{
    const ProgramRun run = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    if (!run.finished || run.exitCode != 0)
        return std::nullopt;
    QList<PdfPage> pages;
    QXmlStreamReader xml(run.out);
    auto number = [&](const char *name) { return xml.attributes().value(QLatin1String(name)).toDouble(); };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.append(PdfPage{number("width"), number("height"), {}});
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            Word word{{}, number("xMin"), number("yMin"), number("xMax"), number("yMax")};
            word.text = xml.readElementText();
            pages.last().words.append(word);
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return pages;
}

// The number of pages and the page size in points that pdfinfo reports.
struct PdfInfo {
    int pages = 0;
    double width = 0, height = 0;
};

std::optional<PdfInfo> pdfInfo(const QString &pdf)
{
    const ProgramRun run = runProgram(QStringLiteral("pdfinfo"), {pdf});
    if (!run.finished || run.exitCode != 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(run.out);
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                             QRegularExpression::MultilineOption).match(text);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                                            QRegularExpression::MultilineOption).match(text);
    if (!pages.hasMatch() || !size.hasMatch())
        return std::nullopt;
    return PdfInfo{pages.captured(1).toInt(), size.captured(1).toDouble(), size.captured(2).toDouble()};
}

// A description in Windows-1250, as the server's files are, with margins of 20, 10 and 15 mm:
//   [HEADER 40]  TEXT #Wykaz_nabytków_Łódź 0 0
//   [LINE 30]    TEXT &inw 10 0 / TEXT #_obok + + / TEXT &cena 300 0 RIGHT / TEXT &tytul 320 0 LIMIT 150
//   [FOOTER 20]  TEXT #Strona_%P 0 0
const QString kPositions = QStringLiteral(KATALOG_SOURCE_DIR "/tests/data/reports/render/pozycje.txt");

TEST(ReportToolPdf, TextsStandWhereTheScaleAndTheMarginsPutThem)
{
    QString missing;
    if (!haveTools({"pdftotext", "pdfinfo"}, &missing))
        GTEST_SKIP() << missing.toStdString() << " is not installed (poppler-utils)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rows = dir.filePath(QStringLiteral("wiersze.txt"));
    ASSERT_TRUE(writeFile(rows, "&inw=100001&cena=12,50&tytul=Pan Tadeusz czyli ostatni zajazd na Litwie\n"
                                "&inw=100002&cena=7,00&tytul=Lalka\n"));
    const QString pdf = dir.filePath(QStringLiteral("pozycje.pdf"));
    const ProgramRun run = katalogTool({kPositions, rows, QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    const std::optional<PdfInfo> info = pdfInfo(pdf);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->pages, 1);
    EXPECT_NEAR(info->width, 595, 1); // A4 portrait
    EXPECT_NEAR(info->height, 842, 1);
    const std::optional<QList<PdfPage>> pages = pdfWords(pdf);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), 1);
    const PdfPage &page = pages->first();

    // "FULL": the 500 units fill the width between the margins; one unit is `s` points.
    const double left = 20 * kPointsPerMillimetre;
    const double top = 15 * kPointsPerMillimetre;
    const double s = (page.width - left - 10 * kPointsPerMillimetre) / 500;
    const double fontHeight = 16 * s;
    // Word boxes start where the text is put; the top of a box is the font's ascent above the
    // baseline, which pdftotext takes from the font file and Qt from its metrics: both agree to a
    // fraction of a point. A point is about four pixels at 300 dpi.
    const double xTolerance = 1.0;
    const double yTolerance = 1.0;
    auto expectAt = [&](const QString &text, double x, double y) {
        const Word word = page.find(text);
        ASSERT_FALSE(word.text.isEmpty()) << text.toStdString() << " not found in " << page.texts().join(u' ').toStdString();
        EXPECT_NEAR(word.xMin, x, xTolerance) << text.toStdString();
        EXPECT_NEAR(word.yMin, y, yTolerance) << text.toStdString();
    };
    auto expectEndingAt = [&](const QString &text, double x, double y) {
        const Word word = page.find(text);
        ASSERT_FALSE(word.text.isEmpty()) << text.toStdString() << " not found";
        EXPECT_NEAR(word.xMax, x, xTolerance) << text.toStdString();
        EXPECT_NEAR(word.yMin, y, yTolerance) << text.toStdString();
    };

    // The header, its Polish letters read from Windows-1250.
    expectAt(QStringLiteral("Wykaz"), left, top);
    EXPECT_TRUE(page.texts().contains(QStringLiteral("nabytków")));
    EXPECT_TRUE(page.texts().contains(QStringLiteral("Łódź")));
    // Rows at header + (n − 1) × line height; RIGHT ends the text at x.
    expectAt(QStringLiteral("100001"), left + 10 * s, top + 40 * s);
    expectEndingAt(QStringLiteral("12,50"), left + 300 * s, top + 40 * s);
    expectAt(QStringLiteral("100002"), left + 10 * s, top + 70 * s);
    expectEndingAt(QStringLiteral("7,00"), left + 300 * s, top + 70 * s);
    // "+ +" continues after the number on its line: a blank, then "obok".
    for (const QString &number : {QStringLiteral("100001"), QStringLiteral("100002")}) {
        const Word before = page.find(number);
        const auto next = std::find_if(page.words.begin(), page.words.end(), [&](const Word &w) {
            return w.text == QLatin1String("obok") && qAbs(w.yMin - before.yMin) < 0.5;
        });
        ASSERT_NE(next, page.words.end()) << number.toStdString();
        EXPECT_GT(next->xMin, before.xMax);
        EXPECT_LT(next->xMin, before.xMax + 0.5 * fontHeight);
    }
    // LIMIT 150 shortens the long title to a prefix and "..." inside 150 units; the short one stays.
    QList<Word> title;
    for (const Word &word : page.words)
        if (qAbs(word.yMin - page.find(QStringLiteral("100001")).yMin) < 0.5 && word.xMin > left + 310 * s)
            title << word;
    ASSERT_FALSE(title.isEmpty());
    EXPECT_NEAR(title.first().xMin, left + 320 * s, xTolerance);
    EXPECT_EQ(title.first().text, QStringLiteral("Pan"));
    EXPECT_TRUE(title.last().text.endsWith(QStringLiteral("..."))) << title.last().text.toStdString();
    EXPECT_LE(title.last().xMax, left + 470 * s + xTolerance);
    EXPECT_FALSE(page.texts().contains(QStringLiteral("Litwie")));
    expectAt(QStringLiteral("Lalka"), left + 320 * s, top + 70 * s);
    EXPECT_FALSE(page.find(QStringLiteral("Lalka")).text.endsWith(QStringLiteral("...")));
    // The footer follows the last row of the page.
    expectAt(QStringLiteral("Strona"), left, top + 100 * s);
}

TEST(ReportToolPdf, ConstRowsGroupsPageConditionsAndLandscapePages)
{
    QString missing;
    if (!haveTools({"pdftotext", "pdfinfo"}, &missing))
        GTEST_SKIP() << missing.toStdString() << " is not installed (poppler-utils)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString description = dir.filePath(QStringLiteral("strony.txt"));
    ASSERT_TRUE(writeFile(description, "[REPORT 700 ALIGN= CONST 3 ORIENTATION= LANDSCAPE]\n"
                                       "[HEADER 30]\n"
                                       "TEXT #PIERWSZA 0 0 FIRST\n"
                                       "TEXT #DALSZA 200 0 NOFIRST\n"
                                       "[LINE 20]\n"
                                       "TEXT &n 0 0\n"
                                       "[FOOTER 30]\n"
                                       "TEXT #OSTATNIA 0 0 LAST\n"
                                       "TEXT #NIEOSTATNIA 200 0 NOLAST\n"
                                       "TEXT #Strona_%P 400 0\n"
                                       "[END]\n"));
    // Seven rows; the second ends the first group, so the second group starts on a new page 1.
    const QString rows = dir.filePath(QStringLiteral("wiersze.txt"));
    ASSERT_TRUE(writeFile(rows, "&n=wiersz1\n*&n=wiersz2\n&n=wiersz3\n&n=wiersz4\n&n=wiersz5\n&n=wiersz6\n&n=wiersz7\n"));
    const QString pdf = dir.filePath(QStringLiteral("strony.pdf"));
    const ProgramRun run = katalogTool({description, rows, QStringLiteral("--pdf"), pdf, QStringLiteral("--title"), QStringLiteral("Strony")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const std::optional<PdfInfo> info = pdfInfo(pdf);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->pages, 3);
    EXPECT_NEAR(info->width, 842, 1); // A4 landscape
    EXPECT_NEAR(info->height, 595, 1);

    const std::optional<QList<PdfPage>> pages = pdfWords(pdf);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), 3);
    const struct {
        QStringList shown;
        QStringList absent;
    } expected[] = {
        // group 1, page 1: first and last
        {{u"PIERWSZA"_s, u"wiersz1"_s, u"wiersz2"_s, u"OSTATNIA"_s, u"Strona"_s, u"1"_s},
         {u"DALSZA"_s, u"NIEOSTATNIA"_s, u"wiersz3"_s}},
        // group 2, page 1: first, three rows, more to come
        {{u"PIERWSZA"_s, u"wiersz3"_s, u"wiersz4"_s, u"wiersz5"_s, u"NIEOSTATNIA"_s, u"Strona"_s, u"1"_s},
         {u"DALSZA"_s, u"OSTATNIA"_s, u"wiersz2"_s, u"wiersz6"_s}},
        // group 2, page 2: the rest, last
        {{u"DALSZA"_s, u"wiersz6"_s, u"wiersz7"_s, u"OSTATNIA"_s, u"Strona"_s, u"2"_s},
         {u"PIERWSZA"_s, u"NIEOSTATNIA"_s, u"wiersz5"_s, u"1"_s}},
    };
    for (int p = 0; p < 3; ++p) {
        const QStringList texts = (*pages)[p].texts();
        for (const QString &text : expected[p].shown)
            EXPECT_TRUE(texts.contains(text)) << "page " << p + 1 << ": " << text.toStdString() << " missing from "
                                              << texts.join(u' ').toStdString();
        for (const QString &text : expected[p].absent)
            EXPECT_FALSE(texts.contains(text)) << "page " << p + 1 << ": " << text.toStdString();
    }
}

TEST(ReportToolPdf, BarCodesReadBackWithZbar)
{
    QString missing;
    if (!haveTools({"pdftoppm", "zbarimg"}, &missing))
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString description = dir.filePath(QStringLiteral("kody.txt"));
    ASSERT_TRUE(writeFile(description, "[REPORT 500]\n"
                                       "[LINE 350]\n"
                                       "BAR &i 20 0 300 60\n"
                                       "BAR &c 20 110 400 60 MODE= 4\n"
                                       "BAR &e 20 220 300 80 MODE= 15\n"
                                       "[END]\n"));
    const QString rows = dir.filePath(QStringLiteral("wiersze.txt"));
    ASSERT_TRUE(writeFile(rows, "&i=123&c=KATALOG-7&e=590123412345\n"
                                "&i=12345678&c=A1 B2&e=4006381333931\n"));
    const QString pdf = dir.filePath(QStringLiteral("kody.pdf"));
    const ProgramRun run = katalogTool({description, rows, QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QString prefix = dir.filePath(QStringLiteral("strona"));
    const ProgramRun raster = runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                               QStringLiteral("-png"), pdf, prefix});
    ASSERT_TRUE(raster.finished && raster.exitCode == 0) << raster.err.toStdString();
    QStringList images;
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("strona*.png")}, QDir::Files, QDir::Name))
        images << dir.filePath(name);
    ASSERT_FALSE(images.isEmpty());
    // zbar reads Interleaved 2 of 5 only from 6 characters on unless told otherwise.
    const ProgramRun scan = runProgram(QStringLiteral("zbarimg"), QStringList{QStringLiteral("-q"), QStringLiteral("--nodbus"), QStringLiteral("-Si25.min-length=4")} + images);
    ASSERT_TRUE(scan.finished);
    QStringList read = QString::fromUtf8(scan.out).split(u'\n', Qt::SkipEmptyParts);
    read.sort();
    QStringList expected{u"I2/5:0123"_s,          // the report's own painter: "123" gets a "0" in front
                         u"I2/5:12345678"_s,
                         u"CODE-39:KATALOG-7"_s,  // MODE= 4
                         u"CODE-39:A1 B2"_s,
                         u"EAN-13:5901234123457"_s, // MODE= 15 adds the check digit
                         u"EAN-13:4006381333931"_s};
    expected.sort();
    EXPECT_EQ(read, expected) << scan.err.toStdString();
}

// The layout of one of the demo catalogue's table reports (4 the copies table, 6 the copy cards,
// 7 the labels), written by the development server's own code in Windows-1250.
bool writeDemoLayout(int report, const QString &fileName)
{
    const ProgramRun run = runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys\nsys.path.insert(0, sys.argv[1])\n"
                        "from vesk.catalogue.table_reports import LAYOUTS\n"
                        "open(sys.argv[3], 'wb').write(''.join(l + '\\r\\n' for l in LAYOUTS[int(sys.argv[2])]).encode('cp1250'))\n"),
         QStringLiteral(KATALOG_SOURCE_DIR "/devserver"), QString::number(report), fileName});
    return run.finished && run.exitCode == 0 && QFile::exists(fileName);
}

// The tool as a user runs it where no printing system or message bus answers: making a PDF must
// not ask either, so its error output stays empty.
ProgramRun katalogToolAlone(const QStringList &arguments)
{
    static QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("CUPS_SERVER"), runtime.filePath(QStringLiteral("no-cups.sock")));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), u"unix:path="_s + runtime.filePath(QStringLiteral("no-bus")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), u"unix:path="_s + runtime.filePath(QStringLiteral("no-bus")));
    return runProgram(QStringLiteral(KATALOG_TOOL_PATH), QStringList{QStringLiteral("report")} + arguments, environment);
}

// Pages of a PDF rendered as pdftoppm renders them for printing, 300 dots an inch, whole.
QStringList renderPages(const QString &pdf, const QString &prefix)
{
    const ProgramRun raster = runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                               QStringLiteral("-png"), pdf, prefix});
    if (!raster.finished || raster.exitCode != 0)
        return {};
    const QFileInfo info(prefix);
    QStringList images;
    for (const QString &name : QDir(info.absolutePath()).entryList({info.fileName() + u"*.png"_s}, QDir::Files, QDir::Name))
        images << info.absoluteDir().filePath(name);
    return images;
}

// What zbarimg reads from a page picture, sorted.
QStringList scanned(const QString &image)
{
    const ProgramRun scan = runProgram(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--nodbus"), image});
    QStringList read = QString::fromUtf8(scan.out).split(u'\n', Qt::SkipEmptyParts);
    read.sort();
    return read;
}

// The first and the last dark column of a row of a page picture, -1 when the row is white.
std::pair<int, int> darkColumns(const QImage &page, int y)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

constexpr double kDotsPerMillimetre = 300 / 25.4;

// A demo catalogue's table report printed to PDF by the tool from rows written here, and its pages
// rendered whole at 300 dpi: what the library prints.
class DemoReportPdf : public testing::Test
{
protected:
    void SetUp() override
    {
        QString missing;
        if (!haveTools({"pdftoppm", "zbarimg", "python3"}, &missing))
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        ASSERT_TRUE(dir.isValid());
    }
    // The pictures of the pages; empty (with the failure told) when the tool did not make a PDF
    // or wrote anything on its error output.
    QStringList print(int report, const QByteArray &rows)
    {
        const QString description = dir.filePath(QStringLiteral("opis%1.txt").arg(report));
        const QString rowsFile = dir.filePath(QStringLiteral("wiersze%1.txt").arg(report));
        const QString pdf = dir.filePath(QStringLiteral("wydruk%1.pdf").arg(report));
        if (!writeDemoLayout(report, description) || !writeFile(rowsFile, rows)) {
            ADD_FAILURE() << "the layout of report " << report << " or its rows were not written";
            return {};
        }
        const ProgramRun run = katalogToolAlone({description, rowsFile, QStringLiteral("--pdf"), pdf});
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.err.toStdString();
        EXPECT_EQ(run.err.toStdString(), "");
        return renderPages(pdf, dir.filePath(QStringLiteral("strona%1-").arg(report)));
    }

    QTemporaryDir dir;
};

// The demo's copies table: codes in cells between vertical lines, an odd number among them. Every
// code is read from the page as printed, and the table stands between the description's margins
// (20 mm left, 10 mm right), not the defaults.
TEST_F(DemoReportPdf, TheCopiesTableScansFromThePageBetweenItsMargins)
{
    QByteArray rows;
    const char *codes[] = {"20000001", "20000008", "12345", "20000031", "30000902"};
    int n = 0;
    for (const char *code : codes) {
        ++n;
        rows += "&egz=" + QByteArray(code) + "&syg=QA76.73.P22 W35 2000&lok=Czytelnia&tyt=Programming Perl, tom " + QByteArray::number(n)
                + "&lp=" + QByteArray::number(n) + "&kod=" + QByteArray(code) + "&bez_syg=&razem=5&zsyg=100&zakres=\n";
    }
    const QStringList pages = print(4, rows);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(scanned(pages.first()),
              (QStringList{u"I2/5:012345"_s, u"I2/5:20000001"_s, u"I2/5:20000008"_s, u"I2/5:20000031"_s, u"I2/5:30000902"_s}));
    // The header's boxes run from the left margin to the right one.
    const QImage page(pages.first());
    ASSERT_FALSE(page.isNull());
    const double top = 15 * kDotsPerMillimetre;
    const double unit = (210 - 20 - 10) * kDotsPerMillimetre / 760;
    const auto [left, right] = darkColumns(page, int(top + 90 * unit));
    EXPECT_NEAR(left, 20 * kDotsPerMillimetre, 4);
    EXPECT_NEAR(right, (210 - 10) * kDotsPerMillimetre, 4);
}

// The demo's labels are 50 mm wide, one a page, 3 mm from the page's left edge; their three codes
// (Interleaved 2 of 5, EAN-8 and Code 128 C side by side) read from the page.
TEST_F(DemoReportPdf, LabelsAreTheirWidthAndTheirCodesScan)
{
    const QStringList pages = print(7, "&egz=20000008&syg=QA76.73.P22 W35 2000&tyt=Programming Perl&kod=20000008&ean8=2000008\n"
                                       "&egz=12345&syg=PN1998&tyt=3 Filme&kod=12345&ean8=2000035\n");
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(scanned(pages[0]), (QStringList{u"CODE-128:20000008"_s, u"EAN-8:20000080"_s, u"I2/5:20000008"_s}));
    EXPECT_EQ(scanned(pages[1]), (QStringList{u"CODE-128:012345"_s, u"EAN-8:20000356"_s, u"I2/5:012345"_s}));
    // The frame (BOX 0 0 400 250) is the label: 50 mm wide from the 3 mm margin, at any height
    // through it.
    const QImage page(pages[0]);
    ASSERT_FALSE(page.isNull());
    const double unit = 50 * kDotsPerMillimetre / 400;
    for (const double y : {20.0, 125.0, 245.0}) {
        const auto [left, right] = darkColumns(page, int(3 * kDotsPerMillimetre + y * unit));
        EXPECT_NEAR(left, 3 * kDotsPerMillimetre, 3) << y;
        EXPECT_NEAR(right - left, 50 * kDotsPerMillimetre, 4) << y;
    }
    EXPECT_EQ(darkColumns(page, int(3 * kDotsPerMillimetre + 260 * unit)).first, -1); // nothing under the label
}

// The demo's copy cards: the record's Code 39 stands between the card's vertical rule and its
// frame, and reads from the page as printed with the Code 128 and EAN-13 codes beside it.
TEST_F(DemoReportPdf, CopyCardsCodesScanFromThePage)
{
    const QStringList pages = print(6, "&egz=20000008&syg=QA76.73.P22 W35 2000&lok=Czytelnia&rek=U8&tyt=Programming Perl&aut=Wall, Larry"
                                       "&wyd=Sebastopol 2000&has=Perl&uw=&isbn=0596000278&ean=978059600027&ile=2\n"
                                       "*&egz=20000009&syg=QA76.73.P22 W35 2000&lok=Magazyn&rek=U19&tyt=Programming Perl&aut=Wall, Larry"
                                       "&wyd=Sebastopol 2000&has=&uw=&isbn=&ean=&ile=2\n");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(scanned(pages.first()), (QStringList{u"CODE-128:20000008"_s, u"CODE-128:20000009"_s, u"CODE-39:U19"_s,
                                                   u"CODE-39:U8"_s, u"EAN-13:9780596000271"_s}));
}

TEST(ReportToolCsv, PythonsCsvModuleReadsHeadingAndRows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString description = dir.filePath(QStringLiteral("tabela.txt"));
    ASSERT_TRUE(writeFile(description, "[REPORT 300]\n"
                                       "[HEADER 20]\n"
                                       "TEXT &naglowek 0 0\n"
                                       "[LINE 20]\n"
                                       "TEXT &inw 0 0\n"
                                       "TEXT &tytul#_/_&uwagi 50 0\n"
                                       "BOX 0 0 300 20\n"
                                       "TEXT &inw 250 0 RIGHT\n"
                                       "[END]\n"));
    // The rows file is UTF-8; a literal "&" travels as ESC "1".
    const QString rows = dir.filePath(QStringLiteral("wiersze.txt"));
    ASSERT_TRUE(writeFile(rows, "&inw=1&tytul=Kot \x1b" "1 pies&uwagi=\"Dobry\" stan; zażółć gęślą jaźń\n"
                                "&inw=2&tytul=ŁÓDŹ\n"));
    const QString csv = dir.filePath(QStringLiteral("tabela.csv"));
    const ProgramRun run = katalogTool({description, rows, QStringLiteral("--csv"), csv});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(readFile(csv).endsWith("\r\n"));

    const ProgramRun python = runProgram(QStringLiteral("python3"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("import csv, json, sys\n"
                                                  "with open(sys.argv[1], encoding='cp1250', newline='') as f:\n"
                                                  "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                                   csv});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QJsonArray table = QJsonDocument::fromJson(python.out).array();
    const QJsonArray expected{
        QJsonArray{u"inw"_s, u"tytul"_s, u"uwagi"_s, u"inw"_s}, // the line section's names, in order, repeats kept
        QJsonArray{u"1"_s, u"Kot & pies"_s, u"'Dobry' stan; zażółć gęślą jaźń"_s, u"1"_s},
        QJsonArray{u"2"_s, u"ŁÓDŹ"_s, u""_s, u"2"_s},
    };
    EXPECT_EQ(table, expected) << python.out.toStdString();
}

TEST(ReportToolBmp, APageHasThePagesSizeAndIsWhiteWhereNothingIsDrawn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Header 30 with a line at 10, rows of 20 each with a box 50 × 10 at (10, 5), footer 10 with a
    // line at 5; three rows, two a page.
    const QString description = dir.filePath(QStringLiteral("obraz.txt"));
    const QByteArray sections = "[HEADER 30]\nH 0 10 300\n[LINE 20]\nBOX 10 5 50 10\n[FOOTER 10]\nH 0 5 300\n[END]\n";
    ASSERT_TRUE(writeFile(description, "[REPORT 300 ALIGN= CONST 2]\n" + sections));
    const QString rows = dir.filePath(QStringLiteral("wiersze.txt"));
    ASSERT_TRUE(writeFile(rows, "&a=1\n&a=2\n&a=3\n"));

    QImage pages[2];
    for (int p = 0; p < 2; ++p) {
        const QString bmp = dir.filePath(QStringLiteral("strona%1.bmp").arg(p + 1));
        const ProgramRun run = katalogTool({description, rows, QStringLiteral("--bmp"), bmp, QStringLiteral("--page"), QString::number(p + 1)});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(readFile(bmp).startsWith("BM"));
        pages[p] = QImage(bmp, "BMP");
        ASSERT_FALSE(pages[p].isNull());
        // The page is the report's width and header + footer + 2 rows × 20 high, whatever it holds.
        EXPECT_EQ(pages[p].size(), QSize(300, 30 + 10 + 2 * 20));
    }
    // Page 2 holds row 3 only: its box at 30 + 5, the footer's line at 50 + 5, white below.
    const QImage &second = pages[1];
    auto black = [](const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    const QList<QRect> drawn{QRect(0, 9, 300, 3), QRect(9, 34, 53, 13), QRect(0, 54, 300, 3)};
    int stray = 0;
    for (int y = 0; y < second.height(); ++y)
        for (int x = 0; x < second.width(); ++x) {
            const bool white = second.pixel(x, y) == qRgb(255, 255, 255);
            const bool inside = std::any_of(drawn.begin(), drawn.end(), [&](const QRect &r) { return r.contains(x, y); });
            if (!white && !inside)
                ++stray;
        }
    EXPECT_EQ(stray, 0);
    EXPECT_TRUE(black(second, 150, 10));
    EXPECT_TRUE(black(second, 10, 40));
    EXPECT_TRUE(black(second, 35, 35));
    EXPECT_FALSE(black(second, 35, 40)); // inside the box
    EXPECT_TRUE(black(second, 150, 55));
    // Page 1 has a second box where page 2 has its footer line, and its footer at 70 + 5.
    EXPECT_TRUE(black(pages[0], 10, 60));
    EXPECT_FALSE(black(second, 10, 60));
    EXPECT_TRUE(black(pages[0], 150, 75));

    // "FULL" puts every row (up to 100) on the one screen page: there is no page 2.
    ASSERT_TRUE(writeFile(description, "[REPORT 300]\n" + sections));
    const QString full = dir.filePath(QStringLiteral("full.bmp"));
    const ProgramRun one = katalogTool({description, rows, QStringLiteral("--bmp"), full});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_EQ(QImage(full, "BMP").size(), QSize(300, 30 + 10 + 3 * 20));
    const ProgramRun two = katalogTool({description, rows, QStringLiteral("--bmp"), full, QStringLiteral("--page"), QStringLiteral("2")});
    EXPECT_EQ(two.exitCode, 1);
    EXPECT_EQ(two.err.toStdString(), "Zestawienie ma stron: 1\n");
}

TEST(ReportToolErrors, MessagesExitCodesAndWhatIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rows = dir.filePath(QStringLiteral("wiersze.txt"));
    ASSERT_TRUE(writeFile(rows, "&a=1\n"));
    const QString empty = dir.filePath(QStringLiteral("puste.txt"));
    ASSERT_TRUE(writeFile(empty, ""));
    const QString good = dir.filePath(QStringLiteral("dobry.txt"));
    ASSERT_TRUE(writeFile(good, "[LINE 10]\nTEXT &a 0 0\n[END]\n"));
    // The line section ends at "[KONIEC]", which is not "[END]": reported, and the report still made.
    const QString noEnd = dir.filePath(QStringLiteral("bez-end.txt"));
    ASSERT_TRUE(writeFile(noEnd, "[LINE 10]\nTEXT &a 0 0\n[KONIEC]\n"));
    const QString noWord = dir.filePath(QStringLiteral("bez-slowa.txt"));
    ASSERT_TRUE(writeFile(noWord, "[LINE 10]\nTEXT &a 10\n[END]\n"));
    const QString missing = dir.filePath(QStringLiteral("brak.txt"));

    const struct {
        QString description;
        QString rows;
        const char *form;
        QString err;
        bool written;
        QByteArray contents; // when written and not empty
    } cases[] = {
        {missing, rows, "--csv", u"Brak pliku: "_s + missing + u"\n"_s, false, {}},
        {noEnd, rows, "--csv", u"Błąd opisu zestawienia (spodziewane [END])\n"_s, true, "a\r\n\"1\"\r\n"},
        {noEnd, rows, "--pdf", u"Błąd opisu zestawienia (spodziewane [END])\n"_s, true, {}},
        {noWord, rows, "--pdf", u"Brak oczekiwanego parametru w \"TEXT &a 10\"\n"_s, true, {}},
        {good, empty, "--csv", u"Brak wierszy danych w pliku "_s + empty + u"\n"_s, false, {}},
    };
    int index = 0;
    for (const auto &c : cases) {
        const QString target = dir.filePath(QStringLiteral("wynik%1").arg(index++));
        const ProgramRun run = katalogTool({c.description, c.rows, QString::fromLatin1(c.form), target});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1) << c.description.toStdString();
        EXPECT_EQ(run.err.toStdString(), c.err.toStdString());
        EXPECT_EQ(QFile::exists(target), c.written) << c.description.toStdString() << " " << c.form;
        if (c.written && !c.contents.isEmpty()) {
            EXPECT_EQ(readFile(target), c.contents);
        }
        if (c.written && QString::fromLatin1(c.form) == QLatin1String("--pdf")) {
            EXPECT_TRUE(readFile(target).startsWith("%PDF-"));
        }
    }
}

} // namespace
