#include "reports/render/DrawnAreas.h"

#include <cmath>

int DrawnAreas::band(double y)
{
    // Pages are far smaller than this; a stray coordinate still lands in a band.
    return int(std::floor(qBound(-1e8, y, 1e8) / kBand));
}

void DrawnAreas::add(const QRectF &area)
{
    const QRectF box = area.normalized();
    const int last = band(box.bottom());
    // An area as tall as a whole page is one band list entry per band, a few dozen at most.
    for (int b = band(box.top()); b <= last && b - band(box.top()) < 4096; ++b)
        m_bands[b].append(box);
}

bool DrawnAreas::touches(const QRectF &area) const
{
    const QRectF box = area.normalized();
    const int last = band(box.bottom());
    for (int b = band(box.top()); b <= last && b - band(box.top()) < 4096; ++b) {
        const auto found = m_bands.constFind(b);
        if (found == m_bands.constEnd())
            continue;
        for (const QRectF &drawn : *found)
            if (drawn.left() <= box.right() && box.left() <= drawn.right() && drawn.top() <= box.bottom()
                && box.top() <= drawn.bottom())
                return true;
    }
    return false;
}
