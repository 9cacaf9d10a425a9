#include "browse/gui/CellPainting.h"

#include <QFontInfo>

QFont cellFont(const QFont &base, const CellLayout::Font &font)
{
    QFont f = base;
    if (font.pixelHeight > 0)
        f.setPixelSize(font.pixelHeight);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

QColor cellColour(DisplayMarkup::Colour colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

int cellFontHeight(const QFont &base)
{
    return QFontInfo(base).pixelSize();
}

const QFontMetrics &QtTextMeasurer::metrics(const CellLayout::Font &font) const
{
    const auto key = std::make_tuple(font.pixelHeight, font.bold, font.italic);
    auto found = m_metrics.find(key);
    if (found == m_metrics.end())
        found = m_metrics.emplace(key, QFontMetrics(cellFont(m_base, font))).first;
    return found->second;
}

int QtTextMeasurer::width(const QString &text, const CellLayout::Font &font) const
{
    return metrics(font).horizontalAdvance(text);
}
