/*
 * Builds a popup frame of flat buttons laid out column by column, and reports the chosen index
 * through a callback. An item is chosen by a click, by Enter or Space on the focused item, or by
 * typing its accelerator character. choose hides the frame before it calls back. Escape only hides
 * the frame.
 */
#include "records/gui/MarkerMenu.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// The character after the accelerator mark ("&&" is a literal "&").
QChar acceleratorOf(const QString &caption)
{
    // Example: in "Save && &Quit" the "&&" pair is skipped and "&Q" gives 'Q'. A caption with no
    // mark, or only a trailing "&", gives a null QChar.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1];
        ++i;
    }
    return {};
}

} // namespace

MarkerMenu::MarkerMenu(const QStringList &captions, int itemsPerColumn, std::function<void(int)> chosen, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_chosen(std::move(chosen))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(0);
    // A count of zero or less becomes 1. Example: with 10 per column, item 12 goes to row 2,
    // column 1.
    const int perColumn = std::max(1, itemsPerColumn);
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QPushButton(captions[i], this);
        item->setFlat(true);
        item->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 8px;"));
        item->setFocusPolicy(Qt::StrongFocus);
        connect(item, &QPushButton::clicked, this, [this, i] { choose(i); });
        grid->addWidget(item, i % perColumn, i / perColumn);
        m_items << item;
        m_keys << acceleratorOf(captions[i]);
    }
}

void MarkerMenu::popUpAt(const QPoint &globalPosition)
{
    adjustSize();
    move(globalPosition);
    show();
    // The first item gets the focus, so the arrow keys and Enter work at once.
    if (!m_items.isEmpty())
        m_items.first()->setFocus();
}

void MarkerMenu::choose(int index)
{
    hide();
    if (m_chosen)
        m_chosen(index);
}

void MarkerMenu::keyPressEvent(QKeyEvent *event)
{
    // This is -1 when the focus is not on one of the items.
    const int current = int(m_items.indexOf(qobject_cast<QPushButton *>(focusWidget())));
    switch (event->key()) {
    case Qt::Key_Escape:
        hide();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current >= 0)
            choose(current);
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!m_items.isEmpty())
            m_items[(current + (event->key() == Qt::Key_Down ? 1 : int(m_items.size()) - 1)) % int(m_items.size())]->setFocus();
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1) {
        // The code's own key, as typed (upper and lower case are different codes).
        for (int i = 0; i < m_keys.size(); ++i) {
            // Upper and lower case compare as different. When two items share a key, the first one
            // wins.
            if (m_keys[i] == text[0]) {
                choose(i);
                return;
            }
        }
    }
    // Any key not handled here goes to QFrame.
    QFrame::keyPressEvent(event);
}
