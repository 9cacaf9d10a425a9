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
    m_field->setMinimumWidth(m_field->fontMetrics().horizontalAdvance(QString(BarcodeSearch::Field::kMaxLength + 2, u'0')));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_rules.setText(text); });
    layout->addWidget(m_field);
    layout->addWidget(new QLabel(QStringLiteral("Wykonaj operację:"), this));
    m_operations = new QComboBox(this);
    layout->addWidget(m_operations);
}

void BarcodeWindow::open(const QString &barcodeKinds, const QStringList &operations, Handler handler)
{
    m_rules = BarcodeSearch::Field(barcodeKinds);
    m_handler = std::move(handler);
    m_operations->clear();
    m_operations->addItems(operations);
    m_field->setText(m_rules.text());
    m_rules.shown();
    show();
    raise();
    activateWindow();
    m_field->setFocus();
}

bool BarcodeWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The field takes only what a barcode may hold; the first key after the window was shown
    // clears what the last barcode left.
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        enter();
        return true;
    }
    if (key->key() == Qt::Key_Escape)
        return QDialog::eventFilter(watched, event);
    m_rules.type(QString()); // clears the field on the first key after showing
    m_field->setText(m_rules.text());
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.front().isPrint())
        return QDialog::eventFilter(watched, event); // editing keys work as in any field
    m_rules.type(typed);
    m_field->setText(m_rules.text());
    return true;
}

void BarcodeWindow::enter()
{
    const QString barcode = m_field->text().trimmed();
    if (barcode.isEmpty() || !m_handler)
        return;
    if (m_handler(barcode, std::max(0, m_operations->currentIndex())))
        close();
}
