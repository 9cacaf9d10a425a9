#pragma once

#include <QHash>
#include <QList>
#include <QRectF>

// Where something has been drawn on a page so far. A text's white background only matters where
// the page is no longer white: everywhere else it would add a filled rectangle to every text of a
// PDF page for nothing. Areas are kept in bands across the page, so that a page of many rows
// answers as fast as one of few.
class DrawnAreas
{
public:
    void clear() { m_bands.clear(); }
    void add(const QRectF &area);
    // Whether anything drawn so far touches the area (edges included).
    bool touches(const QRectF &area) const;

private:
    static constexpr double kBand = 64; // device pixels
    static int band(double y);
    QHash<int, QList<QRectF>> m_bands;
};
