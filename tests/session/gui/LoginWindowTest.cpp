// The login window and the password window on the offscreen platform: their captions and fields,
// what Enter does, and that "OK" closes the login window only after a login, against a development
// server of each test's own. Pictures of both go to $KATALOG_SHOTS_DIR when it is set.
#include "session/gui/LoginWindow.h"
#include "session/gui/PasswordWindow.h"

#include "session/LoginFlow.h"
#include "session/catalogue/vesk_files.h"

#include "net/TVeskClient.h"

#include "session/messages/FakePresenter.h"
#include "support/DevServerProcess.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Stands in for the password window where a test does not look at it: closes at once.
class NoPassword : public NewPasswordAsker
{
public:
    // Counts the calls and gives no new password, as if the user had closed the window.
    std::optional<QString> askNewPassword(const QString &) override
    {
        ++asked;
        return std::nullopt;
    }
    int asked = 0;
};

// Turns each request the presenter saw into "kind: text", with the kind as its number, so a test
// can compare all shown messages at once.
QStringList errorsShown(const FakePresenter &presenter)
{
    QStringList texts;
    for (const FakePresenter::Seen &seen : presenter.requests())
        texts << QString::number(int(seen.request.kind)) + QStringLiteral(": ") + seen.request.text;
    return texts;
}

// Runs `step` every few milliseconds while a modal loop runs, until it says it is done. The step
// runs as a posted call, not in the timer's own slot: a step that opens a window of its own runs
// the next steps inside that window's loop, where a timer still busy in its slot would not fire.
class Driver
{
public:
    explicit Driver(std::function<bool()> step) : m_step(std::move(step))
    {
        // The timer's slot only posts the step, and the step then runs from the event queue of
        // whichever loop is current, including a nested modal loop opened by an earlier step.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            QMetaObject::invokeMethod(
                &m_timer,
                [this] {
                    // Once a step returns true it is never called again, though the timer keeps
                    // ticking until the Driver is destroyed at the end of its scope.
                    if (!m_done && m_step())
                        m_done = true;
                },
                Qt::QueuedConnection);
        });
        // The timer ticks every 10 ms from construction, so a Driver must exist before the modal
        // call it drives.
        m_timer.start(10);
    }

private:
    std::function<bool()> m_step;
    bool m_done = false;
    QTimer m_timer;
};

// Shows the window and makes it the active one, so that focus checks on the offscreen platform see
// its focus widget.
void activate(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
}

class LoginWindowTest : public testing::Test
{
protected:
    // Starts a development server from the source tree and opens the catalogue on it through the
    // loopback address. It uses ASSERT, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test on failure. Tests that do not call it run without a server.
    void start()
    {
        server = std::make_unique<DevServerProcess>(QStringLiteral(KATALOG_SOURCE_DIR));
        ASSERT_TRUE(server->start()) << server->log().toStdString();
        vesk_files::OpenArguments arguments;
        arguments.address = QStringLiteral("127.0.0.1");
        arguments.port = server->port();
        catalogue.open(arguments);
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
        // The flow logs in through this catalogue's client; without this step a login has no
        // catalogue to use.
        flow.setCatalogue(&catalogue);
    }

    // $KATALOG_SHOTS_DIR, or a temporary folder removed afterwards.
    QString shotsFolder() const
    {
        // When the variable is unset, pictures go to the temporary folder, which is removed along
        // with the fixture.
        const QString chosen = qEnvironmentVariable("KATALOG_SHOTS_DIR");
        if (chosen.isEmpty())
            return m_temporary.path();
        QDir().mkpath(chosen);
        return chosen;
    }

    // Members are built in this order and destroyed in reverse, so noPassword, which flow keeps by
    // reference, outlives flow.
    PresenterScope messages;
    std::unique_ptr<DevServerProcess> server;
    vesk_files catalogue;
    NoPassword noPassword;
    LoginFlow flow{noPassword};

private:
    QTemporaryDir m_temporary;
};

// Needs no server, since only captions, echo modes and modality are checked.
TEST_F(LoginWindowTest, CaptionsAndAMaskedPassword)
{
    LoginWindow window(flow);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Logowanie"));
    EXPECT_EQ(window.userLabel()->text(), QStringLiteral("Nazwa użytkownika:"));
    EXPECT_EQ(window.passwordLabel()->text(), QStringLiteral("Hasło:"));
    EXPECT_EQ(window.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(window.userField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(window.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window.isModal());
}

TEST_F(LoginWindowTest, OpensWithTheOfferedNameAndAnEmptyPassword)
{
    LoginWindow window(flow);
    // A leftover password is set before prepare to show that prepare empties it.
    window.passwordField()->setText(QStringLiteral("z poprzedniego razu"));
    window.prepare(QStringLiteral("katalog"), nullptr, QPoint(40, 30));
    EXPECT_EQ(window.userField()->text(), QStringLiteral("katalog"));
    EXPECT_TRUE(window.passwordField()->text().isEmpty());
    activate(window);
    EXPECT_EQ(QApplication::focusWidget(), window.passwordField()); // only the password is left to type

    window.hide();
    // With no offered name, the focus goes to the name field instead.
    window.prepare(QString(), nullptr, QPoint(40, 30));
    activate(window);
    EXPECT_EQ(QApplication::focusWidget(), window.userField());
}

TEST_F(LoginWindowTest, OpensCentredOnAWindowOrAtAPoint)
{
    QWidget main;
    main.setGeometry(100, 80, 700, 500);
    main.show();
    LoginWindow window(flow);
    // Given a parent window, prepare centres the login window on it, and the check allows a
    // two-pixel difference.
    window.prepare(QString(), &main);
    EXPECT_LE((window.geometry().center() - main.geometry().center()).manhattanLength(), 2);

    window.prepare(QString(), nullptr, QPoint(50, 60));
    EXPECT_EQ(window.geometry().topLeft(), QPoint(50, 60));

    // Near the screen's corner the whole window stays on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placing the window at the screen's bottom-right corner would push it off the screen, so the
    // check requires it to be moved fully onto the available area.
    window.prepare(QString(), nullptr, screen.bottomRight());
    EXPECT_TRUE(screen.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y();
}

TEST_F(LoginWindowTest, EnterInTheNameMovesToThePassword)
{
    LoginWindow window(flow);
    window.prepare(QString(), nullptr, QPoint(40, 30));
    activate(window);
    window.userField()->setFocus();
    QTest::keyClicks(window.userField(), QStringLiteral("katalog"));
    // Return in the name field only moves the focus: the window stays open and no message is
    // shown.
    QTest::keyClick(window.userField(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.passwordField());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(messages.presenter->requests().empty()); // nothing was sent
}

TEST_F(LoginWindowTest, AWrongPasswordIsShownAndTheWindowStaysOpen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginWindow window(flow);
    window.prepare(QStringLiteral("katalog"), nullptr, QPoint(40, 30));
    activate(window);
    // The wrong password gives exactly one message of kind 0 and leaves the dialog open with
    // result Rejected, not logged in, and with the focus back in the password field.
    QTest::keyClicks(window.passwordField(), QStringLiteral("zle"));
    QTest::keyClick(window.passwordField(), Qt::Key_Return);
    EXPECT_EQ(errorsShown(*messages.presenter), QStringList{QStringLiteral("0: Błędne hasło")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(catalogue.client()->isLoggedIn());
    EXPECT_EQ(QApplication::focusWidget(), window.passwordField());

    // The right one: Enter in the password presses "OK", which closes the window.
    window.passwordField()->setText(QStringLiteral("katalog"));
    QTest::keyClick(window.passwordField(), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // After a successful login the password field is emptied and the flow reports the profile for
    // this user.
    EXPECT_TRUE(window.passwordField()->text().isEmpty());
    EXPECT_TRUE(catalogue.client()->isLoggedIn());
    EXPECT_EQ(flow.profile(), QStringLiteral("Katalogerka Anna Nowak"));
}

TEST_F(LoginWindowTest, ClickingOkLogsIn)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginWindow window(flow);
    window.prepare(QStringLiteral("admin"), nullptr, QPoint(40, 30));
    activate(window);
    window.passwordField()->setText(QStringLiteral("admin"));
    // A mouse click on OK logs in just as Enter in the password field does.
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(LoginWindowTest, TheWindowWaitsUntilTheLoginWorksOrItIsClosed)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginWindow window(flow);
    int tries = 0;
    // The step acts only while the window is the active modal widget, that is, while askLogin's
    // own loop runs. The first try sends a wrong password, the second the right one, and the step
    // stops after the second.
    Driver driver([&] {
        if (!window.isVisible() || QApplication::activeModalWidget() != &window)
            return false;
        window.passwordField()->setText(++tries == 1 ? QStringLiteral("zle") : QStringLiteral("katalog"));
        QTest::keyClick(window.passwordField(), Qt::Key_Return);
        return tries == 2;
    });
    // askLogin keeps the window open across the failed try and returns true only after the
    // successful one.
    EXPECT_TRUE(window.askLogin(QStringLiteral("katalog"), nullptr, QPoint(40, 30)));
    EXPECT_EQ(tries, 2);
    EXPECT_TRUE(catalogue.client()->isLoggedIn());

    // The first Driver is done and no longer acts, so this second Driver handles the second call.
    // Escape closes the window without a login, so askLogin returns false.
    Driver closer([&] {
        if (!window.isVisible())
            return false;
        QTest::keyClick(&window, Qt::Key_Escape);
        return true;
    });
    EXPECT_FALSE(window.askLogin(QStringLiteral("katalog"), nullptr, QPoint(40, 30)));
}

TEST_F(LoginWindowTest, CommandLineCredentialsComeFirstAndOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginWindow window(flow);
    // Credentials set ahead of time are used for the next login without showing the window, and
    // are then dropped.
    flow.setPendingCredentials(LoginCredentials{QStringLiteral("katalog"), QStringLiteral("katalog")});
    EXPECT_TRUE(window.showLogin(QString(), nullptr, QPoint(40, 30))); // no window
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(catalogue.client()->isLoggedIn());

    // Used up: the next login shows the window.
    bool windowShown = false;
    Driver closer([&] {
        if (!window.isVisible())
            return false;
        windowShown = true;
        // The step rejects the window as soon as it appears, so showLogin returns false.
        window.reject();
        return true;
    });
    EXPECT_FALSE(window.showLogin(QString(), nullptr, QPoint(40, 30)));
    EXPECT_TRUE(windowShown);
}

// --- the password window ----------------------------------------------------------------------------

TEST_F(LoginWindowTest, ThePasswordWindowAsksTwiceInOneWindow)
{
    PasswordWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zmień hasło"));
    EXPECT_EQ(window.field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.okButton()->text(), QStringLiteral("OK"));
    window.setOpeningPosition(QPoint(60, 70));

    QStringList labels;
    QList<bool> emptied;
    Driver driver([&] {
        // isAsking tells the step that askNewPassword's loop is waiting; the step then records the
        // label and whether the field was empty before typing.
        if (!window.isAsking())
            return false;
        labels << window.label()->text();
        emptied << window.field()->text().isEmpty();
        // The window is activated before typing so that the key clicks reach its field.
        QApplication::setActiveWindow(&window);
        QTest::keyClicks(window.field(), QStringLiteral("tajne1"));
        QTest::keyClick(window.field(), Qt::Key_Return); // Enter presses "OK"
        return labels.size() == 2;
    });
    // The first question returns the typed text while the window stays shown, ready for the
    // repetition.
    EXPECT_EQ(window.askNewPassword(QStringLiteral("Nowe hasło:")), QStringLiteral("tajne1"));
    EXPECT_TRUE(window.isVisible()); // stays up for the repetition
    EXPECT_EQ(window.geometry().topLeft(), QPoint(60, 70));
    // Text is left in the field before the second question, which must empty it; the second entry
    // of emptied checks this.
    window.field()->setText(QStringLiteral("resztka"));
    EXPECT_EQ(window.askNewPassword(QStringLiteral("Powtórz nowe hasło:")), QStringLiteral("tajne1"));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Nowe hasło:"), QStringLiteral("Powtórz nowe hasło:")}));
    EXPECT_EQ(emptied, (QList<bool>{true, true}));
    // Only finishAsking hides the window and clears the field.
    window.finishAsking();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.field()->text().isEmpty());
}

TEST_F(LoginWindowTest, ClosingThePasswordWindowGivesUp)
{
    PasswordWindow window;
    // Escape gives no password and hides the window, even after typing; closing the window in the
    // second part does the same.
    Driver escape([&] {
        if (!window.isAsking())
            return false;
        QTest::keyClicks(window.field(), QStringLiteral("tajne1"));
        QTest::keyClick(window.field(), Qt::Key_Escape);
        return true;
    });
    EXPECT_EQ(window.askNewPassword(QStringLiteral("Nowe hasło:")), std::nullopt);
    EXPECT_FALSE(window.isVisible());

    Driver close([&] {
        if (!window.isAsking())
            return false;
        window.close();
        return true;
    });
    EXPECT_EQ(window.askNewPassword(QStringLiteral("Nowe hasło:")), std::nullopt);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(LoginWindowTest, ThePasswordWindowOpensCentredOnTheDesktop)
{
    PasswordWindow window;
    QRect where;
    // The geometry is read while the window is still asking, because reject hides it. With no
    // opening position set, the window is centred on the available screen area.
    Driver driver([&] {
        if (!window.isAsking())
            return false;
        where = window.geometry();
        window.reject();
        return true;
    });
    EXPECT_EQ(window.askNewPassword(QStringLiteral("Nowe hasło:")), std::nullopt);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((where.center() - screen.center()).manhattanLength(), 2);
}

// The forced change through both windows: the user "nowy" types the new password twice.
TEST_F(LoginWindowTest, TheForcedChangeGoesThroughThePasswordWindow)
{
    ASSERT_NO_FATAL_FAILURE(start());
    PasswordWindow passwordWindow;
    // This flow asks for new passwords through the real password window.
    LoginFlow nowyFlow(passwordWindow);
    nowyFlow.setCatalogue(&catalogue);
    LoginWindow window(nowyFlow);

    QStringList labels;
    // One step serves both windows. While the password window asks, it answers "tajne1".
    // Otherwise, when the login window is the modal one and its password is empty, it logs in as
    // "nowy", which leads to the forced change. It stops after the two questions.
    Driver driver([&] {
        if (passwordWindow.isAsking()) {
            labels << passwordWindow.label()->text();
            passwordWindow.field()->setText(QStringLiteral("tajne1"));
            QTest::keyClick(passwordWindow.field(), Qt::Key_Return);
        } else if (QApplication::activeModalWidget() == &window && window.passwordField()->text().isEmpty()) {
            window.passwordField()->setText(QStringLiteral("nowy"));
            QTest::keyClick(window.passwordField(), Qt::Key_Return);
        }
        return labels.size() == 2;
    });
    EXPECT_TRUE(window.askLogin(QStringLiteral("nowy"), nullptr, QPoint(40, 30)));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Nowe hasło:"), QStringLiteral("Powtórz nowe hasło:")}));
    // After the change the password window is hidden, one message of kind 2 has been shown, the
    // user is logged in and loginLine4 is empty.
    EXPECT_FALSE(passwordWindow.isVisible());
    EXPECT_EQ(errorsShown(*messages.presenter), QStringList{QStringLiteral("2: Hasło zostało zmienione")});
    EXPECT_TRUE(catalogue.client()->isLoggedIn());
    EXPECT_TRUE(catalogue.client()->loginLine4().isEmpty());
}

// --- pictures -----------------------------------------------------------------------------------------

TEST_F(LoginWindowTest, Pictures)
{
    // Saves pictures of both windows; the test checks only that each one is grabbed at the
    // window's size and saved.
    const QString folder = shotsFolder();

    LoginWindow login(flow);
    login.prepare(QStringLiteral("katalog"), nullptr, QPoint(40, 30));
    activate(login);
    QTest::keyClicks(login.passwordField(), QStringLiteral("tajne"));
    const QPixmap loginPicture = login.grab();
    // grab returns device pixels, so the window size is scaled by the pixel ratio.
    EXPECT_EQ(loginPicture.size(), login.size() * loginPicture.devicePixelRatio());
    EXPECT_TRUE(loginPicture.save(QDir(folder).filePath(QStringLiteral("login.png"))));
    login.hide();

    PasswordWindow password;
    bool saved = false;
    int questions = 0;
    Driver driver([&] {
        if (!password.isAsking())
            return false;
        ++questions;
        QTest::keyClicks(password.field(), QStringLiteral("tajne1"));
        if (questions == 2) {
            // The second picture is taken with the repetition typed. The window is then rejected,
            // so the second ask returns no password, and the test ignores that result.
            saved = password.grab().save(QDir(folder).filePath(QStringLiteral("password.png")));
            password.reject();
            return true;
        }
        QTest::keyClick(password.field(), Qt::Key_Return);
        return false;
    });
    // The two questions run one after another, and the step presses Enter only at the first.
    password.askNewPassword(QStringLiteral("Nowe hasło:"));
    password.askNewPassword(QStringLiteral("Powtórz nowe hasło:"));
    EXPECT_TRUE(saved);
}

} // namespace
