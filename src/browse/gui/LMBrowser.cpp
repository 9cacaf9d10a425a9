/*
 * Shows a BrowserModel's cells as LMklatka children beside a column of seven buttons. The model is
 * made on the first run(), when the widget has a size. Every navigation goes through run(), which
 * hands one model step to ConnectionGate::whenFree, and then show_cells matches child widgets to
 * the model's cells by id. The model's callback creates cells during a step, and m_cells keeps
 * them by id. After each step, cells the model no longer lists are deleted. Keys, the wheel and
 * focus changes map onto model steps and accessibility announcements.
 */
#include "browse/gui/LMBrowser.h"

#include "browse/gui/BrowserAccessibility.h"
#include "browse/gui/CellPainting.h"
#include "browse/gui/LMbutton.h"
#include "browse/gui/LMklatka.h"

#include "net/ConnectionGate.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWheelEvent>

namespace {

// The glyphs of the buttons, top group then bottom group.
struct ButtonSpec {
    const char *glyph;
    bool repeats;
    const char16_t *name; // for what reads the window aloud: the buttons have no text
};
// The order matches the m_buttons indices connected in the constructor (0 goes to the selected
// entry, 6 moves a line down) and the tops in placeButtons.
constexpr std::array<ButtonSpec, LMBrowser::kButtonCount> kButtons{{
    {"toselect.bmp", false, u"Do wybranego wpisu"}, // LMtoselect
    {"totop.bmp", false, u"Początek"},              // LMhome
    {"pgup.bmp", true, u"Strona w górę"},           // LMpgup
    {"up.bmp", true, u"W górę"},                    // LMgora
    {"toend.bmp", false, u"Koniec"},                // LMend
    {"pgdn.bmp", true, u"Strona w dół"},            // LMpgdn
    {"dn.bmp", true, u"W dół"},                     // LMdol
}};

} // namespace

LMBrowser::LMBrowser(LMserwer &source, bool descending, const std::optional<QString> &initialKey, int cellHeight,
                     QWidget *parent)
    : QWidget(parent), m_source(source), m_descending(descending), m_initialKey(initialKey),
      m_initialCellHeight(cellHeight)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    BrowserAccessibility::install();
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const QString glyph = QString::fromLatin1(kButtons[i].glyph);
        // The page and line buttons use LMrepeatable, and the others a plain LMbutton.
        m_buttons[i] = kButtons[i].repeats ? new LMrepeatable(glyph, this) : new LMbutton(glyph, this);
        m_buttons[i]->setAccessibleName(QString::fromUtf16(kButtons[i].name));
    }
    // Before the model exists, the selected key is the initial key.
    connect(m_buttons[0], &LMbutton::acted, this, [this] {
        if (selectedKey())
            go_to(*selectedKey());
    });
    connect(m_buttons[1], &LMbutton::acted, this, &LMBrowser::home);
    connect(m_buttons[2], &LMbutton::acted, this, &LMBrowser::page_up);
    connect(m_buttons[3], &LMbutton::acted, this, &LMBrowser::line_up);
    connect(m_buttons[4], &LMbutton::acted, this, &LMBrowser::end);
    connect(m_buttons[5], &LMbutton::acted, this, &LMBrowser::page_down);
    connect(m_buttons[6], &LMbutton::acted, this, &LMBrowser::line_down);
}

LMBrowser::~LMBrowser() = default;

const CellLayout::TextMeasurer &LMBrowser::measurer() const
{
    // The measurer is made from the current font. changeEvent resets it, so the next call picks up
    // a new font.
    if (!m_measurer)
        m_measurer = std::make_unique<QtTextMeasurer>(font());
    return *m_measurer;
}

const std::optional<QString> &LMBrowser::selectedKey() const
{
    static const std::optional<QString> none;
    // A static empty optional gives a valid reference to return when neither a model nor an
    // initial key exists.
    return m_model ? m_model->selectedKey() : (m_initialKey ? m_initialKey : none);
}

int LMBrowser::cellHeight() const
{
    return m_model ? m_model->cellHeight() : m_initialCellHeight;
}

std::vector<LMklatka *> LMBrowser::cells() const
{
    std::vector<LMklatka *> out;
    if (!m_model)
        return out;
    // The order follows the model's cells. Ids without a widget are skipped.
    for (const BrowserModel::Cell &cell : m_model->cells())
        if (const auto found = m_cells.find(cell.id); found != m_cells.end())
            out.push_back(found->second);
    return out;
}

void LMBrowser::ensureModel()
{
    if (m_model)
        return;
    // The model is sized from the widget as it is now and creates its first cells through the
    // callback during construction.
    m_model = std::make_unique<BrowserModel>(m_source, height(), width(), m_initialCellHeight, m_descending,
                                             m_initialKey,
                                             [this](const BrowserModel::Cell &cell) { cellCreated(cell); });
    show_cells();
    placeButtons();
}

void LMBrowser::cellCreated(const BrowserModel::Cell &cell)
{
    // The cell draws itself at once, while the source still stands on its entry.
    auto *klatka = new LMklatka(*this, cell.id, this);
    // m_model is still null while the model is being constructed, so the first cells take the
    // initial height. The width leaves room for the button column.
    klatka->setGeometry(0, cell.top, std::max(0, width() - BrowserModel::kButtonColumn),
                        m_model ? m_model->cellHeight() : m_initialCellHeight);
    klatka->draw(cell.key);
    m_cells[cell.id] = klatka;
}

void LMBrowser::show_cells()
{
    // Matched cells move into `kept`, so what remains in m_cells afterwards is exactly the cells
    // the model dropped.
    std::map<quint64, LMklatka *> kept;
    const int cellWidth = std::max(0, width() - BrowserModel::kButtonColumn);
    for (const BrowserModel::Cell &cell : m_model->cells()) {
        const auto found = m_cells.find(cell.id);
        if (found == m_cells.end())
            continue;
        LMklatka *klatka = found->second;
        klatka->setGeometry(0, cell.top, cellWidth, m_model->cellHeight());
        // A cell is selected only when it has a key equal to the model's selected key.
        klatka->setSelected(cell.key && cell.key == m_model->selectedKey());
        klatka->show();
        kept.insert(*found);
        m_cells.erase(found);
    }
    // Cells the step made and dropped again, or scrolled away.
    for (auto &[id, klatka] : m_cells)
        delete klatka;
    m_cells = std::move(kept);
}

void LMBrowser::placeButtons()
{
    const int left = width() - LMbutton::kSize;
    const int H = height();
    // The buttons are 17 px apart, the first group from the top and the second from the bottom.
    // For example, H = 300 puts End at 283, Page Down at 266 and Down at 249.
    const std::array<int, kButtonCount> tops{0, 17, 34, 51, H - 17, H - 34, H - 51};
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->move(left, tops[i]);
        // Raising the buttons keeps them above cells that were created later.
        m_buttons[i]->raise();
    }
}

void LMBrowser::run(const std::function<void(BrowserModel &)> &step)
{
    ConnectionGate::whenFree(this, [this, step] {
        // A step arriving while another runs is dropped, not queued.
        if (m_running)
            return;
        m_running = true;
        ensureModel();
        step(*m_model);
        show_cells();
        m_running = false;
    });
}

void LMBrowser::line_down() { run([](BrowserModel &m) { m.line_down(); }); }
void LMBrowser::line_up() { run([](BrowserModel &m) { m.line_up(); }); }
void LMBrowser::scroll_down(int pixels) { run([pixels](BrowserModel &m) { m.scroll_down(pixels); }); }
void LMBrowser::scroll_up(int pixels) { run([pixels](BrowserModel &m) { m.scroll_up(pixels); }); }
void LMBrowser::wheel(int notches) { run([notches](BrowserModel &m) { m.wheel(notches); }); }
void LMBrowser::page_down() { run([](BrowserModel &m) { m.page_down(); }); }
void LMBrowser::page_up() { run([](BrowserModel &m) { m.page_up(); }); }
void LMBrowser::home() { run([](BrowserModel &m) { m.home(); }); }
void LMBrowser::end() { run([](BrowserModel &m) { m.end(); }); }
void LMBrowser::go_to(const QString &key) { run([key](BrowserModel &m) { m.go_to(key); }); }
void LMBrowser::select_key(const std::optional<QString> &key)
{
    run([key](BrowserModel &m) { m.select_key(key); });
}

void LMBrowser::moveCurrent(void (BrowserModel::*move)())
{
    run([move](BrowserModel &m) { (m.*move)(); });
    // The new current entry is announced after the step is handed to run().
    announceCurrent();
}

void LMBrowser::select_next() { moveCurrent(&BrowserModel::select_next); }
void LMBrowser::select_previous() { moveCurrent(&BrowserModel::select_previous); }
void LMBrowser::select_first() { moveCurrent(&BrowserModel::select_first); }
void LMBrowser::select_last() { moveCurrent(&BrowserModel::select_last); }

LMklatka *LMBrowser::currentCell() const
{
    if (!m_model || !m_model->selectedKey())
        return nullptr;
    for (const BrowserModel::Cell &cell : m_model->cells())
        if (cell.key == m_model->selectedKey()) {
            const auto found = m_cells.find(cell.id);
            return found == m_cells.end() ? nullptr : found->second;
        }
    return nullptr;
}

bool LMBrowser::activateCurrent()
{
    const LMklatka *cell = currentCell();
    if (!cell || !cell->key())
        return false;
    // Enter acts like a double click: the "*" action is queued for the current entry.
    queueAction(*cell->key(), QStringLiteral("*"));
    return true;
}

bool LMBrowser::popupAtCurrent()
{
    const LMklatka *cell = currentCell();
    if (!cell || !m_popupMenu)
        return false;
    // The menu opens 10 px into the cell, at half its height but no more than 20 px down.
    m_popupMenu->popup(cell->mapToGlobal(QPoint(10, std::min(cell->height() / 2, 20))));
    return true;
}

void LMBrowser::announceCurrent()
{
    LMklatka *cell = currentCell();
    // Every cell is repainted so the focus mark follows the current entry.
    for (auto &[id, each] : m_cells)
        each->viewport()->update();
    // The Focus event is sent only when the browser has focus and an accessibility client is
    // active.
    if (!cell || !hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void LMBrowser::relayout()
{
    run([this](BrowserModel &m) { m.relayout(height(), width()); });
    placeButtons();
}

bool LMBrowser::set_cell_height(int height)
{
    // The answer is wanted now: while a job holds the connection the height stays as it is.
    if (ConnectionGate::held() || m_running)
        return false;
    bool accepted = false;
    // `accepted` stays false unless the step has run by the time run() returns.
    run([&accepted, height](BrowserModel &m) { accepted = m.set_cell_height(height); });
    return accepted;
}

void LMBrowser::redraw()
{
    run([this](BrowserModel &) {
        for (auto &[id, klatka] : m_cells)
            klatka->draw(klatka->key());
    });
}

void LMBrowser::settle()
{
    run([](BrowserModel &m) { m.settle(); });
}

void LMBrowser::refresh_checks()
{
    // Check marks are refreshed without a model step or a wait for the connection.
    for (auto &[id, klatka] : m_cells)
        klatka->refreshChecks();
}

void LMBrowser::queueAction(const QString &key, const QString &action)
{
    // The application carries the action, not the browser: the action may well destroy this
    // browser (a refresh of the tabs), which must not happen while it handles its own event.
    QPointer<LMBrowser> browser(this);
    LMserwer *source = &m_source;
    // The call is queued on qApp. The QPointer lets it skip the action when the browser is gone by
    // then, and `source` is used only while the browser lives.
    QMetaObject::invokeMethod(
        qApp,
        [browser, source, key, action] {
            if (browser)
                source->action(key, action);
        },
        Qt::QueuedConnection);
}

void LMBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_model)
        relayout();
    else
        run([](BrowserModel &) {});
    placeButtons();
}

void LMBrowser::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // The measurer is dropped and every cell gets the new font before the cells are redrawn.
        m_measurer.reset();
        for (auto &[id, klatka] : m_cells)
            klatka->setFont(font());
        if (m_model)
            redraw();
    }
    QWidget::changeEvent(event);
}

void LMBrowser::keyPressEvent(QKeyEvent *event)
{
    // Up and Down move the current entry; with Ctrl they scroll by a line, as the buttons do.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp: page_up(); break;
    case Qt::Key_PageDown: page_down(); break;
    case Qt::Key_Up: ctrl ? line_up() : select_previous(); break;
    case Qt::Key_Down: ctrl ? line_down() : select_next(); break;
    case Qt::Key_Home: select_first(); break;
    case Qt::Key_End: select_last(); break;
    case Qt::Key_Menu:
        if (!popupAtCurrent()) {
            QWidget::keyPressEvent(event);
            return;
        }
        break;
    case Qt::Key_F10:
        if (event->modifiers() != Qt::ShiftModifier || !popupAtCurrent()) {
            QWidget::keyPressEvent(event);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!activateCurrent()) {
            QWidget::keyPressEvent(event);
            return;
        }
        break;
    default: {
        const QString text = event->text();
        // A single letter or digit typed without Ctrl, Alt or Meta is passed on as typed-ahead
        // text. Any other key goes to QWidget unaccepted.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && text.size() == 1
            && text.front().isLetterOrNumber()) {
            emit typedAhead(text);
            break;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    }
    event->accept();
}

void LMBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu key and Shift+F10: the current entry's popup at its cell. A right click is the
    // cell's own (it selects the entry first).
    if (event->reason() == QContextMenuEvent::Keyboard && popupAtCurrent())
        event->accept();
    else
        QWidget::contextMenuEvent(event);
}

void LMBrowser::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    announceCurrent();
}

void LMBrowser::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // A repaint on focus loss removes the focus mark from the current cell.
    for (auto &[id, each] : m_cells)
        each->viewport()->update();
}

void LMBrowser::wheelBy(int angleDelta)
{
    // Deltas collect until they make whole 120-unit notches. For example, 60 then 60 gives one
    // notch with nothing left over, and -200 gives -1 notch with -80 left over.
    m_wheelRest += angleDelta;
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches != 0)
        wheel(notches);
}

void LMBrowser::wheelEvent(QWheelEvent *event)
{
    wheelBy(event->angleDelta().y());
    event->accept();
}
