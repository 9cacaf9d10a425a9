// Settings carried into a QPrinter and read back out of it (on the PDF printer, which needs no
// print queue).
#include "reports/printers/QtPrinterSystem.h"

#include <QPrinter>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Wraps the given page in a landscape, manual-tray, three-copy, 600 dpi setting, so each case
// checks that every field survives applyTo followed by settingsOf.
PrinterSettings sample(const QString &key, const QString &name, double width, double height)
{
    PrinterSettings s;
    s.pageKey = key;
    s.pageName = name;
    s.pageWidthMm = width;
    s.pageHeightMm = height;
    s.paperSource = QStringLiteral("Manual");
    s.orientation = PrinterSettings::Orientation::Landscape;
    // The PDF printer is one-sided whatever it is told.
    s.duplex = PrinterSettings::Duplex::None;
    s.copies = 3;
    s.resolution = 600;
    return s;
}

} // namespace

// Readable failures.
void PrintTo(const PrinterSettings &s, std::ostream *os)
{
    *os << '{' << s.pageKey.toStdString() << " / " << s.pageName.toStdString() << ' ' << s.pageWidthMm << 'x'
        << s.pageHeightMm << " mm, tray " << s.paperSource.toStdString() << ", "
        << PrinterSettingsNames::orientationName(s.orientation).toStdString() << ", "
        << PrinterSettingsNames::duplexName(s.duplex).toStdString() << ", " << s.copies << " copies, "
        << s.resolution << " dpi}";
}

TEST(QtPrinterSystem, CarriesSettingsIntoAPrinterAndBack)
{
    // A standard size by its key, one whose display name differs from its key, and a custom size
    // with no key that has to be carried by its millimetres alone.
    const PrinterSettings cases[] = {
        sample(QStringLiteral("A5"), QStringLiteral("A5"), 148, 210),
        sample(QStringLiteral("Letter"), QStringLiteral("Letter / ANSI A"), 215.9, 279.4),
        sample(QString(), QStringLiteral("Etykieta"), 100, 50),
    };
    for (const PrinterSettings &settings : cases) {
        QPrinter printer(QPrinter::HighResolution);
        // PDF output, so the test needs no print queue.
        printer.setOutputFormat(QPrinter::PdfFormat);
        QtPrinterSystem::applyTo(printer, settings);
        EXPECT_EQ(QtPrinterSystem::settingsOf(printer), settings) << settings.pageName.toStdString();
    }
}

TEST(QtPrinterSystem, AStandardSizeIsFoundByItsKeyWhateverTheMillimetres)
{
    // The 1 x 1 mm size is deliberately wrong: the key A3 decides, and settingsOf reports A3's own
    // 297 x 420 mm.
    PrinterSettings settings = sample(QStringLiteral("A3"), QStringLiteral("A3"), 1, 1);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QtPrinterSystem::applyTo(printer, settings);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A3);
    const PrinterSettings back = QtPrinterSystem::settingsOf(printer);
    EXPECT_EQ(back.pageWidthMm, 297);
    EXPECT_EQ(back.pageHeightMm, 420);
}

TEST(QtPrinterSystem, ALeftOutTrayAndResolutionKeepThePrintersOwn)
{
    // An empty tray and resolution 0 mean "leave as is", so the Lower tray set beforehand and the
    // printer's own resolution must survive applyTo.
    PrinterSettings settings = sample(QStringLiteral("A4"), QStringLiteral("A4"), 210, 297);
    settings.paperSource.clear();
    settings.resolution = 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPaperSource(QPrinter::Lower);
    // Read before applyTo, since the resolution HighResolution picks is not fixed by the test.
    const int resolution = printer.resolution();
    QtPrinterSystem::applyTo(printer, settings);
    EXPECT_EQ(printer.paperSource(), QPrinter::Lower);
    EXPECT_EQ(printer.resolution(), resolution);
}
