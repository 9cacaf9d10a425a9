#pragma once

#include "browse/CellLayout.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>

#include <map>
#include <tuple>

// How a cell's layout meets Qt: the cell's font at the sizes and styles the markup asks for, its
// text measured with that font, and the servers' 0x00BBGGRR colours.
QFont cellFont(const QFont &base, const CellLayout::Font &font);
QColor cellColour(DisplayMarkup::Colour colour);
// The cell font's height in pixels, which the markup's sizes and margins are relative to.
int cellFontHeight(const QFont &base);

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
