/*
 * Shows a dialog that takes a barcode in a line edit and an operation from a combo box, and passes
 * both to a handler supplied by the caller when Enter is pressed. open() must be called before
 * use: it sets the rules string that filtered() applies, the handler and the list items, then
 * shows the dialog and focuses the field. An event filter on the field sends Return and Enter to
 * enter(), empties the field on the first key after open(), and lets in only text the rules keep.
 * The textEdited connection applies the same rules to pasted text. The dialog closes only when the
 * handler returns true.
 */
#include "app/katalog/BarcodeWindow.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

const QString BarcodeWindow::kCaption = QStringLiteral("Kod kreskowy");

BarcodeWindow::BarcodeWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    m_field = new QLineEdit(this);
    m_field->setMaxLength(BarcodeSearch::Field::kMaxLength);
    QFont big = m_field->font();
    big.setPointSize(big.pointSize() + 4);
    m_field->setFont(big);
    // The width is measured in the enlarged font, so this must follow setFont. Room for kMaxLength
    // plus two zeros lets a full-length code fit with a little slack.
    m_field->setMinimumWidth(m_field->fontMetrics().horizontalAdvance(QString(BarcodeSearch::Field::kMaxLength + 2, u'0')));
    m_field->installEventFilter(this);
    // Edits that bypass the keys (pasting, for one) go through the same rules.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = filtered(text);
        if (kept != text)
            m_field->setText(kept);
    });
    layout->addWidget(m_field);
    layout->addWidget(new QLabel(QStringLiteral("Wykonaj operację:"), this));
    m_operations = new QComboBox(this);
    layout->addWidget(m_operations);
}

QString BarcodeWindow::filtered(const QString &text) const
{
    // A new Field is built on each call from m_kinds, so the result depends only on the text and
    // on the rules set by the last open().
    BarcodeSearch::Field rules(m_kinds);
    rules.setText(text);
    return rules.text();
}

void BarcodeWindow::open(const QString &barcodeKinds, const QStringList &operations, Handler handler)
{
    m_kinds = barcodeKinds;
    m_handler = std::move(handler);
    m_operations->clear();
    m_operations->addItems(operations);
    // The last barcode stays in the field until the first key after showing.
    m_clearOnKey = true;
    show();
    raise();
    activateWindow();
    m_field->setFocus();
}

bool BarcodeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        enter();
        return true;
    }
    // Escape is let through before the clearing step, so closing the dialog leaves the last
    // barcode in the field.
    if (key->key() == Qt::Key_Escape)
        return QDialog::eventFilter(watched, event);
    // The field is cleared before the editing-key check, so even Backspace or an arrow pressed as
    // the first key empties it.
    if (m_clearOnKey) {
        m_field->clear();
        m_clearOnKey = false;
    }
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.front().isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QDialog::eventFilter(watched, event); // editing keys and shortcuts work as in any field
    // Only what a barcode may hold, in capitals where letters are allowed.
    const QString kept = filtered(typed);
    if (!kept.isEmpty())
        m_field->insert(kept);
    // The key is consumed even when the rules reject every character, so a rejected character
    // never reaches the field.
    return true;
}

void BarcodeWindow::enter()
{
    const QString barcode = m_field->text().trimmed();
    // Blank input does nothing, and so does Enter before any handler was set.
    if (barcode.isEmpty() || !m_handler)
        return;
    // currentIndex() is -1 when the list is empty, and std::max turns that into entry 0. When the
    // handler fails, the dialog stays open with the text still in it for correction.
    if (m_handler(barcode, std::max(0, m_operations->currentIndex())))
        close();
}
