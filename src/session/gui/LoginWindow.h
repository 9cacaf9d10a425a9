#pragma once

#include <QDialog>
#include <QPoint>

class LoginFlow;
class QLabel;
class QLineEdit;
class QPushButton;

// "Logowanie": the user name, the masked password and "OK", over a LoginFlow that does the work.
// Enter in the name field moves to the password, Enter in the password field presses "OK". "OK"
// closes the window only when the flow logged the user in; otherwise the flow has told the user
// why and the window waits for another try. Closing it (or Escape) ends without a login.
class LoginWindow : public QDialog
{
public:
    static const QString kCaption; // "Logowanie"

    explicit LoginWindow(LoginFlow &flow, QWidget *parent = nullptr);

    // The whole login: the command line's credentials once, without the window, and when they do
    // not log the user in, the window. Centred on `centreOn`, or, with nullptr, with its top left
    // corner at `at` (the main window gives the mouse position). True when the user is logged in.
    bool showLogin(const QString &offeredUser, QWidget *centreOn, QPoint at = {});
    // The window alone: opens with the offered name and an empty password and waits; true when it
    // closed with "OK".
    bool askLogin(const QString &offeredUser, QWidget *centreOn, QPoint at = {});

    // Fills the fields and places the window, without showing it (askLogin shows it modally).
    void prepare(const QString &offeredUser, QWidget *centreOn, QPoint at = {});

    QLineEdit *userField() const { return m_user; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *userLabel() const { return m_userLabel; }
    QLabel *passwordLabel() const { return m_passwordLabel; }

private:
    void okClicked();
    void place(QWidget *centreOn, QPoint at);

    LoginFlow &m_flow;
    QLabel *m_userLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_ok = nullptr;
};
