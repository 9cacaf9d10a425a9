#pragma once

#include "browse/CellLayout.h"

#include <QColor>
#include <QPainter>
#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <vector>

#include <map>
#include <tuple>

// How a cell's layout meets Qt: the cell's font at the sizes and styles the markup asks for, its
// text measured with that font, and the servers' 0x00BBGGRR colours.
QFont cellFont(const QFont &base, const CellLayout::Font &font);
QColor cellColour(DisplayMarkup::Colour colour);
// The cell font's height in pixels, which the markup's sizes and margins are relative to.
int cellFontHeight(const QFont &base);

// Draws the placed items of a cell's content (its background aside): text runs and links in their
// fonts and colours, pictures from `images` (one an item; a check mark only where `checked` says
// so).
void paintItems(QPainter &painter, const CellLayout::Content &content, const std::vector<QImage> &images,
                const std::vector<bool> &checked, const QFont &base);

class QtTextMeasurer : public CellLayout::TextMeasurer
{
public:
    explicit QtTextMeasurer(const QFont &base) : m_base(base) {}
    int width(const QString &text, const CellLayout::Font &font) const override;

private:
    const QFontMetrics &metrics(const CellLayout::Font &font) const;

    QFont m_base;
    mutable std::map<std::tuple<int, bool, bool>, QFontMetrics> m_metrics;
};
