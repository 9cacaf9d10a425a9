// The scanning window over a scanner of the test's own: sources, modes and resolutions, a scan
// with its sizes, cutting out the selection, the last 10 states, saving and attaching, the
// options, and the window without any scanner.
#include "records/filesgui/ScannerAccess.h"
#include "records/filesgui/TOknoOpcjiSkanowania.h"
#include "records/filesgui/TOknoSkanowania.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct FakeScanner : ScannerAccess {
    QList<Source> sources() override { return present; }
    bool open(const QString &name) override
    {
        opened = name;
        return true;
    }
    void close() override { opened.clear(); }
    // The window is expected to show these three modes under Polish captions, in this order.
    QStringList modes() override { return {QStringLiteral("Lineart"), QStringLiteral("Gray"), QStringLiteral("Color")}; }
    // Out of these four resolutions, the window is expected to preselect 300.
    QList<int> resolutions() override { return {75, 150, 300, 600}; }
    QList<Option> options() override
    {
        // One choice option defaulting to "Flatbed" and one number option with bounds -100 and
        // 100; the driver-settings test changes only the choice.
        Option source{QStringLiteral("source"), QStringLiteral("Źródło papieru"), Option::Type::Choice,
                      {QStringLiteral("Flatbed"), QStringLiteral("ADF")}, 0, 0, QStringLiteral("Flatbed")};
        Option brightness{QStringLiteral("brightness"), QStringLiteral("Jasność"), Option::Type::Number, {}, -100, 100,
                          QStringLiteral("0")};
        return {source, brightness};
    }
    bool setOption(const QString &name, const QString &value) override
    {
        set << name + u'=' + value;
        return true;
    }
    QImage acquire(const QString &mode, int resolution) override
    {
        asked << mode + u'/' + QString::number(resolution);
        // Whatever mode or resolution is asked, every page is 200 by 100 white pixels with a black
        // column every 10 pixels, so the tests' sizes never depend on resolution.
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (int x = 0; x < 200; x += 10)
            for (int y = 0; y < 100; ++y)
                page.setPixel(x, y, qRgb(0, 0, 0));
        return page;
    }
    QString errorText() const override { return {}; }

    // There is one source by default; a test clears this list to get a window without any scanner.
    QList<Source> present = {{QStringLiteral("test:0"), QStringLiteral("Skaner próbny")}};
    QString opened;
    QStringList asked;
    QStringList set;
};

// Each test gets a fresh fake scanner, default settings and a temporary folder. Changes the window
// makes to the settings are read back from this fixture afterwards.
class ScanningWindow : public testing::Test
{
protected:
    FakeScanner scanner;
    ScanSettings settings;
    QTemporaryDir dir;
};

// Building the window is enough to open the first source ("test:0"), caption the modes, preselect
// colour and 300 DPI, and keep crop and attach disabled while there is no picture.
TEST_F(ScanningWindow, OffersTheSourceItsModesAndResolutions)
{
    TOknoSkanowania window(scanner, settings);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VESK - Skanowanie dokumentu"));
    EXPECT_EQ(window.minimumSize(), QSize(480, 320));
    EXPECT_EQ(window.sourceBox()->currentText(), QStringLiteral("Skaner próbny"));
    EXPECT_EQ(scanner.opened, QStringLiteral("test:0"));
    QStringList modes;
    for (int i = 0; i < window.modeBox()->count(); ++i)
        modes << window.modeBox()->itemText(i);
    EXPECT_EQ(modes, (QStringList{QStringLiteral("czarno-biały"), QStringLiteral("odc. szarości"), QStringLiteral("kolor RGB")}));
    EXPECT_EQ(window.modeBox()->currentText(), QStringLiteral("kolor RGB"));
    EXPECT_EQ(window.resolutionBox()->currentText(), QStringLiteral("300 DPI"));
    EXPECT_EQ(window.resolutionBox()->count(), 4);
    EXPECT_FALSE(window.button(QStringLiteral("Przytnij"))->isEnabled());
    EXPECT_FALSE(window.button(QStringLiteral("Dołącz do rekordu"))->isEnabled());
    EXPECT_TRUE(window.statusLabel()->text().isEmpty());
}

// Lineart and Halftone share one caption, and a name with no caption of its own, such as
// "Infrared", is passed through unchanged.
TEST_F(ScanningWindow, ModeCaptions)
{
    const struct {
        const char *mode;
        const char *caption;
    } cases[] = {{"Lineart", "czarno-biały"}, {"Halftone", "czarno-biały"}, {"Gray", "odc. szarości"}, {"Color", "kolor RGB"},
                 {"CMY", "kolor CMY"},        {"CMYK", "kolor CMYK"},       {"YUV", "kolor YUV"},        {"YUVK", "kolor YUVK"},
                 {"Infrared", "Infrared"}};
    for (const auto &c : cases)
        EXPECT_EQ(TOknoSkanowania::modeCaption(QString::fromLatin1(c.mode)), QString::fromUtf8(c.caption)) << c.mode;
}

// Index 1 in each box picks "Gray" and 150 DPI, which the fake records as "Gray/150".
TEST_F(ScanningWindow, AScanShowsItsSizesAndTheSelectionIsCutOut)
{
    TOknoSkanowania window(scanner, settings);
    window.modeBox()->setCurrentIndex(1);
    window.resolutionBox()->setCurrentIndex(1);
    ASSERT_TRUE(window.scan());
    EXPECT_EQ(scanner.asked, QStringList{QStringLiteral("Gray/150")});
    EXPECT_EQ(window.widthText(), QStringLiteral("Szerokość: 200"));
    EXPECT_EQ(window.heightText(), QStringLiteral("Wysokość: 100"));
    const qsizetype jpeg = TOknoSkanowania::jpegBytes(window.picture()).size();
    EXPECT_GT(jpeg, 0);
    // The shown JPEG size equals jpegBytes of the current picture, so it comes from encoding the
    // image, not from any file.
    EXPECT_EQ(window.jpegSizeText(), QStringLiteral("Rozmiar pliku JPEG: %1 bajtów").arg(jpeg));

    // spanning accepts the two corners in either order and includes both corner pixels. From
    // (150,80) to (10,20) it gives left 10 and top 20, width 150-10+1=141 and height 80-20+1=61.
    window.setSelection(TOknoSkanowania::spanning({150, 80}, {10, 20})); // dragged up and to the left
    EXPECT_EQ(window.selection(), QRect(10, 20, 141, 61));
    EXPECT_EQ(window.selectionText(), QStringLiteral("Rozmiar zaznaczenia: 141 x 61"));
    EXPECT_TRUE(window.button(QStringLiteral("Przytnij"))->isEnabled());
    // Cropping replaces the picture with the selected part and clears the selection; undo and redo
    // then step between the two states.
    window.crop();
    EXPECT_EQ(window.picture().size(), QSize(141, 61));
    EXPECT_TRUE(window.selection().isEmpty());
    window.undo();
    EXPECT_EQ(window.picture().size(), QSize(200, 100));
    window.redo();
    EXPECT_EQ(window.picture().size(), QSize(141, 61));
}

TEST_F(ScanningWindow, ARectangleDraggedOnThePreviewIsTheSelection)
{
    TOknoSkanowania window(scanner, settings);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.scan());
    QWidget *preview = window.preview();
    // The page (200 x 100) is shown as large as the preview allows, centred.
    const double scale = std::min(preview->width() / 200.0, preview->height() / 100.0);
    const QPoint origin((preview->width() - int(200 * scale)) / 2, (preview->height() - int(100 * scale)) / 2);
    const auto at = [&](int x, int y) { return origin + QPoint(int((x + 0.5) * scale), int((y + 0.5) * scale)); };
    QTest::mousePress(preview, Qt::LeftButton, {}, at(120, 70));
    QTest::mouseMove(preview, at(30, 10));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, at(30, 10));
    // Dragging from (120,70) up to (30,10) gives the normalised rectangle, 120-30+1=91 by
    // 70-10+1=61 pixels.
    EXPECT_EQ(window.selection(), QRect(QPoint(30, 10), QPoint(120, 70)));
    EXPECT_EQ(window.selectionText(), QStringLiteral("Rozmiar zaznaczenia: 91 x 61"));
    // Drawn in the selection colour (red unless chosen otherwise).
    const QImage shown = preview->grab().toImage();
    // Counting pure red pixels checks that the outline is drawn. The bound 2*90*scale asks for at
    // least about the two horizontal edges at the shown scale.
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_GT(red, int(2 * 90 * scale));
    window.button(QStringLiteral("Przytnij"))->click();
    EXPECT_EQ(window.picture().size(), QSize(91, 61));
}

// With the driver-program method, scanning first shows the "Ustawienia skanera" dialog. A
// zero-delay timer runs once that dialog's loop is going, switches the choice to ADF and accepts.
TEST_F(ScanningWindow, ThroughTheDriversSettingsTheSourceDecidesModeAndResolution)
{
    settings.method = ScanSettings::Method::DriverProgram;
    TOknoSkanowania window(scanner, settings);
    QString caption;
    QTimer::singleShot(0, [&caption] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible()
                                                           && dialog->windowTitle() == QStringLiteral("VESK - Ustawienia skanera")) {
                caption = dialog->windowTitle();
                dialog->findChild<QComboBox *>()->setCurrentText(QStringLiteral("ADF"));
                dialog->accept();
            }
    });
    ASSERT_TRUE(window.scan());
    EXPECT_EQ(caption, QStringLiteral("VESK - Ustawienia skanera"));
    // Only the option the dialog changed reaches the scanner; brightness, left at its default, is
    // not sent.
    EXPECT_EQ(scanner.set, QStringList{QStringLiteral("source=ADF")}); // only what changed
    // The mode is empty and the resolution 0, so the device's own settings decide.
    EXPECT_EQ(scanner.asked, QStringList{QStringLiteral("/0")});
}

TEST_F(ScanningWindow, OnlyTheLastTenStatesAreKept)
{
    TOknoSkanowania window(scanner, settings);
    ASSERT_TRUE(window.scan());
    // Each cut removes one column. The scan and 12 cuts make 13 states, but only 10 are kept, so 9
    // undos reach width 200-3=197.
    for (int i = 1; i <= 12; ++i) {
        window.setSelection(QRect(0, 0, window.picture().width() - 1, window.picture().height()));
        window.crop();
    }
    EXPECT_EQ(window.history().size(), 10);
    int undone = 0;
    while (window.history().canUndo()) {
        window.undo();
        ++undone;
    }
    EXPECT_EQ(undone, 9);
    EXPECT_EQ(window.picture().width(), 200 - 3); // the scan and the first two cuts are gone
    EXPECT_FALSE(window.button(QStringLiteral("Cofnij"))->isEnabled());
    EXPECT_TRUE(window.button(QStringLiteral("Ponów"))->isEnabled());
    // A new state drops what was undone.
    window.setSelection(QRect(0, 0, 50, 50));
    window.crop();
    EXPECT_FALSE(window.history().canRedo());
}

TEST_F(ScanningWindow, SavesAJpegAndAttachesTheScanToTheTargetFile)
{
    TOknoSkanowania window(scanner, settings);
    ASSERT_TRUE(window.scan());
    const QString saved = QDir(dir.path()).filePath(QStringLiteral("zapis.jpg"));
    // The save chooser is replaced so no file dialog opens; the saved file is then checked by its
    // content's format and size.
    window.setSaveChooser([saved] { return saved; });
    ASSERT_TRUE(window.saveJpeg());
    QImageReader reader(saved);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(200, 100));

    const QString target = QDir(dir.path()).filePath(QStringLiteral("skan_tmp.jpg"));
    // runForFile runs the window's own loop, so the crop and the attach click are queued on a
    // zero-delay timer to run inside it. Attaching writes the 100 by 50 cut to the target and
    // makes runForFile return true.
    QTimer::singleShot(0, &window, [&window] {
        window.setSelection(QRect(0, 0, 100, 50));
        window.crop();
        window.button(QStringLiteral("Dołącz do rekordu"))->click();
    });
    EXPECT_TRUE(window.runForFile(target));
    EXPECT_EQ(QImageReader(target).size(), QSize(100, 50));
}

// Saving over an earlier file replaces it whole, through a new file renamed over it: the earlier
// file is never truncated in place (another name of it still reads as before), and nothing is
// left beside it.
TEST_F(ScanningWindow, SavingReplacesTheEarlierFileWhole)
{
    TOknoSkanowania window(scanner, settings);
    ASSERT_TRUE(window.scan());
    const QString saved = QDir(dir.path()).filePath(QStringLiteral("zapis.jpg"));
    const QString otherName = QDir(dir.path()).filePath(QStringLiteral("kopia.jpg"));
    {
        QFile earlier(saved);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("poprzedni skan");
    }
    // A hard link gives the earlier file a second name. That name still reads the old bytes after
    // saving, which shows the new file was renamed over "zapis.jpg" rather than written into it.
    ASSERT_EQ(::link(QFile::encodeName(saved).constData(), QFile::encodeName(otherName).constData()), 0);
    window.setSaveChooser([saved] { return saved; });
    ASSERT_TRUE(window.saveJpeg());
    EXPECT_EQ(QImageReader(saved).size(), QSize(200, 100));
    QFile other(otherName);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("poprzedni skan"));
    // Listing hidden files as well shows that no temporary file is left beside the saved one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("kopia.jpg"), QStringLiteral("zapis.jpg")}));
}

TEST_F(ScanningWindow, ClosedWithoutAttachingLeavesNoFileAndRemembersItsPlace)
{
    settings.window = {350, 500, 40, 60, false};
    TOknoSkanowania window(scanner, settings);
    const QString target = QDir(dir.path()).filePath(QStringLiteral("skan_tmp.jpg"));
    // Rejecting after a resize must still write the window's size and position back into the
    // fixture's settings, while the target is never created.
    QTimer::singleShot(0, &window, [&window] {
        window.scan();
        window.resize(520, 360);
        window.reject();
    });
    EXPECT_FALSE(window.runForFile(target));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(settings.window.width, 520);
    EXPECT_EQ(settings.window.height, 360);
    EXPECT_TRUE(settings.window.left.has_value());
}

TEST_F(ScanningWindow, WithoutAnyScannerItSaysSo)
{
    // With no source listed, the scan button is disabled, and a direct call to scan fails without
    // asking the device for anything.
    scanner.present.clear();
    TOknoSkanowania window(scanner, settings);
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("Brak sterownika Twain."));
    EXPECT_FALSE(window.button(QStringLiteral("Skanuj"))->isEnabled());
    EXPECT_FALSE(window.scan());
    EXPECT_TRUE(scanner.asked.isEmpty());
}

TEST_F(ScanningWindow, TheOptionsWindowKeepsOrDropsItsChoices)
{
    TOknoOpcjiSkanowania options(settings);
    EXPECT_EQ(options.windowTitle(), QStringLiteral("VESK - Skanowanie -dokumentu - Opcje"));
    EXPECT_TRUE(options.directButton()->isChecked());
    EXPECT_EQ(options.directButton()->text(), QStringLiteral("Skanuj bezpośrednio"));
    EXPECT_EQ(options.driverButton()->text(), QStringLiteral("Uruchom program sterownika"));
    EXPECT_EQ(options.changeButton()->text(), QStringLiteral("Zmień"));
    EXPECT_EQ(options.saveButton()->text(), QStringLiteral("Zapisz"));
    EXPECT_EQ(options.discardButton()->text(), QStringLiteral("Odrzuć"));

    // Each run edits a copy of the defaults. Discarding returns false and leaves Direct and colour
    // 255, while saving returns true and carries the dialog's choices into the copy.
    const auto run = [this](bool save) {
        ScanSettings edited = settings;
        QTimer::singleShot(0, [save] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<TOknoOpcjiSkanowania *>(w); window && window->isVisible()) {
                    window->driverButton()->setChecked(true);
                    // colourOf puts its first argument in the lowest byte and its third in bits 16
                    // to 23, so (0, 0, 255) is 0xff0000.
                    window->setColour(ScanSettings::colourOf(0, 0, 255));
                    (save ? window->saveButton() : window->discardButton())->click();
                }
        });
        const bool kept = TOknoOpcjiSkanowania::edit(edited, nullptr);
        return std::make_pair(kept, edited);
    };
    const auto [dropped, unchanged] = run(false);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(unchanged.method, ScanSettings::Method::Direct);
    EXPECT_EQ(unchanged.selectionColour, 255);
    const auto [kept, changed] = run(true);
    EXPECT_TRUE(kept);
    EXPECT_EQ(changed.method, ScanSettings::Method::DriverProgram);
    EXPECT_EQ(changed.selectionColour, 0xff0000);

    // From the scanning window: what the options window kept is the window's setting.
    TOknoSkanowania window(scanner, settings);
    // The injected runner stands in for the options window. Whatever it keeps becomes the
    // fixture's setting, 0x00ff00 for colourOf(0, 255, 0).
    window.setOptionsRunner([](ScanSettings &s) {
        s.selectionColour = ScanSettings::colourOf(0, 255, 0);
        return true;
    });
    window.button(QStringLiteral("Opcje"))->click();
    EXPECT_EQ(settings.selectionColour, 0x00ff00);
}

} // namespace
