/*
 * Implements PrinterSystem over Qt's installed print queues, with an optional target QPrinter and
 * a per-printer record of the settings last applied. apply stores the settings and, when there is
 * a target, points it at the printer and passes the settings in through applyTo. currentSettings
 * reads settings back through settingsOf: from the target first, then from that record, then from
 * a fresh QPrinter's defaults. The helpers translate trays, page sizes and duplex modes between
 * PrinterSettings and Qt.
 */
#include "reports/printers/QtPrinterSystem.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <array>
#include <cmath>
#include <utility>

namespace {

// The trays by the names the settings use.
constexpr std::array<std::pair<QPrinter::PaperSource, const char *>, 15> kPaperSources = {{
    {QPrinter::Auto, "Auto"},
    {QPrinter::OnlyOne, "OnlyOne"},
    {QPrinter::Lower, "Lower"},
    {QPrinter::Middle, "Middle"},
    {QPrinter::Manual, "Manual"},
    {QPrinter::Envelope, "Envelope"},
    {QPrinter::EnvelopeManual, "EnvelopeManual"},
    {QPrinter::Tractor, "Tractor"},
    {QPrinter::SmallFormat, "SmallFormat"},
    {QPrinter::LargeFormat, "LargeFormat"},
    {QPrinter::LargeCapacity, "LargeCapacity"},
    {QPrinter::Cassette, "Cassette"},
    {QPrinter::FormSource, "FormSource"},
    {QPrinter::CustomSource, "CustomSource"},
    {QPrinter::Upper, "Upper"},
}};

// Gives an empty name for a tray that is not in the table; applyTo then leaves the printer's own
// tray.
QString paperSourceName(QPrinter::PaperSource source)
{
    for (const auto &[value, name] : kPaperSources) {
        if (value == source)
            return QString::fromLatin1(name);
    }
    return QString();
}

// Uses an exact, case-sensitive match. An empty or unknown name returns false and leaves the
// output alone.
bool paperSourceFromName(const QString &name, QPrinter::PaperSource *source)
{
    for (const auto &[value, text] : kPaperSources) {
        if (name == QLatin1String(text)) {
            *source = value;
            return true;
        }
    }
    return false;
}

// The page size the settings name: the printer's own size of that key, a standard size of that
// key, or a size of the user's own from the millimetres.
QPageSize pageSizeFor(const QPrinter &printer, const PrinterSettings &settings)
{
    // For example, the key "A4" on a printer that lists A4 gives that printer's own A4. A key that
    // no standard size has, with 210 by 297 mm, gives an exact user size named by pageName. No
    // usable key and no millimetres give an invalid size.
    if (!settings.pageKey.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
        for (const QPageSize &size : info.supportedPageSizes()) {
            if (size.key() == settings.pageKey)
                return size;
        }
        // Custom is skipped, so a stored key "Custom" falls through to the millimetres.
        for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
            const auto pageId = QPageSize::PageSizeId(id);
            if (pageId != QPageSize::Custom && QPageSize::key(pageId) == settings.pageKey)
                return QPageSize(pageId);
        }
    }
    if (settings.pageWidthMm > 0 && settings.pageHeightMm > 0)
        return QPageSize(QSizeF(settings.pageWidthMm, settings.pageHeightMm), QPageSize::Millimeter,
                         settings.pageName, QPageSize::ExactMatch);
    return QPageSize();
}

QPrinter::DuplexMode duplexMode(PrinterSettings::Duplex duplex)
{
    switch (duplex) {
    case PrinterSettings::Duplex::None:
        return QPrinter::DuplexNone;
    case PrinterSettings::Duplex::Auto:
        return QPrinter::DuplexAuto;
    case PrinterSettings::Duplex::LongSide:
        return QPrinter::DuplexLongSide;
    case PrinterSettings::Duplex::ShortSide:
        return QPrinter::DuplexShortSide;
    }
    // These fallbacks after the switches cover values outside the enumerators.
    return QPrinter::DuplexNone;
}

PrinterSettings::Duplex duplexOf(QPrinter::DuplexMode mode)
{
    switch (mode) {
    case QPrinter::DuplexNone:
        return PrinterSettings::Duplex::None;
    case QPrinter::DuplexAuto:
        return PrinterSettings::Duplex::Auto;
    case QPrinter::DuplexLongSide:
        return PrinterSettings::Duplex::LongSide;
    case QPrinter::DuplexShortSide:
        return PrinterSettings::Duplex::ShortSide;
    }
    return PrinterSettings::Duplex::None;
}

double roundedMm(qreal mm)
{
    // Rounds to hundredths, so a page measured as 209.9975 mm is stored as 210.
    return std::round(mm * 100.0) / 100.0;
}

} // namespace

QtPrinterSystem::QtPrinterSystem(QPrinter *target)
    : m_target(target)
{
}

QStringList QtPrinterSystem::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

std::optional<PrinterSettings> QtPrinterSystem::currentSettings(const QString &printer) const
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        return std::nullopt;
    // The target counts only while it prints natively to this queue. A target switched to PDF
    // output, or to another printer, is passed over.
    if (m_target && m_target->outputFormat() == QPrinter::NativeFormat && m_target->printerName() == printer)
        return settingsOf(*m_target);
    // Settings given through apply are reported back even when no target is set.
    if (const auto applied = m_applied.constFind(printer); applied != m_applied.constEnd())
        return *applied;
    // A QPrinter built from the printer info carries that printer's defaults.
    const QPrinter defaults(info);
    return settingsOf(defaults);
}

QString QtPrinterSystem::driverSignature(const QString &printer) const
{
    return QPrinterInfo::printerInfo(printer).makeAndModel();
}

bool QtPrinterSystem::apply(const QString &printer, const PrinterSettings &settings)
{
    if (QPrinterInfo::printerInfo(printer).isNull())
        return false;
    // The settings are recorded before the target is touched, so the record holds even without a
    // target.
    m_applied.insert(printer, settings);
    if (m_target) {
        // Native output is restored first so that the printer name and the settings reach the
        // system queue.
        m_target->setOutputFormat(QPrinter::NativeFormat);
        m_target->setPrinterName(printer);
        applyTo(*m_target, settings);
    }
    return true;
}

void QtPrinterSystem::applyTo(QPrinter &printer, const PrinterSettings &settings)
{
    const QPageSize size = pageSizeFor(printer, settings);
    // An invalid size leaves the page size as it was. The orientation is set after the size.
    if (size.isValid())
        printer.setPageSize(size);
    printer.setPageOrientation(settings.orientation == PrinterSettings::Orientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    printer.setDuplex(duplexMode(settings.duplex));
    // Copies below 1 become 1. A resolution of 0 and an unknown tray leave the printer's own
    // values.
    printer.setCopyCount(qMax(1, settings.copies));
    if (settings.resolution > 0)
        printer.setResolution(settings.resolution);
    QPrinter::PaperSource source;
    if (paperSourceFromName(settings.paperSource, &source))
        printer.setPaperSource(source);
}

PrinterSettings QtPrinterSystem::settingsOf(const QPrinter &printer)
{
    PrinterSettings settings;
    const QPageLayout layout = printer.pageLayout();
    const QPageSize size = layout.pageSize();
    // A user size whose key starts with "Custom." is stored with an empty key, so reloading it
    // goes by the millimetres in pageSizeFor.
    settings.pageKey = size.id() == QPageSize::Custom && size.key().startsWith(QLatin1String("Custom."))
                           ? QString()
                           : size.key();
    settings.pageName = size.name();
    // The millimetres come from the page size and not from the oriented layout, so a landscape A4
    // is still stored as 210 by 297.
    const QSizeF mm = size.size(QPageSize::Millimeter);
    settings.pageWidthMm = roundedMm(mm.width());
    settings.pageHeightMm = roundedMm(mm.height());
    settings.paperSource = paperSourceName(printer.paperSource());
    settings.orientation = layout.orientation() == QPageLayout::Landscape ? PrinterSettings::Orientation::Landscape
                                                                          : PrinterSettings::Orientation::Portrait;
    settings.duplex = duplexOf(printer.duplex());
    settings.copies = printer.copyCount();
    settings.resolution = printer.resolution();
    return settings;
}
