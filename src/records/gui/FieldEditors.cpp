/*
 * Implements the field editors that bind one record variable to one Qt control. bound_editor
 * carries the cycle they share: bind() sends Built and shows the value, the control's change
 * signals call changed(), which stores through storeShown() and sends Changed, and an event filter
 * turns focus in and out into Entered and left(). Subclasses supply the conversions in showValue()
 * and controlValue() and optional hooks: leavingValue, checkOnLeaving, showAgainOnLeaving and
 * applyReadOnly. m_showing mutes the control's own signals while a record value is put in, and
 * takeShownAsStart() records the value and control reading that changedByUser() compares against.
 */
#include "records/gui/FieldEditors.h"

#include "records/editing/EditRules.h"
#include "records/gui/MaskedLineEdit.h"
#include "records/gui/TSMemo.h"
#include "records/model/RecordTexts.h"
#include "records/model/my_record.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

namespace {

// The background of read-only controls; editable ones are painted white through the same helper.
const QColor kReadOnlyGrey(224, 224, 224);

// Only the Base role of a copy of the control's palette changes, so text colour and the other
// roles stay as they were.
void paintBase(QWidget *control, const QColor &colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, colour);
    control->setPalette(palette);
}

// Focus that goes to a popup of the control, away with the whole window, or into a pane that
// reads about the field (the error and help panes, which mark themselves so) does not leave the
// field.
bool movesWithinTheField(const QFocusEvent *event)
{
    // A combo's drop-down opening, or the window losing activation, moves the focus without the
    // user leaving the field.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return true;
    // The widget that takes the focus; when none does, the focus counts as leaving.
    const QWidget *to = QApplication::focusWidget();
    return to && to->property(kKeepsFieldEntered).toBool();
}

// The dictionary button's glyph: five short lines and a small triangle, 12 by 12.
QIcon listGlyph()
{
    // Lines at y = 1, 3, 5, 7 and 9 run from x 0 to 6; the triangle (8,4)-(11,4)-(9,7) points down
    // at their right.
    QPixmap glyph(12, 12);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(Qt::black);
    for (int line = 0; line < 5; ++line)
        painter.drawLine(0, 1 + 2 * line, 6, 1 + 2 * line);
    painter.setBrush(Qt::black);
    const QPoint triangle[] = {{8, 4}, {11, 4}, {9, 7}};
    painter.drawPolygon(triangle, 3);
    return QIcon(glyph);
}

} // namespace

// Keeps each character whose code is 32 or more, so "a\tb" becomes "ab"; an empty value gives an
// empty one.
QString withoutControlCharacters(const QString &value)
{
    QString clean;
    clean.reserve(value.size());
    for (const QChar c : value)
        if (c.unicode() >= 32)
            clean += c;
    return clean;
}

// --- bound_editor ------------------------------------------------------------------------------

bound_editor::bound_editor(QWidget *container, my_record &record, EditorHost &host, QString name, QWidget *control)
    : my_editor(container, record, host), m_name(std::move(name)), m_control(control)
{
    // A control that hands its focus to a proxy reports FocusIn and FocusOut there as well, so
    // both are watched; eventFilter merges the two through m_inside.
    m_control->installEventFilter(this);
    if (QWidget *proxy = m_control->focusProxy())
        proxy->installEventFilter(this);
}

bound_editor::~bound_editor()
{
    // m_control is a QPointer, null once the control was deleted elsewhere; then there is nothing
    // to detach or delete.
    if (!m_control)
        return;
    // Whatever the control does while it goes (losing the focus) no longer reaches this editor,
    // whose own part is gone already.
    m_control->removeEventFilter(this);
    if (QWidget *proxy = m_control->focusProxy())
        proxy->removeEventFilter(this);
    // Every connection from the control to this editor goes, so a change signal emitted while the
    // control is deleted cannot call changed() on a half-destroyed editor.
    disconnect(m_control, nullptr, this, nullptr);
    // The editor owns its control, even though the container is its Qt parent.
    delete m_control;
}

bool bound_editor::isReadOnly() const
{
    return record().is_read_only(m_name);
}

void bound_editor::bind()
{
    // Built reaches the host before the first showRecord(), so a value the host sets in answer is
    // the one the field shows.
    if (reportsEditing())
        sendEvent(EditorHost::Event::Built, m_name);
    showRecord();
}

void bound_editor::showRecord()
{
    // While set, changed() ignores the signals that putting the value into the control emits;
    // without it, showing a value would store it and send Changed.
    m_showing = true;
    showValue(record().get_value(m_name));
    applyReadOnly(isReadOnly());
    m_showing = false;
    // The start is the control's reading of the shown value, so a value the control cannot show
    // exactly does not look like a user's change.
    takeShownAsStart();
}

void bound_editor::takeShownAsStart()
{
    m_startValue = record().get_value(m_name);
    m_startControl = controlValue();
    m_stored = false;
}

bool bound_editor::changedByUser() const
{
    return controlValue() != m_startControl;
}

void bound_editor::storeShown(const QString &value)
{
    // Example: record "x", start reading "x"; typing "xy" stores "xy" and sets m_stored; deleting
    // back to "x" finds the record at "xy" and writes "x" again.
    if (!changedByUser()) {
        // Back to what the field showed: the value it showed, not the control's reading of it.
        if (m_stored && record().get_value(m_name) != m_startValue)
            storeValue(m_startValue);
        m_stored = false;
        return;
    }
    storeValue(value);
    m_stored = true;
}

void bound_editor::place(const QRect &rect)
{
    // The whole rectangle goes to the one control; editors with a second control split it
    // themselves.
    m_control->setGeometry(rect);
}

void bound_editor::applyFont(const QFont &formFont)
{
    m_control->setFont(formFont);
}

void bound_editor::applyReadOnly(bool readOnly)
{
    QWidget *control = m_control;
    if (!control)
        return;
    // A class that declares readOnly (line edit, spin box, text edit) is made read-only rather
    // than disabled; other controls are disabled.
    if (control->metaObject()->indexOfProperty("readOnly") >= 0)
        control->setProperty("readOnly", readOnly);
    else
        control->setEnabled(!readOnly);
    paintBase(control, readOnly ? kReadOnlyGrey : QColor(Qt::white));
}

void bound_editor::sendEvent(EditorHost::Event event, const QString &text)
{
    // Whatever lines the host sends back are not used here.
    host().editorEvent(event, record(), text);
}

void bound_editor::storeValue(const QString &value)
{
    record().set_value(m_name, value);
}

void bound_editor::changed()
{
    if (m_showing)
        return;
    storeShown(controlValue());
    sendEvent(EditorHost::Event::Changed, m_name);
}

void bound_editor::changedClearingErrors()
{
    // Errors are removed after the store and before Changed, so the host's answer sees the record
    // without the old value's errors.
    if (m_showing)
        return;
    storeShown(controlValue());
    record().remove_field_errors(m_name);
    sendEvent(EditorHost::Event::Changed, m_name);
}

void bound_editor::left()
{
    // A read-only field stores nothing, keeps its errors, sends no Left and keeps its start.
    if (isReadOnly())
        return;
    // Passing through a field untouched writes nothing; otherwise the cleaned leaving value is
    // stored, and storeShown still restores the old value when the field shows it again.
    if (m_stored || changedByUser())
        storeShown(leavingValue());
    // Errors are removed before checkOnLeaving(), so the error the check adds survives and the
    // host hears Left after it.
    record().remove_field_errors(m_name);
    checkOnLeaving();
    {
        // Showing the value again emits the control's change signal; blocked, it cannot reach
        // changed() and store a second time.
        const QSignalBlocker blocker(m_control);
        showAgainOnLeaving();
    }
    // What the field shows now is the start of the next visit.
    takeShownAsStart();
    sendEvent(EditorHost::Event::Left, m_name);
}

bool bound_editor::eventFilter(QObject *, QEvent *event)
{
    // The control and its focus proxy (a spin box's line) both report, and the focus comes back
    // when the window is active again: the field is entered and left once.
    const bool in = event->type() == QEvent::FocusIn;
    // A FocusOut counts only when the focus really leaves the field.
    const bool out = event->type() == QEvent::FocusOut && !movesWithinTheField(static_cast<QFocusEvent *>(event));
    // Only a change of m_inside acts: a second FocusIn from the proxy after the control's, or a
    // FocusOut that stays within the field, is ignored.
    if ((in || out) && in != m_inside) {
        m_inside = in;
        if (!in)
            left();
        else if (reportsEditing())
            sendEvent(EditorHost::Event::Entered, m_name);
    }
    // The event always goes on to the control as well.
    return false;
}

void bound_editor::refresh(const QString &name)
{
    // Only the editor bound to that name answers.
    if (name != m_name)
        return;
    showRecord();
    QWidget *control = m_control;
    // Taking the focus here can send Entered through the event filter when the focus was
    // elsewhere.
    if (control && !isReadOnly() && control->isEnabled() && control->isVisible())
        control->setFocus(Qt::OtherFocusReason);
}

bool bound_editor::focusFirst()
{
    QWidget *control = m_control;
    // False lets the caller go on to the next editor; buttons never take the first focus, since
    // they report no editing.
    if (!control || isReadOnly() || !control->isEnabled() || control->focusPolicy() == Qt::NoFocus || !reportsEditing())
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

QList<QWidget *> bound_editor::controls() const
{
    return {m_control.data()};
}

bool bound_editor::hasFocus() const
{
    return m_control && m_control->hasFocus();
}

QString bound_editor::caret() const
{
    // "name|position", e.g. "245|3" for field 245 with its caret at 3; empty when the field lacks
    // the focus.
    return hasFocus() ? m_name + u'|' + QString::number(caretPosition()) : QString();
}

bool bound_editor::setCaret(const QString &name, int position)
{
    QWidget *control = m_control;
    // A disabled control refuses; a read-only one that stays enabled still takes the caret.
    if (name != m_name || !control || !control->isEnabled())
        return false;
    control->setFocus(Qt::OtherFocusReason);
    placeCaret(position);
    return true;
}

std::optional<QPoint> bound_editor::screenPosition(const QString &name) const
{
    if (name != m_name)
        return std::nullopt;
    return m_control->mapToGlobal(QPoint(0, 0));
}

void bound_editor::store()
{
    // Only the focused field has a visit open; the leaving steps put its cleaned value and checks
    // into the record as losing the focus would.
    if (hasFocus())
        left();
}

// --- ed_lineedit ---------------------------------------------------------------------------------

ed_lineedit::ed_lineedit(QWidget *container, my_record &record, EditorHost &host, QString name, int maxLength, bool password)
    : bound_editor(container, record, host, std::move(name), new QLineEdit(container))
{
    // Zero or a negative length keeps QLineEdit's own limit.
    if (maxLength > 0)
        edit()->setMaxLength(maxLength);
    if (password)
        edit()->setEchoMode(QLineEdit::Password);
    // Each keystroke stores the text and sends Changed.
    connect(edit(), &QLineEdit::textChanged, this, [this] { changed(); });
}

QLineEdit *ed_lineedit::edit() const
{
    return static_cast<QLineEdit *>(control());
}

void ed_lineedit::showValue(const QString &value)
{
    edit()->setText(value);
    // The caret at 0, so a value longer than the field shows its start.
    edit()->setCursorPosition(0);
}

QString ed_lineedit::controlValue() const
{
    return edit()->text();
}

int ed_lineedit::caretPosition() const
{
    return edit()->cursorPosition();
}

void ed_lineedit::placeCaret(int position)
{
    edit()->setCursorPosition(position);
}

// --- ed_KHW_editor -------------------------------------------------------------------------------

ed_KHW_editor::ed_KHW_editor(QWidget *container, my_record &record, EditorHost &host, QString name, int maxLength)
    : ed_lineedit(container, record, host, std::move(name), maxLength, false), m_button(new QToolButton(container))
{
    m_button->setToolTip(QStringLiteral("Wyszukaj w kartotece wzorcowej"));
    m_button->setIcon(listGlyph());
    // The button never takes the focus, so clicking it does not leave the field; lookUp() stores
    // the value itself.
    m_button->setFocusPolicy(Qt::NoFocus);
    // Shown with the field: a field built into a form already on screen (a dynamic part's new
    // entry) shows its controls one by one.
    m_button->show();
    connect(m_button, &QToolButton::clicked, this, &ed_KHW_editor::lookUp);
}

ed_KHW_editor::~ed_KHW_editor()
{
    delete m_button;
}

void ed_KHW_editor::place(const QRect &rect)
{
    // The button is square, the rectangle's height wide. Example: a 200 by 21 rectangle at x 10
    // leaves the field 179 wide (10 to 188) and puts the button at x 189.
    const int side = rect.height();
    control()->setGeometry(rect.adjusted(0, 0, -side, 0));
    m_button->setGeometry(rect.right() - side + 1, rect.top(), side, side);
}

void ed_KHW_editor::applyReadOnly(bool readOnly)
{
    ed_lineedit::applyReadOnly(readOnly);
    m_button->setEnabled(!readOnly);
}

void ed_KHW_editor::checkOnLeaving()
{
    // A value equal to the record's initial one that the user did not change is not checked.
    if (!changedByUser() && record().get_value(name()) == record().get_initial(name()))
        return;
    // This field's marker is '^' and its default code 'a'.
    if (const auto error = EditRules::unmarkedTextError(name(), record().get_value(name()), u'^', u'a'))
        record().add_error(*error, name());
}

void ed_KHW_editor::lookUp()
{
    // The shown text is stored even when unchanged, so the host's look-up starts from what the
    // user sees; m_stored stays as it was.
    storeValue(controlValue());
    sendEvent(EditorHost::Event::Action, name());
    // The look-up's result is shown and taken as the new start, so it does not count as the user's
    // change.
    refresh(name());
    edit()->setFocus(Qt::OtherFocusReason);
}

// --- ed_mask_editor, ed_date, ed_number ------------------------------------------------------------

ed_mask_editor::ed_mask_editor(QWidget *container, my_record &record, EditorHost &host, QString name, const QString &mask)
    : bound_editor(container, record, host, std::move(name), new MaskedLineEdit(EditMask(mask), container))
{
    connect(edit(), &QLineEdit::textChanged, this, [this] { changed(); });
}

void ed_mask_editor::applyFont(const QFont &formFont)
{
    // The host's line-edit font when it names one: "Courier New/-14/B".
    const QStringList font = host().lineEditFont().split(u'/');
    // Exactly three parts are needed; anything else, the empty default included, keeps the form's
    // font.
    if (font.size() != 3) {
        bound_editor::applyFont(formFont);
        return;
    }
    QFont chosen(font[0]);
    // Example: "Courier New/-14/B" at scale 1.5 gives 14 × 1.5 = 21 pixels, bold; the size never
    // falls below 1.
    chosen.setPixelSize(std::max(1, int(std::lround(std::abs(font[1].toInt()) * host().formScale()))));
    chosen.setBold(font[2].contains(u'B'));
    edit()->setFont(chosen);
}

MaskedLineEdit *ed_mask_editor::edit() const
{
    return static_cast<MaskedLineEdit *>(control());
}

QString ed_mask_editor::convert(const QString &text, int) const
{
    return text;
}

void ed_mask_editor::showValue(const QString &value)
{
    const QString shown = convert(value, 1);
    // Remembered for controlValue(), which keeps the trailing blanks within this length.
    m_shownLength = int(shown.size());
    edit()->setMaskedText(shown);
}

QString ed_mask_editor::controlValue() const
{
    const QString text = edit()->maskedText();
    qsizetype end = text.size();
    // Trailing blanks are counted off. Example: shown length 5 and mask text "abcd      ": the
    // trim stops at 4, and max(4, min(10, 5)) keeps "abcd ".
    while (end > 0 && text[end - 1] == u' ')
        --end;
    // The blanks within the value's own length stay: a fixed-length field keeps its length.
    if (end > 0)
        end = std::max(end, std::min<qsizetype>(text.size(), m_shownLength));
    return convert(text.left(end), 0);
}

void ed_mask_editor::showAgainOnLeaving()
{
    // Left, the field shows the value as stored.
    showValue(record().get_value(name()));
}

int ed_mask_editor::caretPosition() const
{
    return edit()->cursorPosition();
}

void ed_mask_editor::placeCaret(int position)
{
    edit()->setCursorPosition(position);
}

ed_date::ed_date(QWidget *container, my_record &record, EditorHost &host, QString name)
    : ed_mask_editor(container, record, host, std::move(name), QStringLiteral("99.99.9999;0; "))
{
}

QString ed_date::convert(const QString &text, int direction) const
{
    // 1 gives the shown form; any other direction gives the stored one.
    return direction == 1 ? DateField::shown(text) : DateField::stored(text);
}

void ed_date::checkOnLeaving()
{
    // The stored value is checked, after leaving stored it.
    if (const auto error = DateField::error(record().get_value(name())))
        record().add_error(*error, name());
}

ed_number::ed_number(QWidget *container, my_record &record, EditorHost &host, QString name, const QString &mask,
                     NumberFormat format)
    : ed_mask_editor(container, record, host, std::move(name), mask), m_format(format)
{
}

QString ed_number::convert(const QString &text, int direction) const
{
    return direction == 1 ? m_format.shown(text) : m_format.stored(text);
}

void ed_number::paintSign()
{
    QPalette palette = edit()->palette();
    // The sign is read from the mask's text, so it follows each keystroke.
    palette.setColor(QPalette::Text, NumberFormat::isNegative(edit()->maskedText()) ? QColor(Qt::red) : QColor(Qt::black));
    edit()->setPalette(palette);
}

void ed_number::showValue(const QString &value)
{
    ed_mask_editor::showValue(value);
    // Painted after the value is in, on every show.
    paintSign();
}

void ed_number::changed()
{
    ed_mask_editor::changed();
    // And after each change, once the value is stored.
    paintSign();
}

// --- ed_spinedit -----------------------------------------------------------------------------------

ed_spinedit::ed_spinedit(QWidget *container, my_record &record, EditorHost &host, QString name, SpinRange range)
    : bound_editor(container, record, host, std::move(name), new QSpinBox(container)), m_range(range)
{
    // A maximum below the minimum is raised to it: a range 5 to 2 becomes 5 to 5.
    spin()->setRange(range.minimum, std::max(range.minimum, range.maximum));
    connect(spin(), &QSpinBox::valueChanged, this, [this] { changed(); });
}

QSpinBox *ed_spinedit::spin() const
{
    return static_cast<QSpinBox *>(control());
}

void ed_spinedit::showValue(const QString &value)
{
    // The first show uses the build rule, each later one the refresh rule.
    const int shown = m_built ? m_range.valueOnRefresh(value) : m_range.valueOnBuild(value);
    m_built = true;
    spin()->setValue(shown);
}

QString ed_spinedit::controlValue() const
{
    return m_range.stored(spin()->value());
}

void ed_spinedit::changed()
{
    // While read-only, a change of the spin box's value is neither stored nor reported.
    if (!isReadOnly())
        bound_editor::changed();
}

// --- ed_check_editor -------------------------------------------------------------------------------

ed_check_editor::ed_check_editor(QWidget *container, my_record &record, EditorHost &host, QString name, const QString &caption)
    : bound_editor(container, record, host, std::move(name), new QCheckBox(caption, container))
{
    connect(box(), &QCheckBox::toggled, this, [this] { changed(); });
}

QCheckBox *ed_check_editor::box() const
{
    return static_cast<QCheckBox *>(control());
}

void ed_check_editor::showValue(const QString &value)
{
    // Only exactly "T" ticks the box; "t", an empty value or anything else leaves it unticked.
    box()->setChecked(value == QLatin1String("T"));
}

QString ed_check_editor::controlValue() const
{
    return box()->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
}

void ed_check_editor::applyReadOnly(bool readOnly)
{
    // The box is only disabled: the base's read-only painting is not applied.
    box()->setEnabled(!readOnly);
}

void ed_check_editor::changed()
{
    changedClearingErrors();
}

// --- ed_combo_editor -------------------------------------------------------------------------------

ed_combo_editor::ed_combo_editor(QWidget *container, my_record &record, EditorHost &host, QString name,
                                 QStringList stored, const QStringList &shown)
    : bound_editor(container, record, host, std::move(name), new QComboBox(container)), m_stored(std::move(stored))
{
    combo()->setMaxVisibleItems(35);
    combo()->addItems(shown);
    // The form's items; m_stored may grow by one past this count.
    m_offered = m_stored.size();
    connect(combo(), &QComboBox::currentIndexChanged, this, [this] { changed(); });
}

QComboBox *ed_combo_editor::combo() const
{
    return static_cast<QComboBox *>(control());
}

void ed_combo_editor::showValue(const QString &value)
{
    // A value the list lacks, shown before, goes when the record no longer holds it.
    if (m_stored.size() > m_offered && m_stored.back() != value) {
        m_stored.removeLast();
        combo()->removeItem(int(m_offered));
    }
    qsizetype index = m_stored.indexOf(value);
    if (index < 0) {
        // Shown as it is, so that nobody takes the list's first value for the record's.
        m_stored << value;
        combo()->addItem(value);
        index = m_stored.size() - 1;
    }
    // The index change emits currentIndexChanged, muted by m_showing during a show.
    combo()->setCurrentIndex(int(index));
}

QString ed_combo_editor::controlValue() const
{
    // An index with no item, such as -1 for an empty list, reads as an empty value.
    return m_stored.value(combo()->currentIndex());
}

void ed_combo_editor::applyReadOnly(bool readOnly)
{
    combo()->setEnabled(!readOnly);
}

void ed_combo_editor::changed()
{
    changedClearingErrors();
}

// --- ed_memo_editor --------------------------------------------------------------------------------

ed_memo_editor::ed_memo_editor(QWidget *container, my_record &record, EditorHost &host, QString name, bool multiLine,
                               int maxLength)
    : bound_editor(container, record, host, std::move(name), new TLRichEdit(container)), m_multiLine(multiLine),
      m_maxLength(maxLength)
{
    edit()->setAcceptsLineBreaks(multiLine);
    edit()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(edit(), &QTextEdit::textChanged, this, [this] { changed(); });
}

TLRichEdit *ed_memo_editor::edit() const
{
    return static_cast<TLRichEdit *>(control());
}

void ed_memo_editor::showValue(const QString &value)
{
    QString shown = value;
    // Only a multi-line memo turns the record's line-break marks into newlines.
    if (m_multiLine)
        shown.replace(RecordTexts::lineBreakMark.toString(), QStringLiteral("\n"));
    edit()->setPlainText(shown);
    // Undo cannot go back past the value the record gave.
    edit()->document()->clearUndoRedoStacks();
}

QString ed_memo_editor::controlValue() const
{
    const QString text = edit()->toPlainText();
    return m_multiLine ? RecordTexts::withLineBreakMarks(text) : text;
}

QString ed_memo_editor::leavingValue() const
{
    // A single-line value drops tabs, newlines and other control characters, such as pasted line
    // breaks, when left.
    return m_multiLine ? controlValue() : withoutControlCharacters(controlValue());
}

void ed_memo_editor::changed()
{
    // Example: LIMIT 10 and a paste making 15 characters leaves the first 10, caret at the end;
    // the blocker keeps setPlainText from calling changed() again.
    if (m_maxLength > 0 && edit()->toPlainText().size() > m_maxLength) {
        // Past LIMIT: the text is cut back to it.
        const QSignalBlocker blocker(edit());
        edit()->setPlainText(edit()->toPlainText().left(m_maxLength));
        edit()->moveCursor(QTextCursor::End);
    }
    bound_editor::changed();
}

int ed_memo_editor::caretPosition() const
{
    return edit()->textCursor().position();
}

void ed_memo_editor::placeCaret(int position)
{
    QTextCursor cursor = edit()->textCursor();
    // characterCount includes the final paragraph separator, so "abc" counts 4 and positions run
    // from 0 to 3.
    cursor.setPosition(std::clamp(position, 0, int(edit()->document()->characterCount()) - 1));
    edit()->setTextCursor(cursor);
}

// --- ed_mark_editor --------------------------------------------------------------------------------

ed_mark_editor::ed_mark_editor(QWidget *container, my_record &record, EditorHost &host, QString name, QChar marker,
                               const QList<std::tuple<QChar, bool, QString>> &codes)
    : bound_editor(container, record, host, std::move(name), new TSMemo(container))
{
    memo()->setMarkerCharacter(marker);
    // Each code is registered with its own character as its sequence.
    for (const auto &[code, repeatable, description] : codes)
        memo()->addSequence(code, QString(code), repeatable, description);
    // Text typed into an empty field belongs to its first subfield: "a" when the field has it.
    QChar leading;
    // The first code unless 'a' is among them: codes b, a, c give 'a'; b, c give 'b'; no codes
    // leave it null.
    for (const auto &[code, repeatable, description] : codes)
        if (leading.isNull() || code == u'a')
            leading = code;
    memo()->model().setLeadingCode(leading);
    memo()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A plain callback, not a Qt signal, so the connection needs no disconnect.
    memo()->onChange = [this] { changed(); };
}

TSMemo *ed_mark_editor::memo() const
{
    return static_cast<TSMemo *>(control());
}

void ed_mark_editor::showValue(const QString &value)
{
    memo()->setValue(value);
}

QString ed_mark_editor::controlValue() const
{
    return memo()->value();
}

QString ed_mark_editor::leavingValue() const
{
    return withoutControlCharacters(memo()->value());
}

void ed_mark_editor::checkOnLeaving()
{
    // Only what the user left so: a value that came so from the server is not the user's doing.
    if (!changedByUser() && record().get_value(name()) == record().get_initial(name()))
        return;
    const QChar code = memo()->model().leadingCode();
    // A null leading code is checked as 'a'.
    if (const auto error = EditRules::unmarkedTextError(name(), record().get_value(name()), memo()->model().markerCharacter(),
                                                        code.isNull() ? QChar(u'a') : code))
        record().add_error(*error, name());
}

void ed_mark_editor::applyReadOnly(bool readOnly)
{
    // The base's readOnly or disable step is replaced by the memo's own read-only mode, with the
    // same grey.
    memo()->setEditorReadOnly(readOnly);
    paintBase(memo(), readOnly ? kReadOnlyGrey : QColor(Qt::white));
}

void ed_mark_editor::changed()
{
    // Only a value that differs from the record's is stored.
    if (showing() || memo()->value() == record().get_value(name()))
        return;
    bound_editor::changed();
}

int ed_mark_editor::caretPosition() const
{
    return memo()->storedCaret();
}

void ed_mark_editor::placeCaret(int position)
{
    memo()->setStoredCaret(position);
}

// --- ed_button -------------------------------------------------------------------------------------

ed_button::ed_button(QWidget *container, my_record &record, EditorHost &host, QString name, QAbstractButton *button, bool speed)
    : bound_editor(container, record, host, std::move(name), button), m_speed(speed)
{
    connect(button, &QAbstractButton::clicked, this, &ed_button::press);
}

QAbstractButton *ed_button::button() const
{
    return static_cast<QAbstractButton *>(control());
}

void ed_button::applyReadOnly(bool readOnly)
{
    button()->setEnabled(!readOnly);
}

void ed_button::press()
{
    // With SPEED the focus first goes to the container, so a field that held it gets its FocusOut
    // before the host hears Action.
    if (m_speed && container())
        container()->setFocus(Qt::OtherFocusReason);
    // Nothing is stored: a button has no value, and its empty left() means focus changes send
    // nothing.
    sendEvent(EditorHost::Event::Action, name());
    sendEvent(EditorHost::Event::Left, name());
}
