/*
 * Shows a PANEL. ed_panel puts a PanelView inside a scroll box and asks the host for the Built
 * lines of its variable. It parses them in the panel dialect, lays them out at the box's inner
 * width, and gives the view both the layout and the pictures loaded while measuring. PanelView
 * paints that content and turns clicks back into Action events through the callback the editor
 * sets.
 */
#include "records/gui/PanelEditor.h"

#include "browse/DisplayMarkup.h"
#include "browse/gui/CellPainting.h"
#include "browse/gui/PictureCache.h"
#include "records/model/my_record.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

// Loads the panel's pictures as the layout asks for their sizes: files from the host's graphics
// folder, inline data as they stand.
class PanelPictures : public CellLayout::PictureSizer
{
public:
    explicit PanelPictures(EditorHost &host) : m_host(host) {}
    QSize size(const DisplayMarkup::Picture &picture, bool) override
    {
        // Each picture is loaded when the layout measures it and kept in call order; ask later
        // pairs these images with the Picture items in that same order.
        const QImage image = picture.source == DisplayMarkup::Picture::Source::Inline
                                 ? pictureFromData(picture.bytes)
                                 : m_host.picture(picture.fileName).toImage();
        images.push_back(image);
        return image.size();
    }
    std::vector<QImage> images;

private:
    EditorHost &m_host;
};

} // namespace

PanelView::PanelView(QWidget *parent) : QWidget(parent) {}

void PanelView::setContent(CellLayout::Content content, std::vector<QImage> images)
{
    m_content = std::move(content);
    m_images = std::move(images);
    update();
}

void PanelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), cellColour(m_content.background));
    paintItems(painter, m_content, m_images, {}, font());
}

void PanelView::mousePressEvent(QMouseEvent *event)
{
    using CellLayout::Item;
    const QPoint point = event->position().toPoint();
    // Searched from the last item back, so where items overlap the later item takes the click; the
    // first item under the point ends the search even when it has no action.
    for (std::size_t i = m_content.items.size(); i-- > 0;) {
        const Item &item = m_content.items[i];
        if (!item.rect.contains(point))
            continue;
        if ((item.kind == Item::Kind::Link || item.kind == Item::Kind::Picture) && !item.action.isEmpty() && onAction)
            onAction(item.action);
        return;
    }
}

ed_panel::ed_panel(QWidget *container, my_record &record, EditorHost &host, QString name, const QRect &rect)
    : my_editor(container, record, host), m_name(std::move(name))
{
    auto *box = new QScrollArea(container);
    auto *view = new PanelView;
    m_box = box;
    m_view = view;
    box->setGeometry(rect);
    box->setWidgetResizable(false);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setWidget(view);
    view->onAction = [this](const QString &action) {
        this->host().editorEvent(EditorHost::Event::Action, this->record(), m_name + u'|' + action);
    };
    box->show();
    ask();
}

ed_panel::~ed_panel()
{
    // The box holds the view, so deleting the box also removes the view and its callback that
    // captures this editor.
    delete m_box.data();
}

void ed_panel::ask()
{
    // Gone with the form that held them: nothing to lay out.
    QScrollArea *box = m_box;
    PanelView *view = m_view;
    if (!box || !view)
        return;
    const QStringList lines = host().editorEvent(EditorHost::Event::Built, record(), m_name);
    PanelPictures pictures(host());
    // The layout width is the inside of the box: a box 300 wide with a 1-pixel frame lays out at
    // 298.
    const int width = box->width() - 2 * box->frameWidth();
    CellLayout::Metrics metrics{width, box->style()->pixelMetric(QStyle::PM_ScrollBarExtent), cellFontHeight(view->font())};
    metrics.panel = true;
    const QtTextMeasurer measurer(view->font());
    CellLayout::Content content = CellLayout::layOut(DisplayMarkup::parse(lines, DisplayMarkup::Dialect::Panel), metrics,
                                                     measurer, pictures);
    // Pictures were measured in the order of their items.
    std::vector<QImage> images(content.items.size());
    // Only Picture items take an image; all others keep a null image, and so do any picture items
    // left over once the loaded images run out.
    auto picture = pictures.images.begin();
    for (std::size_t i = 0; i < content.items.size(); ++i)
        if (content.items[i].kind == CellLayout::Item::Kind::Picture && picture != pictures.images.end())
            images[i] = *picture++;
    // At least 1 pixel high; content taller than the box scrolls, since the box never resizes its
    // view.
    view->resize(width, std::max(content.height, 1));
    view->setContent(std::move(content), std::move(images));
}

void ed_panel::refresh(const QString &name)
{
    if (name == m_name)
        ask();
}
