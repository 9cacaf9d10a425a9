#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The list of the "Idź do" field: the record keys visited, the most recent first. A key visited
// again moves to the top rather than standing twice. It is emptied when another catalogue opens.
class GoToHistory
{
public:
    // An empty key is no visit.
    void visit(const QString &key);
    void clear() { m_keys.clear(); }
    // Drops the keys of records that are gone (deleted), so that the field no longer offers or
    // completes to them; true when any went.
    bool forget(const std::function<bool(const QString &key)> &gone);

    const QStringList &keys() const { return m_keys; }
    bool isEmpty() const { return m_keys.isEmpty(); }
    // The key visited last, or empty.
    QString top() const { return m_keys.isEmpty() ? QString() : m_keys.front(); }

private:
    QStringList m_keys;
};
