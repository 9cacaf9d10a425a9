/*
 * Asks for a new password twice. The overridden accept keeps the dialog open while the two texts
 * differ. ask clears both fields before and after the modal run and returns both texts only when
 * the dialog was accepted.
 */
#include "circulation/gui/TOknoNowegoHasla.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "session/messages/Messages.h"

TOknoNowegoHasla::TOknoNowegoHasla(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Zmień hasło"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QFormLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto field = [this] {
        auto *edit = new QLineEdit(this);
        // Each field takes at most 10 characters and echoes them masked.
        edit->setMaxLength(10);
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        return edit;
    };
    m_first = field();
    m_second = field();
    layout->addRow(QStringLiteral("Nowe hasło:"), m_first);
    layout->addRow(QStringLiteral("Powtórz nowe hasło:"), m_second);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    layout->addRow(m_ok);
    // The button connects to QDialog::accept, but accept is virtual, so the override below is the
    // one that runs.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TOknoNowegoHasla::accept()
{
    // Two different texts are a slip of the finger: the window stays, with what was typed, so
    // that it can be put right.
    if (m_first->text() != m_second->text()) {
        Messages::showError(mismatchMessage());
        // Focus and selection move to the repeat field so that retyping replaces it at once.
        m_second->setFocus();
        m_second->selectAll();
        return;
    }
    // Only matching texts close the dialog as accepted.
    QDialog::accept();
}

std::optional<TOknoNowegoHasla::Entered> TOknoNowegoHasla::ask()
{
    // Both fields are cleared before the dialog is shown, so a reused window never shows an
    // earlier password.
    m_first->clear();
    m_second->clear();
    m_first->setFocus();
    std::optional<Entered> entered;
    if (exec() == QDialog::Accepted)
        entered = Entered{m_first->text(), m_second->text()};
    // The fields are cleared again after reading, so the typed password does not stay in the
    // widgets.
    m_first->clear();
    m_second->clear();
    return entered;
}
