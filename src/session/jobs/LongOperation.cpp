/*
 * Runs jobs behind a ProgressView and shows their failures through Messages. run chooses the path:
 * inside a running job, or without a QCoreApplication, the job runs in place through runHere. From
 * another thread the whole call is handed to the main thread and waited for. On the main thread,
 * runOnMainThread configures the view, starts a worker thread from the view's started callback and
 * serves events until the worker's last hand-over. The view, Messages and the state's error text
 * are touched only through onMain, so a job may report progress from the worker. m_running marks
 * an operation in progress and makes nested calls run in place.
 */
#include "session/jobs/LongOperation.h"

#include "session/jobs/JobError.h"
#include "session/messages/Messages.h"

#include "net/ConnectionGate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <thread>

namespace {

bool onMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object every thread counts as the main one.
    return !app || QThread::currentThread() == app->thread();
}

// Runs the work on the main thread and waits for it.
void onMain(const std::function<void()> &work)
{
    if (onMainThread()) {
        work();
        return;
    }
    // The caller blocks until the main thread has run work; that is why a call on the main thread
    // runs the work directly instead.
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

// Runs the job and turns whatever it throws into the text to show.
struct Outcome {
    bool failed = false;
    QString error;
};

Outcome runCatching(const LongOperation::ProgressJob &job, const LongOperation::Report &report)
{
    try {
        job(report);
        // An empty Outcome means success: failed is false and the error empty.
        return {};
    } catch (const JobError &error) {
        return {true, error.text()};
    } catch (const std::exception &error) {
        return {true, QString::fromUtf8(error.what())};
    } catch (...) {
        return {true, QStringLiteral("Nieoczekiwany błąd.")};
    }
}

} // namespace

LongOperation::LongOperation() : m_ownView(std::make_unique<EventLoopProgressView>()), m_view(m_ownView.get())
{
}

LongOperation::LongOperation(ProgressView &view) : m_view(&view)
{
}

LongOperation::~LongOperation() = default;

LongOperation &LongOperation::instance()
{
    // A function-local static, created on the first call.
    static LongOperation operation;
    return operation;
}

void LongOperation::setView(ProgressView *view)
{
    // The view cannot change under a running operation.
    if (m_running)
        return;
    if (!view) {
        // A LongOperation built on an external view has no view of its own until one is needed
        // here.
        if (!m_ownView)
            m_ownView = std::make_unique<EventLoopProgressView>();
        view = m_ownView.get();
    }
    m_view = view;
}

ProgressView &LongOperation::view() const
{
    return *m_view;
}

void LongOperation::setStartDelay(std::chrono::milliseconds delay)
{
    m_startDelay = delay;
}

QString LongOperation::defaultCaption()
{
    return QStringLiteral("Proszę czekać...");
}

bool LongOperation::isRunning() const
{
    return m_running;
}

void LongOperation::reportMessage(const QString &text)
{
    m_state.appendMessage(text);
}

void LongOperation::requestAbort()
{
    m_state.requestAbort();
}

bool LongOperation::runAndWait(const QString &text, bool runInMainThread, Job job)
{
    ProgressView::Setup setup;
    setup.caption = defaultCaption();
    setup.text = text;
    // The job is wrapped into a ProgressJob that ignores its Report; the setup has no gauge and no
    // abort button.
    return run(std::move(setup), runInMainThread, [job = std::move(job)](const Report &) { job(); });
}

bool LongOperation::runWithProgress(const QString &caption, ProgressJob job)
{
    ProgressView::Setup setup;
    setup.caption = caption.isEmpty() ? defaultCaption() : caption;
    setup.gaugeShown = true;
    return run(std::move(setup), false, job);
}

bool LongOperation::runWithProgressAndAbort(const QString &caption, ProgressJob job)
{
    ProgressView::Setup setup;
    setup.caption = caption.isEmpty() ? defaultCaption() : caption;
    setup.gaugeShown = true;
    setup.abortShown = true;
    return run(std::move(setup), false, job);
}

bool LongOperation::runInterruptible(const QString &caption, ProgressJob job, std::function<void()> interrupt)
{
    ProgressView::Setup setup;
    setup.caption = caption.isEmpty() ? defaultCaption() : caption;
    setup.gaugeShown = true;
    setup.abortShown = true;
    return run(std::move(setup), false, job, std::move(interrupt));
}

bool LongOperation::run(ProgressView::Setup setup, bool inMainThread, const ProgressJob &job,
                        std::function<void()> interrupt)
{
    if (m_running)
        return runHere(job);
    if (!QCoreApplication::instance())
        return runHere(job);
    // Abort always sets the state's abort request first, then calls the caller's interrupt if one
    // was given.
    setup.onAbort = [this, interrupt = std::move(interrupt)] {
        requestAbort();
        if (interrupt)
            interrupt();
    };
    if (!onMainThread()) {
        bool succeeded = false;
        // The main-thread call goes through run again and picks its path there; its result comes
        // back through succeeded.
        onMain([&] { succeeded = run(setup, inMainThread, job); });
        return succeeded;
    }
    return runOnMainThread(setup, inMainThread, job);
}

// Without an event loop to hand work to (the command-line tool), or inside a running job, the job
// runs on the calling thread; its failure and its messages are shown the same way.
bool LongOperation::runHere(const ProgressJob &job)
{
    // A nested call neither resets the state nor owns m_running; only the outermost one does.
    const bool outermost = !m_running;
    std::unique_ptr<ConnectionGate::Hold> hold;
    if (outermost) {
        m_state.reset();
        m_running = true;
        if (onMainThread())
            hold = std::make_unique<ConnectionGate::Hold>();
    }
    const Outcome outcome = runCatching(job, [this](int position, int maximum) { return report(position, maximum); });
    if (outermost) {
        finishHere(outcome.failed, outcome.error);
        m_running = false;
    } else if (outcome.failed) {
        // A nested failure is shown at once, while the outer job goes on; the caller only gets
        // false.
        onMain([&] { Messages::showError(outcome.error); });
    }
    return !outcome.failed;
}

bool LongOperation::runOnMainThread(const ProgressView::Setup &setup, bool inMainThread, const ProgressJob &job)
{
    m_state.reset();
    m_view->configure(setup);
    const ConnectionGate::Hold hold;
    m_running = true;

    // finished and failed are written only inside onMain, on the main thread, so the loop below
    // reads them on the thread that writes them.
    bool finished = false; // set on the main thread by the worker's last hand-over
    bool failed = false;
    // The delay is copied, so a change while the job runs does not touch this run.
    const std::chrono::milliseconds delay = m_startDelay;
    std::thread worker;
    m_view->runModal([&] {
        // The started callback may come more than once; only the first starts the worker.
        if (worker.joinable())
            return;
        // The worker captures this function's locals by reference; they outlive it because the
        // function does not return before worker.join().
        worker = std::thread([&, delay] {
            if (delay.count() > 0)
                std::this_thread::sleep_for(delay);
            const Report report = [this](int position, int maximum) { return this->report(position, maximum); };
            Outcome outcome;
            // With inMainThread the job itself runs on the main thread through a blocking
            // hand-over, and the worker only waits for it.
            if (inMainThread)
                onMain([&] { outcome = runCatching(job, report); });
            else
                outcome = runCatching(job, report);
            onMain([&] {
                failed = outcome.failed;
                finishHere(outcome.failed, outcome.error);
                // finished is set before finish(), so the loop below ends even if the view returns
                // at once.
                finished = true;
                m_view->finish();
            });
        });
    });
    // A view is to return only after finish(); should one return early, the worker still needs the
    // main thread for its last hand-over, so keep serving it rather than wait blind.
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // By now the worker's last step is leaving onMain, so join returns promptly.
    worker.join();
    m_running = false;
    return !failed;
}

void LongOperation::finishHere(bool failed, const QString &error)
{
    onMain([&] {
        if (failed) {
            m_state.setLastError(error);
            if (!error.isEmpty())
                Messages::showError(error);
        }
        // A pending message is shown after a success too.
        const QString pending = m_state.takePendingMessage();
        if (!pending.isEmpty())
            Messages::showError(pending);
    });
}

bool LongOperation::report(int position, int maximum)
{
    bool goOn = true;
    // The worker blocks until the main thread has moved the gauge and the state has decided
    // whether to go on.
    onMain([&] { goOn = reportHere(position, maximum); });
    return goOn;
}

bool LongOperation::reportHere(int position, int maximum)
{
    m_view->setGauge(position, maximum);
    // A false result tells the job to stop.
    return m_state.report(position, maximum, &ProgressState::askUser);
}
