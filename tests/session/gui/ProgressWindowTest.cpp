/*
 * Checks the progress window: how configure sizes it from the parts a Setup shows, how setGauge
 * moves the bar, where the window appears, and how it behaves while LongOperation runs a job on
 * another thread. The job bodies call onMain to touch widgets on the GUI thread and wait until
 * that work is done, so each check on the window happens in step with the job's reports. A fake
 * presenter from PresenterScope records every message the operation raises and answers questions
 * as each test sets up.
 */
#include "session/gui/ProgressWindow.h"
#include "session/gui/SessionGui.h"

#include "session/jobs/LongOperation.h"
#include "session/messages/FakePresenter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

void onMain(const std::function<void()> &work)
{
    // BlockingQueuedConnection runs work on qApp's thread and blocks the caller until it returns.
    // It must therefore be called from another thread, as the job bodies below do.
    QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
}

ProgressView::Setup setup(bool gauge, bool button, const QString &text = QString())
{
    ProgressView::Setup s;
    s.caption = QStringLiteral("Proszę czekać...");
    s.text = text;
    s.gaugeShown = gauge;
    s.abortShown = button;
    return s;
}

TEST(ProgressWindowTest, TheWindowSizesItselfToTheVisibleParts)
{
    ProgressWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Proszę czekać..."));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowSystemMenuHint));

    window.configure(setup(false, false, QStringLiteral("Trwa wyszukiwanie")));
    // Text alone: the panel takes the whole 205 × 41 window, and the gauge and the button stay
    // hidden.
    EXPECT_EQ(window.size(), QSize(205, 41));
    EXPECT_TRUE(window.gauge()->isHidden());
    EXPECT_EQ(window.panel()->geometry(), QRect(0, 0, 205, 41));
    EXPECT_EQ(window.panel()->text(), QStringLiteral("Trwa wyszukiwanie"));
    EXPECT_TRUE(window.abortButton()->isHidden());

    window.configure(setup(true, false));
    // Gauge alone shrinks the window to the bar's height of 19; a fresh gauge runs from 0 to 1000.
    EXPECT_EQ(window.size(), QSize(205, 19));
    EXPECT_FALSE(window.gauge()->isHidden());
    EXPECT_EQ(window.gauge()->geometry(), QRect(0, 0, 205, 19));
    EXPECT_EQ(window.gauge()->maximum(), 1000);
    EXPECT_EQ(window.gauge()->value(), 0);
    EXPECT_TRUE(window.panel()->isHidden());

    window.configure(setup(true, true));
    EXPECT_EQ(window.size(), QSize(205, 61));
    // Gauge and button: the panel starts at 20 (19 for the gauge plus 1), and the window grows to
    // 20 + 41 = 61.
    EXPECT_EQ(window.panel()->geometry(), QRect(0, 20, 205, 41));
    EXPECT_FALSE(window.abortButton()->isHidden());
    EXPECT_EQ(window.abortButton()->text(), QStringLiteral("Przerwij"));
    EXPECT_EQ(window.abortButton()->size(), QSize(95, 25));
    // The button is centred in the panel: x = (205 − 95) / 2 = 55 and y = 20 + (41 − 25) / 2 = 28.
    EXPECT_EQ(window.abortButton()->mapTo(&window, QPoint(0, 0)), QPoint(55, 28));
}

TEST(ProgressWindowTest, TheGaugeFollowsTheReports)
{
    ProgressWindow window;
    window.configure(setup(true, false));
    window.setGauge(30, 60);
    EXPECT_EQ(window.gauge()->maximum(), 60);
    EXPECT_EQ(window.gauge()->value(), 30);
    window.setGauge(0, 0);
    // A zero total gives a maximum of 1, not 0; a QProgressBar with a range of 0 to 0 would show a
    // busy indicator instead of a bar.
    EXPECT_EQ(window.gauge()->maximum(), 1);
    EXPECT_EQ(window.gauge()->font().pointSize(), 12);
    EXPECT_TRUE(window.gauge()->font().bold());
    EXPECT_EQ(window.gauge()->palette().color(QPalette::Highlight), QColor(0, 0, 128));
}

TEST(ProgressWindowTest, TheWindowIsCentredOnItsParent)
{
    QWidget main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    ProgressWindow window(&main);
    window.configure(setup(false, false, QStringLiteral("Łączenie...")));
    window.show();
    EXPECT_LE((window.geometry().center() - main.geometry().center()).manhattanLength(), 2);
    window.hide();
}

class ProgressWindowRun : public testing::Test
{
protected:
    // Members are built in order: window exists before operation takes it as its view, and
    // operation is destroyed first. A zero start delay makes the window appear at once.
    ProgressWindowRun() : operation(window) { operation.setStartDelay(0ms); }

    PresenterScope scope;
    ProgressWindow window;
    LongOperation operation;
};

TEST_F(ProgressWindowRun, PrzerwijAsksAndStopsTheJob)
{
    // Answers Yes to the confirmation asked when Przerwij is clicked.
    scope.presenter->answerWith = [](const MessageRequest &) { return Messages::kYes; };
    std::atomic<bool> clicked{false};
    int reports = 0;
    bool abortSeenInButton = false;
    const bool succeeded = operation.runWithProgressAndAbort(QStringLiteral("Operacja globalna"), [&](const auto &report) {
        onMain([&] {
            QTest::mouseClick(window.abortButton(), Qt::LeftButton);
            // Read inside the same main-thread call, so the abort flag has to be set by the time
            // the click returns.
            abortSeenInButton = operation.state().abortRequested();
            clicked = true;
        });
        for (reports = 1; reports < 1000; ++reports) {
            // The first report after the abort returns false, so the loop stops with reports at 1.
            if (!report(reports, 1000))
                break;
            std::this_thread::sleep_for(1ms);
        }
    });
    // An aborted job still counts as succeeded; the test checks the confirmation text and that the
    // window is hidden.
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(abortSeenInButton);
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(scope.presenter->requests().size(), 1u);
    EXPECT_EQ(scope.presenter->requests()[0].request.text, QStringLiteral("Przerwać wykonywanie programu?"));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ProgressWindowRun, TheWindowCannotBeClosedUnderARunningJob)
{
    bool closed = true;
    bool visible = false;
    // rejected starts true, so the check passes only if the main-thread code really clears it.
    bool rejected = true;
    // LastCursor marks that no override was seen, so a missing busy cursor fails the check instead
    // of passing by default.
    const Qt::CursorShape none = Qt::LastCursor;
    Qt::CursorShape cursor = none;
    operation.runAndWait(QStringLiteral("Pobieranie kolekcji"), false, [&] {
        onMain([&] {
            closed = window.close();
            QTest::keyClick(&window, Qt::Key_Escape);
            visible = window.isVisible();
            rejected = window.result() != QDialog::Accepted && !window.isVisible();
            if (const QCursor *override = QGuiApplication::overrideCursor())
                cursor = override->shape();
        });
    });
    EXPECT_FALSE(closed);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(rejected);
    EXPECT_EQ(cursor, Qt::BusyCursor);
    // The busy cursor is removed once the job ends.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window.isVisible());
    // The text given to runAndWait is shown as the panel text.
    EXPECT_EQ(window.panel()->text(), QStringLiteral("Pobieranie kolekcji"));
}

TEST_F(ProgressWindowRun, AnErrorIsShownAfterTheJobAndTheWindowCloses)
{
    const bool succeeded = operation.runWithProgress(QStringLiteral("Wysyłanie pliku"), [&](const auto &report) {
        report(500, 1000);
        // The test expects the gauge to show 500 of 1000 by the time this main-thread call runs
        // after the report.
        onMain([&] { EXPECT_EQ(window.gauge()->value(), 500); });
        // The exception ends the job: runWithProgress returns false, one Error message is shown,
        // the caption stays as the title and the window is hidden.
        throw std::runtime_error("Nie można otworzyć pliku.");
    });
    EXPECT_FALSE(succeeded);
    ASSERT_EQ(scope.presenter->requests().size(), 1u);
    EXPECT_EQ(scope.presenter->requests()[0].request.kind, MessageRequest::Kind::Error);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Wysyłanie pliku"));
    EXPECT_FALSE(window.isVisible());
}

TEST(SessionGuiTest, InstallingTheProgressWindow)
{
    {
        QWidget main;
        ProgressWindow *window = SessionGui::installProgressWindow(&main);
        EXPECT_EQ(&LongOperation::instance().view(), window);
        EXPECT_EQ(window->parentWidget(), &main);
    }
    EXPECT_NE(dynamic_cast<EventLoopProgressView *>(&LongOperation::instance().view()), nullptr);
}

} // namespace
