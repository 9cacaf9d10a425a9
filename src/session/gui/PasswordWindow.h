#pragma once

#include "session/PasswordChange.h"

#include <QDialog>
#include <QPoint>

#include <optional>

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

// "Zmień hasło": one masked field under the label PasswordChange asks with, and "OK"; Enter
// presses "OK". The window stays up across both questions of an attempt, only the label changes
// and the field is emptied; closing it (or Escape) gives the attempt up.
//
// It is modal while it asks: each question runs its own event loop until "OK" or closing.
class PasswordWindow : public QDialog, public NewPasswordAsker
{
public:
    static const QString kCaption; // "Zmień hasło"

    explicit PasswordWindow(QWidget *parent = nullptr);
    ~PasswordWindow() override;

    // Where the window opens: centred on the desktop (nothing), or with its top left corner at a
    // point, as the main window gives the mouse position.
    void setOpeningPosition(std::optional<QPoint> topLeft) { m_openAt = topLeft; }

    std::optional<QString> askNewPassword(const QString &label) override;
    void finishAsking() override;
    void whileBusy(const std::function<void()> &work) override;

    QLabel *label() const { return m_label; }
    QLineEdit *field() const { return m_field; }
    QPushButton *okButton() const { return m_ok; }
    bool isAsking() const { return m_loop != nullptr; }

    void reject() override;

private:
    void answer();
    void place();

    QLabel *m_label = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_ok = nullptr;
    QEventLoop *m_loop = nullptr;
    std::optional<QString> m_answer;
    std::optional<QPoint> m_openAt;
};
