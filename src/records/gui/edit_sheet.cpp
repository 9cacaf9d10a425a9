#include "records/gui/edit_sheet.h"

#include "browse/gui/PictureCache.h"
#include "records/editing/EditRules.h"
#include "records/form/FormExpression.h"
#include "records/gui/EditorBuilder.h"
#include "records/gui/FieldEditors.h"
#include "records/gui/my_editor.h"
#include "records/model/NamePatterns.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

// The kind's form programs answer the editors; the window's settings give their look.
class edit_sheet::Host : public FormProgramsHost
{
public:
    Host(const EditKind &kind, const QString &recordKey, const EditLook &look)
        : FormProgramsHost(kind.programs ? *kind.programs : Act::Sections(), recordKey, look.catalogue), m_look(look)
    {
        // The window's services as they are when a program asks, not when the tab was made.
        external = [&look](const QString &request) { return look.external ? look.external(request) : QString(); };
    }
    bool closing = false;
    double formScale() const override { return m_look.scale; }
    QChar decimalCharacter() const override { return m_look.settings.decimalCharacter; }
    QString lineEditFont() const override { return m_look.settings.lineEditFont; }
    int listEditorLimit() const override { return m_look.settings.listEditorLimit; }
    QPixmap picture(const QString &fileName) override
    {
        return QPixmap::fromImage(PictureCache::instance().file(fileName, true));
    }
    QStringList editorEvent(Event event, my_record &record, const QString &text) override
    {
        if (closing)
            return {};
        QStringList lines = FormProgramsHost::editorEvent(event, record, text);
        // A field is one step of the history once it is left, with what the form programs did in
        // answer to its changes and to the leaving.
        if (event == Event::Left && onFieldLeft)
            onFieldLeft();
        return lines;
    }
    std::function<void()> onFieldLeft;

private:
    const EditLook &m_look;
};

edit_sheet::edit_sheet(const EditKind &kind, my_record record, QString identifier, QString importName, const EditLook &look,
                       QWidget *parent)
    : QWidget(parent), m_kind(kind), m_look(look), m_record(std::move(record)), m_identifier(std::move(identifier)),
      m_importName(std::move(importName)), m_hostOwner(std::make_unique<Host>(kind, m_identifier, look)),
      m_host(*m_hostOwner)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("formArea"));
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidgetResizable(false);
    row->addWidget(m_area);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    m_errors = new QPlainTextEdit(this);
    m_errors->setObjectName(QStringLiteral("errorPane"));
    m_errors->setReadOnly(true);
    m_errors->setFixedHeight(150);
    m_errors->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_errors->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #ffff80; color: black; }"));
    m_errors->setToolTip(QStringLiteral("Kliknięcie błędu przenosi do jego pola"));
    // A click on an error goes to its field: the pane takes the focus only from the keyboard
    // (focusPane), where the arrows go from error to error and Enter goes to the error's field.
    m_errors->setFocusPolicy(Qt::NoFocus);
    m_errors->setAccessibleName(QStringLiteral("Błędy rekordu"));
    m_errors->viewport()->installEventFilter(this);
    m_errors->hide();
    m_help = new QPlainTextEdit(this);
    m_help->setObjectName(QStringLiteral("helpPane"));
    m_help->setAccessibleName(QStringLiteral("Pomoc formularza"));
    m_help->setReadOnly(true);
    m_help->setFocusPolicy(Qt::NoFocus);
    m_help->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_help->hide();
    for (QPlainTextEdit *pane : {m_errors, m_help}) {
        pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Reading a pane does not leave the field it is about (whose errors leaving would clear).
        pane->setProperty(kKeepsFieldEntered, true);
        pane->installEventFilter(this);
    }
    right->addWidget(m_errors);
    right->addWidget(m_help, 1);
    right->addStretch();
    row->addLayout(right, 1);

    m_host.onMessage = [this](const QString &text) {
        if (onInformation)
            onInformation(text);
    };
    // After a change and on leaving a field the errors may have changed.
    m_host.onErrors = [this](const my_record &) { showErrors(); };
    m_hostOwner->onFieldLeft = [this] { m_history.note(m_record); };
}

edit_sheet::~edit_sheet()
{
    m_root.reset();
}

bool edit_sheet::isNew() const
{
    return EditRules::isNewRecord(m_identifier, m_importName);
}

QString edit_sheet::caption() const
{
    return EditRules::tabCaption(m_identifier, m_importName);
}

void edit_sheet::prepareToClose()
{
    m_hostOwner->closing = true;
}

void edit_sheet::rebuild()
{
    const bool first = !m_root && !m_page;
    QString focused;
    if (m_root) {
        focused = m_root->caret().section(u'|', 0, 0);
        m_root->store();
        m_host.setRoot(nullptr);
        m_root.reset();
    }
    // The pages shown stay shown: a new scale, a resized window or a step of the history does not
    // send the cataloguer back to the first page.
    QList<int> shownPages;
    if (m_page)
        for (const QTabWidget *pages : m_page->findChildren<QTabWidget *>())
            shownPages << pages->currentIndex();
    delete m_area->takeWidget();
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("formPage"));
    {
        HeightSymbolScope heightSymbol(int(m_look.clientHeight / m_look.scale) - 2);
        m_root = EditorBuilder::buildRoot(*m_kind.form, m_page, m_record, m_host);
    }
    m_host.setRoot(m_root.get());
    const QList<QTabWidget *> built = m_page->findChildren<QTabWidget *>();
    for (qsizetype i = 0; i < std::min(built.size(), shownPages.size()); ++i)
        built[i]->setCurrentIndex(shownPages[i]);
    const QRect used = m_page->childrenRect();
    m_page->resize(used.right() + 6, used.bottom() + 6);
    m_area->setWidget(m_page);
    // As wide as the form: no horizontal scrolling.
    m_area->setFixedWidth(m_page->width() + m_area->verticalScrollBar()->sizeHint().width() + 2 * m_area->frameWidth());
    if (!focused.isEmpty())
        m_root->setCaret(focused, 0);
    if (first) {
        m_history.reset(m_record); // what the programs did while the form was built is the start
        m_shown = EditHistory::valuesOf(m_record);
    }
}

bool edit_sheet::isUntouchedImport() const
{
    return !m_importName.isEmpty() && (!m_shown || *m_shown == EditHistory::valuesOf(m_record));
}

void edit_sheet::focusFirst()
{
    if (m_root)
        m_root->focusFirst();
}

void edit_sheet::storePending()
{
    if (m_root)
        m_root->store();
}

void edit_sheet::tcp_action(EditorHost::Event event, const QString &text)
{
    m_host.editorEvent(event, m_record, text);
    if (event != EditorHost::Event::Built)
        m_history.note(m_record);
}

void edit_sheet::showErrors()
{
    const QString text = EditRules::errorPaneText(m_record);
    m_errors->setPlainText(text);
    m_errors->moveCursor(QTextCursor::Start);
    m_errors->setVisible(!m_record.errors().empty());
}

void edit_sheet::showHelp(const QString &text)
{
    const QStringList lines = EditRules::helpPaneLines(text);
    m_help->setPlainText(lines.join(u'\n'));
    m_help->setVisible(!lines.isEmpty());
}

bool edit_sheet::focusErrorField(int line)
{
    if (line < 0 || line >= int(m_record.errors().size()) || !m_root)
        return false;
    const QString spec = m_record.errors()[std::size_t(line)].field_spec;
    if (spec == QLatin1String("*"))
        return false; // the record as a whole
    // The first variable the error names that has an editor in this form.
    for (const auto &field : m_record.fields())
        if (NamePatterns::matchesErrorSpec(spec, field->name()) && m_root->setCaret(field->name(), 0))
            return true;
    return false;
}

void edit_sheet::setVariable(const QString &name, const QString &value)
{
    m_record.set_value(name, value);
    if (m_root)
        m_root->refresh(name);
    m_history.note(m_record);
}

bool edit_sheet::undo()
{
    return step(false);
}

bool edit_sheet::redo()
{
    return step(true);
}

bool edit_sheet::step(bool forward)
{
    storePending();
    m_history.note(m_record);
    if (forward ? !m_history.canRedo() : !m_history.canUndo())
        return false;
    // The editors go before the values change, so that none of them writes its old value back
    // on its way out; lists and tables grow and shrink with their variables, so all are built
    // again.
    m_host.setRoot(nullptr);
    m_root.reset();
    const QStringList names = forward ? m_history.redo(m_record) : m_history.undo(m_record);
    rebuild();
    if (!names.isEmpty())
        m_root->setCaret(names.front(), 0);
    showErrors();
    return true;
}

bool edit_sheet::focusPane(QPlainTextEdit *pane)
{
    if (pane != m_errors && pane != m_help)
        return false;
    if (!pane->isVisible() || pane->document()->isEmpty())
        return false;
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused != m_errors && focused != m_help && isAncestorOf(focused))
        m_returnFocus = focused;
    pane->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void edit_sheet::leavePane()
{
    if (m_returnFocus && m_returnFocus->isVisible())
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    else
        focusFirst();
}

bool edit_sheet::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_errors || watched == m_help) && event->type() == QEvent::FocusOut) {
        // From a pane to anywhere but back to its field or the other pane: the field is left now.
        QWidget *to = QApplication::focusWidget();
        const bool staysWithField = !to || to == m_returnFocus || to == m_errors || to == m_help;
        if (!staysWithField && m_returnFocus) {
            QFocusEvent left(QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(m_returnFocus, &left);
            m_returnFocus = nullptr;
        }
        return false;
    }
    if ((watched == m_errors || watched == m_help) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            leavePane();
            return true;
        }
        if (watched == m_errors && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (!focusErrorField(m_errors->textCursor().blockNumber()))
                leavePane();
            return true;
        }
        return false;
    }
    if (watched == m_errors->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QTextCursor cursor = m_errors->cursorForPosition(mouse->position().toPoint());
        focusErrorField(cursor.block().blockNumber());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
