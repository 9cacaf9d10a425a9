#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

// The reader's new password, typed twice ("Nowe hasło:", "Powtórz nowe hasło:"), at most 10
// characters each. "OK" with two different texts shows "Nowe hasło zostało źle powtórzone" and
// keeps the window open with what was typed.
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

    static QString mismatchMessage() { return QStringLiteral("Nowe hasło zostało źle powtórzone"); }

protected:
    void accept() override;

private:
    QLineEdit *m_first;
    QLineEdit *m_second;
    QPushButton *m_ok;
};
