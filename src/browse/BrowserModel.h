#pragma once

#include "browse/LMserwer.h"

#include <functional>
#include <optional>
#include <vector>

// The geometry of an index browser without its widgets: a column of cells of equal height, each
// showing one entry's key (or blank), scrolled by pixels and paged through the data source one
// step at a time. The browser keeps only the keys of the cells on screen; the widget draws what
// cells() says after every operation.
class BrowserModel
{
public:
    struct Cell {
        std::optional<QString> key; // none: a blank cell before the first or after the last entry
        int top = 0;
        quint64 id = 0; // tells a new cell from one that only moved
    };
    // Called as each cell is made, right after its key was fetched, so that the entry's lines can
    // be fetched while the source still stands on it.
    using CellCreated = std::function<void(const Cell &)>;

    static constexpr int kGap = 3;           // between cells
    static constexpr int kLineStep = 10;     // pixels a line step scrolls
    static constexpr int kWheelStep = 20;    // pixels a wheel notch scrolls
    static constexpr int kButtonColumn = 20; // the width the buttons take beside the cells

    // Lays out the cells: at the initial key (which becomes the selected key; the source is not
    // told) or from the first entry.
    BrowserModel(LMserwer &source, int panelHeight, int panelWidth, int cellHeight, bool descending,
                 const std::optional<QString> &initialKey = std::nullopt, CellCreated cellCreated = {});

    void line_down();
    void line_up();
    void scroll_down(int pixels);
    void scroll_up(int pixels);
    void wheel(int notches);
    void page_down();
    void page_up();
    void home();
    void end();
    void go_to(const QString &key);
    // Marks the key's cell as selected and tells the source ("!").
    void select_key(const std::optional<QString> &key);
    // The keyboard's current entry is the selected one. These move it to the entry after or before
    // it (the source is told, "!", as of a click) and scroll so that its cell is wholly on screen;
    // with no selected entry on screen the first (or last) entry wholly shown becomes current. At
    // the end of the index nothing moves.
    void select_next();
    void select_previous();
    // The first and the last entries of the index, shown and current.
    void select_first();
    void select_last();

    // After entries may have gone (their records deleted): when an entry on screen is gone, the
    // cells are laid out again at the nearest entry that still exists, so that the browser never
    // stands on a blank page while the index has entries. Looked for from the selected cell (else
    // the first) onwards, then backwards, then where the source places the gone key; the index's
    // beginning when nothing is found. A selected entry that is gone hands the selection (and the
    // source's "!") to the entry gone to. False when every entry on screen still exists.
    bool settle();

    // After the panel was resized: the cells again from the first cell's key.
    void relayout(int panelHeight, int panelWidth);
    // Accepted only between 26 and the panel's height; keeps the first cell in place.
    bool set_cell_height(int height);

    const std::vector<Cell> &cells() const { return m_cells; }
    int cellHeight() const { return m_h; }
    int cellCount() const { return m_n; }
    int cellWidth() const { return m_width - kButtonColumn; }
    const std::optional<QString> &selectedKey() const { return m_selected; }

private:
    // The source's steps, turned round for a descending browser.
    std::optional<QString> firstKey();
    std::optional<QString> lastKey();
    std::optional<QString> nextKey(const std::optional<QString> &key);
    std::optional<QString> previousKey(const std::optional<QString> &key);

    void moveCurrent(bool forward);
    // Scrolls until the key's cell is wholly on screen; a key with no cell is gone to.
    void showWhole(const QString &key);

    Cell make(const std::optional<QString> &key, int top);
    void recount();
    void moveAll(int by);
    int step() const { return m_h + kGap; }

    LMserwer &m_source;
    int m_H;
    int m_width;
    int m_h;
    int m_n = 0;
    bool m_descending;
    std::vector<Cell> m_cells;
    std::optional<QString> m_selected;
    CellCreated m_cellCreated;
    quint64 m_lastId = 0;
};
