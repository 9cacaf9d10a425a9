/*
 * The record editing window. Each open record is a tab holding an edit_sheet, and the tool bar and
 * menu commands act on the current tab. Server work goes through the TEdycja made in initialize
 * and dropped in finish. An existing record opens through lockRecord, and closing it unsaved
 * releases it on the server. Saves and deletions are told through the change notification and
 * broadcast to every tab as a Changed event. m_look carries the scale, tab height and settings to
 * the sheets, which rebuild when these change. An application-wide event filter gives the window
 * first say over the keys and wheel of its widgets.
 */
#include "records/gui/TOknoEdycji.h"


#include "net/TVeskClient.h"
#include "records/editing/EditRules.h"
#include "records/editing/RecordLinks.h"
#include "records/gui/TLRichEdit.h"
#include "records/gui/my_editor.h"
#include "records/model/NamePatterns.h"
#include "session/messages/Messages.h"
#include "session/widgets/BusyCursor.h"
#include "session/widgets/MenuMnemonics.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Every server call shows the busy cursor while it waits.
namespace {

const QString kCloseRecord = QStringLiteral("Zamknij rekord");
const QString kSaveRecord = QStringLiteral("Zapisz rekord");
const QString kSaveAll = QStringLiteral("Zapisz wszystkie rekordy");
const QString kDeleteRecord = QStringLiteral("Usuń rekord");
const QString kVerifyRecord = QStringLiteral("Zweryfikuj rekord");
const QString kNewRecord = QStringLiteral("Dodaj nowy rekord");
const QString kScale = QStringLiteral("Zmień skalę formularza");
const QString kCancelButton = QStringLiteral("Zrezygnuj");

} // namespace

TOknoEdycji::TOknoEdycji(QWidget *owner) : QMainWindow(owner, Qt::Window)
{
    setObjectName(QStringLiteral("editWindow"));
    setWindowTitle(QStringLiteral("Otwarte rekordy"));
    setMinimumSize(600, 400);
    resize(780, 560);
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    setCentralWidget(m_tabs);
    buildCommands();
    setScale(1.0);
    // Installed on the whole application so that eventFilter sees the keys of every widget in this
    // window before they do; the destructor removes it.
    qApp->installEventFilter(this);
}

TOknoEdycji::~TOknoEdycji()
{
    qApp->removeEventFilter(this);
    // Deleting a page takes it out of the tab widget, so the count falls on each pass until none
    // is left.
    while (m_tabs->count() > 0)
        delete m_tabs->widget(0);
}

// --- commands ----------------------------------------------------------------------------------------

void TOknoEdycji::buildCommands()
{
    m_toolBar = addToolBar(QStringLiteral("Rekord"));
    m_toolBar->setObjectName(QStringLiteral("editToolBar"));
    m_toolBar->setMovable(false);
    // Each tool bar action takes its hint as its object name, which is how command finds it by
    // caption; the menu items get no object name.
    const auto button = [this](const QString &hint, QStyle::StandardPixmap icon, auto slot) {
        QAction *action = m_toolBar->addAction(style()->standardIcon(icon), hint);
        action->setToolTip(hint);
        action->setObjectName(hint);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    button(kCloseRecord, QStyle::SP_DialogCloseButton, [this] { closeActive(); });
    button(kSaveRecord, QStyle::SP_DialogSaveButton, [this] { saveActive(); });
    button(kSaveAll, QStyle::SP_DriveFDIcon, [this] { saveAll(); });
    button(kDeleteRecord, QStyle::SP_TrashIcon, [this] { deleteActive(); });
    button(kVerifyRecord, QStyle::SP_DialogApplyButton, [this] { verifyActive(); });
    m_newPopup = new QMenu(this);
    m_scalePopup = new QMenu(this);
    for (const EditRules::Scale &scale : EditRules::scales()) {
        const double factor = scale.factor;
        m_scalePopup->addAction(scale.caption, this, [this, factor] { setScale(factor); });
    }
    // The two popups open 10 pixels right of and below the button's corner.
    const auto popupAt = [this](QAction *action, QMenu *popup) {
        QWidget *widget = m_toolBar->widgetForAction(action);
        // The cursor position is used when the action has no widget on the bar.
        popup->popup(widget ? widget->mapToGlobal(QPoint(10, 10)) : QCursor::pos());
    };
    // The button's own slot does nothing; the second connection opens the popup under it.
    QAction *newButton = button(kNewRecord, QStyle::SP_FileIcon, [] {});
    connect(newButton, &QAction::triggered, this, [this, newButton, popupAt] { popupAt(newButton, m_newPopup); });
    QAction *scaleButton = button(kScale, QStyle::SP_ArrowUp, [] {});
    connect(scaleButton, &QAction::triggered, this, [this, scaleButton, popupAt] { popupAt(scaleButton, m_scalePopup); });

    // The menus with their letters and the commands with their keys; the platform's standard
    // keys where it has them. The form programs keep F1–F12 (with any modifier) and Alt+T.
    QMenu *record = menuBar()->addMenu(QStringLiteral("&Rekord"));
    QAction *close = record->addAction(QStringLiteral("&Zamknij"), this, [this] { closeActive(); });
    close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W)});
    QAction *save = record->addAction(QStringLiteral("Zapi&sz "), this, [this] { saveActive(); });
    save->setShortcuts(QKeySequence::Save);
    QAction *saveAllItem = record->addAction(QStringLiteral("Zapisz &wszystkie rekordy"), this, [this] { saveAll(); });
    saveAllItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QAction *verify = record->addAction(QStringLiteral("Z&weryfikuj rekord"), this, [this] { verifyActive(); });
    verify->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    record->addAction(QStringLiteral("&Usuń"), this, [this] { deleteActive(); });
    QAction *open = record->addAction(QStringLiteral("&Otwórz"), this, [this] {
        if (onOpenRequested)
            onOpenRequested();
    });
    open->setShortcuts(QKeySequence::Open);
    m_newMenu = record->addMenu(QStringLiteral("&Dodaj "));
    record->addSeparator();
    QAction *next = record->addAction(QStringLiteral("&Następny rekord"), this, [this] { stepTab(1); });
    next->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    QAction *previous = record->addAction(QStringLiteral("&Poprzedni rekord"), this, [this] { stepTab(-1); });
    previous->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    QAction *errors = record->addAction(QStringLiteral("&Błędy rekordu"), this, [this] {
        if (edit_sheet *sheet = activeSheet())
            sheet->focusPane(sheet->errorPane());
    });
    errors->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction *help = record->addAction(QStringLiteral("Pomo&c formularza"), this, [this] {
        if (edit_sheet *sheet = activeSheet())
            sheet->focusPane(sheet->helpPane());
    });
    help->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    record->addSeparator();
    // The record's own history; the window takes the keys before the editors do.
    record->addAction(QStringLiteral("&Cofnij zmianę pola\tCtrl+Z"), this, [this] {
        if (edit_sheet *sheet = activeSheet())
            sheet->undo();
    });
    // Ctrl+Z and Ctrl+Y appear only as text after the tab in these two captions. No shortcut is
    // set on them; keyPressed does the undo and redo.
    record->addAction(QStringLiteral("Po&nów zmianę pola\tCtrl+Y"), this, [this] {
        if (edit_sheet *sheet = activeSheet())
            sheet->redo();
    });
    QMenu *settings = menuBar()->addMenu(QStringLiteral("&Ustawienia"));
    settings->addAction(QStringLiteral("&Znaki diakrytyczne"), this, [this] {
        if (onDiacritics)
            onDiacritics();
    });
    // The scales of the tool bar's popup, for the keyboard.
    m_scalePopup->setTitle(QStringLiteral("&Skala formularza"));
    settings->addMenu(m_scalePopup);
    // "Pomocy" is a command of the menu bar itself, as F1 is.
    QAction *formHelp = menuBar()->addAction(QStringLiteral("&Pomocy"), this, [this] { helpActive(); });
    formHelp->setToolTip(QStringLiteral("F1"));
    MenuMnemonics::keepAllOf(*this);
    MenuMnemonics::openWithAlt(*menuBar());
}

void TOknoEdycji::stepTab(int step)
{
    // Wraps both ways: with 3 tabs, stepping -1 from index 0 gives (0 - 1 + 3) % 3 = 2. A single
    // tab stays where it is.
    if (m_tabs->count() > 1)
        m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + m_tabs->count()) % m_tabs->count());
}

QAction *TOknoEdycji::command(const QString &caption) const
{
    // Finds only an action whose object name is the caption, which buildCommands sets for the tool
    // bar buttons.
    return findChild<QAction *>(caption);
}

void TOknoEdycji::rebuildNewRecordMenus()
{
    // Both lists are emptied and refilled from the loaded kinds, so they stay empty after finish
    // clears the kinds. Each item keeps its kind's code by value.
    m_newPopup->clear();
    m_newMenu->clear();
    for (const EditKind &kind : m_kinds.kinds()) {
        const QString code = kind.code;
        m_newPopup->addAction(kind.caption, this, [this, code] { newRecord(code); });
        m_newMenu->addAction(kind.caption, this, [this, code] { newRecord(code); });
    }
}

// --- login ---------------------------------------------------------------------------------------------

void TOknoEdycji::initialize(const Login &login, ChangeNotification changed)
{
    m_login = login;
    m_client = login.client;
    // The server session for this login; the record commands check it and return at once when it
    // is absent.
    m_editing = std::make_unique<TEdycja>(*login.client, login.workingFolder);
    m_changed = std::move(changed);
    m_opened.clear();
    m_saved.clear();
    m_folders.setWorkingFolder(login.workingFolder);
    m_look.settings = EditSettings::of(login.generation, login.version, login.base);
    m_look.catalogue = login.catalogue;
    if (!m_look.settings.usesLinkProgram)
        m_login.linkProgramId.clear();
    QStringList complaints;
    {
        // The busy cursor ends with this block, before any complaint is shown; all complaints from
        // loading appear together, one per line.
        BusyCursor busy;
        m_kinds.load(*m_editing, login.kinds, [&complaints](const QString &text) { complaints << text; });
    }
    rebuildNewRecordMenus();
    if (!complaints.isEmpty())
        Messages::showError(complaints.join(QStringLiteral("\r\n")));
}

bool TOknoEdycji::finish()
{
    // Refuses while any record is open; the kinds, the server session and the catalogue are
    // dropped only once every tab is closed.
    if (tabCount() > 0) {
        Messages::showError(QStringLiteral("Najpierw należy zamknąć otwarte rekordy!"));
        return false;
    }
    m_kinds.clear();
    rebuildNewRecordMenus();
    m_editing.reset();
    m_client = nullptr;
    m_look.catalogue = nullptr;
    return true;
}

// --- tabs ------------------------------------------------------------------------------------------------

int TOknoEdycji::tabCount() const
{
    return m_tabs->count();
}

edit_sheet *TOknoEdycji::sheet(int index) const
{
    return qobject_cast<edit_sheet *>(m_tabs->widget(index));
}

edit_sheet *TOknoEdycji::activeSheet() const
{
    return qobject_cast<edit_sheet *>(m_tabs->currentWidget());
}

int TOknoEdycji::tabClientHeight() const
{
    const int height = m_tabs->height() - m_tabs->tabBar()->sizeHint().height();
    // Before the window is laid out the tab widget can be tiny, so a height of 50 pixels or less
    // gives 400 instead. A widget 560 high with a 24-pixel bar gives 536.
    return height > 50 ? height : 400;
}

void TOknoEdycji::showWindow()
{
    if (tabCount() == 0)
        return;
    // The remembered geometry and maximised state apply only the first time the window is shown
    // with a tab; later calls just show, raise and activate it.
    if (!m_geometryApplied) {
        m_geometryApplied = true;
        if (rememberedGeometry.isValid()) {
            resize(rememberedGeometry.size());
            move(rememberedGeometry.topLeft());
        } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
        if (rememberedMaximised) {
            // Returning here leaves out the raise and activate below.
            showMaximized();
            return;
        }
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TOknoEdycji::addSheet(std::unique_ptr<edit_sheet> sheet)
{
    // The tab first, then its editors: the forms' height symbol is the tab's own height, and the
    // programs that run while the form is built can already talk to the user.
    edit_sheet *added = sheet.release();
    // The tab widget now holds the sheet as its page, and closeSheet deletes it explicitly.
    added->onInformation = [](const QString &text) { Messages::showInformation(text); };
    m_tabs->addTab(added, added->caption());
    showWindow();
    m_tabs->setCurrentWidget(added);
    if (onTabCount)
        onTabCount(tabCount());
    // Read after the tab is added and the window shown, so rebuild gets the laid-out height.
    m_look.clientHeight = tabClientHeight();
    added->rebuild();
    added->focusFirst();
    added->showErrors();
}

void TOknoEdycji::closeSheet(edit_sheet *sheet)
{
    const int index = m_tabs->indexOf(sheet);
    // A sheet that is not a tab here is left alone.
    if (index < 0)
        return;
    // prepareToClose runs while the sheet is still a tab.
    sheet->prepareToClose();
    m_tabs->removeTab(index);
    delete sheet;
    if (onTabCount)
        onTabCount(tabCount());
    if (tabCount() == 0) {
        // Kept as move() takes it: the frame's corner, and the size inside the frame.
        const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
        // If the client area is at (108, 131) and the frame at (100, 100), the offset is (8, 31)
        // and the remembered corner is (100, 100).
        rememberedGeometry = normalGeometry().translated(-frameOffset);
        rememberedMaximised = isMaximized();
        hide();
    }
}

QString TOknoEdycji::releaseOnServer(const QString &number)
{
    BusyCursor busy;
    return m_editing->releaseRecord(number);
}

void TOknoEdycji::releaseAndClose(edit_sheet *sheet)
{
    // A new record was never locked on the server, so only existing records are released. A failed
    // release is shown, but the tab closes anyway.
    if (!sheet->isNew() && m_editing) {
        const QString message = releaseOnServer(sheet->identifier());
        if (!message.isEmpty())
            Messages::showError(message);
    }
    closeSheet(sheet);
}

void TOknoEdycji::rememberNumber(QStringList &numbers, const QString &number)
{
    // Keeps each number once, with the latest at the end: [A, B] with A again becomes [B, A].
    numbers.removeAll(number);
    numbers << number;
}

void TOknoEdycji::broadcast(const QString &event)
{
    // A tab may close in answer: walk a copy.
    QList<QPointer<edit_sheet>> sheets;
    for (int i = 0; i < tabCount(); ++i)
        sheets << sheet(i);
    for (const QPointer<edit_sheet> &each : sheets)
        if (each)
            each->tcp_action(EditorHost::Event::Changed, event);
}

// --- record operations ----------------------------------------------------------------------------

std::optional<my_record> TOknoEdycji::lockRecord(const QString &number)
{
    TEdycja::Opened opened;
    {
        BusyCursor busy;
        opened = m_editing->openRecord(number);
    }
    // On refusal the server's message is shown once the busy cursor is gone, and an empty optional
    // comes back.
    if (!opened.record)
        Messages::showError(opened.message);
    return std::move(opened.record);
}

edit_sheet *TOknoEdycji::sheetOfRecord(const QString &number) const
{
    // Matched trimmed and without case, so " ab12 " finds the tab of "AB12"; tabs of new records
    // never match.
    const QString wanted = number.trimmed();
    for (int i = 0; i < tabCount(); ++i) {
        edit_sheet *each = sheet(i);
        if (!each->isNew() && each->identifier().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return each;
    }
    return nullptr;
}

bool TOknoEdycji::openRecord(const QString &kind, const QString &number)
{
    const EditKind *found = m_kinds.find(kind);
    // Nothing opens for an unknown kind or when there is no server session (before initialize or
    // after finish).
    if (!found || !m_editing)
        return false;
    // Open already: its tab comes to the front. A second editable copy would overwrite the first
    // with its own save.
    if (edit_sheet *open = sheetOfRecord(number)) {
        m_tabs->setCurrentWidget(open);
        showWindow();
        rememberNumber(m_opened, number);
        return true;
    }
    std::optional<my_record> opened = lockRecord(number);
    if (!opened)
        return false;
    addSheet(std::make_unique<edit_sheet>(*found, std::move(*opened), number, number, m_look));
    // The number is remembered on both paths, whether the tab is new or brought forward.
    rememberNumber(m_opened, number);
    return true;
}

void TOknoEdycji::copyTemplate(my_record &record, const my_record &templateRecord)
{
    for (const auto &field : templateRecord.fields()) {
        // A field the target already holds as read-only stays read-only, and every other field
        // takes the template's flag. The template's errors then replace the target's.
        const bool alreadyReadOnly = record.find_field(field->name()) && record.is_read_only(field->name());
        record.set_value(field->name(), field->value());
        if (!alreadyReadOnly)
            record.set_read_only(field->name(), field->read_only());
    }
    record.clear_errors();
    for (const my_error &error : templateRecord.errors())
        record.add_error(error.message, error.field_spec);
}

void TOknoEdycji::newRecord(const QString &kind, const my_record *templateRecord)
{
    const EditKind *found = m_kinds.find(kind);
    if (!found || !m_editing)
        return;
    TEdycja::Opened made;
    {
        BusyCursor busy;
        made = m_editing->newRecord(kind);
    }
    // A message with it is a refusal (no right to add records of the kind, say): no empty tab.
    if (!made.record || !made.message.isEmpty()) {
        Messages::showError(made.message);
        return;
    }
    if (templateRecord)
        copyTemplate(*made.record, *templateRecord);
    addSheet(std::make_unique<edit_sheet>(*found, std::move(*made.record), kind, QString(), m_look));
}

void TOknoEdycji::addNewRecord(const QString &kind, my_record record)
{
    // A record of an unknown kind is dropped without a message.
    if (const EditKind *found = m_kinds.find(kind))
        addSheet(std::make_unique<edit_sheet>(*found, std::move(record), kind, QString(), m_look));
}

void TOknoEdycji::recordStoredByProgram(const QString &number, bool saved)
{
    // Only a stored record is remembered and reported; the open tabs hear the saved event either
    // way.
    if (saved) {
        rememberNumber(m_saved, number);
        if (m_changed)
            m_changed(QString(), number);
    }
    broadcast(EditRules::savedEvent(number));
}

void TOknoEdycji::newRecordFromImport(const QString &importName, const QString &identifier, const my_record &templateRecord)
{
    // The kind is the identifier's first character, so "X123" opens as kind "X"; a kind that was
    // not loaded opens nothing.
    const EditKind *found = m_kinds.find(identifier.left(1));
    if (!found)
        return;
    my_record record(identifier);
    copyTemplate(record, templateRecord);
    addSheet(std::make_unique<edit_sheet>(*found, std::move(record), identifier, importName, m_look));
}

void TOknoEdycji::offerReconnection()
{
    // A connection lost earlier (the user did not reconnect then) is offered again before the
    // record goes out, so that "Zapisz" after a cut-off save can still store it.
    if (m_client && m_client->IsBroken() && m_client->callbacks().error)
        m_client->callbacks().error(m_client->GetErrorText());
}

bool TOknoEdycji::save(edit_sheet *sheet, bool quietly)
{
    if (!sheet || !m_editing)
        return false;
    // The value still being typed in the focused editor reaches the record before it is sent.
    sheet->storePending();
    offerReconnection();
    TEdycja::Saved saved;
    {
        BusyCursor busy;
        saved = m_editing->save(sheet->identifier(), sheet->record(),
                                EditRules::recordNamed(sheet->identifier(), sheet->isNew(), sheet->record()), sheet->isNew());
    }
    if (!saved.ok) {
        // Everything typed stays in the tab; a lost connection is shown as the record's error,
        // and "Zapisz" once the connection is back stores it.
        m_tabs->setCurrentWidget(sheet);
        sheet->showErrors();
        Messages::showError(saved.message);
        return false;
    }
    const QString importName = sheet->importName();
    // A save is told as the import name and the saved number; a deletion is told as the number and
    // an empty second string.
    if (m_changed)
        m_changed(importName, saved.number);
    rememberNumber(m_saved, saved.number);
    if (!quietly)
        Messages::showInformation(EditRules::savedMessage(saved.number));
    broadcast(EditRules::savedEvent(saved.number));
    // The tab closes last. After a successful save the sheet no longer exists, so callers go only
    // by the result.
    closeSheet(sheet);
    return true;
}

bool TOknoEdycji::saveActive(bool quietly)
{
    // With no tab, the null sheet makes save return false.
    return save(activeSheet(), quietly);
}

void TOknoEdycji::verifyActive()
{
    edit_sheet *sheet = activeSheet();
    if (!sheet || !m_editing)
        return;
    sheet->storePending();
    offerReconnection();
    TEdycja::Saved checked;
    {
        BusyCursor busy;
        // Prepared as for a save, but the tab stays open and its errors are shown whatever the
        // outcome.
        checked = m_editing->verify(sheet->identifier(), sheet->record());
    }
    sheet->showErrors();
    if (checked.ok)
        Messages::showInformation(QStringLiteral("Rekord nie zawiera błędów"));
    else
        Messages::showError(checked.message);
}

void TOknoEdycji::deleteActive()
{
    edit_sheet *sheet = activeSheet();
    if (!sheet || !m_editing)
        return;
    if (sheet->isNew()) {
        // Nothing is on the server yet, but what the cataloguer typed would go with the tab.
        sheet->storePending();
        // The question comes only when the record was changed. The default answer is No, and
        // anything but Yes keeps the tab.
        if (sheet->record().is_modified()
            && Messages::question(EditRules::discardNewQuestion(sheet->caption()), Messages::kNo) != Messages::kYes)
            return;
        closeSheet(sheet);
        return;
    }
    if (Messages::question(EditRules::deleteQuestion(), Messages::kNo) != Messages::kYes)
        return;
    const QString number = sheet->identifier();
    QString message;
    {
        BusyCursor busy;
        message = m_editing->deleteRecord(number);
    }
    if (!message.isEmpty()) {
        Messages::showError(message);
        return;
    }
    // Told as a deletion: the number first, then an empty string. The tab closes without a
    // release, since the record is gone.
    if (m_changed)
        m_changed(number, QString());
    broadcast(EditRules::deletedEvent(number));
    Messages::showInformation(QStringLiteral("Rekord został usunięty"));
    closeSheet(sheet);
}

bool TOknoEdycji::deleteRecordByNumber(const QString &number)
{
    // A record open in a tab is locked by this window already; after the deletion its tab goes,
    // since nothing in it could be saved any more.
    edit_sheet *open = m_editing ? sheetOfRecord(number) : nullptr;
    // A record not open in a tab is locked here first; if the lock fails, lockRecord has shown its
    // message and this returns false.
    if (!m_editing || (!open && !lockRecord(number)))
        return false;
    if (Messages::question(EditRules::deleteQuestion(number), Messages::kNo) != Messages::kYes) {
        // Declining leaves an open tab as it was; a record locked only for this question is
        // released again.
        if (open)
            return false;
        const QString release = releaseOnServer(number);
        if (!release.isEmpty())
            Messages::showError(release);
        return false;
    }
    QString message;
    {
        BusyCursor busy;
        message = m_editing->deleteRecord(number);
    }
    if (message.isEmpty()) {
        if (open)
            closeSheet(open);
        if (m_changed)
            m_changed(number, QString());
        broadcast(EditRules::deletedEvent(number));
        return true;
    }
    if (open) {
        Messages::showError(message); // the tab keeps the record and its lock
        return false;
    }
    // The lock taken here is released, and both messages are shown, joined by a line break.
    const QString release = releaseOnServer(number);
    Messages::showError(release.isEmpty() ? message : message + QStringLiteral("\r\n") + release);
    return false;
}

bool TOknoEdycji::closeActive()
{
    edit_sheet *sheet = activeSheet();
    if (!sheet)
        return true;
    sheet->storePending();
    // An import not yet touched closes without the question, even though its record counts as
    // modified.
    if (sheet->record().is_modified() && !sheet->isUntouchedImport()) {
        const int answer = Messages::warningQuestion(EditRules::closeQuestion(sheet->caption()), kCancelButton);
        // Yes saves and returns what save returns; No closes without saving; any other answer (the
        // cancel button) keeps the tab and returns false.
        if (answer == Messages::kYes)
            return save(sheet, false);
        if (answer != Messages::kNo)
            return false;
    }
    releaseAndClose(sheet);
    return true;
}

void TOknoEdycji::saveAll()
{
    // Each pass makes the first tab current and saves it. A successful save closes the tab, so the
    // count falls. A failed save leaves the count unchanged, and the loop stops with the window
    // shown on that record, so it cannot spin.
    while (tabCount() > 0) {
        const int before = tabCount();
        m_tabs->setCurrentIndex(0);
        save(sheet(0), false);
        if (tabCount() == before) {
            showWindow();
            return;
        }
    }
}

bool TOknoEdycji::closeAll()
{
    while (tabCount() > 0) {
        edit_sheet *first = sheet(0);
        m_tabs->setCurrentIndex(0);
        // Pending input is stored first so that the modified check sees it.
        first->storePending();
        if (!first->record().is_modified() || first->isUntouchedImport()) {
            releaseAndClose(first);
            continue;
        }
        showWindow();
        const int answer = Messages::warningQuestion(EditRules::closeQuestion(first->caption()), kCancelButton);
        if (answer == Messages::kYes) {
            // A record with errors is refused before any server call, and its tab stays current.
            if (!first->record().errors().empty()) {
                Messages::showError(QStringLiteral("Przed zapisaniem należy poprawić błędy"));
                return false;
            }
            if (!save(first, false))
                return false; // the tab stays with its errors
        } else if (answer == Messages::kNo) {
            releaseAndClose(first);
        } else {
            return false;
        }
    }
    return true;
}

void TOknoEdycji::helpActive()
{
    edit_sheet *sheet = activeSheet();
    if (!sheet || !m_editing)
        return;
    QString text;
    {
        BusyCursor busy;
        // Help is asked for the record's kind (the identifier's first character) and for the
        // variable that has focus.
        text = m_editing->help(sheet->identifier().left(1), sheet->focusedVariable());
    }
    sheet->showHelp(text);
}

void TOknoEdycji::setScale(double scale)
{
    m_look.scale = scale;
    QFont font = m_tabs->tabBar()->font();
    font.setPixelSize(-EditRules::tabFontHeight(scale));
    m_tabs->tabBar()->setFont(font);
    // The new tab bar font changes the bar's height, so the client height is read again and every
    // sheet is rebuilt at the new scale.
    m_look.clientHeight = tabClientHeight();
    for (int i = 0; i < tabCount(); ++i)
        sheet(i)->rebuild();
}

void TOknoEdycji::setVariableInOpenRecords(const QString &name, const QString &filter, const QString &value)
{
    for (int i = 0; i < tabCount(); ++i) {
        edit_sheet *each = sheet(i);
        // The filter is a wildcard matched against each record's current value of the same
        // variable; only matching records get the new value.
        if (NamePatterns::matchesWildcard(filter, each->record().get_value(name)))
            each->setVariable(name, value);
    }
}

RecordLinks::Context TOknoEdycji::linksContext() const
{
    return {m_editing.get(), m_client, m_login.generation == 1, m_login.linkProgramId, m_login.linkProgramCallName,
            m_login.displayForm, m_login.indexForm};
}

QString TOknoEdycji::createLinkedRecord(const QString &documentNumber)
{
    if (!m_editing)
        return {};
    RecordLinks links(linksContext());
    RecordLinks::Result made;
    {
        BusyCursor busy;
        made = links.createLinkedRecord(documentNumber);
    }
    if (!made.error.isEmpty())
        Messages::showError(made.error);
    return made.number;
}

QString TOknoEdycji::changeRecordLink(const QString &recordNumber, const QString &linkedNumber)
{
    if (!m_editing)
        return {};
    RecordLinks links(linksContext());
    // The busy cursor stays up for the whole change, including the notification for each changed
    // record.
    BusyCursor busy;
    return links.changeRecordLink(recordNumber, linkedNumber, [this](const QString &number) {
        // The change is told with the record's key, as after a save.
        if (m_changed)
            m_changed(QString(), m_login.indexForm ? m_login.indexForm(number) : number);
    });
}

// --- the window --------------------------------------------------------------------------------------

void TOknoEdycji::closeEvent(QCloseEvent *event)
{
    // The window closes only when every tab has been saved or let go; a refusal or cancel keeps it
    // open with the remaining tabs.
    if (closeAll())
        event->accept();
    else
        event->ignore();
}

void TOknoEdycji::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The forms' height symbol follows the window: the editors are built again once the resizing
    // rests.
    static constexpr int kRestMs = 200;
    // A single timer, made on the first resize and found again by its object name. Every resize
    // restarts it, so the sheets rebuild 200 ms after the last resize, and only while tabs are
    // open.
    auto *timer = findChild<QTimer *>(QStringLiteral("rebuildTimer"));
    if (!timer) {
        timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("rebuildTimer"));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] {
            m_look.clientHeight = tabClientHeight();
            for (int i = 0; i < tabCount(); ++i)
                sheet(i)->rebuild();
        });
    }
    if (tabCount() > 0)
        timer->start(kRestMs);
}

bool TOknoEdycji::keyPressed(QKeyEvent *key)
{
    // Checked in this order: plain F1 for help, function key programs, Enter for the default
    // button, Alt+T for the change summary, then Ctrl+Z and Ctrl+Y on the record's history.
    // Returning false lets the key reach its widget.
    edit_sheet *sheet = activeSheet();
    if (!sheet)
        return false;
    const int modifiers = int(key->modifiers());
    if (key->key() == Qt::Key_F1 && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        helpActive();
        return true;
    }
    // EditRules decides from the key, its modifiers and the focused variable whether a program
    // event applies; if one does, the sheet gets it as an Action.
    if (const std::optional<QString> event = EditRules::functionKeyEvent(key->key(), modifiers, sheet->focusedVariable())) {
        sheet->tcp_action(EditorHost::Event::Action, *event);
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && pressDefaultButton(sheet))
        return true;
    if (key->key() == Qt::Key_T && key->modifiers() == Qt::AltModifier) {
        Messages::showInformation(EditRules::changedSummary(sheet->identifier(), sheet->record()));
        return true;
    }
    if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Z || key->key() == Qt::Key_Y)) {
        if (key->key() == Qt::Key_Z)
            sheet->undo();
        else
            sheet->redo();
        return true;
    }
    return false;
}

bool TOknoEdycji::pressDefaultButton(edit_sheet *sheet)
{
    // Enter in a field presses the form's default button, as in a dialog; a control that takes
    // Enter itself (a multi-line memo, a table cell being edited, a button of its own) keeps it.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !sheet->isAncestorOf(focused))
        return false;
    if (focused == sheet->errorPane() || focused == sheet->helpPane())
        return false; // the panes' own Enter
    // A cell editor sits on the item view's viewport, whose parent is the view, so the grandparent
    // test catches a table cell being edited.
    if (qobject_cast<QAbstractButton *>(focused) || qobject_cast<QAbstractItemView *>(focused)
        || qobject_cast<QAbstractItemView *>(focused->parentWidget() ? focused->parentWidget()->parentWidget() : nullptr))
        return false;
    if (const auto *text = qobject_cast<TLRichEdit *>(focused); text && text->acceptsLineBreaks())
        return false;
    // The first default push button in the sheet that is visible and enabled is clicked.
    for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
        if (button->isDefault() && button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

bool TOknoEdycji::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only key presses, wheel turns and shortcut overrides are examined; every other event passes
    // untouched.
    if (type != QEvent::KeyPress && type != QEvent::Wheel && type != QEvent::ShortcutOverride)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Acts only for widgets of this window, and never while a popup such as a menu is open, so the
    // popup keeps its own keys.
    if (!widget || widget->window() != this || QApplication::activePopupWidget())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The editors' own Ctrl+Z and Ctrl+Y give way to the record's history.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Z || key->key() == Qt::Key_Y)) {
            // Accepting the override makes Ctrl+Z or Ctrl+Y arrive as a key press, which this
            // filter then hands to keyPressed for the record's history.
            event->accept();
            return true;
        }
        // The window's commands win over what a text field would make of their keys (Ctrl+E is
        // the end of the line to some).
        const QKeySequence pressed(key->keyCombination());
        for (QAction *command : findChildren<QAction *>())
            if (command->isEnabled() && command->shortcuts().contains(pressed)) {
                // Ignoring the override lets the shortcut system run the window's command;
                // returning true keeps the text field from accepting the override itself.
                event->ignore();
                return true;
            }
        return false;
    }
    if (type == QEvent::Wheel) {
        edit_sheet *sheet = activeSheet();
        // One notch is 120 units, so a delta of 240 is two notches, while a turn under 120 counts
        // as none and goes on to the widget. The filter keeps the event only when the sheet's
        // editors take it.
        const int notches = static_cast<QWheelEvent *>(event)->angleDelta().y() / 120;
        return sheet && sheet->editors() && notches != 0 && sheet->editors()->wheel(notches);
    }
    return keyPressed(static_cast<QKeyEvent *>(event));
}
