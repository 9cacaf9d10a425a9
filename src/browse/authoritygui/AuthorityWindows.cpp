/*
 * Two dialogs that show KHWserwer sources in LMBrowser lists. TOknoSzukaj searches on every edit;
 * TOknoKHW waits for a timer and rebuilds its source and browser whenever the tab changes. In
 * both, the source reports entry actions back to the dialog's entryAction. "!" (selection) and "*"
 * (double-click, which also accepts) fill the dialog's fields, and other actions become jumps,
 * reports or queries. The flags m_typing and m_searching are set while a search moves the
 * selection, so the heading selected is not written back over the text being typed.
 */
#include "browse/authoritygui/AuthorityWindows.h"

#include "browse/gui/LMBrowser.h"

#include "session/messages/Messages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// This height is fixed for the simple search, while TOknoKHW keeps its zoomable height in
// s_cellHeight.
constexpr int kSimpleCellHeight = 25;
constexpr int kSearchDelayMs = 800;

// Up, Down, Page Up and Page Down typed in a search edit move the list under it.
bool driveBrowser(LMBrowser *browser, QEvent *event)
{
    // The wheel over the edit scrolls the list by its vertical delta and is consumed.
    if (event->type() == QEvent::Wheel) {
        browser->wheelBy(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only these four keys are consumed; every other key, Left and Right included, still edits the
    // text.
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up: browser->line_up(); return true;
    case Qt::Key_Down: browser->line_down(); return true;
    case Qt::Key_PageUp: browser->page_up(); return true;
    case Qt::Key_PageDown: browser->page_down(); return true;
    default: return false;
    }
}

// The start text stays and the caret waits after it, so that typing goes on from it (the dialog
// focuses its first edit by selecting everything in it once it is shown).
void continueTyping(QLineEdit *edit)
{
    edit->setFocus();
    // The deferred call runs from the event loop, after the select-all described above, so the
    // deselection is what remains.
    QTimer::singleShot(0, edit, [edit] {
        edit->deselect();
        edit->end(false);
    });
}

} // namespace

// --- TOknoSzukaj ---------------------------------------------------------------------------------

TOknoSzukaj::TOknoSzukaj(vesk_order cursor, const QString &startText, QWidget *parent)
    : QDialog(parent), m_startText(startText)
{
    setWindowTitle(QStringLiteral("Szukaj"));
    // The owner callback captures this; the source lives in a member of the dialog, so it never
    // calls a destroyed window.
    m_source = std::make_unique<KHWserwer>(std::move(cursor),
                                           [this](const QString &key, const QString &action) { entryAction(key, action); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Podaj początkowy fragment szukanego hasła:"), this));
    m_edit = new QLineEdit(startText, this);
    // The filter passes the list keys typed in the edit to the browser.
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);
    m_browser = new LMBrowser(*m_source, false, m_source->go_from(startText), kSimpleCellHeight, this);
    m_browser->setMinimumSize(360, 260);
    layout->addWidget(m_browser, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TOknoSzukaj::accept);
    // textEdited fires only for the user's changes, not for setText, so a heading written into the
    // edit by entryAction starts no new search.
    connect(m_edit, &QLineEdit::textEdited, this, &TOknoSzukaj::searchFor);
    resize(420, 420);
}

TOknoSzukaj::~TOknoSzukaj()
{
    // The browser is a child widget and would otherwise be deleted by QObject after m_source was
    // already destroyed, while it still reads it.
    delete m_browser; // before the source it reads
}

void TOknoSzukaj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once a result exists, showing the window again leaves the list and the edit as they were.
    if (m_result)
        return;
    m_browser->relayout();
    // The search runs again after relayout so that the entry found is selected in a list that
    // already has its size.
    searchFor(m_startText);
    continueTyping(m_edit);
}

void TOknoSzukaj::searchFor(const QString &text)
{
    // The entry found is selected without its heading replacing what the user is typing.
    m_typing = true;
    // When nothing lies at or after the text, the selection stays where it was.
    if (const std::optional<QString> key = m_source->go_from(text)) {
        m_browser->go_to(*key);
        m_browser->select_key(key);
    }
    m_typing = false;
}

void TOknoSzukaj::entryAction(const QString &key, const QString &action)
{
    if (action == QLatin1String("!") || action == QLatin1String("*")) {
        // Only a selection the user makes puts the entry's bare heading into the edit, and that
        // text is what accept returns.
        if (!m_typing)
            m_edit->setText(m_source->fallbackHeading(key));
        if (action == QLatin1String("*"))
            accept();
        return;
    }
    // Example: with restriction "A " (first-generation), the action "A|Nowak" searches "Nowak" in
    // this list; an action with another restriction is ignored.
    if (const std::optional<QString> text = AuthorityLookup::jumpWithin(action, m_source->cursor().restriction))
        searchFor(*text);
}

bool TOknoSzukaj::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && driveBrowser(m_browser, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TOknoSzukaj::accept()
{
    // The result is whatever the edit holds, so text typed without picking an entry is returned
    // too.
    m_result = m_edit->text();
    QDialog::accept();
}

// --- TOknoKHW ------------------------------------------------------------------------------------

int TOknoKHW::s_cellHeight = 40;

TOknoKHW::TOknoKHW(TVeskClient *client, qint32 headingFormat, const vesk_KHW &file, HeadingResult mode,
                   const QString &startText, AuthorityServices services, QWidget *parent)
    : QDialog(parent), m_client(client), m_headingFormat(headingFormat), m_file(file), m_mode(mode),
      m_services(std::move(services)), m_startText(startText)
{
    setWindowTitle(file.name);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Początek szukanego hasła"), this));
    m_search = new QLineEdit(startText, this);
    top->addWidget(m_search, 1);
    auto *enlarge = new QPushButton(QStringLiteral("+"), this);
    enlarge->setToolTip(QStringLiteral("Powiększ klatki"));
    auto *shrink = new QPushButton(QStringLiteral("−"), this);
    shrink->setToolTip(QStringLiteral("Zmniejsz klatki"));
    // The buttons of this window, OK included, have autoDefault off, so Enter in the search edit
    // only runs the search.
    for (QPushButton *zoomButton : {enlarge, shrink}) {
        zoomButton->setFixedSize(30, 30);
        zoomButton->setAutoDefault(false);
        top->addWidget(zoomButton);
    }
    layout->addLayout(top);

    m_browserPlace = new QVBoxLayout;
    layout->addLayout(m_browserPlace, 1);
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    // Tab i stands for file.indexes[i]; showIndex relies on that order.
    for (const vesk_KHW_index &index : file.indexes)
        m_tabs->addTab(index.name);
    layout->addWidget(m_tabs);

    auto *found = new QHBoxLayout;
    found->addWidget(new QLabel(QStringLiteral("Znalezione hasło"), this));
    m_found = new QLineEdit(this);
    m_found->setReadOnly(true);
    found->addWidget(m_found, 1);
    layout->addLayout(found);

    auto *buttons = new QHBoxLayout;
    // The kind is the first character of the file's id and is what the record services receive.
    const QString kind = file.id.left(1);
    // All four record buttons are disabled when there is no kindAvailable service or it refuses
    // the kind.
    const bool available = m_services.kindAvailable && m_services.kindAvailable(kind);
    struct RecordButton {
        const char16_t *caption;
        std::function<void()> run;
    };
    // Open and Delete need the record of the selected entry, through withRecord. Delete answers
    // false so the window stays open and is refreshed by deleteRecord. Show and Add act without a
    // record.
    const RecordButton recordButtons[] = {
        {u"Otwórz rekord wzorcowy",
         [this, kind] { withRecord([this, kind](const QString &r) { return m_services.openRecord && m_services.openRecord(kind, r); }); }},
        {u"Usuń rekord wzorcowy", [this] { withRecord([this](const QString &r) { deleteRecord(r); return false; }); }},
        {u"Pokaż otwarte rekordy", [this] { handedOver(m_services.showOpenRecords && m_services.showOpenRecords()); }},
        {u"Dodaj rekord wzorcowy", [this, kind] { handedOver(m_services.addRecord && m_services.addRecord(kind)); }},
    };
    for (const RecordButton &recordButton : recordButtons) {
        auto *pushButton = new QPushButton(QString::fromUtf16(recordButton.caption), this);
        pushButton->setAutoDefault(false);
        pushButton->setEnabled(available);
        connect(pushButton, &QPushButton::clicked, this, recordButton.run);
        buttons->addWidget(pushButton);
    }
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setAutoDefault(false);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    m_timer.setSingleShot(true);
    m_timer.setInterval(kSearchDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &TOknoKHW::runSearch);
    // Each edit restarts the timer, so the search runs 800 ms after the last keystroke; Enter
    // skips the wait.
    connect(m_search, &QLineEdit::textEdited, this, [this] { m_timer.start(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_timer.stop();
        runSearch();
    });
    // A tab chosen later starts at its first entry, not at the start text.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { showIndex(tab, std::nullopt); });
    connect(enlarge, &QPushButton::clicked, this, [this] { zoom(1.25); });
    connect(shrink, &QPushButton::clicked, this, [this] { zoom(0.8); });
    connect(ok, &QPushButton::clicked, this, &TOknoKHW::accept);
    resize(640, 520);
    // Here the window is not shown yet, so showIndex only builds the list and showEvent does the
    // first search.
    showIndex(0, startText);
}

TOknoKHW::~TOknoKHW()
{
    delete m_browser; // before the source it reads
}

QPushButton *TOknoKHW::button(const QString &caption) const
{
    // Both the caption and the tooltip are matched, so the zoom buttons are found by their
    // tooltips.
    for (QPushButton *candidate : findChildren<QPushButton *>())
        if (candidate->text() == caption || candidate->toolTip() == caption)
            return candidate;
    return nullptr;
}

void TOknoKHW::showIndex(int tab, const std::optional<QString> &startText)
{
    // A tab outside the file's indexes, such as -1, changes nothing.
    if (tab < 0 || tab >= m_file.indexes.size())
        return;
    // The old browser goes before the old source it reads is replaced below.
    delete m_browser;
    m_browser = nullptr;
    m_source = std::make_unique<KHWserwer>(KHWserwer::authorityFileCursor(m_client, m_file.indexes[tab], m_headingFormat),
                                           [this](const QString &key, const QString &action) { entryAction(key, action); });
    // The start text is searched at once; another tab starts at its first entry.
    const std::optional<QString> start = startText ? m_source->go_from(*startText) : m_source->first();
    m_browser = new LMBrowser(*m_source, false, start, s_cellHeight, this);
    m_browser->setMinimumSize(420, 280);
    m_browserPlace->addWidget(m_browser);
    // Before the first show, showEvent lays the list out and selects the entry instead.
    if (m_shown) {
        m_browser->show();
        m_browser->relayout();
        if (start) {
            m_browser->go_to(*start);
            m_browser->select_key(start);
        }
    }
}

void TOknoKHW::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_browser->relayout();
    if (const std::optional<QString> key = m_source->go_from(m_startText)) {
        m_browser->go_to(*key);
        m_browser->select_key(key);
    }
    // The edit shows the heading found, all of it selected: typing starts a new search.
    m_search->setFocus();
    m_search->selectAll();
}

void TOknoKHW::runSearch()
{
    // The selection follows the text without rewriting it.
    m_searching = true;
    if (const std::optional<QString> key = m_source->go_from(m_search->text())) {
        m_browser->go_to(*key);
        m_browser->select_key(key);
    }
    m_searching = false;
}

void TOknoKHW::selectEntry(const QString &key)
{
    const AuthoritySelection selection =
        AuthoritySelection::of(m_source->displayLine(key), m_source->fallbackHeading(key), m_mode);
    m_recordToOpen = selection.recordToOpen;
    // The edit is also left alone while a search is still pending, so text the user has typed but
    // not yet searched is kept.
    if (!m_searching && !m_timer.isActive())
        m_search->setText(selection.searchText);
    // The found field follows every selection, and accept returns its text.
    m_found->setText(selection.found);
}

void TOknoKHW::entryAction(const QString &key, const QString &action)
{
    if (action == QLatin1String("!") || action == QLatin1String("*")) {
        selectEntry(key);
        if (action == QLatin1String("*"))
            accept();
        return;
    }
    // A report receives the whole action and the entry's bare heading.
    if (action.startsWith(QLatin1String("RAPORT"))) {
        if (m_services.runReport)
            m_services.runReport(action, m_source->fallbackHeading(key));
        return;
    }
    if (action.startsWith(QLatin1String("zapytanie"))) {
        // The word "zapytanie" is cut off the front: "zapytanie" followed by "abc" hands "abc" to
        // runQuery.
        if (m_services.runQuery)
            m_services.runQuery(action.mid(int(qstrlen("zapytanie"))));
        return;
    }
    // The jump's text goes into the edit first, so the edit shows what was searched.
    if (const std::optional<QString> text = AuthorityLookup::jumpWithin(action, m_source->cursor().restriction)) {
        m_search->setText(*text);
        runSearch();
    }
}

void TOknoKHW::zoom(double factor)
{
    // Truncation makes the two buttons inexact: 25 grows to 31 and shrinks to 24. The height is
    // kept for later windows only when the browser accepts it.
    const int height = int(m_browser->cellHeight() * factor);
    if (m_browser->set_cell_height(height))
        s_cellHeight = height;
}

void TOknoKHW::withRecord(const std::function<bool(const QString &)> &use)
{
    // A record of blanks alone counts as none and reaches no service.
    if (m_recordToOpen.trimmed().isEmpty()) {
        Messages::showError(QStringLiteral("Nie wskazano rekordu"));
        return;
    }
    handedOver(use(m_recordToOpen));
}

void TOknoKHW::deleteRecord(const QString &record)
{
    // A missing service or a refused deletion leaves the list untouched.
    if (!m_services.deleteRecord || !m_services.deleteRecord(record))
        return;
    // The deleted record's headings are gone: the list is read again where it stood.
    m_recordToOpen.clear();
    m_found->clear();
    runSearch();
}

void TOknoKHW::handedOver(bool taken)
{
    // Rejecting leaves m_result empty, so the caller gets no choice.
    if (taken)
        reject();
}

void TOknoKHW::accept()
{
    // A search still pending from typing is dropped; the result may be empty when no entry was
    // selected.
    m_timer.stop();
    m_result = m_found->text();
    QDialog::accept();
}
