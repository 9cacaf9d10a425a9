/*
 * Implements the form services' dialogs over Qt windows, plus the edit window as the services'
 * editing object. Every dialog is parented to the active window, or else to the owner given at
 * construction. Fonts travel as "name/charset/size/styles" text and file filters come in a
 * program's "|"-separated form; both are translated here. A text menu writes the chosen item into
 * the record, then refreshes the variable and places its caret. EditWindowEditing only forwards
 * each call to TOknoEdycji.
 */
#include "records/gui/FormServiceWindows.h"

#include "records/files/FileTypes.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/TOknoListy.h"
#include "records/gui/TextMenu.h"
#include "records/gui/my_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>

FormServiceWindows::FormServiceWindows(QWidget *owner) : m_owner(owner) {}

QWidget *FormServiceWindows::owner() const
{
    // The owner is held in a QPointer, so once it is destroyed, and no window is active, this
    // returns null and the dialog has no parent.
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return m_owner.data();
}

QString FormServiceWindows::chooseFromList(const QString &description, const QString &defaultValue)
{
    // The font is asked for on every call. If there is no callback, or it gives no font, the list
    // window gets null and keeps its own font.
    const std::optional<QFont> font = listFont ? listFont() : std::nullopt;
    return TOknoListy::chooseSingle(description, defaultValue, owner(), font ? &*font : nullptr);
}

QString FormServiceWindows::chooseFromTree(const QString &description, const QString &defaultValue)
{
    return TOknoListy::chooseTree(description, defaultValue, owner());
}

QFont FormServiceWindows::fontOf(const QString &text)
{
    // Example: "Arial/X/-10/bi" gives family Arial, 10 points (the absolute value) and bold
    // italic, since the styles are upper-cased. The charset part is not read at all.
    const QStringList parts = text.split(u'/');
    QFont font(parts.value(0));
    bool ok = false;
    const int size = parts.value(2).trimmed().toInt(&ok);
    // A missing, unreadable or zero size leaves QFont's default size.
    if (ok && size != 0)
        font.setPointSize(qAbs(size));
    const QString styles = parts.value(3).toUpper();
    font.setBold(styles.contains(u'B'));
    font.setItalic(styles.contains(u'I'));
    return font;
}

QString FormServiceWindows::textOf(const QFont &font, const QString &charset)
{
    QString styles;
    if (font.bold())
        styles += u'B';
    if (font.italic())
        styles += u'I';
    // Example: bold 12-point Arial with charset "X" gives "Arial/X/12/B". A font with no style
    // ends in a bare "/".
    return font.family() + u'/' + charset + u'/' + QString::number(font.pointSize()) + u'/' + styles;
}

std::optional<QString> FormServiceWindows::chooseFont(const QString &font)
{
    bool chosen = false;
    const QFont result = QFontDialog::getFont(&chosen, fontOf(font), owner());
    if (!chosen)
        return std::nullopt;
    // The charset is copied from the second part of the incoming text, because the chosen QFont
    // carries none.
    return textOf(result, font.section(u'/', 1, 1));
}

namespace {

// The dialog's filter: the program's own when it gave one, else the name's extension.
QString filterFor(const QString &fileName, const QString &filter)
{
    if (!filter.isEmpty())
        return FormServiceWindows::dialogFilter(filter);
    const QString suffix = QFileInfo(fileName).suffix();
    // Example: "report.csv" with no filter gives "*.csv". A name without an extension gives an
    // empty filter.
    return suffix.isEmpty() ? QString() : QStringLiteral("*.") + suffix;
}

} // namespace

QString FormServiceWindows::dialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    // Bare patterns, such as "*.txt", have no "|" and pass through unchanged.
    if (parts.size() < 2)
        return filter;
    QStringList filters;
    // Parts are taken as caption/pattern pairs, and a trailing caption without patterns is
    // dropped. Example: "Text|*.txt;*.csv|All|*.*" gives "Text (*.txt *.csv);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Both ";" and "," separate patterns. simplified() then collapses the doubled spaces and
        // trims the ends.
        patterns.replace(u';', u' ').replace(u',', u' ');
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.simplified() + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

QString inFolder(const QString &folder, const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    // Only the last component of fileName is kept, so a folder inside it is replaced by `folder`.
    return folder.isEmpty() ? name : folder + u'/' + name;
}

} // namespace

QString FormServiceWindows::openFileName(const QString &folder, const QString &fileName, const QString &filter)
{
    return QFileDialog::getOpenFileName(owner(), QString(), inFolder(folder, fileName), filterFor(fileName, filter));
}

QString FormServiceWindows::saveFileName(const QString &folder, const QString &fileName, const QString &filter)
{
    // A dialog object is used instead of the static getter so a default suffix can be set: a name
    // typed without an extension gets fileName's.
    QFileDialog dialog(owner(), QString(), folder, filterFor(fileName, filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QFileInfo(fileName).suffix());
    dialog.selectFile(QFileInfo(fileName).fileName());
    // A cancelled dialog, or an empty selection, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void FormServiceWindows::textMenu(const QString &variable, const QString &prefix, const QString &suffix,
                                  const QStringList &items)
{
    my_editor *root = editors ? editors() : nullptr;
    QWidget *at = nullptr;
    // The menu's parent is the widget just inside the corner of the variable's editor. With no
    // editors, or no position for the variable, `at` stays null.
    if (root)
        if (const auto corner = root->screenPosition(variable))
            at = QApplication::widgetAt(*corner + QPoint(2, 2));
    const std::optional<QString> item = TextMenu::popUp(at, prefix, suffix, items);
    // Without a root there is no record to write to, so the chosen item is dropped.
    if (!item || !root)
        return;
    const TextMenu::Result result = TextMenu::apply(prefix, *item, suffix);
    // The order matters: the value is set first, the refresh then shows it, and the caret is
    // placed last, in the refreshed text.
    root->record().set_value(variable, result.text);
    root->refresh(variable);
    root->setCaret(variable, result.caret);
}

QString FormServiceWindows::clipboardText()
{
    return QApplication::clipboard()->text();
}

void FormServiceWindows::setClipboardText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

bool FormServiceWindows::openDocument(const QString &absoluteFileName, QString &message)
{
    // The file-type table never starts a program or a script itself, and says why when it
    // refuses.
    message.clear();
    return FileTypes::open(absoluteFileName);
}

// --- the edit window -----------------------------------------------------------------------------

EditWindowEditing::EditWindowEditing(TOknoEdycji &window) : m_window(window) {}

bool EditWindowEditing::ready() const
{
    // records() dereferences the window's pointer without a check, so it may be called only while
    // this is true.
    return m_window.records() != nullptr;
}

TEdycja &EditWindowEditing::records()
{
    return *m_window.records();
}

QString EditWindowEditing::caret()
{
    const edit_sheet *sheet = m_window.activeSheet();
    // With no active sheet, or a sheet without editors, the caret is empty.
    return sheet && sheet->editors() ? sheet->editors()->caret() : QString();
}

bool EditWindowEditing::kindAvailable(const QString &kind)
{
    return m_window.kindAvailable(kind);
}

void EditWindowEditing::openRecord(const QString &number)
{
    // The kind is the number's first character. Example: "A123" opens in kind "A".
    m_window.openRecord(number.left(1), number);
}

void EditWindowEditing::openNewRecord(const QString &kind, my_record record)
{
    m_window.addNewRecord(kind, std::move(record));
}

bool EditWindowEditing::deleteRecord(const QString &number)
{
    return m_window.deleteRecordByNumber(number);
}

void EditWindowEditing::recordStored(const QString &number, bool saved)
{
    m_window.recordStoredByProgram(number, saved);
}

QStringList EditWindowEditing::openedNumbers()
{
    return m_window.openedNumbers();
}

QStringList EditWindowEditing::savedNumbers()
{
    return m_window.savedNumbers();
}
