#pragma once

#include "circulation/OrderFlow.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QPushButton;

// "Zamawianie i rezerwowanie": who the reader is (by name or by card number) and the password.
// Stays on top, centred on the screen, sized to its contents.
class TOknoZamawiania : public QDialog
{
    Q_OBJECT
public:
    explicit TOknoZamawiania(QWidget *parent = nullptr);

    // Shows the window with the caption, the password emptied and "Nazwisko i imię" chosen; none
    // unless closed with "OK". The password field is emptied again before returning.
    std::optional<ReaderIdentification> ask(const QString &caption);
    // Shows the window again after the server refused the reader, with what was typed in it
    // (the reader, how it was given and the password), so that only the mistake needs mending.
    std::optional<ReaderIdentification> askAgain(const QString &caption, const ReaderIdentification &typed);

    QLineEdit *readerField() const { return m_reader; }
    QRadioButton *byNameButton() const { return m_byName; }
    QRadioButton *byCardButton() const { return m_byCard; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }

private:
    std::optional<ReaderIdentification> show(const QString &caption);

    QLineEdit *m_reader;
    QRadioButton *m_byName;
    QRadioButton *m_byCard;
    QLineEdit *m_password;
    QPushButton *m_ok;
};
