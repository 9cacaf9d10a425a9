/*
 * Shows one entry of the browser in a cell and turns mouse input on it into selection, actions and
 * tooltips. draw asks the browser's source for the entry's lines, parses them and lays them out at
 * the cell's width. CellPictures collects the pictures in layout order, and draw pairs them with
 * the picture and check-mark items; refreshChecks then asks the source which check marks are
 * shown. Painting, hit testing and the scroll range all read the laid-out content, offset by the
 * vertical bar's value.
 */
#include "browse/gui/LMklatka.h"

#include "browse/gui/CellPainting.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/PictureCache.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

namespace {

using CellLayout::Item;

// Loads the pictures of one cell as the layout asks for their sizes, in the order of the items.
class CellPictures : public CellLayout::PictureSizer
{
public:
    // Inline pictures are decoded from the markup's bytes; others come from the shared cache,
    // which fetches from the server only for pictures that are not check marks. Every image is
    // appended, even an empty one, so draw can match images to items by their order.
    QSize size(const DisplayMarkup::Picture &picture, bool checkMark) override
    {
        QImage image;
        if (picture.source == DisplayMarkup::Picture::Source::Inline)
            image = pictureFromData(picture.bytes);
        else
            image = PictureCache::instance().file(picture.fileName, !checkMark);
        images.push_back(image);
        return image.size();
    }
    std::vector<QImage> images;
};

bool isPicture(const Item &item)
{
    // Both kinds hold a picture in m_images, so draw pairs an image with each of them.
    return item.kind == Item::Kind::Picture || item.kind == Item::Kind::CheckMark;
}

} // namespace

LMklatka::LMklatka(LMBrowser &browser, quint64 id, QWidget *parent)
    : QAbstractScrollArea(parent), m_browser(browser), m_id(id)
{
    // The cell never takes the focus, so keys reach the browser. Mouse tracking lets
    // mouseMoveEvent switch the cursor without a button held.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(10);
}

void LMklatka::draw(const std::optional<QString> &key)
{
    m_key = key;
    // Everything from the previous key is dropped first, so a blank cell, or a key the source has
    // no lines for, paints only the background.
    m_content = {};
    m_images.clear();
    m_checked.clear();
    const std::optional<QStringList> lines = key ? m_browser.source().lines(*key) : std::nullopt;
    if (lines) {
        CellPictures pictures;
        // The scrollbar's extent is passed so the layout can leave room for the bar when the
        // content is taller than the cell.
        const CellLayout::Metrics metrics{width(), style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                                          cellFontHeight(font())};
        m_content = CellLayout::layOut(DisplayMarkup::parse(*lines), metrics, m_browser.measurer(), pictures);
        // Pictures were measured in the order of their items.
        auto picture = pictures.images.begin();
        m_images.resize(m_content.items.size());
        // The k-th picture item gets the k-th image; if there are fewer images than items, the
        // items left over keep an empty image.
        for (std::size_t i = 0; i < m_content.items.size(); ++i)
            if (isPicture(m_content.items[i]) && picture != pictures.images.end())
                m_images[i] = *picture++;
        refreshChecks();
    }
    // Selection is worked out again from the browser's selected key, because the cell may now show
    // a different entry.
    m_selected = key && key == m_browser.selectedKey();
    updateScrollRange();
    viewport()->update();
}

void LMklatka::refreshChecks()
{
    // Every item starts unchecked and the vector matches the items in size, so isChecked stays in
    // bounds and a blank cell shows no marks.
    m_checked.assign(m_content.items.size(), false);
    if (!m_key)
        return;
    for (std::size_t i = 0; i < m_content.items.size(); ++i)
        if (m_content.items[i].kind == Item::Kind::CheckMark)
            m_checked[i] = m_browser.source().is_checked(*m_key, m_content.items[i].action);
    viewport()->update();
}

void LMklatka::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    viewport()->update();
}

void LMklatka::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Content 180 high in a viewport of 50 gives the range 0..130; shorter content gives 0..0, and
    // the as-needed bar hides.
    bar->setRange(0, std::max(0, m_content.height - viewport()->height()));
}

void LMklatka::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void LMklatka::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const DisplayMarkup::Colour background =
        m_selected ? CellLayout::selectedColour(m_content.background) : m_content.background;
    painter.fillRect(viewport()->rect(), cellColour(background));
    // Items are painted in content coordinates, shifted up by the scroll value.
    painter.translate(0, -verticalScrollBar()->value());
    paintItems(painter, m_content, m_images, m_checked, font());
    if (isCurrentWithFocus()) {
        // The keyboard's current entry while its browser has the focus: a dashed frame that the
        // colour of a selected cell alone would not give.
        painter.resetTransform();
        QPen pen(palette().color(QPalette::Highlight), 2, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
    }
}

bool LMklatka::isCurrentWithFocus() const
{
    return m_selected && m_key && m_browser.hasFocus();
}

int LMklatka::itemAt(const QPoint &viewportPoint) const
{
    // For example, a point at y 20 with the bar at 130 hits content at y 150.
    const QPoint p = viewportPoint + QPoint(0, verticalScrollBar()->value());
    // The last placed wins: pictures are placed over text only where the text left them room.
    for (std::size_t i = m_content.items.size(); i-- > 0;) {
        const Item &item = m_content.items[i];
        // A hidden check mark is not hit, so the point falls through to whatever lies beneath it.
        if (item.kind == Item::Kind::CheckMark && !isChecked(i))
            continue;
        if (item.rect.contains(p))
            return int(i);
    }
    return -1;
}

bool LMklatka::isActive(int item) const
{
    if (item < 0)
        return false;
    const Item &it = m_content.items[std::size_t(item)];
    // Only these items react to a click; text and pictures without an action select the entry
    // instead.
    return it.kind == Item::Kind::Link || it.kind == Item::Kind::CheckMark
        || (it.kind == Item::Kind::Picture && !it.action.isEmpty());
}

void LMklatka::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // LMContextPopUp: the entry is selected and the owner's menu shown where the mouse is.
        const QPoint global = event->globalPosition().toPoint();
        m_browser.select_key(m_key);
        if (QMenu *menu = m_browser.popupMenu()) {
            menu->popup(global);
            event->accept();
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const int item = itemAt(event->position().toPoint());
    if (isActive(item) && m_key) {
        // Returning here keeps a click on an active item from changing the selection.
        m_browser.queueAction(*m_key, m_content.items[std::size_t(item)].action);
        return;
    }
    m_browser.select_key(m_key); // LMclick
}

void LMklatka::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (isActive(itemAt(event->position().toPoint())))
        return; // a second press on a link is not a double click on the entry
    if (m_key)
        m_browser.queueAction(*m_key, QStringLiteral("*")); // LMdouble
}

void LMklatka::mouseMoveEvent(QMouseEvent *event)
{
    viewport()->setCursor(isActive(itemAt(event->position().toPoint())) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool LMklatka::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int item = itemAt(help->pos());
        if (item >= 0 && !m_content.items[std::size_t(item)].hint.isEmpty())
            QToolTip::showText(help->globalPos(), m_content.items[std::size_t(item)].hint, viewport());
        else
            QToolTip::hideText();
        // Every tooltip event is consumed, and a shown tip is hidden over items without a hint.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
