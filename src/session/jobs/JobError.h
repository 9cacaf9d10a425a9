#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// How a job says it failed: throwing ends the job, and the text is shown to the user as an error
// once the job's window is about to close.
class JobError : public std::exception
{
public:
    explicit JobError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};
