/*
 * Implements the two savers. The bitmap one writes whatever page picture its callback supplies and
 * ignores the report. The PDF one renders the whole report, which only a tbl_report supports.
 */
#include "reports/render/ReportImageSavers.h"

#include "reports/render/ReportRendering.h"
#include "reports/table/tbl_report.h"

bool save_as_bitmap::save(my_report &report, const QString &fileName, QString *error)
{
    Q_UNUSED(report);
    const QImage page = m_shownPage ? m_shownPage() : QImage();
    // No callback, a null picture and a failed write all end in the same error.
    if (!page.isNull() && page.save(fileName, "BMP"))
        return true;
    if (error)
        *error = QStringLiteral("Błąd zapisywania pliku");
    return false;
}

bool save_as_pdf::save(my_report &report, const QString &fileName, QString *error)
{
    auto *table = dynamic_cast<tbl_report *>(&report);
    if (!table) {
        if (error)
            *error = QStringLiteral("Niedostępne dla tego zestawienia");
        return false;
    }
    return ReportRendering::writePdf(*table, fileName, m_defaultFamily, error);
}
