/*
 * Checks the message window built from a MessageRequest: where its icon, text and buttons sit,
 * which title and captions each kind gets, and which answer code Enter, Escape, a mouse click or
 * the close box yields. The first tests build MessageWindow directly and read result() right after
 * a key or a click. The WithWindows fixture instead installs WidgetMessagePresenter, so that
 * Messages::question and Messages::buttonGrid open a real modal window. Its whenUp queues the
 * action that answers the window before the blocking call is made, and the previous presenter is
 * put back when each fixture test ends.
 */
#include "session/gui/MessageWindow.h"
#include "session/gui/SessionGui.h"

#include "session/messages/FakePresenter.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Builds a Question request; defaultAnswer picks the button that Enter triggers and that takes
// focus first, as the tests below check.
MessageRequest yesNo(const QString &text, int defaultAnswer)
{
    MessageRequest request;
    request.kind = MessageRequest::Kind::Question;
    request.text = text;
    request.defaultAnswer = defaultAnswer;
    return request;
}

// Two rows, of three buttons and of one. The text before the bar becomes the window title and the
// rest becomes the message, as TheGridLaysOutRowByRow checks; buttonWidth gives every button's
// width.
MessageRequest grid()
{
    MessageRequest request;
    request.kind = MessageRequest::Kind::ButtonGrid;
    request.text = QStringLiteral("Import rekordu|Rekord o tym numerze już istnieje.");
    request.buttons = {{QStringLiteral("Zastąp"), QStringLiteral("Dodaj jako nowy"), QStringLiteral("Pomiń")},
                       {QStringLiteral("Zastąp wszystkie")}};
    request.buttonWidth = 150;
    return request;
}

// Captions in the order buttons() returns them, compared below against the expected left-to-right
// order.
QStringList captions(const MessageWindow &window)
{
    QStringList list;
    for (const QPushButton *button : window.buttons())
        list.append(button->text());
    return list;
}

// Shows the window and presses a key on whatever holds the focus.
int pressOn(MessageWindow &window, Qt::Key key)
{
    window.show();
    // Activating the window lets focus land on its default button; if no widget took focus, the
    // key goes to the window itself, so Escape still reaches it.
    QApplication::setActiveWindow(&window);
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, key);
    // Read straight after the key, so the answer has to be set by the key handling itself, without
    // another turn of an event loop.
    return window.result();
}

TEST(MessageWindowTest, TheWindowFollowsItsLayout)
{
    MessageWindow window(yesNo(QStringLiteral("Czy zapisać zmiany w rekordzie?"), Messages::kNo));
    const MessageWindowLayout &layout = window.windowLayout();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pytanie"));
    // The window size comes from the computed layout, and every button rect is compared against it
    // below, so the layout and the widgets cannot drift apart.
    EXPECT_EQ(window.size(), layout.client);
    // Icon of 32 × 32 at a 16-pixel margin; the text starts at 66, that is 16 + 32 + 18.
    EXPECT_EQ(window.iconLabel()->geometry(), QRect(16, 16, 32, 32));
    EXPECT_FALSE(window.iconLabel()->pixmap().isNull());
    EXPECT_EQ(window.textLabel()->geometry().topLeft(), QPoint(66, 16));
    EXPECT_EQ(window.textLabel()->text(), QStringLiteral("Czy zapisać zmiany w rekordzie?"));
    EXPECT_EQ(captions(window), QStringList({QStringLiteral("Tak"), QStringLiteral("Nie")}));
    ASSERT_EQ(window.buttons().size(), layout.buttons.size());
    for (qsizetype i = 0; i < layout.buttons.size(); ++i)
        EXPECT_EQ(window.buttons().at(i)->geometry(), layout.buttons.at(i).rect);
    // Centred: both buttons together in the middle of the window.
    const QRect first = window.buttons().first()->geometry();
    const QRect last = window.buttons().last()->geometry();
    // Left gap against right gap: right() is inclusive, hence the - 1, and a one-pixel difference
    // is allowed for an odd leftover width.
    EXPECT_LE(std::abs(first.left() - (window.width() - last.right() - 1)), 1);
    // Buttons end 16 pixels above the bottom, the same margin as the icon has at the top and left.
    EXPECT_EQ(last.bottom() + 1, window.height() - 16);
    EXPECT_EQ(window.defaultButton()->text(), QStringLiteral("Nie"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(MessageWindowTest, TheWindowIsCentredOnTheScreen)
{
    MessageWindow window(yesNo(QStringLiteral("Usunąć?"), Messages::kNo));
    window.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Within two pixels of Manhattan distance, to allow for half-pixel rounding.
    EXPECT_LE((window.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST(MessageWindowTest, EnterAnswersTheDefault)
{
    MessageWindow no(yesNo(QStringLiteral("Usunąć?"), Messages::kNo));
    // Same text both times; only defaultAnswer changes, so Enter follows it rather than a fixed
    // button.
    EXPECT_EQ(pressOn(no, Qt::Key_Return), Messages::kNo);
    MessageWindow yes(yesNo(QStringLiteral("Usunąć?"), Messages::kYes));
    EXPECT_EQ(pressOn(yes, Qt::Key_Return), Messages::kYes);
}

TEST(MessageWindowTest, TheDefaultComesFirstInTheTabOrder)
{
    MessageWindow window(yesNo(QStringLiteral("Usunąć?"), Messages::kNo));
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus starts on the default ("Nie", the second button); Tab wraps to the first, and a second
    // Tab comes back to the default.
    EXPECT_EQ(QApplication::focusWidget(), window.defaultButton());
    QTest::keyClick(window.defaultButton(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.buttons().first());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.defaultButton());
}

TEST(MessageWindowTest, EscapeAnswersCancel)
{
    // Escape gives kCancel even though the default here is kYes and neither Yes nor No carries
    // kCancel.
    MessageWindow window(yesNo(QStringLiteral("Usunąć?"), Messages::kYes));
    EXPECT_EQ(pressOn(window, Qt::Key_Escape), Messages::kCancel);
}

TEST(MessageWindowTest, AButtonAnswersItsCode)
{
    MessageRequest request;
    request.kind = MessageRequest::Kind::WarningQuestion;
    request.text = QStringLiteral("Zapisać zmiany?");
    request.extraButton = QStringLiteral("Zrezygnuj");
    // The extra caption is added as a third button after the two answers and maps to kCancel.
    MessageWindow window(request);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ostrzeżenie!"));
    EXPECT_EQ(captions(window), QStringList({QStringLiteral("Tak"), QStringLiteral("Nie"), QStringLiteral("Zrezygnuj")}));
    window.show();
    QTest::mouseClick(window.buttons().at(2), Qt::LeftButton);
    EXPECT_EQ(window.result(), Messages::kCancel);
    // A fresh window, since the first one has already given its answer.
    MessageWindow again(request);
    again.show();
    QTest::mouseClick(again.buttons().at(1), Qt::LeftButton);
    EXPECT_EQ(again.result(), Messages::kNo);
}

TEST(MessageWindowTest, PlainMessagesHaveOneAcceptButton)
{
    MessageRequest request;
    request.kind = MessageRequest::Kind::Error;
    request.text = QStringLiteral("Nie można połączyć się z serwerem.");
    MessageWindow window(request);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Błąd!"));
    // The Error kind gets a single button and the title "Błąd!"; Enter on it gives kOk.
    EXPECT_EQ(captions(window), QStringList{QStringLiteral("Akceptacja")});
    EXPECT_EQ(pressOn(window, Qt::Key_Return), Messages::kOk);
}

TEST(MessageWindowTest, TheGridLaysOutRowByRow)
{
    MessageWindow window(grid());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Import rekordu"));
    EXPECT_EQ(window.textLabel()->text(), QStringLiteral("Rekord o tym numerze już istnieje."));
    ASSERT_EQ(window.buttons().size(), 4);
    for (QPushButton *button : window.buttons())
        EXPECT_EQ(button->size(), QSize(150, 24));
    // The second row starts at the same x as the first and 30 pixels lower: 24 for the button
    // height plus 6 between rows.
    EXPECT_EQ(window.buttons().at(3)->x(), window.buttons().at(0)->x());
    EXPECT_EQ(window.buttons().at(3)->y(), window.buttons().at(0)->y() + 30);
    window.show();
    QTest::mouseClick(window.buttons().at(3), Qt::LeftButton);
    // The fourth button is row 1, column 0; with three buttons per row the expected code is 3 × 1
    // + 0 + 3 = 6.
    EXPECT_EQ(window.result(), 3 * 1 + 0 + 3);
}

// Installs the real widget presenter for each test and restores whatever was installed before, so
// other tests keep their own presenter.
class WithWindows : public testing::Test
{
protected:
    WithWindows() : m_previous(Messages::setPresenter(std::make_shared<WidgetMessagePresenter>())) {}
    ~WithWindows() override { Messages::setPresenter(m_previous); }

    // Does something to the message window once it is up.
    static void whenUp(const std::function<void(MessageWindow &)> &action)
    {
        // A zero timer fires only once an event loop runs, which here is the modal loop started by
        // the Messages call that follows, so activeModalWidget is then that window. A failed
        // ASSERT returns only from this lambda.
        QTimer::singleShot(0, [action] {
            auto *window = dynamic_cast<MessageWindow *>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            action(*window);
        });
    }

private:
    std::shared_ptr<MessagePresenter> m_previous;
};

TEST_F(WithWindows, TheGridGivesBackTheCaptionPressed)
{
    whenUp([](MessageWindow &window) { QTest::mouseClick(window.buttons().at(1), Qt::LeftButton); });
    const MessageRequest request = grid();
    // buttonGrid answers with the caption of the pressed button, not with its code.
    EXPECT_EQ(Messages::buttonGrid(request.text, request.buttons, 150), QStringLiteral("Dodaj jako nowy"));
}

TEST_F(WithWindows, EscapeOnTheGridGivesAnEmptyText)
{
    whenUp([](MessageWindow &window) { QTest::keyClick(&window, Qt::Key_Escape); });
    const MessageRequest request = grid();
    // Escape, like the close box in the next test, picks no caption, so an empty string comes
    // back.
    EXPECT_EQ(Messages::buttonGrid(request.text, request.buttons, 150), QString());
}

TEST_F(WithWindows, TheCloseBoxOnTheGridGivesAnEmptyText)
{
    whenUp([](MessageWindow &window) { window.close(); });
    const MessageRequest request = grid();
    EXPECT_EQ(Messages::buttonGrid(request.text, request.buttons, 150), QString());
}

TEST_F(WithWindows, AQuestionAnsweredWithEnter)
{
    whenUp([](MessageWindow &window) { QTest::keyClick(window.defaultButton(), Qt::Key_Return); });
    EXPECT_EQ(Messages::question(QStringLiteral("Kontynuować?"), Messages::kYes), Messages::kYes);
}

TEST(SessionGuiTest, InstallingTheMessageWindows)
{
    // setPresenter returns the presenter it replaces. Clearing first and then swapping the old one
    // back yields what installMessageWindows put in, and it also restores the previous state.
    const auto previous = Messages::setPresenter(nullptr);
    SessionGui::installMessageWindows();
    const auto installed = Messages::setPresenter(previous);
    EXPECT_NE(dynamic_cast<WidgetMessagePresenter *>(installed.get()), nullptr);
}

} // namespace
