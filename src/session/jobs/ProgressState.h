#pragma once

#include <QString>

#include <functional>
#include <mutex>

// What the progress window and the running job share: the abort request, the messages the job has
// reported, the error to show, and what the job's worker saw at its last progress report. The main
// thread writes it (the "Przerwij" button, the answers to the questions) and so does the job
// (reporting a message), hence the lock.
class ProgressState
{
public:
    // Asks a yes/no question and returns the answer code (Messages::kYes, Messages::kNo, ...).
    using Ask = std::function<int(const QString &question)>;

    static const QString &abortQuestion();    // "Przerwać wykonywanie programu?"
    static const QString &continueQuestion(); // "Kontynuować wykonywanie programu?"

    // Asks through the message facility, "Nie" being the default, with the question icon.
    static int askUser(const QString &question);

    // A new job starts: no abort, no messages, no error, nothing seen yet.
    void reset();

    void requestAbort();
    bool abortRequested() const;

    // Appends a line to the pending message (lines are joined with CR LF).
    void appendMessage(const QString &line);
    QString pendingMessage() const;
    QString takePendingMessage();

    void setLastError(const QString &text);
    QString lastError() const;

    bool lastSeenAbort() const;
    int lastPosition() const;
    int lastMaximum() const;

    // The job's progress report, run on the main thread while the job waits for it. The button
    // only asks for an abort; the user confirms it here, at the job's next report, so a job that
    // reports progress is never stopped unasked. Returns whether the job shall go on.
    bool report(int position, int maximum, const Ask &ask);

private:
    mutable std::mutex m_lock;
    bool m_abortRequested = false;
    QString m_pendingMessage;
    QString m_lastError;
    bool m_lastSeenAbort = false;
    int m_lastPosition = 0;
    int m_lastMaximum = 0;
};
