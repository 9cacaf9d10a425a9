/*
 * Exercises the Tjpg_form picture window: showing a picture at its own size, zooming, fitting a
 * picture larger than the work area, reporting a file that does not decode, and printing scaled to
 * the page. Each test writes its pictures into a temporary folder and collects reported messages
 * with a MessageCapture.
 */
#include "browse/gui/Tjpg_form.h"

#include "support/MessageCapture.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PictureWindow : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Saves a solid picture of the given size and format and returns its path; the strong red is
    // what the printing test looks for on the page.
    QString picture(QSize size, const char *format, const char *name)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        const QString path = folder.filePath(QString::fromLatin1(name));
        image.save(path, format);
        return path;
    }

    QTemporaryDir folder;
    MessageCapture messages;
};

} // namespace

TEST_F(PictureWindow, ShowsAPictureAtItsOwnSizeAndZooms)
{
    Tjpg_form window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Wyswietlanie pliku JPG"));
    ASSERT_TRUE(window.load(picture({120, 80}, "JPG", "tmp.jpg"), false));
    EXPECT_EQ(window.shownSize(), QSize(120, 80));
    window.zoom(1.5);
    EXPECT_EQ(window.shownSize(), QSize(180, 120));
    // Zooming by 1.5 and then by its inverse returns to 120×80, so the test expects zoom factors
    // to combine rather than replace each other.
    window.zoom(1 / 1.5);
    EXPECT_EQ(window.shownSize(), QSize(120, 80));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(PictureWindow, FitsALargePictureToTheWorkArea)
{
    Tjpg_form window;
    // The picture is made twice this room in each direction, so fitting has to shrink it.
    const QSize room = window.workArea().size() - QSize(4, 46);
    ASSERT_TRUE(window.load(picture(room * 2, "PNG", "tmp.png"), true));
    // One side must reach the room exactly and neither may pass it.
    EXPECT_TRUE(window.shownSize().width() == room.width() || window.shownSize().height() == room.height());
    EXPECT_LE(window.shownSize().width(), room.width());
    EXPECT_LE(window.shownSize().height(), room.height());
    // Without fitting the picture keeps its size; the window keeps to the work area.
    ASSERT_TRUE(window.load(picture(room * 2, "PNG", "tmp.png"), false));
    EXPECT_EQ(window.shownSize(), room * 2);
    // Unfitted, the picture keeps double the room, but the window's width still stays within the
    // work area.
    EXPECT_LE(window.width(), window.workArea().width());
}

TEST_F(PictureWindow, ReportsAFileThatIsNoPicture)
{
    QFile bad(folder.filePath(QStringLiteral("tmp.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<html>Brak</html>");
    bad.close();
    Tjpg_form window;
    EXPECT_FALSE(window.load(bad.fileName(), false));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Niepoprawna budowa pliku JPG")});
}

// Printed to a PDF and read back by poppler's pdftoppm: the picture fills the page's width at the top.
TEST_F(PictureWindow, PrintsThePictureScaledToThePage)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // Skipped rather than failed where the tool is absent.
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    Tjpg_form window;
    ASSERT_TRUE(window.load(picture({200, 100}, "PNG", "tmp.png"), false));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("wydruk.pdf")));
    window.printTo(printer);
    // pdftoppm renders the PDF at 20 dpi into a single strona.png; a non-zero exit fails the test.
    ASSERT_EQ(QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                                           QStringLiteral("-singlefile"), folder.filePath(QStringLiteral("wydruk.pdf")),
                                           folder.filePath(QStringLiteral("strona"))}),
              0);
    const QImage page(folder.filePath(QStringLiteral("strona.png")));
    ASSERT_FALSE(page.isNull());
    auto isRed = [&](double x, double y) {
        const QColor c = page.pixelColor(int(x * page.width()), int(y * page.height()));
        return c.red() > 150 && c.green() < 90;
    };
    // A 2:1 picture spread across the page width is half that width tall, which covers the point
    // at a fifth of the page height and leaves the point at four fifths blank.
    EXPECT_TRUE(isRed(0.5, 0.2));   // within the picture: the page's width, half as high
    EXPECT_FALSE(isRed(0.5, 0.8));  // below it, the page is blank
}
