/*
 * Shows one picture file in a modal dialog that stays on top of other windows. `load` decodes the
 * file and, when asked, shrinks its display size to fit the work area; `showPicture` then renders
 * a scaled copy into a label inside a scroll area and resizes the window to match. Mouse presses
 * on the label pass through the event filter to `mousePressEvent`, which zooms in or out by 1.5.
 * `m_picture` keeps the decoded original and `m_shown` the current display size, so each zoom
 * rescales from the original. Printing draws the original at page size, not the zoomed copy.
 */
#include "browse/gui/Tjpg_form.h"

#include "session/messages/Messages.h"

#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// What the window's frame and menu take beside the picture when it is fitted to the screen.
constexpr int kFitWidthAllowance = 4;
constexpr int kFitHeightAllowance = 46;

} // namespace

Tjpg_form::Tjpg_form(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Wyswietlanie pliku JPG"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *menu = new QMenuBar(this);
    menu->addAction(QStringLiteral("Drukuj"), this, &Tjpg_form::print);
    layout->setMenuBar(menu);
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setAlignment(Qt::AlignCenter);
    m_label = new QLabel;
    m_label->installEventFilter(this);
    m_area->setWidget(m_label);
    layout->addWidget(m_area);
}

QRect Tjpg_form::workArea() const
{
    const QScreen *s = screen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool Tjpg_form::load(const QString &fileName, bool fitToScreen)
{
    QImageReader reader(fileName);
    // The format is judged from the file's bytes, so a picture whose extension does not match its
    // content still decodes.
    reader.setDecideFormatFromContent(true);
    m_picture = reader.read();
    if (m_picture.isNull()) {
        Messages::showError(QStringLiteral("Niepoprawna budowa pliku JPG"));
        return false;
    }
    m_shown = m_picture.size();
    if (fitToScreen) {
        // Example: a work area of 1920x1040 gives room for 1916x994, and a 3000x2000 picture is
        // scaled to 1491x994, height-bound, keeping its 3:2 proportion.
        const QSize room = workArea().size() - QSize(kFitWidthAllowance, kFitHeightAllowance);
        // Only a picture wider or taller than the room is shrunk; a smaller one keeps its own size
        // and is never enlarged.
        if (m_shown.width() > room.width() || m_shown.height() > room.height())
            m_shown = m_shown.scaled(room, Qt::KeepAspectRatio);
    }
    showPicture();
    return true;
}

void Tjpg_form::showFile(const QString &fileName, bool fitToScreen)
{
    if (load(fileName, fitToScreen))
        exec();
}

void Tjpg_form::zoom(double factor)
{
    if (m_picture.isNull())
        return;
    // Sizes are rounded each step, so zooming in and out again may not return exactly: 400x300
    // times 1/1.5 gives 267x200, and 267x200 times 1.5 gives 401x300.
    const QSize next(qRound(m_shown.width() * factor), qRound(m_shown.height() * factor));
    // A step that would round a side to zero is ignored, so the picture never vanishes when zoomed
    // out repeatedly.
    if (next.width() < 1 || next.height() < 1)
        return;
    m_shown = next;
    showPicture();
}

void Tjpg_form::showPicture()
{
    // The copy is always made from the full-resolution original, so repeated zooms do not add
    // blur.
    m_label->setPixmap(QPixmap::fromImage(m_picture.scaled(m_shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_label->resize(m_shown);
    // The window takes the picture's size when that fits the work area, else the work area and
    // scroll bars.
    const int menuHeight = layout()->menuBar() ? layout()->menuBar()->sizeHint().height() : 0;
    const QSize wanted = m_shown + QSize(0, menuHeight);
    const QSize room = workArea().size();
    // Example: with a 1000x700 picture, a 20-pixel menu and a 1916x1036 work area the window takes
    // 1000x720; any wider or taller and it takes the whole work area, and the scroll area shows
    // bars.
    resize(wanted.width() <= room.width() && wanted.height() <= room.height() ? wanted : room);
}

void Tjpg_form::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        zoom(1.5);
    else if (event->button() == Qt::RightButton)
        zoom(1 / 1.5);
    else
        QDialog::mousePressEvent(event);
}

bool Tjpg_form::eventFilter(QObject *watched, QEvent *event)
{
    // Presses on the picture are handled as presses on the dialog and consumed; every other event
    // goes the usual way.
    if (watched == m_label && event->type() == QEvent::MouseButtonPress) {
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tjpg_form::printTo(QPrinter &printer) const
{
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    // Example: a 3000x2000 picture on a 4800x6600 page becomes 4800x3200, touching both sides and
    // leaving the lower part of the page empty.
    QSize size = m_picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    // Only the horizontal spare is split, which centres the picture across the page while keeping
    // it at the top.
    const QRect target(page.left() + (page.width() - size.width()) / 2, page.top(), size.width(), size.height());
    painter.drawImage(target, m_picture);
}

void Tjpg_form::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}
