/*
 * Bridges cell layout and Qt drawing: markup fonts become QFonts derived from the base font,
 * server colours become QColors, and layout text is measured with QFontMetrics. QtTextMeasurer
 * caches one metrics object per size and style, so repeated width queries do not rebuild it.
 */
#include "browse/gui/CellPainting.h"

#include <QFontInfo>

QFont cellFont(const QFont &base, const CellLayout::Font &font)
{
    QFont f = base;
    // A height of 0 or less keeps the base font's size.
    if (font.pixelHeight > 0)
        f.setPixelSize(font.pixelHeight);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

QColor cellColour(DisplayMarkup::Colour colour)
{
    // The lowest byte is red: 0x0000FF gives QColor(255, 0, 0), and 0xFF0000 gives blue.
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
    // The cache key is the height, bold and italic. std::map references stay valid as entries are
    // added, so the returned reference lasts as long as the measurer.
    if (found == m_metrics.end())
        found = m_metrics.emplace(key, QFontMetrics(cellFont(m_base, font))).first;
    return found->second;
}

int QtTextMeasurer::width(const QString &text, const CellLayout::Font &font) const
{
    return metrics(font).horizontalAdvance(text);
}

void paintItems(QPainter &painter, const CellLayout::Content &content, const std::vector<QImage> &images,
                const std::vector<bool> &checked, const QFont &base)
{
    using CellLayout::Item;
    for (std::size_t i = 0; i < content.items.size(); ++i) {
        const Item &item = content.items[i];
        switch (item.kind) {
        case Item::Kind::Text:
        case Item::Kind::Link: {
            QFont font = cellFont(base, item.font);
            font.setUnderline(item.kind == Item::Kind::Link);
            painter.setFont(font);
            painter.setPen(cellColour(item.colour));
            // Text is drawn at its baseline, the item's top plus the font's ascent.
            painter.drawText(item.rect.left(), item.rect.top() + QFontMetrics(font).ascent(), item.text);
            break;
        }
        // A check mark is drawn like a picture, but only where checked[i] is true. Missing or null
        // images are skipped.
        case Item::Kind::CheckMark:
            if (i >= checked.size() || !checked[i])
                break;
            [[fallthrough]];
        case Item::Kind::Picture:
            if (i < images.size() && !images[i].isNull())
                painter.drawImage(item.rect, images[i]);
            break;
        }
    }
}
