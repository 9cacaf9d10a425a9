#pragma once

#include "reports/table/ReportSavers.h"

#include <QImage>

#include <functional>

// The page shown in the preview as a BMP picture.
class save_as_bitmap : public my_save
{
public:
    explicit save_as_bitmap(std::function<QImage()> shownPage)
        : my_save(QStringLiteral("Mapę bitową (BMP)|*.bmp")), m_shownPage(std::move(shownPage))
    {
    }
    bool save(my_report &report, const QString &fileName, QString *error) override;

private:
    std::function<QImage()> m_shownPage;
};

// The whole report as a PDF document: what is sent and archived.
class save_as_pdf : public my_save
{
public:
    explicit save_as_pdf(QString defaultFamily = {})
        : my_save(QStringLiteral("Dokument PDF|*.pdf")), m_defaultFamily(std::move(defaultFamily))
    {
    }
    bool save(my_report &report, const QString &fileName, QString *error) override;

private:
    QString m_defaultFamily;
};
