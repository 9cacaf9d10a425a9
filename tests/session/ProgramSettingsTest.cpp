/*
 * Checks ProgramSettings: reading every setting from a configuration file through TMultiIniFile,
 * with defaults for missing keys and [GLOBAL] macros expanded in path values; the helper rules
 * that clamp, prune or place values; and SaveConfiguration, which writes back only the keys kept
 * across runs. settingsFrom writes the given text as katalog.ini in a temporary folder and reads
 * it with a fixed program folder, so each test starts from a fresh file. Saving reports Saved,
 * SwitchedOff or Failed, and takes an optional callback through which other windows add their own
 * sections to the same file.
 */
#include "session/ProgramSettings.h"
#include "session/TMultiIniFile.h"

#include "SessionTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kProgramFolder = QStringLiteral("/opt/katalog/");

// The file lies in a temporary folder while the program folder is /opt/katalog/, so values built
// from the program folder and those built from %INI% can be told apart.
ProgramSettings settingsFrom(const QTemporaryDir &dir, const QByteArray &configuration)
{
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("katalog.ini")), configuration);
    return ProgramSettings::read(TMultiIniFile(path), kProgramFolder);
}

TEST(ProgramSettings, DefaultsWithoutAConfiguration)
{
    QTemporaryDir dir;
    // With an empty file every value is a default, and default file names are placed in the
    // program folder.
    const ProgramSettings s = settingsFrom(dir, "");
    EXPECT_EQ(s.window.height, 560);
    EXPECT_EQ(s.window.width, 780);
    EXPECT_FALSE(s.window.top.has_value());
    EXPECT_FALSE(s.window.left.has_value());
    EXPECT_FALSE(s.window.maximised);
    EXPECT_EQ(s.buttonPicturesFolder, kProgramFolder);
    EXPECT_EQ(s.reportValues, QString());
    EXPECT_EQ(s.rtfReports, QString());
    EXPECT_FALSE(s.savingSwitchedOff);
    EXPECT_EQ(s.collectionValues, QString());
    EXPECT_EQ(s.collectionSortOrder, 0);
    EXPECT_EQ(s.workingFolder, kProgramFolder);
    EXPECT_EQ(s.multimediaPath, QString());
    EXPECT_EQ(s.labelsFile, kProgramFolder + QStringLiteral("NAKLEJKI.DAT"));
    EXPECT_EQ(s.labelsProgram, QString());
    EXPECT_EQ(s.helpFile, kProgramFolder + QStringLiteral("vesk_tcp.chm"));
    EXPECT_DOUBLE_EQ(s.editScale, 1.0);
    EXPECT_EQ(s.listFontName, QString());
    EXPECT_EQ(s.listFontSize, 0);
    EXPECT_EQ(s.listRowHeight, 65);
    EXPECT_EQ(s.reservationSlip, QString());
    // With no slip file the menu entry is hidden; ReadsEveryKey shows it visible once a slip is
    // set.
    EXPECT_FALSE(s.reservationSlipMenuVisible());
    EXPECT_EQ(s.reservationPrinter, QString());
    EXPECT_EQ(s.reservationSettingsFile, kProgramFolder + QStringLiteral("rewersy.prs"));
    EXPECT_FALSE(s.printReservationSlips);
    EXPECT_EQ(s.lastCatalogue, QString());
    EXPECT_FALSE(s.askForLastCatalogue);
    EXPECT_FALSE(s.fitPicturesToScreen);
    EXPECT_EQ(s.criteriaFile, QString());
    // The same 300000 ms that keepAliveInterval falls back to when neither input is positive.
    EXPECT_EQ(s.keepAliveIntervalMs, 300000);
    EXPECT_FALSE(s.logConnection);
    EXPECT_TRUE(s.checkForUpdate);
}

TEST(ProgramSettings, ReadsEveryKey)
{
    QTemporaryDir dir;
    const ProgramSettings s = settingsFrom(dir,
        "[GLOBAL]\nDANE=/srv/katalog/\n"
        "[OKNO]\nwysokosc=700\nszerokosc=900\ngora=10\nlewo=-20\nstan=1\n"
        "[ŚCIEŻKI]\nbmp=%DANE%obrazki\n"
        "[ZESTAWIENIA]\nwartości=a|1|\nrtf_reports=r1\nzapis=N\nfont=Arial,10\nx=40\ny=30\nwidth=900\nmaximized=1\n"
        "[KOLEKCJA]\nwartości=k|2|\nsortowanie=3\nścieżka=%DANE%robocze\n"
        "[MULTIMEDIA]\npath=%DANE%media\n"
        "[NAKLEJKI]\nplik=etykiety.dat\nprogram=%DANE%etykiety\n"
        "[POMOC]\nplik=%DANE%pomoc.chm\n"
        "[EDYCJA]\nskala=1,25\n"
        "[LISTA]\nczcionka=Tahoma\nwielkość=9\nwysokość=5\n"
        "[REZERWACJA]\nkwit=%DANE%kwit.rtf\ndrukarka=HP\nustawienia=%DANE%rewersy.prs\ndrukuj=1\n"
        "[HISTORIA]\nid=KATALOG_A\npytaj=1\n"
        "[JPG]\ndopasuj=1\n"
        "[KRYTERIUM]\nplik=kryteria.txt\n"
        "[TCP]\ntimout=45000\nlogtrans=1\n"
        "[UPDATE]\ncheck=0\nadres=https://aktualizacje.example\nklucz=ABC\n");
    EXPECT_EQ(s.window.height, 700);
    EXPECT_EQ(s.window.width, 900);
    EXPECT_EQ(s.window.top, 10);
    EXPECT_EQ(s.window.left, -20);
    EXPECT_TRUE(s.window.maximised);
    // Folder values gain a trailing slash after expansion: "%DANE%obrazki" becomes
    // "/srv/katalog/obrazki/".
    EXPECT_EQ(s.buttonPicturesFolder, QStringLiteral("/srv/katalog/obrazki/"));
    EXPECT_EQ(s.reportValues, QStringLiteral("a|1|"));
    EXPECT_EQ(s.rtfReports, QStringLiteral("r1"));
    EXPECT_TRUE(s.savingSwitchedOff);
    EXPECT_EQ(s.reportFont, QStringLiteral("Arial,10"));
    // x, y, width and maximized come from the file; no height is given, so it stays 600.
    EXPECT_EQ(s.reportWindow, (ProgramSettings::ReportWindow{40, 30, 900, 600, true})); // height: the default
    EXPECT_EQ(s.collectionValues, QStringLiteral("k|2|"));
    EXPECT_EQ(s.collectionSortOrder, 3);
    EXPECT_EQ(s.workingFolder, QStringLiteral("/srv/katalog/robocze/"));
    // Kept as written, macro and all, so saving does not replace it; only expandedMultimediaPath
    // resolves it.
    EXPECT_EQ(s.multimediaPath, QStringLiteral("%DANE%media"));
    EXPECT_EQ(s.expandedMultimediaPath(), QStringLiteral("/srv/katalog/media"));
    // A labels file without a folder is placed in the working folder, here the expanded [KOLEKCJA]
    // path, not in the program folder.
    EXPECT_EQ(s.labelsFile, QStringLiteral("/srv/katalog/robocze/etykiety.dat"));
    EXPECT_EQ(s.labelsProgram, QStringLiteral("/srv/katalog/etykiety"));
    EXPECT_EQ(s.helpFile, QStringLiteral("/srv/katalog/pomoc.chm"));
    // Written with a comma in the file and still read as 1.25; saving writes it with a point.
    EXPECT_DOUBLE_EQ(s.editScale, 1.25);
    EXPECT_EQ(s.listFontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(s.listFontSize, 9);
    // Read as given; the minimum of ten applies only through raiseListRowHeight.
    EXPECT_EQ(s.listRowHeight, 5);
    EXPECT_EQ(s.reservationSlip, QStringLiteral("/srv/katalog/kwit.rtf"));
    EXPECT_TRUE(s.reservationSlipMenuVisible());
    EXPECT_EQ(s.reservationPrinter, QStringLiteral("HP"));
    EXPECT_EQ(s.reservationSettingsFile, QStringLiteral("/srv/katalog/rewersy.prs"));
    EXPECT_TRUE(s.printReservationSlips);
    EXPECT_EQ(s.lastCatalogue, QStringLiteral("KATALOG_A"));
    EXPECT_TRUE(s.askForLastCatalogue);
    EXPECT_TRUE(s.fitPicturesToScreen);
    // The criteria file keeps its bare name, with no folder added.
    EXPECT_EQ(s.criteriaFile, QStringLiteral("kryteria.txt"));
    // Read in milliseconds from the key timout under [TCP].
    EXPECT_EQ(s.keepAliveIntervalMs, 45000);
    EXPECT_TRUE(s.logConnection);
    EXPECT_FALSE(s.checkForUpdate);
    EXPECT_EQ(s.updateServiceAddress, QStringLiteral("https://aktualizacje.example"));
    EXPECT_EQ(s.updateAuthorisationKey, QStringLiteral("ABC"));
}

// The programs an entry's "@" action may start: every value of the section, macros expanded,
// empty ones left out; none without the section.
TEST(ProgramSettings, OutsidePrograms)
{
    QTemporaryDir dir;
    EXPECT_TRUE(settingsFrom(dir, "").outsidePrograms.isEmpty());
    const ProgramSettings s = settingsFrom(dir, "[PROGRAMY_ZEWNETRZNE]\npdf=/usr/bin/evince\nmapa=%INI%narzedzia/mapa\npusty=\n");
    // %INI% resolves to the folder holding the configuration file, so mapa becomes the temporary
    // folder plus "/narzedzia/mapa".
    EXPECT_EQ(s.outsidePrograms, (QStringList{QStringLiteral("/usr/bin/evince"), dir.path() + QStringLiteral("/narzedzia/mapa")}));
}

TEST(ProgramSettings, ListRowsAreAtLeastTenHighOnceACatalogueIsOpen)
{
    ProgramSettings s;
    s.listRowHeight = 5;
    // Only values below ten are raised; 30 stays 30.
    s.raiseListRowHeight();
    EXPECT_EQ(s.listRowHeight, 10);
    s.listRowHeight = 30;
    s.raiseListRowHeight();
    EXPECT_EQ(s.listRowHeight, 30);
}

struct KeepAliveCase {
    int seconds;
    int milliseconds;
    int interval;
};

class KeepAliveInterval : public testing::TestWithParam<KeepAliveCase> {};

TEST_P(KeepAliveInterval, SecondsWinOverMilliseconds)
{
    EXPECT_EQ(ProgramSettings::keepAliveInterval(GetParam().seconds, GetParam().milliseconds), GetParam().interval);
}

// Positive seconds are multiplied by 1000 and win; otherwise positive milliseconds are used;
// otherwise 300000. 3000000 s is 3000000000 ms, above the int limit, so the result is capped at
// 2147483647.
INSTANTIATE_TEST_SUITE_P(Values, KeepAliveInterval, testing::Values(
    KeepAliveCase{30, 0, 30000},
    KeepAliveCase{30, 45000, 30000},
    KeepAliveCase{0, 45000, 45000},
    KeepAliveCase{0, 0, 300000},
    KeepAliveCase{-5, -1, 300000},
    KeepAliveCase{3000000, 0, 2147483647})); // far beyond int in milliseconds

struct PruneCase {
    QString values;
    QString pruned;
};

void PrintTo(const PruneCase &c, std::ostream *out)
{
    *out << c.values.toStdString();
}

class ReportValuesPruning : public testing::TestWithParam<PruneCase> {};

TEST_P(ReportValuesPruning, DropsLongAndUnfinishedPairs)
{
    EXPECT_EQ(ProgramSettings::prunedReportValues(GetParam().values), GetParam().pruned);
}

// Values are name|value| pairs. A name of 20 characters or more, or a value of 100 or more, drops
// that pair only, while 19 and 99 pass; a last pair without its closing bar, "b|2" or "b|", is
// dropped too.
INSTANTIATE_TEST_SUITE_P(Values, ReportValuesPruning, testing::Values(
    PruneCase{QString(), QString()},
    PruneCase{QStringLiteral("a|1|b|2|"), QStringLiteral("a|1|b|2|")},
    PruneCase{QStringLiteral("a||"), QStringLiteral("a||")},
    PruneCase{QString(19, QLatin1Char('n')) + QStringLiteral("|v|"), QString(19, QLatin1Char('n')) + QStringLiteral("|v|")},
    PruneCase{QString(20, QLatin1Char('n')) + QStringLiteral("|v|b|2|"), QStringLiteral("b|2|")},
    PruneCase{QStringLiteral("a|") + QString(99, QLatin1Char('v')) + QStringLiteral("|"), QStringLiteral("a|") + QString(99, QLatin1Char('v')) + QStringLiteral("|")},
    PruneCase{QStringLiteral("a|") + QString(100, QLatin1Char('v')) + QStringLiteral("|b|2|"), QStringLiteral("b|2|")},
    PruneCase{QStringLiteral("a|1|b|2"), QStringLiteral("a|1|")},
    PruneCase{QStringLiteral("a|1|b|"), QStringLiteral("a|1|")}));

struct PlacementCase {
    std::optional<int> top;
    std::optional<int> left;
    WindowGeometry::Position position;
};

class WindowPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacement, ComesBackOnScreen)
{
    // Checked against the default size of 780 by 560 on a 1280 by 1024 screen.
    WindowGeometry geometry; // 780 x 560
    geometry.top = GetParam().top;
    geometry.left = GetParam().left;
    EXPECT_EQ(geometry.placeOn(1280, 1024), GetParam().position);
}

// Positions are {top, left}. Centring gives top (1024 - 560) / 2 = 232 and left (1280 - 780) / 2 =
// 250; a top above 992 or a left above 1279 is centred, and negative values are kept.
INSTANTIATE_TEST_SUITE_P(Places, WindowPlacement, testing::Values(
    PlacementCase{std::nullopt, std::nullopt, {232, 250}},
    PlacementCase{100, 200, {100, 200}},
    PlacementCase{992, 1279, {992, 1279}},       // the last places still on the screen
    PlacementCase{993, 1280, {232, 250}},        // beyond: centred
    PlacementCase{-10, -30, {-10, -30}}));        // screens left of or above the main one

TEST(WindowPlacement, ABigWindowStartsAtTheCorner)
{
    WindowGeometry geometry;
    geometry.width = 2000;
    geometry.height = 1500;
    // Centring would give negative coordinates, (1024 - 1500) / 2 = -238 and (1280 - 2000) / 2 =
    // -360; the result is 0, 0 instead.
    EXPECT_EQ(geometry.placeOn(1280, 1024), (WindowGeometry::Position{0, 0}));
}

TEST(ProgramSettings, WritesBackOnlyWhatIsKeptAcrossRuns)
{
    QTemporaryDir dir;
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("katalog.ini")),
        "[GLOBAL]\nDANE=/srv/\n"
        "[MULTIMEDIA]\npath=%DANE%media\n"
        "[KOLEKCJA]\nścieżka=.\\robocze\n");
    ProgramSettings s = ProgramSettings::read(TMultiIniFile(path), kProgramFolder);
    s.window.top = 15;
    s.window.left = 25;
    s.window.maximised = true;
    // The second pair's name has 25 characters, so saving prunes it and writes only "krótka|1|".
    s.reportValues = QStringLiteral("krótka|1|") + QString(25, QLatin1Char('d')) + QStringLiteral("|x|");
    s.lastCatalogue = QStringLiteral("KATALOG7");
    s.editScale = 1.5;
    ASSERT_EQ(SaveConfiguration(path, s), SaveOutcome::Saved);

    const TMultiIniFile saved(path);
    EXPECT_EQ(saved.readString(QStringLiteral("OKNO"), QStringLiteral("gora")), QStringLiteral("15"));
    EXPECT_EQ(saved.readString(QStringLiteral("OKNO"), QStringLiteral("lewo")), QStringLiteral("25"));
    EXPECT_EQ(saved.readString(QStringLiteral("OKNO"), QStringLiteral("stan")), QStringLiteral("1"));
    // Never changed, yet the default 560 is written because the window size is among the kept
    // keys.
    EXPECT_EQ(saved.readString(QStringLiteral("OKNO"), QStringLiteral("wysokosc")), QStringLiteral("560"));
    EXPECT_EQ(saved.readString(QStringLiteral("ZESTAWIENIA"), QStringLiteral("wartości")), QStringLiteral("krótka|1|"));
    // The report font is not among the kept keys, so it is not added.
    EXPECT_FALSE(saved.valueExists(QStringLiteral("ZESTAWIENIA"), QStringLiteral("font")));
    EXPECT_EQ(saved.readString(QStringLiteral("HISTORIA"), QStringLiteral("id")), QStringLiteral("KATALOG7"));
    EXPECT_EQ(saved.readString(QStringLiteral("EDYCJA"), QStringLiteral("skala")), QStringLiteral("1.5"));
    // Macros stay macros, and read-only keys are neither changed nor added.
    EXPECT_EQ(saved.readString(QStringLiteral("MULTIMEDIA"), QStringLiteral("path")), QStringLiteral("%DANE%media"));
    EXPECT_EQ(saved.readString(QStringLiteral("KOLEKCJA"), QStringLiteral("ścieżka")), QStringLiteral(".\\robocze"));
    // Keys that are read but never written; none is in the file before saving, so none may appear
    // after.
    const QString readOnly[][2] = {{QStringLiteral("ŚCIEŻKI"), QStringLiteral("bmp")}, {QStringLiteral("TCP"), QStringLiteral("timeout")},
                                   {QStringLiteral("UPDATE"), QStringLiteral("check")}, {QStringLiteral("POMOC"), QStringLiteral("plik")},
                                   {QStringLiteral("REZERWACJA"), QStringLiteral("kwit")}, {QStringLiteral("NAKLEJKI"), QStringLiteral("plik")}};
    for (const auto &key : readOnly)
        EXPECT_FALSE(saved.valueExists(key[0], key[1])) << key[1].toStdString();
}

TEST(ProgramSettings, SavingCanBeSwitchedOff)
{
    QTemporaryDir dir;
    const QByteArray configuration("[ZESTAWIENIA]\nzapis=N\n");
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("katalog.ini")), configuration);
    ProgramSettings s = ProgramSettings::read(TMultiIniFile(path), kProgramFolder);
    s.lastCatalogue = QStringLiteral("KATALOG7");
    bool othersAsked = false;
    // With zapis=N the save stops before touching the file: the callback is never run and the
    // bytes stay as they were.
    EXPECT_EQ(SaveConfiguration(path, s, [&](TMultiIniFile &) { othersAsked = true; }), SaveOutcome::SwitchedOff);
    EXPECT_FALSE(othersAsked);
    EXPECT_EQ(SessionTest::readFile(path), configuration);
}

TEST(ProgramSettings, OtherWindowsWriteTheirSectionsInTheSameSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("katalog.ini"));
    // The file does not exist yet; saving defaults creates it, and the callback's section ends up
    // in the same file.
    ASSERT_EQ(SaveConfiguration(path, ProgramSettings(), [](TMultiIniFile &ini) {
        ini.writeString(QStringLiteral("Z3950"), QStringLiteral("vesk"), QStringLiteral("adres"));
    }), SaveOutcome::Saved);
    EXPECT_EQ(TMultiIniFile(path).readString(QStringLiteral("Z3950"), QStringLiteral("vesk")), QStringLiteral("adres"));
}

TEST(ProgramSettings, AFailedSaveIsReported)
{
    QTemporaryDir dir;
    // The folder brak does not exist, so the file cannot be written and Failed is returned.
    EXPECT_EQ(SaveConfiguration(dir.filePath(QStringLiteral("brak/katalog.ini")), ProgramSettings()), SaveOutcome::Failed);
}

} // namespace

TEST(ProgramSettings, TheLabelsFileTakesMacros)
{
    QTemporaryDir dir;
    // Expansion and separators combine: "%DANE%naklejki\NAKLEJKI.DAT" becomes
    // "/srv/katalog/naklejki/NAKLEJKI.DAT", the backslash turned into a slash.
    const ProgramSettings s = settingsFrom(dir, "[GLOBAL]\nDANE=/srv/katalog/\n[NAKLEJKI]\nplik=%DANE%naklejki\\NAKLEJKI.DAT\n");
    EXPECT_EQ(s.labelsFile, QStringLiteral("/srv/katalog/naklejki/NAKLEJKI.DAT"));
}
