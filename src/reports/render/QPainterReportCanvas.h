#pragma once

#include "reports/render/DrawnAreas.h"
#include "reports/render/ReportGlyphs.h"
#include "reports/table/ReportCanvas.h"

#include <QFont>
#include <QHash>
#include <QImage>

#include <memory>

class QPainter;

// A report canvas over a QPainter: a printer page, a PDF page or the preview's picture.
class QPainterReportCanvas : public ReportCanvas
{
public:
    // `defaultFamily` is used for texts that name no family (the report font, or a sans serif).
    explicit QPainterReportCanvas(QPainter &painter, QString defaultFamily = {});

    void setFont(const ReportFont &font) override;
    double textWidth(const QString &text) override;
    void drawText(QPointF topLeft, const QString &text) override;
    void drawRect(const QRectF &rect, double penWidth) override;
    void drawLine(QPointF from, QPointF to, double penWidth) override;
    void fillBars(const QList<QRectF> &bars) override;
    void drawPicture(const QString &fileName, const QRectF &rect, const QString &type) override;
    // A new page: nothing is drawn on it yet, so texts need no white background until something
    // is drawn where they stand.
    void startPage();

private:
    // The picture of a file, read once while it is among the last kPicturesKept read; a null
    // picture when it cannot be read.
    QImage picture(const QString &fileName, const QString &type);
    static constexpr qsizetype kPicturesKept = 32;

    // A font with its glyphs and the metrics a text's white background needs.
    struct Face {
        ReportGlyphs glyphs;
        double ascent = 0;
        double height = 0;
    };
    static constexpr qsizetype kFacesKept = 64;

    QPainter &m_painter;
    QString m_defaultFamily;
    QHash<QString, std::shared_ptr<Face>> m_faces;
    std::shared_ptr<Face> m_face;
    ReportFont m_reportFont; // the one m_face was made for
    DrawnAreas m_drawn;
    QHash<QString, QImage> m_pictures;
};
