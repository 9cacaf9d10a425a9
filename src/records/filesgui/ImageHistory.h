#pragma once

#include <QImage>

#include <deque>

// The last states of the scanned picture, for "Cofnij" and "Ponów": each new state (a scan, a cut)
// drops the states that were undone, and only the last `capacity` states are kept.
class ImageHistory
{
public:
    explicit ImageHistory(int capacity = 10) : m_capacity(capacity) {}

    void push(const QImage &image);
    bool canUndo() const { return m_current > 0; }
    bool canRedo() const { return m_current + 1 < int(m_states.size()); }
    // The state before (after) the current one, which becomes current.
    QImage undo();
    QImage redo();
    QImage current() const { return m_states.empty() ? QImage() : m_states[std::size_t(m_current)]; }
    int size() const { return int(m_states.size()); }

private:
    int m_capacity;
    std::deque<QImage> m_states;
    int m_current = -1;
};
