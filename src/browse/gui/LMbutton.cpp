#include "browse/gui/LMbutton.h"

#include "browse/gui/PictureCache.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

LMbutton::LMbutton(const QString &glyphFile, QWidget *parent)
    : QAbstractButton(parent), m_glyph(PictureCache::instance().file(glyphFile))
{
    setFixedSize(kSize, kSize);
    setFocusPolicy(Qt::NoFocus);
}

void LMbutton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.features = QStyleOptionButton::Flat;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    if (!m_glyph.isNull()) {
        // Margin 2; a pressed button shifts its glyph as a pressed key would.
        const int shift = isDown() ? 1 : 0;
        const QRect area = rect().adjusted(2 + shift, 2 + shift, -2 + shift, -2 + shift);
        QRect target(QPoint(0, 0), m_glyph.size().boundedTo(area.size()));
        target.moveCenter(area.center());
        painter.drawImage(target, m_glyph);
    }
}

void LMbutton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setDown(true);
    emit acted();
}

void LMbutton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setDown(false);
}

LMrepeatable::LMrepeatable(const QString &glyphFile, QWidget *parent) : LMbutton(glyphFile, parent)
{
    m_keytimer.setInterval(AutoRepeat::kTickMilliseconds);
    connect(&m_keytimer, &QTimer::timeout, this, [this] {
        if (!m_repeat.tick())
            return;
        // The timer is stopped while the button acts, so that a slow step does not pile up ticks.
        m_keytimer.stop();
        emit acted();
        if (m_repeat.running())
            m_keytimer.start();
    });
}

void LMrepeatable::mousePressEvent(QMouseEvent *event)
{
    // The timer starts before the button acts: acting may show a message, and the release that
    // comes meanwhile must find the timer running to stop it.
    if (event->button() == Qt::LeftButton) {
        m_repeat.press();
        m_keytimer.start();
    }
    LMbutton::mousePressEvent(event);
}

void LMrepeatable::mouseReleaseEvent(QMouseEvent *event)
{
    LMbutton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        stop();
}

void LMrepeatable::hideEvent(QHideEvent *event)
{
    stop();
    LMbutton::hideEvent(event);
}

void LMrepeatable::stop()
{
    m_repeat.release();
    m_keytimer.stop();
}
