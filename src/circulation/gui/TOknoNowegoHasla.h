#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

// The reader's new password, typed twice ("Nowe hasło:", "Powtórz nowe hasło:"), at most 10
// characters each. The two texts are given as typed; comparing them is the caller's.
class TOknoNowegoHasla : public QDialog
{
    Q_OBJECT
public:
    explicit TOknoNowegoHasla(QWidget *parent = nullptr);

    struct Entered {
        QString first;
        QString second;
    };
    // None when cancelled; the fields are emptied again before returning.
    std::optional<Entered> ask();

    QLineEdit *firstField() const { return m_first; }
    QLineEdit *secondField() const { return m_second; }
    QPushButton *okButton() const { return m_ok; }

private:
    QLineEdit *m_first;
    QLineEdit *m_second;
    QPushButton *m_ok;
};
