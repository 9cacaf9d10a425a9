/*
 * Dialog that identifies a reader. ask starts from an empty password with "Nazwisko i imię"
 * chosen, while askAgain refills the reader text, the mode and the password from a refused
 * attempt. Both go through show, which sets the caption, fits the size, centres the window, runs
 * it modally and builds a ReaderIdentification only on acceptance. The password field is always
 * emptied afterwards.
 */
#include "circulation/gui/TOknoZamawiania.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TOknoZamawiania::TOknoZamawiania(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Zamawianie i rezerwowanie"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QStringLiteral("Identyfikacja czytelnika:"), this));
    m_reader = new QLineEdit(this);
    m_reader->setFixedWidth(157);
    layout->addWidget(m_reader);
    m_byName = new QRadioButton(QStringLiteral("Nazwisko i imię"), this);
    m_byCard = new QRadioButton(QStringLiteral("Numer legitymacji"), this);
    // Both radio buttons have the same parent, so Qt's auto-exclusivity makes them a single
    // choice.
    m_byName->setChecked(true);
    layout->addWidget(m_byName);
    layout->addWidget(m_byCard);
    layout->addWidget(new QLabel(QStringLiteral("Hasło:"), this));
    m_password = new QLineEdit(this);
    m_password->setFixedWidth(157);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    layout->addWidget(m_password);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<ReaderIdentification> TOknoZamawiania::ask(const QString &caption)
{
    // The reader field is not cleared, so the text from the previous ask is still shown.
    m_password->clear();
    m_byName->setChecked(true);
    return show(caption);
}

std::optional<ReaderIdentification> TOknoZamawiania::askAgain(const QString &caption, const ReaderIdentification &typed)
{
    m_reader->setText(typed.text);
    (typed.byCardNumber ? m_byCard : m_byName)->setChecked(true);
    m_password->setText(typed.password);
    return show(caption);
}

std::optional<ReaderIdentification> TOknoZamawiania::show(const QString &caption)
{
    setWindowTitle(caption);
    // adjustSize runs before centring so that rect() already has the final fixed size.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_reader->setFocus();
    const bool accepted = exec() == QDialog::Accepted;
    std::optional<ReaderIdentification> reader;
    if (accepted)
        reader = ReaderIdentification{m_reader->text(), m_byCard->isChecked(), m_password->text()};
    m_password->clear();
    return reader;
}
