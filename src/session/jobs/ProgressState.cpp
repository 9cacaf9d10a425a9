/*
 * Keeps what a running job and the main thread share behind one mutex, and turns each progress
 * report into at most two yes/no questions: one to confirm an abort the button asked for, then one
 * showing the lines the job reported and asking whether to go on. reset clears everything for a
 * new job. report records the position, asks through the given Ask without holding the lock, and
 * returns false once an abort has been confirmed.
 */
#include "session/jobs/ProgressState.h"

#include "session/messages/Messages.h"

const QString &ProgressState::abortQuestion()
{
    static const QString text = QStringLiteral("Przerwać wykonywanie programu?");
    return text;
}

const QString &ProgressState::continueQuestion()
{
    static const QString text = QStringLiteral("Kontynuować wykonywanie programu?");
    return text;
}

int ProgressState::askUser(const QString &question)
{
    // "No" is the default answer, so a window closed by Enter does not stop the job.
    return Messages::question(question, Messages::kNo, Messages::Icon::Question);
}

void ProgressState::reset()
{
    const std::lock_guard lock(m_lock);
    m_abortRequested = false;
    m_pendingMessage.clear();
    m_lastError.clear();
    m_lastSeenAbort = false;
    m_lastPosition = 0;
    m_lastMaximum = 0;
}

void ProgressState::requestAbort()
{
    const std::lock_guard lock(m_lock);
    m_abortRequested = true;
}

bool ProgressState::abortRequested() const
{
    const std::lock_guard lock(m_lock);
    return m_abortRequested;
}

void ProgressState::appendMessage(const QString &line)
{
    const std::lock_guard lock(m_lock);
    // The separator goes only between lines: appending "a" then "b" gives "a\r\nb", and a single
    // line has none.
    if (!m_pendingMessage.isEmpty())
        m_pendingMessage += QStringLiteral("\r\n");
    m_pendingMessage += line;
}

QString ProgressState::pendingMessage() const
{
    const std::lock_guard lock(m_lock);
    return m_pendingMessage;
}

QString ProgressState::takePendingMessage()
{
    const std::lock_guard lock(m_lock);
    QString text;
    // Swapping empties the member and returns its text under one lock, so a line appended
    // meanwhile is neither lost nor returned twice.
    text.swap(m_pendingMessage);
    return text;
}

void ProgressState::setLastError(const QString &text)
{
    const std::lock_guard lock(m_lock);
    m_lastError = text;
}

QString ProgressState::lastError() const
{
    const std::lock_guard lock(m_lock);
    return m_lastError;
}

bool ProgressState::lastSeenAbort() const
{
    const std::lock_guard lock(m_lock);
    return m_lastSeenAbort;
}

int ProgressState::lastPosition() const
{
    const std::lock_guard lock(m_lock);
    return m_lastPosition;
}

int ProgressState::lastMaximum() const
{
    const std::lock_guard lock(m_lock);
    return m_lastMaximum;
}

bool ProgressState::report(int position, int maximum, const Ask &ask)
{
    // The lock is never held while a question is up: the question's window runs an event loop.
    bool confirm = false;
    {
        const std::lock_guard lock(m_lock);
        m_lastPosition = position;
        m_lastMaximum = maximum;
        // The question is asked only when the request is new since the last report. If the user
        // says no, the request is cleared; if yes, lastSeenAbort becomes true, so later reports
        // stop without asking again.
        confirm = m_abortRequested && m_abortRequested != m_lastSeenAbort;
    }
    if (confirm) {
        const bool stop = ask(abortQuestion()) == Messages::kYes;
        const std::lock_guard lock(m_lock);
        m_abortRequested = stop;
    }

    QString pending;
    {
        const std::lock_guard lock(m_lock);
        m_lastSeenAbort = m_abortRequested;
        // Once the job is stopping there is nothing to ask; what it reported stays pending and is
        // shown when it ends, rather than being dropped unread.
        if (!m_abortRequested) {
            pending = m_pendingMessage;
            m_pendingMessage.clear();
        }
    }
    if (!pending.isEmpty()) {
        const bool goOn = ask(pending + QStringLiteral("\r\n") + continueQuestion()) == Messages::kYes;
        // Declining to continue sets both flags, so this report returns false and the next one
        // finds nothing new to confirm.
        if (!goOn) {
            const std::lock_guard lock(m_lock);
            m_abortRequested = true;
            m_lastSeenAbort = true;
        }
    }

    const std::lock_guard lock(m_lock);
    return !m_lastSeenAbort;
}
