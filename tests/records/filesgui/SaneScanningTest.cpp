// Scanning through SANE with its test device: the SANE configuration folder is the test program's
// own, whose dll.conf lists only the "test" backend (or nothing, for the window without scanners).
#include "records/filesgui/SaneScanner.h"
#include "records/filesgui/TOknoSkanowania.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sane/sane.h>

// SANE's test backend hands its pages over from a reader thread of its own; when sane_cancel stops
// that thread before it has freed its buffer, the buffer is lost. The leak is the backend's, not
// ours: it is not reported, and the backend stays loaded after sane_exit so that its name is known.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libsane-test.so\n";
}

namespace {

const bool kTestBackendKeptLoaded = [] {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&sane_init), &info) || !info.dli_fname)
        return false;
    const QByteArray backend = QFile::encodeName(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath())
                               + "/sane/libsane-test.so.1";
    return dlopen(backend.constData(), RTLD_NOW | RTLD_NODELETE) != nullptr;
}();

// With KATALOG_SHOTS_DIR set, the window as it looks now goes there, to be looked at.
void saveShot(QWidget &window, const QString &name)
{
    const QString shots = qEnvironmentVariable("KATALOG_SHOTS_DIR");
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    QCoreApplication::processEvents(); // the labels' new texts laid out
    window.grab().save(QDir(shots).filePath(name));
}

class SaneTest : public testing::Test
{
protected:
    // SANE reads dll.conf whenever it starts (when a SaneScanner is made), but takes the folder
    // from the environment only once in a process: every test uses the same folder.
    static const QTemporaryDir &configFolder()
    {
        static const QTemporaryDir folder;
        return folder;
    }
    void useBackends(const QByteArray &dllConf)
    {
        const QTemporaryDir &config = configFolder();
        QFile file(QDir(config.path()).filePath(QStringLiteral("dll.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(dllConf);
        file.close();
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
    }

    // What ImageMagick's identify says of a file: format, width and height.
    static QString identify(const QString &file)
    {
        QProcess process;
        process.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), file});
        if (!process.waitForFinished(20000) || process.exitCode() != 0)
            return QStringLiteral("identify failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir work;
};

TEST_F(SaneTest, TheTestDeviceOffersItsModesAndResolutionsAndScansAPage)
{
    ASSERT_NO_FATAL_FAILURE(useBackends("test\n"));
    EXPECT_TRUE(kTestBackendKeptLoaded);
    SaneScanner scanner;
    ASSERT_TRUE(scanner.started()) << scanner.errorText().toStdString();
    QStringList names;
    for (const ScannerAccess::Source &source : scanner.sources())
        names << source.name;
    ASSERT_TRUE(names.contains(QStringLiteral("test:0"))) << names.join(u',').toStdString();
    ASSERT_TRUE(scanner.open(QStringLiteral("test:0"))) << scanner.errorText().toStdString();
    EXPECT_EQ(scanner.modes(), (QStringList{QStringLiteral("Gray"), QStringLiteral("Color")}));
    const QList<int> resolutions = scanner.resolutions();
    EXPECT_EQ(resolutions, (QList<int>{1, 75, 100, 150, 200, 300, 400, 600, 1200}));
    bool hasPictureOption = false;
    for (const ScannerAccess::Option &option : scanner.options())
        hasPictureOption |= option.name == QLatin1String("test-picture") && option.choices.contains(QStringLiteral("Grid"));
    EXPECT_TRUE(hasPictureOption);

    // The grid picture: black and white squares of 10 mm.
    ASSERT_TRUE(scanner.setOption(QStringLiteral("test-picture"), QStringLiteral("Grid")));
    const struct {
        const char *mode;
        int dpi;
        const char *depth;
        bool threePass;
    } cases[] = {{"Gray", 50, "8", false}, {"Color", 75, "8", false}, {"Gray", 50, "16", false},
                 {"Gray", 50, "1", false}, {"Color", 50, "8", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.depth + (c.threePass ? " three-pass" : ""));
        ASSERT_TRUE(scanner.setOption(QStringLiteral("mode"), QString::fromLatin1(c.mode)));
        ASSERT_TRUE(scanner.setOption(QStringLiteral("depth"), QString::fromLatin1(c.depth)));
        if (QLatin1String(c.mode) == QLatin1String("Color")) {
            ASSERT_TRUE(scanner.setOption(QStringLiteral("three-pass"), c.threePass ? QStringLiteral("1") : QStringLiteral("0")));
        }
        const QImage page = scanner.acquire(QString::fromLatin1(c.mode), c.dpi);
        ASSERT_FALSE(page.isNull()) << scanner.errorText().toStdString();
        // The device's default area is 80 mm by 100 mm.
        EXPECT_NEAR(page.width(), 80 / 25.4 * c.dpi, 2);
        EXPECT_NEAR(page.height(), 100 / 25.4 * c.dpi, 2);
        // A 10 mm grid: both black and white are there.
        const int square = int(10 / 25.4 * c.dpi);
        EXPECT_NE(page.pixelColor(square / 2, square / 2), page.pixelColor(square + square / 2, square / 2));
    }
}

TEST_F(SaneTest, TheScanningWindowAttachesAPageThatIdentifyReadsAsJpeg)
{
    ASSERT_NO_FATAL_FAILURE(useBackends("test\n"));
    SaneScanner scanner;
    ScanSettings settings;
    TOknoSkanowania window(scanner, settings);
    ASSERT_GE(window.sourceBox()->count(), 1);
    EXPECT_EQ(window.sourceBox()->currentData().toString(), QStringLiteral("test:0"));
    EXPECT_EQ(window.modeBox()->currentText(), QStringLiteral("kolor RGB"));
    ASSERT_TRUE(scanner.setOption(QStringLiteral("test-picture"), QStringLiteral("Color pattern")));
    window.resolutionBox()->setCurrentIndex(window.resolutionBox()->findData(75));

    const QString target = QDir(work.path()).filePath(QStringLiteral("skan_tmp.jpg"));
    QSize attached;
    QTimer::singleShot(0, &window, [&] {
        ASSERT_TRUE(window.scan()) << window.statusLabel()->text().toStdString();
        window.setSelection(QRect(10, 10, 120, 200));
        saveShot(window, QStringLiteral("scanning-window.png"));
        window.crop();
        attached = window.picture().size();
        window.button(QStringLiteral("Dołącz do rekordu"))->click();
    });
    ASSERT_TRUE(window.runForFile(target));
    EXPECT_EQ(attached.width(), 120);
    EXPECT_EQ(identify(target), QStringLiteral("JPEG %1 %2").arg(attached.width()).arg(attached.height()));
    EXPECT_EQ(QFile(target).size(), TOknoSkanowania::jpegBytes(window.picture()).size());
}

TEST_F(SaneTest, WithoutAnyScannerTheWindowSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(useBackends("# no backends\n"));
    SaneScanner scanner;
    EXPECT_TRUE(scanner.sources().isEmpty());
    ScanSettings settings;
    TOknoSkanowania window(scanner, settings);
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("Brak sterownika Twain."));
    EXPECT_FALSE(window.button(QStringLiteral("Skanuj"))->isEnabled());
    saveShot(window, QStringLiteral("scanning-window-no-scanner.png"));
}

} // namespace
