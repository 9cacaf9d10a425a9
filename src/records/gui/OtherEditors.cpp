/*
 * Builds three kinds of editors for a form. ed_text shows read-only rich text made from the lines
 * its Built event returns, parsed as display markup. ed_menu is a label that pops up a menu whose
 * entries send Action events. ed_form is a tool button that opens a modal subform dialog; the
 * subform's editors are built on each opening and dropped when it closes. Each editor creates its
 * widget in the container, holds it in a QPointer and deletes it in its destructor. A refresh of
 * its own name re-asks its text (ed_text) or opens or closes the dialog (ed_form).
 */
#include "records/gui/OtherEditors.h"

#include "browse/DisplayMarkup.h"
#include "records/editors/MenuDefinition.h"
#include "records/form/FormItems.h"
#include "records/gui/EditorBuilder.h"
#include "records/gui/TLRichEdit.h"
#include "records/model/my_record.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

namespace {

int scaled(int units, double scale)
{
    // The value is rounded to the nearest whole number. Example: 15 units at scale 1.25 give 19,
    // from 18.75.
    return int(std::lround(units * scale));
}

QColor colourOf(DisplayMarkup::Colour colour)
{
    // Red is in the low byte, green in the next and blue in the third. Example: 0x0000FF gives
    // pure red.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void addEntries(QMenu &menu, const std::vector<MenuEntry> &entries, const std::function<void(const QString &)> &send)
{
    for (const MenuEntry &entry : entries) {
        // An entry without an event is a submenu, filled recursively from its children.
        if (entry.event.isEmpty()) {
            addEntries(*menu.addMenu(entry.caption), entry.children, send);
            continue;
        }
        const QString event = entry.event;
        // With the menu as the connection's context, the connection ends when the menu is deleted.
        QObject::connect(menu.addAction(entry.caption), &QAction::triggered, &menu, [send, event] { send(event); });
    }
}

} // namespace

// --- ed_text -------------------------------------------------------------------------------------

ed_text::ed_text(QWidget *container, my_record &record, EditorHost &host, QString name, const QRect &rect)
    : my_editor(container, record, host), m_name(std::move(name)), m_edit(new TLRichEdit(container))
{
    // The text is read-only but still selectable, so it can be copied.
    m_edit->setReadOnly(true);
    m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_edit->setGeometry(rect);
    m_edit->show();
    ask();
}

ed_text::~ed_text()
{
    // If the container already destroyed the edit, the QPointer is null and this delete does
    // nothing.
    delete m_edit.data();
}

TLRichEdit *ed_text::edit() const
{
    return m_edit;
}

void ed_text::ask()
{
    showLines(*m_edit, host().editorEvent(EditorHost::Event::Built, record(), m_name));
}

void ed_text::refresh(const QString &name)
{
    if (name == m_name)
        ask();
}

void ed_text::showLines(TLRichEdit &edit, const QStringList &lines)
{
    // The format and palette start again as black on white each time, so colours from an earlier
    // text do not carry over.
    edit.clear();
    QTextCursor cursor(edit.document());
    QTextCharFormat format;
    format.setForeground(Qt::black);
    format.setFont(edit.font());
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, Qt::white);
    for (const DisplayMarkup::Element &element : DisplayMarkup::parse(lines)) {
        if (const auto *text = std::get_if<DisplayMarkup::Text>(&element)) {
            cursor.insertText(text->text, format);
        } else if (std::holds_alternative<DisplayMarkup::LineBreak>(element)) {
            cursor.insertText(QStringLiteral("\n"), format);
        } else if (const auto *colour = std::get_if<DisplayMarkup::TextColour>(&element)) {
            format.setForeground(colourOf(colour->colour));
        } else if (const auto *background = std::get_if<DisplayMarkup::Background>(&element)) {
            // The background covers the whole edit. Since the palette is applied only after the
            // loop, the last Background wins.
            palette.setColor(QPalette::Base, colourOf(background->colour));
        } else if (const auto *style = std::get_if<DisplayMarkup::Style>(&element)) {
            format.setFontWeight(style->bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(style->italic);
        }
    }
    edit.setPalette(palette);
    // The cursor goes back to the start, so the view opens at the top.
    edit.moveCursor(QTextCursor::Start);
}

// --- ed_menu -------------------------------------------------------------------------------------

ed_menu::ed_menu(const my_menu &item, QWidget *container, my_record &record, EditorHost &host, const QRect &rect,
                 QString substitutions)
    : my_editor(container, record, host), m_item(item), m_substitutions(std::move(substitutions)),
      m_label(new QLabel(container))
{
    // A picture fills the whole rect. A caption is placed at the rect's corner and sized to its
    // text.
    if (item.picture) {
        m_label->setPixmap(host.picture(item.captionOrPicture));
        m_label->setGeometry(rect);
    } else {
        m_label->setText(item.captionOrPicture);
        m_label->move(rect.topLeft());
        m_label->adjustSize();
    }
    m_label->setCursor(Qt::PointingHandCursor);
    // The filter lets this editor see presses on the label.
    m_label->installEventFilter(this);
    m_label->show();
}

ed_menu::~ed_menu()
{
    // The label may already have been destroyed with the container, so it is checked first.
    if (m_label)
        m_label->removeEventFilter(this);
    delete m_label.data();
}

QMenu *ed_menu::buildMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Each press builds a new menu, and the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addEntries(*menu, MenuDefinition::parse(m_item.definition), [this](const QString &event) {
        // The substitutions are applied to the event text before it is sent.
        host().editorEvent(EditorHost::Event::Action, record(), FormSubstitution::apply(event, m_substitutions));
    });
    return menu;
}

bool ed_menu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonPress) {
        buildMenu(m_label)->popup(m_label->mapToGlobal(QPoint(0, m_label->height())));
        // Returning true consumes the press, so the label does not handle it too.
        return true;
    }
    return false;
}

// --- ed_form -------------------------------------------------------------------------------------

ed_form::ed_form(const my_form &item, QWidget *container, my_record &record, EditorHost &host, const QRect &buttonRect,
                 QString name, QString substitutions)
    : my_editor(container, record, host), m_item(item), m_name(std::move(name)), m_substitutions(std::move(substitutions)),
      m_button(new QToolButton(container))
{
    // Built is sent when the editor is made, and its lines are discarded.
    host.editorEvent(EditorHost::Event::Built, record, m_name);
    const QPixmap glyph = item.glyph.isEmpty() ? QPixmap() : host.picture(item.glyph);
    m_button->setGeometry(buttonRect);
    m_button->setIcon(QIcon(glyph));
    m_button->setAutoRaise(true);
    // A read-only variable disables the button. When there is no glyph, or it cannot be loaded,
    // the button is hidden.
    m_button->setEnabled(!record.is_read_only(m_name));
    m_button->setVisible(!glyph.isNull());
    connect(m_button, &QToolButton::clicked, this, &ed_form::open);
}

ed_form::~ed_form()
{
    m_subform.reset();
    delete m_window.data();
    delete m_button.data();
}

void ed_form::open()
{
    // Focus moves to the container first, so the editor that had it loses it before the Action
    // event is sent.
    if (QWidget *holder = container(); holder && holder->isEnabled())
        holder->setFocus(Qt::OtherFocusReason);
    host().editorEvent(EditorHost::Event::Action, record(), m_name);
    const double scale = host().formScale();
    // The dialog, its font and its panel are made once and reused. The subform's editors are
    // rebuilt on every opening.
    if (!m_window) {
        m_window = new QDialog(container() ? container()->window() : nullptr, Qt::Tool | Qt::WindowCloseButtonHint);
        m_window->setWindowTitle(m_item.caption);
        QFont tahoma(QStringLiteral("Tahoma"));
        tahoma.setPixelSize(std::max(1, scaled(std::abs(host().baseFontHeight()), scale)));
        m_window->setFont(tahoma);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_panel = new QWidget(m_window);
        layout->addWidget(m_panel);
    }
    // At the element's form position: the button's corner moved by the element's width and height.
    const FormPosition position = m_item.position();
    // Example: a position of width 40 and height 20 at scale 1.5 puts the dialog 60 right and 30
    // below the button's corner. A missing width or height counts as 0.
    const QPoint corner = m_button->mapToGlobal(QPoint(0, 0))
                          + QPoint(scaled(position.width.value_or(0), scale), scaled(position.height.value_or(0), scale));
    m_subform = std::make_unique<my_editor>(m_panel, record(), host());
    for (const auto &child : m_item.children())
        EditorBuilder::build(*child, *m_subform, m_panel, 0, m_substitutions, 0);
    // The subform's extent: the farthest edges of its block's items, at least 100 by 30, and 4 more.
    const auto width = EditorBuilder::textWidth(m_panel, host());
    int right = 0;
    int bottom = 0;
    for (const auto &child : m_item.children()) {
        right = std::max(right, child->rightEdge(width));
        bottom = std::max(bottom, child->bottomEdge());
    }
    // Example: items reaching right edge 80 and bottom 50 at scale 1.5 give max(80,100)+4=104→156
    // by max(50,30)+4=54→81.
    m_panel->setFixedSize(scaled(std::max(right, 100) + 4, scale), scaled(std::max(bottom, 30) + 4, scale));
    m_window->adjustSize();
    m_window->move(corner);
    m_subform->focusFirst();
    // exec blocks until the dialog closes. Only then are the subform's editors dropped and Left
    // sent.
    m_window->exec();
    m_subform.reset();
    host().editorEvent(EditorHost::Event::Left, record(), m_name);
}

void ed_form::refresh(const QString &name)
{
    if (name == m_name) {
        // A refresh of this editor's own name toggles the dialog: it rejects a visible dialog,
        // otherwise it opens one.
        if (QDialog *dialog = m_window; dialog && dialog->isVisible())
            dialog->reject();
        else
            open();
        return;
    }
    // Other names are passed on to the subform only while it is open.
    if (m_subform)
        m_subform->refresh(name);
}

QList<QWidget *> ed_form::controls() const
{
    // Only the button takes part in the parent form's tab order. The subform's controls live in
    // their own dialog.
    return {m_button.data()};
}

bool ed_form::hasFocus() const
{
    return (m_button && m_button->hasFocus()) || (m_subform && m_subform->hasFocus());
}
