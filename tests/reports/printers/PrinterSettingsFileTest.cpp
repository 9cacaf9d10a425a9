// The printer settings file: the text written, and what reading refuses.
#include "reports/printers/PrinterSettingsFile.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fills every field, most of them away from what an untouched PrinterSettings writes (portrait,
// one copy, resolution 0, empty page and tray), so a round trip that drops or resets a field shows
// up.
SavedPrinterSettings sample()
{
    SavedPrinterSettings saved;
    saved.printer = QStringLiteral("Drukarka w czytelni on SERWER");
    saved.driver = QStringLiteral("Kyocera FS-1370DN");
    saved.settings.pageKey = QStringLiteral("A5");
    saved.settings.pageName = QStringLiteral("A5");
    saved.settings.pageWidthMm = 148;
    saved.settings.pageHeightMm = 210;
    saved.settings.paperSource = QStringLiteral("Manual");
    saved.settings.orientation = PrinterSettings::Orientation::Landscape;
    saved.settings.duplex = PrinterSettings::Duplex::LongSide;
    saved.settings.copies = 2;
    saved.settings.resolution = 600;
    return saved;
}

// The text format is expected to write for sample(): a fixed first line, the version, then one
// key=value line per field in a fixed order, each ending in LF; the printer name keeps its " on
// SERWER" tail as it is.
const char kSampleText[] = "katalog printer settings\n"
                           "version=1\n"
                           "printer=Drukarka w czytelni on SERWER\n"
                           "driver=Kyocera FS-1370DN\n"
                           "page=A5\n"
                           "page-name=A5\n"
                           "page-width-mm=148\n"
                           "page-height-mm=210\n"
                           "paper-source=Manual\n"
                           "orientation=landscape\n"
                           "duplex=long-side\n"
                           "copies=2\n"
                           "resolution=600\n";

} // namespace

// Compared byte for byte, so key order, whole millimetres written as 148 rather than 148.0, and
// the final newline are all part of the format.
TEST(PrinterSettingsFile, WritesTheSettingsAsKeyValueLines)
{
    EXPECT_EQ(PrinterSettingsFile::format(sample()), QByteArray(kSampleText));
}

TEST(PrinterSettingsFile, WritesACustomSizeTheEscapesAndPolishLettersInUtf8)
{
    // A custom size has an empty page key and fractional millimetres, which must come out as 101.6
    // and 50.8 without rounding.
    SavedPrinterSettings saved;
    saved.printer = QStringLiteral("Etykieciarka\\zaplecze");
    saved.driver = QStringLiteral("Zebra\nGK420d");
    saved.settings.pageName = QStringLiteral("Etykieta książki");
    saved.settings.pageWidthMm = 101.6;
    saved.settings.pageHeightMm = 50.8;
    saved.settings.duplex = PrinterSettings::Duplex::ShortSide;
    // A backslash is doubled and a newline becomes backslash-n, so every value stays on one line;
    // the Polish letters of the page name appear as their UTF-8 bytes.
    const QByteArray expected = "katalog printer settings\n"
                                "version=1\n"
                                "printer=Etykieciarka\\\\zaplecze\n"
                                "driver=Zebra\\nGK420d\n"
                                "page=\n"
                                "page-name=Etykieta ksi\xC4\x85\xC5\xBC" "ki\n"
                                "page-width-mm=101.6\n"
                                "page-height-mm=50.8\n"
                                "paper-source=\n"
                                "orientation=portrait\n"
                                "duplex=short-side\n"
                                "copies=1\n"
                                "resolution=0\n";
    const QByteArray text = PrinterSettingsFile::format(saved);
    EXPECT_EQ(text, expected);

    // Parsing the escaped text must give back the exact strings, including the raw newline in the
    // driver name and the single backslash in the printer name.
    const auto contents = PrinterSettingsFile::parse(text);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->printer, saved.printer);
    EXPECT_EQ(contents->driver, saved.driver);
    EXPECT_EQ(PrinterSettingsFile::settings(*contents), saved.settings);
}

TEST(PrinterSettingsFile, ReadsBackWhatItWroteAlsoWithCrLf)
{
    // With every LF replaced, each line ends in CR LF, and parse must still give the same version,
    // names and settings as the LF text.
    QByteArray crlf = kSampleText;
    crlf.replace("\n", "\r\n");
    for (const QByteArray &text : {QByteArray(kSampleText), crlf}) {
        const auto contents = PrinterSettingsFile::parse(text);
        ASSERT_TRUE(contents) << text.constData();
        EXPECT_EQ(contents->version, 1);
        EXPECT_EQ(contents->printer, sample().printer);
        EXPECT_EQ(contents->driver, sample().driver);
        EXPECT_EQ(PrinterSettingsFile::settings(*contents), sample().settings);
    }
}

TEST(PrinterSettingsFile, ReadsTheGuardOfAnotherVersionWithoutItsSettings)
{
    // parse accepts a version-2 file and still gives its version, printer and driver; the unknown
    // paper key does not make it fail, and settings are not asked for here.
    const auto contents = PrinterSettingsFile::parse("katalog printer settings\nversion=2\nprinter=P\ndriver=D\n"
                                                     "paper=Letter\n");
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->version, 2);
    EXPECT_EQ(contents->printer, QStringLiteral("P"));
    EXPECT_EQ(contents->driver, QStringLiteral("D"));
}

TEST(PrinterSettingsFile, RefusesWhatIsNotASettingsFile)
{
    // head alone is a valid file, so each case built on it fails for the one reason given; "a key
    // twice" repeats head's driver line.
    const QByteArray head = "katalog printer settings\nversion=1\nprinter=P\ndriver=D\n";
    const struct {
        const char *why;
        QByteArray text;
    } cases[] = {
        {"empty", QByteArray()},
        {"another first line", "katalog printer settings 2\nversion=1\nprinter=P\ndriver=D\n"},
        {"a line without =", head + "copies\n"},
        {"a line beginning with =", head + "=2\n"},
        {"a key twice", head + "driver=E\n"},
        {"a bad escape", head + "page=A\\t4\n"},
        {"a backslash at the end", head + "page=A4\\\n"},
        {"not UTF-8", head + "page-name=\xB9\n"},
        {"no version", "katalog printer settings\nprinter=P\ndriver=D\n"},
        {"version not a number", "katalog printer settings\nversion=x\nprinter=P\ndriver=D\n"},
        {"no printer", "katalog printer settings\nversion=1\ndriver=D\n"},
        {"an empty printer", "katalog printer settings\nversion=1\nprinter=\ndriver=D\n"},
        {"no driver", "katalog printer settings\nversion=1\nprinter=P\n"},
        {"too long", head + "x=" + QByteArray(PrinterSettingsFile::kMaxSize, 'a') + "\n"},
    };
    // parse returns an empty optional for each case; the "too long" text carries a value of
    // kMaxSize bytes, so with head and the key added it is longer than kMaxSize.
    for (const auto &c : cases)
        EXPECT_FALSE(PrinterSettingsFile::parse(c.text)) << c.why;
}

TEST(PrinterSettingsFile, RefusesSettingsThatAreMissingOrMalformed)
{
    // Each case keeps the file well formed so parse succeeds and only settings() must refuse: a
    // missing copies or paper-source line, zero copies, a negative resolution, a non-numeric or
    // infinite size, or an unknown orientation or duplex name.
    const struct {
        const char *line;
        const char *replacement;
    } cases[] = {
        {"copies=2\n", ""},
        {"copies=2\n", "copies=0\n"},
        {"copies=2\n", "copies=dwie\n"},
        {"resolution=600\n", "resolution=-1\n"},
        {"page-width-mm=148\n", "page-width-mm=abc\n"},
        {"page-height-mm=210\n", "page-height-mm=inf\n"},
        {"orientation=landscape\n", "orientation=sideways\n"},
        {"duplex=long-side\n", "duplex=both\n"},
        {"paper-source=Manual\n", ""},
    };
    for (const auto &c : cases) {
        QByteArray text = kSampleText;
        // Replaces the one line in a fresh copy of kSampleText, so the cases do not build on each
        // other.
        text.replace(c.line, c.replacement);
        const auto contents = PrinterSettingsFile::parse(text);
        ASSERT_TRUE(contents) << c.replacement;
        EXPECT_FALSE(PrinterSettingsFile::settings(*contents)) << c.line << " -> " << c.replacement;
    }
}
