#pragma once

#include <QString>
#include <QStringList>

// The list of the "Idź do" field: the record keys visited, the most recent first. A key visited
// again moves to the top rather than standing twice. It is emptied when another catalogue opens.
class GoToHistory
{
public:
    // An empty key is no visit.
    void visit(const QString &key);
    void clear() { m_keys.clear(); }

    const QStringList &keys() const { return m_keys; }
    bool isEmpty() const { return m_keys.isEmpty(); }
    // The key visited last, or empty.
    QString top() const { return m_keys.isEmpty() ? QString() : m_keys.front(); }

private:
    QStringList m_keys;
};
