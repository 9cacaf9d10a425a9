// The printer settings rules against a printer list of the test's own.
#include "reports/printers/VeskDefaultPrinter.h"

#include "reports/printers/FakePrinterSystem.h"
#include "reports/printers/PrinterSettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Builds A4 or A5 settings; any page name other than A5 gets A4's 210 x 297 mm. Tray Auto and 300
// dpi throughout, duplex left at its default.
PrinterSettings settings(const QString &page, int copies,
                         PrinterSettings::Orientation orientation = PrinterSettings::Orientation::Portrait)
{
    PrinterSettings s;
    s.pageKey = page;
    s.pageName = page;
    s.pageWidthMm = page == QLatin1String("A5") ? 148 : 210;
    s.pageHeightMm = page == QLatin1String("A5") ? 210 : 297;
    s.paperSource = QStringLiteral("Auto");
    s.orientation = orientation;
    s.copies = copies;
    s.resolution = 300;
    return s;
}

// Names with Polish letters, so saved files show how non-ASCII names are written.
const QString kLaser = QStringLiteral("Laser w wypożyczalni");
const QString kLabels = QStringLiteral("Etykiety");

class VeskDefaultPrinterTest : public ::testing::Test
{
protected:
    // Every test starts with two printers, the laser on A4 and the label printer on A5, one copy
    // each; printer is declared after system because it is built on it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        system.add(kLaser, QStringLiteral("HP LaserJet 4050"), settings(QStringLiteral("A4"), 1));
        system.add(kLabels, QStringLiteral("Zebra GK420d"), settings(QStringLiteral("A5"), 1));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // A failed ASSERT here ends only this helper, not the calling test.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The exact bytes saveToFile is expected to write for this name, driver and settings.
    QByteArray fileFor(const QString &name, const QString &driver, const PrinterSettings &s) const
    {
        return PrinterSettingsFile::format({name, driver, s});
    }

    QTemporaryDir dir;
    FakePrinterSystem system;
    VeskDefaultPrinter printer{system};
};

} // namespace

TEST_F(VeskDefaultPrinterTest, RemembersThePrintersCurrentSettingsUnderItsName)
{
    // remember without settings takes the printer's current ones from the system; the entry
    // records index 1, the device name, the driver signature and valid. An unknown printer is
    // refused and leaves no entry.
    EXPECT_EQ(printer.settingsOf(kLabels), nullptr);
    ASSERT_TRUE(printer.remember(kLabels));
    const DevModeEnv *env = printer.settingsOf(kLabels);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->index, 1);
    EXPECT_EQ(env->device, kLabels);
    EXPECT_EQ(env->driver, QStringLiteral("Zebra GK420d"));
    EXPECT_EQ(env->settings, settings(QStringLiteral("A5"), 1));
    EXPECT_TRUE(env->valid);

    EXPECT_FALSE(printer.remember(QStringLiteral("Nie ma takiej")));
    EXPECT_EQ(printer.settingsOf(QStringLiteral("Nie ma takiej")), nullptr);
}

TEST_F(VeskDefaultPrinterTest, SavesAndLoadsBackThroughTheSettingsFile)
{
    // The remembered A5, three-copy, landscape settings, not the laser's current A4, are what
    // saveToFile writes.
    ASSERT_TRUE(printer.remember(kLaser, settings(QStringLiteral("A5"), 3, PrinterSettings::Orientation::Landscape)));
    ASSERT_TRUE(printer.saveToFile(kLaser, path(QStringLiteral("laser.ust"))));
    QFile saved(path(QStringLiteral("laser.ust")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("katalog printer settings\n"
                                          "version=1\n"
                                          "printer=Laser w wypo\xC5\xBCyczalni\n"
                                          "driver=HP LaserJet 4050\n"
                                          "page=A5\n"
                                          "page-name=A5\n"
                                          "page-width-mm=148\n"
                                          "page-height-mm=210\n"
                                          "paper-source=Auto\n"
                                          "orientation=landscape\n"
                                          "duplex=none\n"
                                          "copies=3\n"
                                          "resolution=300\n"));

    // other starts the laser on A4, so ending up with A5 proves the file was applied; loading
    // applies exactly once, remembers the settings and makes the laser current.
    FakePrinterSystem other;
    other.add(kLaser, QStringLiteral("HP LaserJet 4050"), settings(QStringLiteral("A4"), 1));
    VeskDefaultPrinter fresh(other);
    ASSERT_TRUE(fresh.loadFromFile(kLaser, path(QStringLiteral("laser.ust")))) << fresh.errorString().toStdString();
    const PrinterSettings expected = settings(QStringLiteral("A5"), 3, PrinterSettings::Orientation::Landscape);
    ASSERT_NE(fresh.settingsOf(kLaser), nullptr);
    EXPECT_EQ(fresh.settingsOf(kLaser)->settings, expected);
    ASSERT_EQ(other.applied.size(), 1);
    EXPECT_EQ(other.applied[0].first, kLaser);
    EXPECT_EQ(other.applied[0].second, expected);
    EXPECT_EQ(fresh.currentPrinter(), kLaser);
}

TEST_F(VeskDefaultPrinterTest, SavesTheCurrentSettingsOfAPrinterNotRemembered)
{
    // With nothing remembered, saveToFile writes the printer's current settings from the system.
    // An unknown printer gives a message naming it; a folder that does not exist gives a write
    // error.
    ASSERT_TRUE(printer.saveToFile(kLabels, path(QStringLiteral("etykiety.ust"))));
    QFile saved(path(QStringLiteral("etykiety.ust")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), fileFor(kLabels, QStringLiteral("Zebra GK420d"), settings(QStringLiteral("A5"), 1)));

    EXPECT_FALSE(printer.saveToFile(QStringLiteral("Nie ma takiej"), path(QStringLiteral("x.ust"))));
    EXPECT_EQ(printer.errorString(), QStringLiteral("Brak drukarki \"Nie ma takiej\""));
    EXPECT_FALSE(printer.saveToFile(kLabels, path(QStringLiteral("brak/katalogu/x.ust"))));
    EXPECT_TRUE(printer.errorString().startsWith(QStringLiteral("Błąd zapisywania pliku")));
}

TEST_F(VeskDefaultPrinterTest, FindsTheFilesPrinterByItsNameCutBeforeOn)
{
    // found empty means loading must fail. A stored name counts as present when it equals an
    // installed name, or, as in the second case, when it is the front of an installed name cut
    // before " on"; a server name alone or the same name on another server is not.
    const struct {
        QStringList installed;
        QString stored;
        QString found; // empty: refused
    } cases[] = {
        {{QStringLiteral("KatalogPDF")}, QStringLiteral("KatalogPDF"), QStringLiteral("KatalogPDF")},
        {{QStringLiteral("Canon"), QStringLiteral("HP LaserJet 4050 on SERWER")}, QStringLiteral("HP LaserJet"),
         QStringLiteral("HP LaserJet 4050 on SERWER")},
        {{QStringLiteral("Kyocera on serwer")}, QStringLiteral("Kyocera on serwer"), QStringLiteral("Kyocera on serwer")},
        {{QStringLiteral("HP on SERWER")}, QStringLiteral("SERWER"), QString()},
        {{QStringLiteral("HP on KOMPUTER")}, QStringLiteral("HP on SERWER"), QString()},
        {{QStringLiteral("HP"), QStringLiteral("Canon")}, QStringLiteral("Brother"), QString()},
    };
    for (const auto &c : cases) {
        FakePrinterSystem installed;
        for (const QString &name : c.installed)
            installed.add(name, QStringLiteral("sterownik"), settings(QStringLiteral("A4"), 1));
        // Rewritten on every pass, so each case reads its own file.
        write(QStringLiteral("p.ust"), fileFor(c.stored, QStringLiteral("sterownik"), settings(QStringLiteral("A5"), 2)));
        VeskDefaultPrinter loader(installed);
        // target is always the first installed printer, and on success the settings land on it
        // even when the file names another printer, as the Canon in the second case shows.
        const QString target = c.installed.front();
        const bool loaded = loader.loadFromFile(target, path(QStringLiteral("p.ust")));
        EXPECT_EQ(loaded, !c.found.isEmpty()) << c.stored.toStdString();
        if (loaded)
            EXPECT_EQ(installed.find(target)->settings, settings(QStringLiteral("A5"), 2));
        else
            EXPECT_EQ(loader.errorString(), QStringLiteral("Nazwa drukarki zapisanej w pliku nie występuje w systemie"));
    }
}

TEST_F(VeskDefaultPrinterTest, AFileOfAPrinterRemovedSinceFailsWithTheNameMessage)
{
    // The name check comes before anything is applied: with the label printer removed, nothing
    // reaches the system, and the laser keeps its A4 settings with no remembered entry.
    ASSERT_TRUE(printer.remember(kLabels, settings(QStringLiteral("A5"), 4)));
    ASSERT_TRUE(printer.saveToFile(kLabels, path(QStringLiteral("etykiety.ust"))));
    system.remove(kLabels);
    // Cleared so that only applies made by the load below are counted.
    system.applied.clear();

    EXPECT_FALSE(printer.loadFromFile(kLaser, path(QStringLiteral("etykiety.ust"))));
    EXPECT_EQ(printer.errorString(), QStringLiteral("Nazwa drukarki zapisanej w pliku nie występuje w systemie"));
    EXPECT_TRUE(system.applied.isEmpty());
    EXPECT_EQ(printer.settingsOf(kLaser), nullptr);
    EXPECT_EQ(system.find(kLaser)->settings, settings(QStringLiteral("A4"), 1));
}

TEST_F(VeskDefaultPrinterTest, AFileFromAnotherDriverOrVersionFailsWithTheSizeMessageAndChangesNothing)
{
    // A different driver signature and a version-2 file both get this message. Neither touches the
    // system's A4 settings or the remembered A4, seven-copy entry.
    const QString sizeMessage = QStringLiteral("Wielkość zapisanego i aktualnego bufora jest różna. Prawdopodobnie "
                                               "podmieniono sterownik drukarki.");
    QByteArray otherVersion = fileFor(kLaser, QStringLiteral("HP LaserJet 4050"), settings(QStringLiteral("A5"), 2));
    otherVersion.replace("version=1\n", "version=2\n");
    const QByteArray files[] = {
        fileFor(kLaser, QStringLiteral("HP LaserJet 4000"), settings(QStringLiteral("A5"), 2)),
        otherVersion,
    };
    ASSERT_TRUE(printer.remember(kLaser, settings(QStringLiteral("A4"), 7)));
    for (const QByteArray &bytes : files) {
        write(QStringLiteral("laser.ust"), bytes);
        EXPECT_FALSE(printer.loadFromFile(kLaser, path(QStringLiteral("laser.ust"))));
        EXPECT_EQ(printer.errorString(), sizeMessage);
        EXPECT_TRUE(system.applied.isEmpty());
        EXPECT_EQ(system.find(kLaser)->settings, settings(QStringLiteral("A4"), 1));
        EXPECT_EQ(printer.settingsOf(kLaser)->settings, settings(QStringLiteral("A4"), 7));
    }
}

TEST_F(VeskDefaultPrinterTest, AnUnreadableOrGarbledFileChangesNothing)
{
    // zle.ust lacks the format's first line, so parse refuses it; zla-wartosc.ust parses, but its
    // copies value fails settings().
    write(QStringLiteral("zle.ust"), "[Drukarka]\nnazwa=Laser\n");
    QByteArray badValue = fileFor(kLaser, QStringLiteral("HP LaserJet 4050"), settings(QStringLiteral("A5"), 2));
    badValue.replace("copies=2", "copies=dwie");
    write(QStringLiteral("zla-wartosc.ust"), badValue);
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {path(QStringLiteral("nie-ma.ust")), QStringLiteral("Nie można odczytać pliku ustawień drukarki: ")},
        {dir.path(), QStringLiteral("Nie można odczytać pliku ustawień drukarki: ")},
        {path(QStringLiteral("zle.ust")), QStringLiteral("Plik ustawień drukarki jest uszkodzony lub ma nieznany format: ")},
        {path(QStringLiteral("zla-wartosc.ust")),
         QStringLiteral("Plik ustawień drukarki jest uszkodzony lub ma nieznany format: ")},
    };
    // A missing file and a folder get the read message, and the two bad files get the damaged-file
    // message; each message ends with the path. Nothing is applied and nothing is remembered.
    for (const auto &c : cases) {
        EXPECT_FALSE(printer.loadFromFile(kLaser, c.file));
        EXPECT_EQ(printer.errorString(), c.message + c.file);
    }
    EXPECT_TRUE(system.applied.isEmpty());
    EXPECT_EQ(printer.settingsOf(kLaser), nullptr);
}

TEST_F(VeskDefaultPrinterTest, SelectingAMissingPrinterChangesNothing)
{
    // Missing: selected() is false, nothing is applied and no printer becomes current.
    const PrinterSelection selection = printer.selectByName(QStringLiteral("Nie ma takiej"), QString());
    EXPECT_EQ(selection.result, PrinterSelection::Result::Missing);
    EXPECT_FALSE(selection.selected());
    EXPECT_TRUE(system.applied.isEmpty());
    EXPECT_TRUE(printer.currentPrinter().isEmpty());
}

TEST_F(VeskDefaultPrinterTest, SelectingARememberedPrinterDoesNotReadTheSettingsFile)
{
    ASSERT_TRUE(printer.remember(kLaser, settings(QStringLiteral("A4"), 5)));
    write(QStringLiteral("laser.ust"), fileFor(kLaser, QStringLiteral("HP LaserJet 4050"), settings(QStringLiteral("A5"), 2)));

    // A remembered entry wins over the file: the file's A5 is never used, and the remembered A4,
    // five-copy settings are applied once.
    const PrinterSelection selection = printer.selectByName(kLaser, path(QStringLiteral("laser.ust")));
    EXPECT_EQ(selection.result, PrinterSelection::Result::Remembered);
    ASSERT_EQ(system.applied.size(), 1);
    EXPECT_EQ(system.applied[0].second, settings(QStringLiteral("A4"), 5));
    EXPECT_EQ(printer.currentPrinter(), kLaser);
}

TEST_F(VeskDefaultPrinterTest, SelectingLoadsTheSettingsFileOnceAndRemembersIt)
{
    write(QStringLiteral("laser.ust"), fileFor(kLaser, QStringLiteral("HP LaserJet 4050"), settings(QStringLiteral("A5"), 2)));

    // The first select loads the file, applies it and remembers it. After the file is deleted and
    // the system reset to A4, the second select answers Remembered and applies A5 again.
    EXPECT_EQ(printer.selectByName(kLaser, path(QStringLiteral("laser.ust"))).result, PrinterSelection::Result::Loaded);
    EXPECT_EQ(system.find(kLaser)->settings, settings(QStringLiteral("A5"), 2));
    EXPECT_EQ(printer.currentPrinter(), kLaser);

    ASSERT_TRUE(QFile::remove(path(QStringLiteral("laser.ust"))));
    system.find(kLaser)->settings = settings(QStringLiteral("A4"), 1);
    EXPECT_EQ(printer.selectByName(kLaser, path(QStringLiteral("laser.ust"))).result,
              PrinterSelection::Result::Remembered);
    EXPECT_EQ(system.find(kLaser)->settings, settings(QStringLiteral("A5"), 2));
}

TEST_F(VeskDefaultPrinterTest, SelectingWithARefusedFileSelectsThePrinterWithItsCurrentSettings)
{
    write(QStringLiteral("laser.ust"), fileFor(kLaser, QStringLiteral("HP LaserJet 4000"), settings(QStringLiteral("A5"), 2)));

    // A file with another driver gives Refused, yet selected() is true: the laser becomes current
    // with its own A4 settings applied as they are, the message is driverChangedMessage, and
    // nothing is remembered.
    const PrinterSelection selection = printer.selectByName(kLaser, path(QStringLiteral("laser.ust")));
    EXPECT_EQ(selection.result, PrinterSelection::Result::Refused);
    EXPECT_TRUE(selection.selected());
    EXPECT_EQ(selection.message, VeskDefaultPrinter::driverChangedMessage());
    EXPECT_EQ(printer.currentPrinter(), kLaser);
    ASSERT_EQ(system.applied.size(), 1);
    EXPECT_EQ(system.applied[0].second, settings(QStringLiteral("A4"), 1));
    EXPECT_EQ(printer.settingsOf(kLaser), nullptr);
}

TEST_F(VeskDefaultPrinterTest, SelectingWithoutRememberedSettingsOrAFileUsesTheCurrentOnes)
{
    // Both an empty path and a path to a missing file give Current with no message; the current
    // settings are applied once on each pass.
    for (const QString &file : {QString(), path(QStringLiteral("nie-ma.ust"))}) {
        system.applied.clear();
        const PrinterSelection selection = printer.selectByName(kLabels, file);
        EXPECT_EQ(selection.result, PrinterSelection::Result::Current);
        EXPECT_TRUE(selection.message.isEmpty());
        EXPECT_EQ(printer.currentPrinter(), kLabels);
        ASSERT_EQ(system.applied.size(), 1);
        EXPECT_EQ(system.applied[0], qMakePair(kLabels, settings(QStringLiteral("A5"), 1)));
    }
}

TEST_F(VeskDefaultPrinterTest, AfterThePrintDialogAKeptPrinterKeepsWhatWasRemembered)
{
    ASSERT_TRUE(printer.remember(kLaser, settings(QStringLiteral("A4"), 5)));
    // Same printer before and after the dialog: an existing entry keeps its A4, five-copy settings
    // even though the dialog ended on A5, and saved is true with no file path.
    const PrintDialogOutcome kept =
        printer.afterPrintDialog(kLaser, kLaser, settings(QStringLiteral("A5"), 1), QString());
    EXPECT_EQ(kept.printer, kLaser);
    EXPECT_TRUE(kept.saved);
    EXPECT_EQ(printer.settingsOf(kLaser)->settings, settings(QStringLiteral("A4"), 5));

    // A printer with no entry gets the dialog's settings remembered; neither call applies anything
    // to the system.
    const PrintDialogOutcome first =
        printer.afterPrintDialog(kLabels, kLabels, settings(QStringLiteral("A5"), 2), QString());
    EXPECT_EQ(first.printer, kLabels);
    ASSERT_NE(printer.settingsOf(kLabels), nullptr);
    EXPECT_EQ(printer.settingsOf(kLabels)->settings, settings(QStringLiteral("A5"), 2));
    EXPECT_TRUE(system.applied.isEmpty());
}

TEST_F(VeskDefaultPrinterTest, AKeptPrintersFileGetsWhatTheDialogWasLeftWith)
{
    ASSERT_TRUE(printer.remember(kLaser, settings(QStringLiteral("A4"), 5)));
    const PrinterSettings chosen = settings(QStringLiteral("A5"), 1);
    // With a file path, the file gets the dialog's A5 settings, not the remembered A4, along with
    // the laser's driver signature.
    ASSERT_TRUE(printer.afterPrintDialog(kLaser, kLaser, chosen, path(QStringLiteral("laser.ust"))).saved);
    QFile saved(path(QStringLiteral("laser.ust")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), fileFor(kLaser, QStringLiteral("HP LaserJet 4050"), chosen));
}

TEST_F(VeskDefaultPrinterTest, SettingsOfAnotherPrintersDriverAreNotLoadedIntoThisOne)
{
    // The file names the label printer; loading it for the laser would give the laser a Zebra's settings.
    ASSERT_TRUE(printer.saveToFile(kLabels, path(QStringLiteral("etykiety.ust"))));
    EXPECT_FALSE(printer.loadFromFile(kLaser, path(QStringLiteral("etykiety.ust"))));
    // The refusal uses the driver-changed message, and the laser's settings stay on A4.
    EXPECT_TRUE(printer.errorString().startsWith(QStringLiteral("Wielkość zapisanego i aktualnego bufora jest różna.")));
    EXPECT_EQ(system.find(kLaser)->settings, settings(QStringLiteral("A4"), 1));
}

TEST_F(VeskDefaultPrinterTest, AfterThePrintDialogAnotherPrinterReplacesThePreselectedOne)
{
    ASSERT_TRUE(printer.remember(kLabels, settings(QStringLiteral("A5"), 1)));
    // The laser was preselected and the dialog was left on the label printer. The label printer
    // becomes current and remembers the dialog's settings, the file is written with its own Zebra
    // driver, and the laser keeps no entry.
    const PrintDialogOutcome outcome = printer.afterPrintDialog(
        kLaser, kLabels, settings(QStringLiteral("A4"), 2, PrinterSettings::Orientation::Landscape),
        path(QStringLiteral("wybrana.ust")));
    EXPECT_EQ(outcome.printer, kLabels);
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(printer.currentPrinter(), kLabels);
    const PrinterSettings chosen = settings(QStringLiteral("A4"), 2, PrinterSettings::Orientation::Landscape);
    EXPECT_EQ(printer.settingsOf(kLabels)->settings, chosen);
    EXPECT_EQ(printer.settingsOf(kLaser), nullptr);

    QFile saved(path(QStringLiteral("wybrana.ust")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), fileFor(kLabels, QStringLiteral("Zebra GK420d"), chosen));

    // Saving into a folder that does not exist reports saved as false, with a message that begins
    // with the write error.
    const PrintDialogOutcome failed = printer.afterPrintDialog(kLabels, kLabels, chosen,
                                                               path(QStringLiteral("brak/wybrana.ust")));
    EXPECT_FALSE(failed.saved);
    EXPECT_TRUE(failed.message.startsWith(QStringLiteral("Błąd zapisywania pliku")));
}
