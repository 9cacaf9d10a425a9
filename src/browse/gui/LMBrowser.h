#pragma once

#include "browse/BrowserModel.h"
#include "browse/CellLayout.h"

#include <QFont>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class LMbutton;
class LMklatka;
class QMenu;

// The index browser: a column of cells over a data source, scrolled by pixels, with seven small
// buttons on the right. It keeps only the keys of the cells on screen and asks the source for
// everything else one step at a time; the geometry is BrowserModel's, this widget shows it.
class LMBrowser : public QWidget
{
    Q_OBJECT
public:
    LMBrowser(LMserwer &source, bool descending, const std::optional<QString> &initialKey, int cellHeight,
              QWidget *parent = nullptr);
    ~LMBrowser() override;

    void line_down();
    void line_up();
    void scroll_down(int pixels);
    void scroll_up(int pixels);
    void wheel(int notches);
    // A wheel turned by this angle (in eighths of a degree, 120 a notch): whole notches scroll,
    // the rest is kept for the next turn, so fine-grained wheels and touchpads scroll too.
    void wheelBy(int angleDelta);
    void page_down();
    void page_up();
    void home();
    void end();
    void go_to(const QString &key);
    void select_key(const std::optional<QString> &key);
    // The keyboard's current entry (the selected one): see BrowserModel.
    void select_next();
    void select_previous();
    void select_first();
    void select_last();
    // Enter: the current entry's double click ("*"); false without a current entry on screen.
    bool activateCurrent();
    // The current entry's popup, at its cell; false without a popup or a current entry on screen.
    bool popupAtCurrent();
    // The cell of the current entry, when it is on screen.
    LMklatka *currentCell() const;
    void relayout();
    bool set_cell_height(int height);
    void redraw();
    // After records were deleted: at the nearest entry that still exists (BrowserModel::settle).
    void settle();
    void refresh_checks();

    // Shown on a right click in a cell; not owned.
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    QMenu *popupMenu() const { return m_popupMenu; }

    LMserwer &source() { return m_source; }
    const std::optional<QString> &selectedKey() const;
    int cellHeight() const;
    // The cells top to bottom, as they stand now.
    std::vector<LMklatka *> cells() const;
    LMbutton *button(int index) const { return m_buttons[std::size_t(index)]; }
    // Measures the cells' text in the browser's font.
    const CellLayout::TextMeasurer &measurer() const;

    // Hands the action to the source after the current input event has been handled. An action
    // whose browser is gone by then is dropped.
    void queueAction(const QString &key, const QString &action);

    static constexpr int kButtonCount = 7;

signals:
    // A letter or digit typed while the browser has the focus, for a search field to take over.
    void typedAhead(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Runs a step of the geometry (which may call the server) and shows the result. While a job
    // holds the connection the step waits for it; a step asked for while another is running (a
    // repeating button ticking under a message) is dropped.
    void run(const std::function<void(BrowserModel &)> &step);
    void ensureModel();
    void cellCreated(const BrowserModel::Cell &cell);
    void show_cells();
    void placeButtons();
    // A step of the current entry, then the accessibility layer told of it.
    void moveCurrent(void (BrowserModel::*move)());
    // Tells the accessibility layer which entry is current now.
    void announceCurrent();

    LMserwer &m_source;
    bool m_descending;
    std::optional<QString> m_initialKey;
    int m_initialCellHeight;
    std::unique_ptr<BrowserModel> m_model;
    std::map<quint64, LMklatka *> m_cells;
    std::array<LMbutton *, kButtonCount> m_buttons{};
    QMenu *m_popupMenu = nullptr;
    mutable std::unique_ptr<CellLayout::TextMeasurer> m_measurer;
    bool m_running = false;
    int m_wheelRest = 0;
};
