#pragma once

#include "browse/CellLayout.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <optional>
#include <vector>

class LMBrowser;

// One cell of a browser: draws the display lines of one entry (or nothing, for a blank cell) and
// turns clicks into the browser's selection and the entry's actions. Its content may be taller than
// the cell; it then scrolls by itself.
class LMklatka : public QAbstractScrollArea
{
    Q_OBJECT
public:
    LMklatka(LMBrowser &browser, quint64 id, QWidget *parent);

    // Asks the source for the entry's lines and lays them out.
    void draw(const std::optional<QString> &key);
    // Re-asks whether each check mark is shown.
    void refreshChecks();
    void setSelected(bool selected);

    quint64 id() const { return m_id; }
    const std::optional<QString> &key() const { return m_key; }
    const CellLayout::Content &content() const { return m_content; }
    bool isChecked(std::size_t item) const { return item < m_checked.size() && m_checked[item]; }
    bool isSelected() const { return m_selected; }
    // The keyboard's current entry, its browser having the focus.
    bool isCurrentWithFocus() const;
    LMBrowser &browser() const { return m_browser; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // The item under a point of the viewport; -1 for none.
    int itemAt(const QPoint &viewportPoint) const;
    bool isActive(int item) const;
    void updateScrollRange();

    LMBrowser &m_browser;
    quint64 m_id;
    std::optional<QString> m_key;
    CellLayout::Content m_content;
    std::vector<QImage> m_images;  // per item: the picture of a picture or check mark
    std::vector<bool> m_checked;   // per item: whether a check mark is shown
    bool m_selected = false;
};
