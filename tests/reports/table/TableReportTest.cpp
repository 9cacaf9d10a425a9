// The table report without windows: descriptions, rows, macros, the page arithmetic, what a
// section draws, and the saved forms, checked against hand-written expectations.
#include "RecordingCanvas.h"

#include "reports/table/ReportDescription.h"
#include "reports/table/ReportGeometry.h"
#include "reports/table/ReportMacros.h"
#include "reports/table/ReportPagination.h"
#include "reports/table/ReportRow.h"
#include "reports/table/ReportRun.h"
#include "reports/table/ReportSavers.h"
#include "reports/table/ReportFiles.h"
#include "reports/table/tbl_report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The escape pair that rows use for an ampersand inside a value: per the expectations below,
// value() and the CSV and tab forms show it as '&', while rawValue() and the SRP form keep the
// pair.
const QString ESC1 = QStringLiteral("\x1b") + QStringLiteral("1");

// Splits on newlines alone, giving the line list that parse takes; problem, when given, receives
// parse's complaint.
ReportDescription describe(const QString &text, QString *problem = nullptr)
{
    return ReportDescription::parse(text.split(QLatin1Char('\n')), problem);
}

// Couples a report with a recording canvas and a message list. The report keeps a pointer to
// canvas and a callback capturing this, so an instance must stay where it was built.
struct DrawnReport {
    RecordingCanvas canvas;
    QStringList messages;
    std::unique_ptr<tbl_report> report;

    DrawnReport(const QString &description, const QStringList &rows)
        : report(std::make_unique<tbl_report>(describe(description), rows))
    {
        report->canvas = &canvas;
        report->onMessage = [this](const QString &m) { messages << m; };
        // A fixed clock keeps date and time output the same on every run.
        report->setNow(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 2)));
    }
    // Draws the report's pages in order onto the one canvas, so the returned list holds every page
    // back to back with no marker between pages.
    QStringList drawAllPages()
    {
        for (const ReportPage &page : report->pages())
            report->drawPage(page);
        return canvas.calls;
    }
};

} // namespace

TEST(ReportDescriptionTest, ReadsTheReportLineAndTheSectionsInOrder)
{
    QString problem;
    // Options here stand apart from their keyword, as in 'ALIGN= CONST 20'; the section lines
    // between bracket lines are kept as written.
    const ReportDescription d = describe(QStringLiteral(
        "[REPORT 500 ALIGN= CONST 20 ORIENTATION= LANDSCAPE LEFT= 20 TOP= x BOTTOM= 7]\n"
        "[HEADER 40]\nTEXT #Nagłówek 0 0\n[LINE 18]\nTEXT &a 0 0\nH 0 17 500\n[FOOTER 12]\n[END]\nśmieci"), &problem);
    EXPECT_TRUE(problem.isEmpty());
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.width, 500);
    EXPECT_EQ(d.align, ReportAlign::Const);
    EXPECT_EQ(d.constRows(), 20);
    EXPECT_EQ(d.orientation, ReportOrientation::Landscape);
    EXPECT_EQ(d.margins.left, 20);
    EXPECT_EQ(d.margins.right, 5);   // default
    EXPECT_EQ(d.margins.top, 10);    // "x" is no number: the default stays
    EXPECT_EQ(d.margins.bottom, 7);
    EXPECT_EQ(d.header.height, 40);
    EXPECT_EQ(d.header.lines, QStringList{QStringLiteral("TEXT #Nagłówek 0 0")});
    EXPECT_EQ(d.line.height, 18);
    EXPECT_EQ(d.line.lines.size(), 2);
    EXPECT_EQ(d.footer.height, 12);
    EXPECT_TRUE(d.footer.lines.isEmpty());
    EXPECT_EQ(d.lines.last(), QStringLiteral("[END]")); // what follows "[END]" is no part of it
}

// Options glued to their keyword, as the catalogue's label and table layouts write them, read the
// same as options standing apart.
TEST(ReportDescriptionTest, ReadsOptionsGluedToTheirKeywords)
{
    const ReportDescription labels = describe(QStringLiteral(
        "[REPORT 400 ALIGN=WIDTH 50 ORIENTATION=PORTRAIT LEFT=3 RIGHT=4 TOP=6 BOTTOM=7]\n[LINE 250]\n[END]"));
    EXPECT_EQ(labels.width, 400);
    EXPECT_EQ(labels.align, ReportAlign::Width);
    EXPECT_EQ(labels.alignNumber, 50);
    EXPECT_EQ(labels.orientation, ReportOrientation::Portrait);
    EXPECT_EQ(labels.margins.left, 3);
    EXPECT_EQ(labels.margins.right, 4);
    EXPECT_EQ(labels.margins.top, 6);
    EXPECT_EQ(labels.margins.bottom, 7);

    const ReportDescription cards = describe(QStringLiteral("[REPORT 1000 ALIGN=CONST 2 ORIENTATION=LANDSCAPE LEFT=x]\n[END]"));
    EXPECT_EQ(cards.align, ReportAlign::Const);
    EXPECT_EQ(cards.constRows(), 2);
    EXPECT_EQ(cards.orientation, ReportOrientation::Landscape);
    EXPECT_EQ(cards.margins.left, 15); // not a number: the default stays
}

TEST(ReportDescriptionTest, NumbersOfADescription)
{
    // Per these cases a comma reads as a decimal point, a leading plus is allowed, and values
    // beyond a million are clamped to plus or minus 1e6 (1234567 gives 1e6). Empty text, a lone
    // minus, trailing letters, inf, nan and a macro all fail and give 0.
    const struct {
        const char *word;
        double value;
        bool ok;
    } cases[] = {
        {"120", 120, true},   {"-3", -3, true},      {"0", 0, true},         {"2.5", 2.5, true},  {"3,5", 3.5, true},
        {"999999", 999999, true}, {"1234567", 1e6, true}, {"-2000000", -1e6, true}, {"", 0, false}, {"-", 0, false},
        {"12a", 0, false},    {"inf", 0, false},     {"nan", 0, false},      {"&kod", 0, false},  {"+7", 7, true},
    };
    for (const auto &c : cases) {
        // Starting ok at the opposite of the expected flag shows that reportNumber sets it in both
        // directions rather than leaving it as it was.
        bool ok = !c.ok;
        EXPECT_EQ(reportNumber(QString::fromLatin1(c.word), &ok), c.value) << c.word;
        EXPECT_EQ(ok, c.ok) << c.word;
    }
}

TEST(ReportDescriptionTest, MissingSectionsHaveNoHeightAndAMissingEndIsReported)
{
    // A FOOTER section before the LINE section, a section with no closing bracket line, and empty
    // text all make a description incomplete, while one with no [REPORT] line can still be
    // complete.
    struct Case {
        const char *text;
        bool complete;
    } cases[] = {
        {"[LINE 10]\nTEXT &a 0 0\n[END]", true},
        {"[REPORT 100]\n[END]", true},
        {"[REPORT 100]\n[LINE 10]\nTEXT &a 0 0", false},          // a section no "[" line closes
        {"[REPORT 100]\n[FOOTER 5]\n[LINE 10]\n[END]", false},   // sections out of order
        {"", false},
    };
    for (const Case &c : cases) {
        QString problem;
        const ReportDescription d = describe(QString::fromUtf8(c.text), &problem);
        EXPECT_EQ(d.complete, c.complete) << c.text;
        // A complete description leaves problem empty; every incomplete one gets the same message,
        // whatever went wrong.
        EXPECT_EQ(problem.isEmpty(), c.complete) << c.text;
        if (!c.complete) {
            EXPECT_EQ(problem, QStringLiteral("Błąd opisu zestawienia (spodziewane [END])"));
        }
    }
    EXPECT_EQ(describe(QStringLiteral("[LINE 10]\n[END]")).header.height, 0);
}

TEST(ReportRowTest, ValuesRunToTheNextAmpersandAndEscOneIsALiteralAmpersand)
{
    // A leading '*' marks the row as the end of a group; the value of tyt runs past the escape
    // pair, and pusty is present but empty.
    const QString row = QStringLiteral("*&tyt=Kot ") + ESC1 + QStringLiteral(" pies&ile=12&pusty=&cena=3,5");
    EXPECT_TRUE(ReportRow::endsGroup(row));
    EXPECT_EQ(ReportRow::value(row, u"tyt"), QStringLiteral("Kot & pies"));
    EXPECT_EQ(ReportRow::rawValue(row, u"tyt"), QStringLiteral("Kot ") + ESC1 + QStringLiteral(" pies"));
    EXPECT_EQ(ReportRow::number(row, u"ile"), 12);
    EXPECT_EQ(ReportRow::number(row, u"cena"), 3.5);
    EXPECT_EQ(ReportRow::number(row, u"tyt"), 0);
    EXPECT_EQ(ReportRow::value(row, u"brak"), QString());
    // The '*' counts only as the row's first character, not at the end of a value.
    EXPECT_FALSE(ReportRow::endsGroup(u"&a=*"));
}

TEST(ReportMacroTest, ExpandsEachKindOfItem)
{
    const QString row = QStringLiteral("&suma=12&a=x") + ESC1 + QStringLiteral("y");
    // The context holds the row the values come from, page number 3 and a fixed time.
    const ReportMacroContext context{row, 3, QDateTime(QDate(2026, 3, 7), QTime(9, 5, 2))};
    // Per the cases, '#' opens literal text in which '_' is a space, '&name' inserts a row value
    // (nothing when absent), %P the page, %D and %T the date and time, and '%%' a percent sign.
    struct Case {
        const char *expression;
        const char *expanded;
        const char *problem;
    } cases[] = {
        {"#Razem:_&suma", "Razem: 12", ""},
        {"&a", "x&y", ""},
        {"#Strona_%P", "Strona 3", ""},
        {"%D", "07.03.2026", ""},
        {"%T", "09:05:02", ""},
        {"#100%%", "100%", ""},
        {"&brak#!", "!", ""},
        {"#a%Xb#c", "a", "Błędne makrowyrażenie: %Xb#c"},
        {"abc&a", "", "Błędne makrowyrażenie: abc&a"},
        {"#koniec%", "koniec", "Błędne makrowyrażenie: %"},
        {"%Pabc", "3", "Błędne makrowyrażenie: abc"},           // as after "%%": plain text is no item
    };
    // On a bad item, expansion stops and keeps what came before, and the problem names the rest
    // from that item on: '#a%Xb#c' gives 'a' and reports '%Xb#c'. An expression that starts with
    // plain text yields nothing.
    for (const Case &c : cases) {
        QString problem;
        EXPECT_EQ(expandReportMacro(QString::fromUtf8(c.expression), context, &problem), QString::fromUtf8(c.expanded)) << c.expression;
        EXPECT_EQ(problem, QString::fromUtf8(c.problem)) << c.expression;
    }
    EXPECT_EQ(reportMacroNames(u"&a#_&b"), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(ReportPaginationTest, PagesEndAtTheirRowsAtGroupEndsAndAtTheLastRow)
{
    const QStringList rows{QStringLiteral("&n=1"), QStringLiteral("&n=2"), QStringLiteral("&n=3"),
                           QStringLiteral("*&n=4"), QStringLiteral("&n=5")};
    // Two rows a page: page 1 takes rows 1 and 2, and page 2 takes row 3 and the group-ending row
    // 4 and is the last page of group 1. Row 5 opens group 2, whose first page is numbered 1
    // again. Row numbers start at 1.
    const QList<ReportPage> pages = paginateReport(rows, 2);
    ASSERT_EQ(pages.size(), 3);
    auto expect = [&](int i, int group, int number, int first, int last, bool isLast) {
        EXPECT_EQ(pages[i].group, group) << i;
        EXPECT_EQ(pages[i].number, number) << i;
        EXPECT_EQ(pages[i].firstRow, first) << i;
        EXPECT_EQ(pages[i].lastRow, last) << i;
        EXPECT_EQ(pages[i].last, isLast) << i;
    };
    expect(0, 1, 1, 1, 2, false);
    expect(1, 1, 2, 3, 4, true);   // the group ends with its "*" row
    expect(2, 2, 1, 5, 5, true);   // a new group starts on a new page numbered 1

    // A group that ends on its first row still gets a page to itself despite room for 100 rows; no
    // rows give no pages.
    const QList<ReportPage> two = paginateReport({QStringLiteral("*&n=1"), QStringLiteral("&n=2")}, 100);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[0].last);
    EXPECT_EQ(two[1].group, 2);
    EXPECT_EQ(two[1].number, 1);
    EXPECT_TRUE(paginateReport({}, 10).isEmpty());
}

TEST(ReportGeometryTest, ScaleOriginAndRowsByAlignmentMode)
{
    // A page of 2100 × 2970 pixels at 254 dpi: 10 pixels a millimetre.
    const QSizeF page(2100, 2970);
    auto geometry = [&](const char *reportLine) {
        return ReportGeometry::forPage(describe(QString::fromUtf8(reportLine) + QStringLiteral("\n[HEADER 100]\n[LINE 20]\n[FOOTER 50]\n[END]")), page, 254);
    };
    // FULL: printable width 2100 − 150 − 50 = 1900 over 950 units; printable height 2970 − 200.
    ReportGeometry g = geometry("[REPORT 950]");
    EXPECT_DOUBLE_EQ(g.scale, 2);
    EXPECT_DOUBLE_EQ(g.left, 150);
    EXPECT_DOUBLE_EQ(g.top, 100);
    // Header and footer take 150 units, which is 300 pixels at scale 2, and each 20-unit row is 40
    // pixels, so (2770 − 300) / 40 leaves 61 rows after integer division.
    EXPECT_EQ(g.rowsPerPage, (2770 - 150 * 2) / 40);
    // STANDARD: one unit at most 0.24 mm (2.4 pixels); capped, the report keeps to the right margin.
    g = geometry("[REPORT 100 ALIGN= STANDARD]");
    // 100 units over 1900 pixels would give 19 pixels a unit, above the cap, so 2.4 holds; the
    // 240-pixel report then starts at 2100 − 50 − 240 = 1810.
    EXPECT_DOUBLE_EQ(g.scale, 2.4);
    EXPECT_DOUBLE_EQ(g.left, 2100 - 50 - 240);
    g = geometry("[REPORT 1900 ALIGN= STANDARD]");
    EXPECT_DOUBLE_EQ(g.scale, 1);
    EXPECT_DOUBLE_EQ(g.left, 150);
    // CONST 20: 20 rows, and the scale shrinks so that they fit: 150 + 20 × 20 units in 2770 pixels.
    g = geometry("[REPORT 190 ALIGN= CONST 20]");
    EXPECT_EQ(g.rowsPerPage, 20);
    // 550 units in 2770 pixels give about 5.04 pixels a unit, and the narrower report again stands
    // against the right margin.
    EXPECT_DOUBLE_EQ(g.scale, 2770.0 / 550);
    EXPECT_DOUBLE_EQ(g.left, 2100 - 50 - 190 * g.scale);
    // WIDTH 100: 100 mm over the report width, one row a page.
    g = geometry("[REPORT 500 ALIGN= WIDTH 100]");
    // 100 mm is 1000 pixels on this page, and 1000 / 500 units gives 2.
    EXPECT_DOUBLE_EQ(g.scale, 2);
    EXPECT_EQ(g.rowsPerPage, 1);
    // No report width: one unit a pixel rather than a division by zero.
    g = ReportGeometry::forPage(describe(QStringLiteral("[LINE 0]\n[END]")), page, 254);
    EXPECT_DOUBLE_EQ(g.scale, 1);
    EXPECT_EQ(g.rowsPerPage, 1);
    // On screen: 100 rows for FULL and STANDARD.
    EXPECT_EQ(ReportGeometry::forScreen(describe(QStringLiteral("[REPORT 10]\n[END]"))).rowsPerPage, 100);
    EXPECT_EQ(ReportGeometry::forScreen(describe(QStringLiteral("[REPORT 10 ALIGN= CONST 7]\n[END]"))).rowsPerPage, 7);
}

TEST(TableReportDrawingTest, TextsLinesAndTheContinuationPoint)
{
    DrawnReport r(QStringLiteral("[REPORT 400]\n[LINE 30]\n"
                                 "TEXT #Razem:_&suma 10 5\n"
                                 "TEXT #zł 0 + SIZE= 10 BOLD\n"
                                 "TEXT &suma 300 0 RIGHT\n"
                                 "TEXT &suma 200 0 CENTER\n"
                                 "TEXT #x + 0\n"
                                 "BOX 0 0 400 30 BOLD\nV 5 0 30\nH 0 29 400\nL 0 0 &suma 30\n[END]"),
                  {QStringLiteral("&suma=12")});
    // Without useGeometry the coordinates come out as written (scale 1 from (0, 0)), and texts
    // without SIZE= are 16 pixels high. '12' is 16 wide, so RIGHT puts it at 300 − 16 and CENTER
    // at 200 − 8. The '+' x gives 216, which is the centred element's own x 200 plus its width 16.
    // BOLD on a BOX doubles the pen, and L takes a row value as its end x.
    EXPECT_EQ(r.drawAllPages(), (QStringList{
        QStringLiteral("text 10 5 16 \"Razem: 12\""),
        QStringLiteral("text 0 5 10 bold \"zł\""),        // "+" as y: the y of the previous text
        QStringLiteral("text 284 0 16 \"12\""),           // ends at x = 300
        QStringLiteral("text 192 0 16 \"12\""),           // centred on 200
        QStringLiteral("text 216 0 16 \"x\""),            // x + text width after centred text
        QStringLiteral("box 0 0 400 30 pen 2"),
        QStringLiteral("line 5 0 5 30 pen 1"),
        QStringLiteral("line 0 29 400 29 pen 1"),
        QStringLiteral("line 0 0 12 30 pen 1"),
    }));
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST(TableReportDrawingTest, LimitAndJustKeepTextsInsideTheirWidth)
{
    // 8 pixels a character at SIZE= 16.
    DrawnReport r(QStringLiteral("[REPORT 400]\n[LINE 100]\n"
                                 "TEXT &t 0 0 LIMIT 100\n"
                                 "TEXT &k 0 20 LIMIT 100\n"
                                 "TEXT &t 0 40 JUST 100 48\n[END]"),
                  {QStringLiteral("&t=Ala ma kota a kot ma Alę i psa&k=Krótki")});
    EXPECT_EQ(r.drawAllPages(), (QStringList{
        QStringLiteral("text 0 0 16 \"Ala ma ko...\""),   // 12 characters: 96 pixels
        QStringLiteral("text 0 20 16 \"Krótki\""),
        QStringLiteral("text 0 40 16 \"Ala ma kota\""),   // whole words up to 100 pixels
        QStringLiteral("text 0 56 16 \"a kot ma Alę\""),
        QStringLiteral("text 0 72 16 \"i psa\""),         // 48 pixels: room for three lines
    }));
    DrawnReport cut(QStringLiteral("[REPORT 400]\n[LINE 100]\nTEXT &t 0 0 JUST 100 40\n[END]"),
                    {QStringLiteral("&t=Ala ma kota a kot ma Alę i psa")});
    // 40 pixels hold two lines of 16. Text remains after them, so the second line drops 'Alę' to
    // make room for the dots: 'a kot ma Alę...' would be 15 characters, 120 pixels.
    EXPECT_EQ(cut.drawAllPages(), (QStringList{
        QStringLiteral("text 0 0 16 \"Ala ma kota\""),
        QStringLiteral("text 0 16 16 \"a kot ma...\""),   // the last line the budget allows
    }));
}

TEST(TableReportDrawingTest, PageConditionsInEachSection)
{
    const QString description = QStringLiteral(
        "[REPORT 100]\n[HEADER 10]\nTEXT #h-first 0 0 FIRST\nTEXT #h-nofirst 0 0 NOFIRST\nTEXT #h-nolast 0 0 NOLAST\n"
        "TEXT #h-last 0 0 LAST\nTEXT #h-other 0 0 OTHER\n"
        "[LINE 10]\nTEXT #l-first 0 0 FIRST\nTEXT #l-last 0 0 LAST\nTEXT #l-other 0 0 OTHER\n"
        "[FOOTER 10]\nTEXT #f-last 0 0 LAST\nTEXT #f-nolast 0 0 NOLAST\nTEXT #f-first 0 0 FIRST\nTEXT #f-other 0 0 OTHER\n[END]");
    // useGeometry below sets one row a page, so three rows give a first, a middle and a last page.
    DrawnReport r(description, {QStringLiteral("&n=1"), QStringLiteral("&n=2"), QStringLiteral("&n=3")});
    r.report->useGeometry({1, 0, 0, 1});
    QStringList texts;
    for (const QString &call : r.drawAllPages())
        texts << call.section(QLatin1Char('"'), 1, 1);
    // The expected list shows which conditions draw. In the header, FIRST draws only on page 1,
    // NOFIRST and OTHER draw on the other pages, NOLAST draws on every page and LAST on none. In
    // the line section only OTHER draws. In the footer, NOLAST and OTHER draw before the last
    // page, LAST draws on it, and FIRST draws on none.
    EXPECT_EQ(texts, (QStringList{
        QStringLiteral("h-first"), QStringLiteral("h-nolast"), QStringLiteral("l-other"), QStringLiteral("f-nolast"), QStringLiteral("f-other"),
        QStringLiteral("h-nofirst"), QStringLiteral("h-nolast"), QStringLiteral("h-other"), QStringLiteral("l-other"), QStringLiteral("f-nolast"), QStringLiteral("f-other"),
        QStringLiteral("h-nofirst"), QStringLiteral("h-nolast"), QStringLiteral("h-other"), QStringLiteral("l-other"), QStringLiteral("f-last"),
    }));
}

TEST(TableReportDrawingTest, WhenExceptAndMessagesGivenOncePerReport)
{
    DrawnReport r(QStringLiteral("[REPORT 100]\n[LINE 10]\n"
                                 "TEXT #uwaga 0 0 WHEN &uwaga\n"
                                 "TEXT #brak 0 0 EXCEPT &uwaga\n"
                                 "TEXT %Q 0 0\n"
                                 "BOX 0 0\n"
                                 "BAR &kod 0 0 100 20 MODE= 15\n[END]"),
                  {QStringLiteral("&uwaga=tak&kod=123"), QStringLiteral("&kod=12a")});
    const QStringList calls = r.drawAllPages();
    EXPECT_TRUE(calls.contains(QStringLiteral("text 0 0 16 \"uwaga\"")));
    EXPECT_TRUE(calls.contains(QStringLiteral("text 0 10 16 \"brak\"")));
    EXPECT_EQ(calls.filter(QStringLiteral("\"uwaga\"")).size(), 1);
    EXPECT_EQ(calls.filter(QStringLiteral("\"brak\"")).size(), 1);
    // Each faulty element is met in both rows, yet each message arrives once. The two bar code
    // messages come from different rows: 123 under MODE= 15 is refused for its length and 12a for
    // not being numeric.
    EXPECT_EQ(r.messages, (QStringList{
        QStringLiteral("Błędne makrowyrażenie: %Q"),
        QStringLiteral("Brak oczekiwanego parametru w \"BOX 0 0\""),
        QStringLiteral("Invalid Text len (EAN13)"),
        QStringLiteral("Barcode must be numeric"),
    }));
}

TEST(TableReportDrawingTest, BarsAndPictures)
{
    DrawnReport r(QStringLiteral("[REPORT 400]\n[LINE 50]\n"
                                 "BAR &n 0 0 200 40\nBAR &n 0 0 200 40 MODE= 14\nBAR #X12 0 0 100 40\n"
                                 "IMG &obraz 10 10 60 40 PNG\n[END]"),
                  {QStringLiteral("&n=1234567&obraz=okładka.png")});
    // The picture call joins this folder with the row's file name.
    r.report->setFolder(QStringLiteral("/opisy"));
    const QStringList calls = r.drawAllPages();
    ASSERT_EQ(calls.size(), 3); // the refused bar code draws nothing
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("bars ")));
    EXPECT_TRUE(calls[1].startsWith(QStringLiteral("bars ")));
    // IMG reads its last two numbers as the far corner: 60 − 10 and 40 − 10 give the 50 × 30 size,
    // and the type word passes through.
    EXPECT_EQ(calls[2], QStringLiteral("picture /opisy/okładka.png 10 10 50 30 PNG"));
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("Barcode must be numeric")});
}

TEST(TableReportDrawingTest, SectionsFollowOneAnotherAtTheScale)
{
    DrawnReport r(QStringLiteral("[REPORT 100]\n[HEADER 10]\nTEXT %P 0 0\n[LINE 20]\nTEXT &n 0 0\n[FOOTER 5]\nH 0 0 100\n[END]"),
                  {QStringLiteral("&n=a"), QStringLiteral("&n=b"), QStringLiteral("&n=c")});
    // {2, 30, 40, 2} gives scale 2, origin (30, 40) and two rows a page, as the drawn coordinates
    // bear out.
    r.report->useGeometry({2, 30, 40, 2});
    // The header's 10 units take 20 pixels, so the first row starts at 60 and the next one 40
    // pixels later. The footer follows the last row drawn: at 140 on the full page and at 100 on
    // the second page, which has one row. Font size and pen scale too: 16 becomes 32, pen 1
    // becomes 2, and the 100-unit H line ends at 230.
    EXPECT_EQ(r.drawAllPages(), (QStringList{
        QStringLiteral("text 30 40 32 \"1\""), QStringLiteral("text 30 60 32 \"a\""), QStringLiteral("text 30 100 32 \"b\""),
        QStringLiteral("line 30 140 230 140 pen 2"),
        QStringLiteral("text 30 40 32 \"2\""), QStringLiteral("text 30 60 32 \"c\""), QStringLiteral("line 30 100 230 100 pen 2"),
    }));
}

TEST(TableReportDrawingTest, TheHeaderTakesValuesFromThePagesFirstRowAndTheFooterFromItsLast)
{
    DrawnReport r(QStringLiteral("[REPORT 100]\n[HEADER 10]\nTEXT #od_&n 0 0\n[LINE 10]\n[FOOTER 10]\nTEXT #razem_&razem 0 0\n[END]"),
                  {QStringLiteral("&n=1&razem=10"), QStringLiteral("&n=2&razem=30"), QStringLiteral("&n=3&razem=60")});
    r.report->useGeometry({1, 0, 0, 2});
    // With two rows a page, the footer of page 1 reads razem from row 2 and stands after 10 + 2 ×
    // 10 units; page 2, with only row 3, puts it at 20.
    EXPECT_EQ(r.drawAllPages(), (QStringList{
        QStringLiteral("text 0 0 16 \"od 1\""), QStringLiteral("text 0 30 16 \"razem 30\""),
        QStringLiteral("text 0 0 16 \"od 3\""), QStringLiteral("text 0 20 16 \"razem 60\""),
    }));
}

TEST(TableReportDrawingTest, OddDescriptionsDrawWithoutSurprises)
{
    DrawnReport r(QStringLiteral("[REPORT inf]\n[LINE 10]\n"
                                 "TEXT #Cena_[PLN] 0 0\n"            // "]" is text in an element
                                 "TEXT #a 0 0 SIZE= 1e12\n"         // kept within a page's size
                                 "TEXT &pusty 40 20 JUST 100 50\n"  // nothing to wrap: the point is (x, y)
                                 "TEXT #. + +\n"
                                 "BAR &kod 0 0 100 20 MODE= &tryb\n[END]"),
                  {QStringLiteral("&kod=1234567&tryb=14")});
    EXPECT_EQ(r.report->description().width, 0); // "inf" is no number
    const QStringList calls = r.drawAllPages();
    // Four calls, because the empty JUST text draws nothing.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0], QStringLiteral("text 0 0 16 \"Cena [PLN]\""));
    EXPECT_EQ(calls[1], QStringLiteral("text 0 0 20000 \"a\""));
    // '+ +' takes the position of the empty JUST text, which adds no width: (40, 20).
    EXPECT_EQ(calls[2], QStringLiteral("text 40 20 16 \".\""));
    EXPECT_TRUE(calls[3].startsWith(QStringLiteral("bars "))); // MODE= takes a row's value too
    EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join(QLatin1Char('|')).toStdString();
}

TEST(TableReportDrawingTest, LongTextsAreCutAtTheRightPlace)
{
    const QString words = QStringLiteral("słowo ").repeated(3000).trimmed();
    DrawnReport r(QStringLiteral("[REPORT 400]\n[LINE 100]\nTEXT &t 0 0 LIMIT 100\nTEXT &t 0 20 JUST 100 32\n[END]"),
                  {QStringLiteral("&t=") + words});
    // JUST 100 32 allows two lines. The second cannot hold 'słowo słowo...' (14 characters, 112
    // pixels), so one word and the dots remain.
    EXPECT_EQ(r.drawAllPages(), (QStringList{
        QStringLiteral("text 0 0 16 \"słowo sło...\""),     // 12 characters: 96 pixels
        QStringLiteral("text 0 20 16 \"słowo słowo\""),
        QStringLiteral("text 0 36 16 \"słowo...\""),
    }));
}

namespace {

// A device of 2100 × 2970 pixels at 254 dpi that writes down its pages.
class RecordingDevice : public ReportPageDevice
{
public:
    RecordingCanvas recorder;
    // Counts the page open at the start as well. Each newPage adds one and writes '--' into the
    // calls, so page breaks show between the drawn lines.
    int pages = 1;
    ReportCanvas &canvas() override { return recorder; }
    QSizeF pageSize() const override { return {2100, 2970}; }
    double dpi() const override { return 254; }
    bool newPage() override
    {
        ++pages;
        recorder.calls << QStringLiteral("--");
        return true;
    }
};

} // namespace

TEST(TableReportPrintingTest, PrintsThePagesInRangeWithThePageNote)
{
    QStringList rows;
    for (int i = 1; i <= 5; ++i)
        rows << QStringLiteral("&n=%1").arg(i);
    DrawnReport r(QStringLiteral("[REPORT 1900 ALIGN= CONST 2 LEFT= 15 RIGHT= 5]\n[LINE 20]\nTEXT &n 0 0\n[END]"), rows);
    r.report->setPageNote(QStringLiteral("Biblioteka"));
    RecordingDevice device;
    // CONST 2 over 5 rows gives three pages: rows 1–2, 3–4 and 5.
    EXPECT_EQ(countTableReportPages(*r.report, device.pageSize(), device.dpi()), 3);
    // The range counts pages from 1 and includes both ends, so rows 3 to 5 print, with a break
    // only between the two printed pages. The 15 mm left margin is 150 pixels and the default top
    // margin is 100 pixels, and rows stand 20 pixels apart at scale 1.
    ASSERT_TRUE(printTableReport(*r.report, device, 2, 3));
    // 6 points at 254 dpi is 21.17 pixels; the note stands 10 pixels below 100 pixels above the bottom.
    EXPECT_EQ(device.recorder.calls, (QStringList{
        QStringLiteral("text 150 100 16 \"3\""), QStringLiteral("text 150 120 16 \"4\""),
        QStringLiteral("text 150 2880 21.1667 \"Biblioteka\""), QStringLiteral("--"),
        QStringLiteral("text 150 100 16 \"5\""), QStringLiteral("text 150 2880 21.1667 \"Biblioteka\""),
    }));
    // Afterwards the report is laid out for the screen again.
    EXPECT_EQ(r.report->scale, 1);
    EXPECT_EQ(r.report->left, 0);
}

TEST(TableReportSaversTest, CsvTabAndSrpBytes)
{
    // The header's naglowek is not among the columns. Per the expectation, columns are the LINE
    // section's values in the order of first use, and BOX adds none.
    tbl_report report(describe(QStringLiteral("[REPORT 100]\n[HEADER 5]\nTEXT &naglowek 0 0\n[LINE 10]\n"
                                              "TEXT &a#_&b 0 0\nBOX 0 0 10 10\nTEXT &c 50 0\n[END]")),
                      {QStringLiteral("&a=Łódź&b=\"x\"") + QStringLiteral("&c=A") + ESC1 + QStringLiteral("B"),
                       QStringLiteral("*&c=a\tb&a=日")});
    EXPECT_EQ(ReportFileForms::columns(report), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The CSV form writes the names row first, then fields separated by ';' and quoted. Double
    // quotes become single ones, the escape pair becomes '&', and lines end in CRLF. A value
    // missing from a row gives an empty field, and 日 becomes '?'.
    EXPECT_EQ(ReportFileForms::csv(report), QByteArray("a;b;c\r\n"
                                                      "\"\xA3\xF3\x64\x9F\";\"'x'\";\"A&B\"\r\n"
                                                      "\"?\";\"\";\"a\tb\"\r\n"));
    // The tab form does no quoting and keeps double quotes, and a tab inside a value becomes a
    // space.
    EXPECT_EQ(ReportFileForms::tab(report), QByteArray("a\tb\tc\r\n"
                                                      "\xA3\xF3\x64\x9F\t\"x\"\tA&B\r\n"
                                                      "?\t\ta b\r\n"));
    // The SRP form writes the description lines as given, then each raw row, all ending in CRLF.
    // The escape pair and the tab stay, and 日 is written as an escape sequence rather than '?'.
    EXPECT_EQ(ReportFileForms::srp(report), QByteArray("[REPORT 100]\r\n[HEADER 5]\r\nTEXT &naglowek 0 0\r\n[LINE 10]\r\n"
                                                      "TEXT &a#_&b 0 0\r\nBOX 0 0 10 10\r\nTEXT &c 50 0\r\n[END]\r\n"
                                                      "&a=\xA3\xF3\x64\x9F&b=\"x\"&c=A\x1b" "1B\r\n"
                                                      "*&c=a\tb&a=\x1bU65E5\x1a\r\n"));
}

TEST(TableReportSaversTest, SrpFilesReadBackAndWriteFailuresAreReported)
{
    QTemporaryDir dir;
    tbl_report report(describe(QStringLiteral("[REPORT 100]\n[LINE 10]\nTEXT &a 0 0\n[END]")),
                      {QStringLiteral("&a=zażółć"), QStringLiteral("*&a=2")});
    QString error;
    save_as_vesk srp;
    ASSERT_TRUE(srp.save(report, dir.filePath(QStringLiteral("r.srp")), &error));
    QStringList description, rows;
    ASSERT_TRUE(ReportFiles::readSrp(dir.filePath(QStringLiteral("r.srp")), &description, &rows, &error));
    EXPECT_EQ(description, report.description().lines);
    EXPECT_EQ(rows, report.rows());

    // An end line with blanks ends the description as the description reads it.
    ReportFiles::splitSrp({QStringLiteral("[LINE 10]"), QStringLiteral("TEXT &a 0 0"), QStringLiteral("[END] "), QStringLiteral("&a=1")},
                          &description, &rows);
    EXPECT_EQ(description.size(), 3);
    EXPECT_EQ(rows, QStringList{QStringLiteral("&a=1")});

    save_as_csv csv;
    // The folder brak does not exist, so the write fails and save returns false with a fixed
    // message.
    EXPECT_FALSE(csv.save(report, dir.filePath(QStringLiteral("brak/r.csv")), &error));
    EXPECT_EQ(error, QStringLiteral("Błąd zapisywania pliku"));
    EXPECT_FALSE(ReportFiles::readDescription(dir.filePath(QStringLiteral("opis.txt")), &description, &error));
    EXPECT_EQ(error, QStringLiteral("Brak pliku: ") + dir.filePath(QStringLiteral("opis.txt")));
}
