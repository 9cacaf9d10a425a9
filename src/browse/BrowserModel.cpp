/*
 * Keeps a column of cell positions and entry keys for an index browser, fetching keys one step at
 * a time from an LMserwer source and turning the source's order round when the browser is
 * descending. The navigation methods rebuild or shift m_cells, whose tops are pixels from the
 * panel's top, with neighbouring cells laid out step() (cell height plus kGap) apart. make()
 * stamps each new cell with a fresh id and reports it through the callback. recount() must run
 * after the panel or cell height changes, since the layouts fill m_n cells. The selection is a key
 * held apart from the cells, so it survives being scrolled off screen.
 */
#include "browse/BrowserModel.h"

#include <algorithm>

BrowserModel::BrowserModel(LMserwer &source, int panelHeight, int panelWidth, int cellHeight, bool descending,
                           const std::optional<QString> &initialKey, CellCreated cellCreated)
    : m_source(source), m_H(panelHeight), m_width(panelWidth), m_h(cellHeight), m_descending(descending),
      m_cellCreated(std::move(cellCreated))
{
    // m_n must be known before laying out, since home() and go_to() fill m_n cells.
    recount();
    if (initialKey) {
        // The selection is set directly rather than through select_key, so the source gets no "!"
        // action here.
        m_selected = initialKey;
        go_to(*initialKey);
    } else {
        home();
    }
}

BrowserModel::Cell BrowserModel::make(const std::optional<QString> &key, int top)
{
    // Ids only increase, so a cell that merely moves keeps its id, while a newly made cell gets a
    // new one even for a key shown before.
    Cell cell{key, top, ++m_lastId};
    // The callback runs before the cell is stored, right after its key was fetched from the
    // source.
    if (m_cellCreated)
        m_cellCreated(cell);
    return cell;
}

void BrowserModel::recount()
{
    // Enough cells to cover the panel plus a spare for a partly shown cell at each end: with m_H
    // 400 and m_h 47 (step 50), 399 / 50 = 7, plus 2 gives 9 cells.
    m_n = (m_H - 1) / step() + 2;
}

std::optional<QString> BrowserModel::firstKey()
{
    return m_descending ? m_source.last() : m_source.first();
}

std::optional<QString> BrowserModel::lastKey()
{
    return m_descending ? m_source.first() : m_source.last();
}

std::optional<QString> BrowserModel::nextKey(const std::optional<QString> &key)
{
    // Stepping from no key gives no key, so once a layout runs past the index's end, every later
    // cell is blank.
    if (!key)
        return std::nullopt;
    return m_descending ? m_source.previous(*key) : m_source.next(*key);
}

std::optional<QString> BrowserModel::previousKey(const std::optional<QString> &key)
{
    if (!key)
        return std::nullopt;
    return m_descending ? m_source.next(*key) : m_source.previous(*key);
}

void BrowserModel::moveAll(int by)
{
    for (Cell &cell : m_cells)
        cell.top += by;
}

void BrowserModel::relayout(int panelHeight, int panelWidth)
{
    // Only the first cell's key is kept; the rest are fetched again, and that key now starts at
    // top 0 even if it was partly scrolled off.
    const std::optional<QString> first = m_cells.empty() ? std::nullopt : m_cells.front().key;
    m_H = panelHeight;
    m_width = panelWidth;
    recount();
    m_cells.clear();
    std::optional<QString> key = first;
    for (int i = 0; i < m_n; ++i) {
        if (i > 0)
            key = nextKey(key);
        m_cells.push_back(make(key, i * step()));
    }
}

void BrowserModel::line_down()
{
    // The reference is the last cell that starts within the panel. If that cell is blank, the end
    // of the index is already visible and nothing scrolls.
    const Cell *reference = &m_cells.back();
    if (reference->top > m_H && m_cells.size() > 1)
        reference = &m_cells[m_cells.size() - 2];
    if (!reference->key)
        return; // the end of the index is in view
    moveAll(-kLineStep);
    const Cell last = m_cells.back();
    // Once the last cell's bottom rises above the panel's bottom, the top cell is dropped and a
    // new one is appended one step lower, so the count stays m_n.
    if (last.top + m_h < m_H) {
        m_cells.erase(m_cells.begin());
        m_cells.push_back(make(nextKey(last.key), last.top + step()));
    }
}

void BrowserModel::scroll_down(int pixels)
{
    std::size_t reference = m_cells.size() - 1;
    if (m_cells[reference].top > m_H && reference > 0)
        --reference;
    // Scrolls in chunks of at most one step, so each chunk adds at most one cell below: with step
    // 50, 120 pixels go as 50, 50, 20.
    while (pixels > 0 && m_cells[reference].key) {
        const int by = pixels > step() ? step() : pixels;
        pixels -= by;
        moveAll(-by);
        const Cell last = m_cells.back();
        if (last.top + m_h < m_H) {
            m_cells.erase(m_cells.begin());
            m_cells.push_back(make(nextKey(last.key), last.top + step()));
        }
        reference = m_cells.size() - 1;
    }
}

void BrowserModel::line_up()
{
    const Cell &first = m_cells.front();
    // Stops only when the first cell is a blank whose bottom is at or below the panel's top, which
    // means the beginning of the index is in view.
    if (!first.key && first.top + m_h >= 0)
        return;
    moveAll(kLineStep);
    const Cell front = m_cells.front();
    // When a gap opens above the first cell, the bottom cell is dropped and the entry before the
    // front one is prepended one step up.
    if (front.top > 0) {
        m_cells.pop_back();
        m_cells.insert(m_cells.begin(), make(previousKey(front.key), front.top - step()));
    }
}

void BrowserModel::scroll_up(int pixels)
{
    // Continues while the front cell has a key or is a blank wholly above the panel. Scrolling up
    // therefore halts once the blank before the first entry comes into view.
    while (pixels > 0 && (m_cells.front().key || m_cells.front().top + m_h < 0)) {
        const int by = pixels > step() ? step() : pixels;
        pixels -= by;
        moveAll(by);
        const Cell front = m_cells.front();
        if (front.top >= 1) {
            m_cells.pop_back();
            m_cells.insert(m_cells.begin(), make(previousKey(front.key), front.top - step()));
        }
    }
}

void BrowserModel::wheel(int notches)
{
    // Negative notches scroll down: -2 notches scroll 40 pixels down.
    if (notches < 0)
        scroll_down(-kWheelStep * notches);
    else if (notches > 0)
        scroll_up(kWheelStep * notches);
}

void BrowserModel::page_down()
{
    if (!m_cells.back().key)
        return;
    Cell last = m_cells.back();
    // The former last cell becomes the first, 3 pixels below the panel's top, and the page is
    // refilled downwards from it. It keeps its id because it is copied, not made.
    last.top = 3;
    m_cells.assign(1, last);
    while (int(m_cells.size()) < m_n) {
        const Cell &above = m_cells.back();
        m_cells.push_back(make(nextKey(above.key), above.top + step()));
    }
}

void BrowserModel::page_up()
{
    if (!m_cells.front().key)
        return;
    // The new first cell reuses this top, so a full page up keeps the same offset.
    const int T = m_cells.front().top;
    // Prepends up to m_n - 1 earlier entries, dropping a bottom cell for each, so the former first
    // cell ends at the bottom. It stops early once a blank is prepended, which marks the index's
    // beginning.
    for (int inserted = 0; inserted < m_n - 1;) {
        const Cell front = m_cells.front();
        m_cells.insert(m_cells.begin(), make(previousKey(front.key), front.top - step()));
        m_cells.pop_back();
        ++inserted;
        if (!m_cells.front().key)
            break;
    }
    // At the beginning of the index the first entry comes to rest 16 pixels down.
    const int start = m_cells.front().key ? T : 13 - m_h;
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i].top = start + int(i) * step();
}

void BrowserModel::home()
{
    m_cells.clear();
    // Past the index's end the keys become none, which gives blank cells.
    std::optional<QString> key = firstKey();
    for (int i = 0; i < m_n; ++i) {
        if (i > 0)
            key = nextKey(key);
        m_cells.push_back(make(key, i * step()));
    }
}

void BrowserModel::end()
{
    m_cells.clear();
    std::optional<QString> key = lastKey();
    // Builds upwards from the last entry until m_n cells or the index's start. The last cell's top
    // is m_H - step + 3, so its bottom meets the panel's bottom: 400 - 50 + 3 = 353, and 353 + 47
    // = 400.
    for (int i = 0; key && int(m_cells.size()) < m_n; ++i) {
        m_cells.insert(m_cells.begin(), make(key, m_H - (i + 1) * step() + 3));
        key = previousKey(key);
    }
    if (int(m_cells.size()) < m_n) {
        // The index is shorter than the screen: from the top, then blank cells.
        for (std::size_t i = 0; i < m_cells.size(); ++i)
            m_cells[i].top = int(i) * step();
        while (int(m_cells.size()) < m_n)
            m_cells.push_back(make(std::nullopt, int(m_cells.size()) * step()));
    }
}

void BrowserModel::go_to(const QString &key)
{
    m_cells.clear();
    // The key's cell is centred first: with m_H 400 and m_h 47, its top is 353 / 2 = 176.
    int b = (m_H - m_h) / 2;
    m_cells.push_back(make(key, b));
    std::size_t middle = 0;
    bool upwardEnded = false;
    std::optional<QString> up = key;
    // Adds earlier entries above while the next one would still be at least partly visible; middle
    // follows the key's index as cells are prepended.
    while (b - step() + m_h >= 0) {
        b -= step();
        up = previousKey(up);
        if (!up) {
            upwardEnded = true;
            break;
        }
        m_cells.insert(m_cells.begin(), make(up, b));
        ++middle;
    }
    bool downwardEnded = false;
    int d = m_cells.back().top + step();
    std::optional<QString> down = key;
    // Later entries then fill downwards until there are m_n cells or the index ends.
    while (int(m_cells.size()) < m_n) {
        down = nextKey(down);
        if (!down) {
            downwardEnded = true;
            break;
        }
        m_cells.push_back(make(down, d));
        d += step();
    }
    // When the index ended below, more earlier entries are prepended above the panel to make up
    // m_n.
    while (int(m_cells.size()) < m_n && !upwardEnded) {
        up = previousKey(up);
        if (!up) {
            upwardEnded = true;
            break;
        }
        m_cells.insert(m_cells.begin(), make(up, m_cells.front().top - step()));
        ++middle;
    }
    // Reaching the beginning puts the cells from top 0. Reaching only the end puts the last cell
    // ending 3 pixels above the panel's bottom.
    if (upwardEnded) {
        for (std::size_t i = 0; i < m_cells.size(); ++i)
            m_cells[i].top = int(i) * step();
    } else if (downwardEnded) {
        int top = m_H - m_h - 3;
        for (std::size_t i = m_cells.size(); i-- > 0; top -= step())
            m_cells[i].top = top;
    }
    // If that re-anchoring moved the key's cell out of view, all cells shift. The shift is to top
    // 0 when the cell was above the panel or the panel is shorter than one step; otherwise the
    // cell ends 3 pixels above the bottom.
    const int middleTop = m_cells[middle].top;
    if (middleTop < 0 || middleTop + step() > m_H)
        moveAll(m_H < step() || middleTop < 0 ? -middleTop : m_H - middleTop - m_h - 3);
    // Any cells still missing are filled with blanks below.
    while (int(m_cells.size()) < m_n)
        m_cells.push_back(make(std::nullopt, m_cells.back().top + step()));
}

void BrowserModel::select_key(const std::optional<QString> &key)
{
    // A missing key clears the selection without telling the source.
    m_selected = key;
    if (key)
        m_source.action(*key, QStringLiteral("!"));
}

void BrowserModel::select_next() { moveCurrent(true); }
void BrowserModel::select_previous() { moveCurrent(false); }

void BrowserModel::moveCurrent(bool forward)
{
    // Finds the selected key's cell; with no selection nothing matches.
    const auto selected = std::find_if(m_cells.begin(), m_cells.end(), [this](const Cell &cell) {
        return m_selected && cell.key == m_selected;
    });
    std::optional<QString> target;
    if (selected == m_cells.end()) {
        // Nothing current on screen: the first (or last) entry wholly shown, else any shown.
        for (const bool wholly : {true, false}) {
            // The first pass accepts only cells wholly inside the panel and the second any cell
            // with a key. Forward scans from the top and backward from the bottom.
            for (std::size_t i = 0; i < m_cells.size() && !target; ++i) {
                const Cell &cell = m_cells[forward ? i : m_cells.size() - 1 - i];
                if (cell.key && (!wholly || (cell.top >= 0 && cell.top + m_h <= m_H)))
                    target = cell.key;
            }
        }
    } else if (forward) {
        // Takes the neighbouring cell's key, or the source's next key when the selection is the
        // last cell. A blank neighbour gives no target, so at the index's end nothing moves.
        target = selected + 1 != m_cells.end() ? (selected + 1)->key : nextKey(m_selected);
    } else {
        target = selected != m_cells.begin() ? (selected - 1)->key : previousKey(m_selected);
    }
    if (!target)
        return;
    showWhole(*target);
    select_key(target);
}

void BrowserModel::showWhole(const QString &key)
{
    const auto cell = std::find_if(m_cells.begin(), m_cells.end(), [&key](const Cell &each) { return each.key == key; });
    if (cell == m_cells.end()) {
        go_to(key);
        return;
    }
    // Scrolls just far enough: a cell whose bottom lies 30 pixels below the panel scrolls the view
    // down 30.
    if (cell->top + m_h > m_H)
        scroll_down(cell->top + m_h - m_H);
    else if (cell->top < 0)
        scroll_up(-cell->top);
}

void BrowserModel::select_first()
{
    home();
    // With an empty index, home() lays out only blank cells and nothing is selected.
    if (!m_cells.empty() && m_cells.front().key)
        select_key(m_cells.front().key);
}

void BrowserModel::select_last()
{
    end();
    // Searches from the bottom, since end() may put blank cells after the entries.
    for (auto cell = m_cells.rbegin(); cell != m_cells.rend(); ++cell)
        if (cell->key) {
            select_key(cell->key);
            return;
        }
}

bool BrowserModel::settle()
{
    std::vector<bool> exists(m_cells.size(), false);
    bool anyGone = false;
    std::size_t anchor = m_cells.size();
    // Asks the source for each keyed cell's lines to learn whether its entry still exists. The
    // anchor is the selected cell if it is on screen, else the first keyed cell.
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        if (!m_cells[i].key)
            continue;
        exists[i] = m_source.lines(*m_cells[i].key).has_value();
        anyGone = anyGone || !exists[i];
        if (anchor == m_cells.size() || (m_selected && m_cells[i].key == m_selected))
            anchor = i;
    }
    if (!anyGone)
        return false;
    bool selectedGone = false;
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        selectedGone = selectedGone || (m_selected && m_cells[i].key == m_selected && !exists[i]);
    std::optional<QString> target;
    // Looks forward from the anchor for an entry that still exists, then backward.
    for (std::size_t i = anchor; i < m_cells.size() && !target; ++i)
        if (exists[i])
            target = m_cells[i].key;
    for (std::size_t i = anchor; i-- > 0 && !target;)
        if (exists[i])
            target = m_cells[i].key;
    // With none left on screen, the source is asked for the entry nearest the anchor's key.
    if (!target)
        target = m_source.nearest(*m_cells[anchor].key);
    if (!target) {
        home();
        if (selectedGone)
            m_selected.reset();
        return true;
    }
    go_to(*target);
    if (selectedGone)
        select_key(target);
    return true;
}

// Keeps m_h above 25 and below the panel's height; otherwise nothing changes.
bool BrowserModel::set_cell_height(int height)
{
    if (height <= 25 || height >= m_H)
        return false;
    m_h = height;
    recount();
    // Keeps the first cell's top unless, at the new height, the cell would lie wholly above the
    // panel. In that case it starts at 3 - m_h, with its bottom 3 pixels below the panel's top.
    int s = m_cells.front().top;
    if (s + m_h < 0)
        s = 3 - m_h;
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i].top = s + int(i) * step();
    // Trims or extends to the new m_n; added cells continue from the last cell's key.
    while (int(m_cells.size()) > m_n)
        m_cells.pop_back();
    while (int(m_cells.size()) < m_n) {
        const Cell &last = m_cells.back();
        m_cells.push_back(make(nextKey(last.key), last.top + step()));
    }
    return true;
}
