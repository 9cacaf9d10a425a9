/*
 * Keeps the visited keys newest first. Because visit removes any earlier copy before prepending,
 * each key appears only once.
 */
#include "app/katalog/rules/GoToHistory.h"

void GoToHistory::visit(const QString &key)
{
    if (key.isEmpty())
        return;
    m_keys.removeAll(key);
    m_keys.prepend(key);
}

bool GoToHistory::forget(const std::function<bool(const QString &key)> &gone)
{
    return m_keys.removeIf(gone) > 0;
}
