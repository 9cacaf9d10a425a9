#pragma once

#include <QFrame>
#include <QStringList>

#include <functional>

class QPushButton;

// The marker menu of the marker text editor: one item a marker code, in columns of ten (a menu of
// the window system has no columns). It pops up at a point; a click on an item, or the key of an
// item's code, chooses it and closes the menu; Escape or a click elsewhere closes it. The arrow
// keys move between items and Enter chooses.
class MarkerMenu : public QFrame
{
    Q_OBJECT
public:
    // Each caption's character after "&" is its key; `chosen` gets the item's index.
    MarkerMenu(const QStringList &captions, int itemsPerColumn, std::function<void(int)> chosen, QWidget *parent = nullptr);

    void popUpAt(const QPoint &globalPosition);
    QPushButton *item(int index) const { return m_items.value(index); }
    int count() const { return int(m_items.size()); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(int index);

    QList<QPushButton *> m_items;
    QList<QChar> m_keys;
    std::function<void(int)> m_chosen;
};
