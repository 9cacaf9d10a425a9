/*
 * Keeps a bounded undo/redo list of pictures: push drops the undone states and trims the oldest,
 * and undo and redo move the current index and return its picture.
 */
#include "records/filesgui/ImageHistory.h"

void ImageHistory::push(const QImage &image)
{
    while (int(m_states.size()) > m_current + 1)
        m_states.pop_back();
    m_states.push_back(image);
    while (int(m_states.size()) > m_capacity)
        m_states.pop_front();
    m_current = int(m_states.size()) - 1;
}

QImage ImageHistory::undo()
{
    if (canUndo())
        --m_current;
    return current();
}

QImage ImageHistory::redo()
{
    if (canRedo())
        ++m_current;
    return current();
}
