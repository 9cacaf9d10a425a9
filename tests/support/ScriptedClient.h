#pragma once

// A server-access object whose answers a test writes down in advance: each standard exchange
// takes the next answer (an empty one when none is left) and keeps the request's items, so a test
// checks both what was sent and what the caller made of the answer. `breakOn` makes the n-th
// exchange (from 1) fail as a lost connection does.
#include "net/VeskClientBase.h"

#include <QStringList>

#include <deque>

class ScriptedClient : public VeskClientBase
{
public:
    ScriptedClient() : VeskClientBase(ClientCallbacks{}, QStringLiteral("test")) {}

    // The next answers, each a list of lines.
    void answer(const QStringList &lines)
    {
        TAnswer given;
        given.count = int(lines.size());
        for (int i = 0; i < given.count; ++i)
            given.line(i + 1) = lines[i];
        m_answers.push_back(given);
    }
    void breakOn(int exchange, QString errorText)
    {
        m_breakOn = exchange;
        m_brokenText = std::move(errorText);
    }
    // Each request sent: its command letter(s) and strings, separated by "|".
    const QStringList &sent() const { return m_sent; }

    void CloseConnection() override {}
    void Reconnect() override { m_broken = false; }
    void Handshake(bool, bool) override {}
    std::unique_ptr<TVeskClient> CloneConnection(const QString &, int) override { return nullptr; }
    QString Booking(const QString &) override { return {}; }

    bool IsBroken() const override { return m_broken; }
    QString GetErrorText() const override { return m_errorText; }
    bool WasReconnected() const override { return false; }
    bool IsUtf8() const override { return true; }

protected:
    void exchangeStandard(const VeskRequest &request, TAnswer &answer, Exchange) override
    {
        QStringList parts;
        for (const VeskRequest::Item &item : request.items())
            parts << (item.kind == VeskRequest::ItemKind::String ? item.text
                      : item.kind == VeskRequest::ItemKind::Code && item.number >= 65 && item.number < 91
                          ? QString(QChar(item.number))
                          : QString::number(item.number));
        m_sent << parts.join(u'|');
        answer.clear();
        if (++m_exchanges == m_breakOn) {
            markBroken(m_brokenText);
            return;
        }
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
    }
    void exchangeUpload(const VeskRequest &request, const Upload &, TAnswer &answer, Exchange how) override
    {
        exchangeStandard(request, answer, how);
    }
    std::unique_ptr<TVeskRecord> exchangeRecord(const VeskRequest &, int, Exchange) override { return nullptr; }
    bool exchangeDownload(const VeskRequest &, Download &, Exchange) override { return false; }
    void setTransferKey(const QByteArray &) override {}
    void markBroken(const QString &text) override
    {
        m_broken = true;
        m_errorText = text;
    }

private:
    std::deque<TAnswer> m_answers;
    QStringList m_sent;
    int m_exchanges = 0;
    int m_breakOn = 0;
    QString m_brokenText;
    bool m_broken = false;
    QString m_errorText;
};
