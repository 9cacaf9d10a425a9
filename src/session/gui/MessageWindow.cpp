/*
 * Turns one MessageRequest into a fixed-size modal window. MessageLayout works out the caption,
 * client size, icon, text box and button rectangles with a FontTextMeasurer on the text label's
 * font, and the constructor only puts widgets at those rectangles. MessageText paints with the
 * same flags the measurer used, so the text fills exactly the box measured for it. Each button
 * ends the dialog with its own answer code, and reject gives Messages::kCancel;
 * WidgetMessagePresenter runs one window per request and returns that code from exec.
 */
#include "session/gui/MessageWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

QStyle::StandardPixmap pixmapOf(Messages::Icon icon)
{
    switch (icon) {
    case Messages::Icon::Error:
        return QStyle::SP_MessageBoxCritical;
    case Messages::Icon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case Messages::Icon::Information:
        return QStyle::SP_MessageBoxInformation;
    case Messages::Icon::Question:
        return QStyle::SP_MessageBoxQuestion;
    }
    // Reached only for a value outside the enumerators; it falls back to the error icon.
    return QStyle::SP_MessageBoxCritical;
}

QRect screenArea()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    // Without a primary screen the layout still gets a width and the window a centre to use.
    return QRect(0, 0, 1024, 768);
}

} // namespace

QSize FontTextMeasurer::measure(const QString &text, int boxWidth) const
{
    const QFontMetrics metrics(m_font);
    // The box fixes the width for word wrapping; the height of the returned size is whatever the
    // wrapped text needs.
    return metrics.boundingRect(QRect(0, 0, boxWidth, 0), kTextFlags, text).size();
}

void MessageText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // QLabel's own drawing is bypassed, so the label's alignment and wrapping settings do not
    // affect the text.
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), FontTextMeasurer::kTextFlags, text());
}

MessageWindow::MessageWindow(const MessageRequest &request, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    m_text = new MessageText(this);
    m_text->setTextFormat(Qt::PlainText);

    // The text label exists before this line, so the font measured with is the one MessageText
    // paints with.
    m_layout = MessageLayout::layout(request, FontTextMeasurer(m_text->font()), screenArea().width());

    setWindowTitle(m_layout.caption);
    setFixedSize(m_layout.client);

    m_icon = new QLabel(this);
    m_icon->setGeometry(m_layout.iconRect);
    m_icon->setPixmap(style()->standardIcon(pixmapOf(m_layout.icon), nullptr, this).pixmap(m_layout.iconRect.size()));

    m_text->setText(m_layout.message);
    m_text->setGeometry(m_layout.labelRect);

    // The marked button (or the first) is made first, so that it comes first in the tab order; it
    // holds the focus and answers Enter. The others follow in their order.
    const qsizetype count = m_layout.buttons.size();
    m_buttons.resize(count);
    // Example: three buttons with firstInTabOrder 2 are created in the order 2, 0, 1, while
    // m_buttons keeps them at their layout positions.
    QList<qsizetype> creation;
    if (count > 0)
        creation.append(m_layout.firstInTabOrder);
    for (qsizetype i = 0; i < count; ++i) {
        if (i != m_layout.firstInTabOrder)
            creation.append(i);
    }
    for (const qsizetype i : std::as_const(creation)) {
        const MessageWindowLayout::Button &spec = m_layout.buttons.at(i);
        auto *button = new QPushButton(spec.caption, this);
        button->setGeometry(spec.rect);
        // With autoDefault, Enter presses whichever button has the focus.
        button->setAutoDefault(true);
        const int answer = spec.answer;
        // answer is captured by value, so each button's lambda keeps its own code.
        connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
        m_buttons[i] = button;
    }
    if (QPushButton *first = defaultButton()) {
        first->setDefault(true);
        first->setFocus();
    }

}

void MessageWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred with its frame, which is known only now.
    const QRect frame = frameGeometry();
    // Example: an area 1920x1040 at 0,0 has centre (959, 519); a 400x200 frame has centre (199,
    // 99), so the frame moves to (760, 420).
    move(screenArea().center() - QRect(QPoint(0, 0), frame.size()).center());
}

QPushButton *MessageWindow::defaultButton() const
{
    if (m_buttons.isEmpty())
        return nullptr;
    // firstInTabOrder is a layout index and indexes m_buttons directly.
    return m_buttons.at(m_layout.firstInTabOrder);
}

void MessageWindow::reject()
{
    done(Messages::kCancel);
}

int WidgetMessagePresenter::present(MessageRequest &request)
{
    // The window has no parent and is destroyed when present returns.
    MessageWindow window(request);
    return window.exec();
}
