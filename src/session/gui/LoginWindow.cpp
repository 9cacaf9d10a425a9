/*
 * Builds the modal login dialog and drives it over a LoginFlow, which does all the checking.
 * showLogin first lets the flow try its pending credentials and opens the window only when that
 * does not log the user in. askLogin fills the fields and places the window through prepare, then
 * runs it with exec. okClicked hands the name and password to the flow and accepts only on
 * LoggedIn, so a failed try keeps the dialog open with the password selected. Placement centres on
 * a given widget's window or puts the top left corner at a point, then clamps the rectangle into
 * the screen's available area.
 */
#include "session/gui/LoginWindow.h"

#include "session/LoginFlow.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

const QString LoginWindow::kCaption = QStringLiteral("Logowanie");

// With CustomizeWindowHint only the listed hints apply, so the frame has a title and a close
// button and nothing else.
LoginWindow::LoginWindow(LoginFlow &flow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_flow(flow)
{
    setWindowTitle(kCaption);
    setModal(true);

    m_userLabel = new QLabel(QStringLiteral("Nazwa użytkownika:"), this);
    m_passwordLabel = new QLabel(QStringLiteral("Hasło:"), this);
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_user->setMinimumWidth(160);
    m_userLabel->setBuddy(m_user);
    m_passwordLabel->setBuddy(m_password);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setFixedWidth(80);
    // Enter means "next field" in the name and "OK" in the password: no button may take it for
    // the dialog's default.
    m_ok->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(m_userLabel, 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(m_passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_ok, 2, 0, 1, 2, Qt::AlignHCenter);
    // The button row is 6 pixels taller than the button, which leaves a gap between the password
    // field and OK.
    grid->setRowMinimumHeight(2, m_ok->sizeHint().height() + 6);
    // This must come after every widget is in the grid; the dialog then cannot be resized, and
    // place() relies on size() being final.
    setFixedSize(sizeHint());
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_ok);

    connect(m_user, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    // click() emits clicked, so Enter in the password field goes through okClicked exactly like a
    // mouse press.
    connect(m_password, &QLineEdit::returnPressed, m_ok, &QPushButton::click);
    connect(m_ok, &QPushButton::clicked, this, [this] { okClicked(); });
}

bool LoginWindow::showLogin(const QString &offeredUser, QWidget *centreOn, QPoint at)
{
    // When the flow logs in here the dialog is never filled, placed or shown.
    if (m_flow.loginWithPendingCredentials())
        return true;
    return askLogin(offeredUser, centreOn, at);
}

bool LoginWindow::askLogin(const QString &offeredUser, QWidget *centreOn, QPoint at)
{
    prepare(offeredUser, centreOn, at);
    // Only okClicked calls accept(); Escape and the close button end exec with Rejected, which
    // gives false.
    return exec() == QDialog::Accepted;
}

void LoginWindow::prepare(const QString &offeredUser, QWidget *centreOn, QPoint at)
{
    m_user->setText(offeredUser);
    // The password is always emptied, so a reopened window never holds the text of an earlier try.
    m_password->clear();
    // With a name offered only the password is left to type.
    QLineEdit *first = offeredUser.isEmpty() ? m_user : m_password;
    first->setFocus();
    place(centreOn, at);
}

void LoginWindow::okClicked()
{
    if (m_flow.submit(m_user->text(), m_password->text()) != LoginFlow::Outcome::LoggedIn) {
        m_password->setFocus();
        // Selecting the rejected password lets the next keystroke replace it.
        m_password->selectAll();
        return;
    }
    m_password->clear();
    accept();
}

void LoginWindow::place(QWidget *centreOn, QPoint at)
{
    // screenAt returns null for a point off every screen, and the code then falls back to the
    // primary screen; with no screen at all the area stays invalid and no clamping is done.
    QScreen *screen = centreOn ? centreOn->screen() : QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QRect client(QPoint(0, 0), size());
    if (centreOn)
        client.moveCenter(centreOn->window()->geometry().center());
    else
        client.moveTopLeft(at);
    // Whole on the screen, however close to its edge the mouse was.
    if (area.isValid()) {
        // Example: area left 0 and right 1919, window 300 wide, mouse x 1800: the upper bound is
        // 1919 - 300 + 1 = 1620, so left becomes 1620. When the window is wider than the area,
        // std::max keeps the upper bound at area.left(), so clamp never gets a bound below its
        // lower one.
        client.moveLeft(std::clamp(client.left(), area.left(), std::max(area.left(), area.right() - client.width() + 1)));
        client.moveTop(std::clamp(client.top(), area.top(), std::max(area.top(), area.bottom() - client.height() + 1)));
    }
    setGeometry(client);
}
