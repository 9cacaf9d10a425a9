#pragma once

#include "session/jobs/ProgressState.h"
#include "session/jobs/ProgressView.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// Runs work that may take longer than a moment (a search, a collection transfer, a global
// operation) as a job on a worker thread while a small modal window keeps the user informed and,
// where the caller allows it, offers to abort. One job runs at a time; every run returns only when
// the job has finished and the window has closed.
//
// A job fails by throwing JobError (any std::exception will do): the job ends and its text is shown
// as an error. While a job runs it holds the connection gate, so that main-thread work that would
// talk to the server waits for it. Runs are started on the main thread; a run asked for from
// another thread is handed to the main thread, and a run asked for while a job is running (from
// the job itself, say) runs at once on the calling thread, without a window of its own.
class LongOperation
{
public:
    using Job = std::function<void()>;
    // Reports (position, maximum) and returns false when the job shall stop (the user confirmed
    // an abort); the job is expected to stop promptly then.
    using Report = std::function<bool(int position, int maximum)>;
    using ProgressJob = std::function<void(const Report &report)>;

    static constexpr std::chrono::milliseconds kStartDelay{100};

    // With a view without windows.
    LongOperation();
    // With the given view, which must outlive the operation.
    explicit LongOperation(ProgressView &view);
    ~LongOperation();
    LongOperation(const LongOperation &) = delete;
    LongOperation &operator=(const LongOperation &) = delete;

    // The program's one long-operation facility; without windows until the program sets its view.
    static LongOperation &instance();

    // Replaces the view (nullptr: back to the one without windows). Not while a job runs.
    void setView(ProgressView *view);
    ProgressView &view() const;

    // How long the worker waits before the job, so that the window is painted first.
    void setStartDelay(std::chrono::milliseconds delay);

    // The text in the window's panel, no gauge, no button. With runInMainThread the job runs on the
    // main thread (between the window's events) instead of a worker. Returns false when the job
    // failed.
    bool runAndWait(const QString &text, bool runInMainThread, Job job);
    // The caption (empty: "Proszę czekać...") and a gauge 0..1000.
    bool runWithProgress(const QString &caption, ProgressJob job);
    // As runWithProgress, with the "Przerwij" button.
    bool runWithProgressAndAbort(const QString &caption, ProgressJob job);
    // As runWithProgressAndAbort for a job that may sit in a blocking wait (an outside server that
    // does not answer): `interrupt` is called on the main thread as soon as "Przerwij" is pressed,
    // without waiting for the job's next report, and must make the wait end (close the socket).
    bool runInterruptible(const QString &caption, ProgressJob job, std::function<void()> interrupt);

    // Called by the running job: the line is added to the pending message, which the job's next
    // progress report asks about, or which is shown as an error when the job ends.
    void reportMessage(const QString &text);
    // What the "Przerwij" button does: the abort is confirmed at the job's next progress report.
    void requestAbort();

    bool isRunning() const;
    const ProgressState &state() const { return m_state; }

    static QString defaultCaption(); // "Proszę czekać..."

private:
    bool run(ProgressView::Setup setup, bool inMainThread, const ProgressJob &job,
             std::function<void()> interrupt = {});
    bool runOnMainThread(const ProgressView::Setup &setup, bool inMainThread, const ProgressJob &job);
    bool runHere(const ProgressJob &job);
    bool report(int position, int maximum);
    bool reportHere(int position, int maximum);
    void finishHere(bool failed, const QString &error);

    std::unique_ptr<EventLoopProgressView> m_ownView;
    ProgressView *m_view = nullptr;
    ProgressState m_state;
    std::chrono::milliseconds m_startDelay = kStartDelay;
    std::atomic<bool> m_running{false};
};
