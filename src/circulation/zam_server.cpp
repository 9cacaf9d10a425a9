#include "circulation/zam_server.h"

#include "net/Answers.h"

zam_server::zam_server(vesk_order cursor, Chosen chosen) : m_cursor(std::move(cursor)), m_chosen(std::move(chosen)) {}

vesk_order zam_server::closedOrdersCursor(TVeskClient *client)
{
    vesk_order cursor;
    cursor.label = QStringLiteral("zamówienia");
    cursor.client = client;
    cursor.indexCode = 70;
    cursor.mode = 2;
    cursor.restriction = QStringLiteral("P");
    return cursor;
}

QString zam_server::textAfter(const QString &text)
{
    // Produces a key just past an order's entries. Text longer than 14 keeps 14 characters and
    // increments the 15th: "ABCDEFGHIJKLMNOP" gives "ABCDEFGHIJKLMNP". Text of 14 characters or
    // fewer gets '0' appended, so "ABC" gives "ABC0".
    if (text.size() > 14)
        return text.left(14) + QChar(text[14].unicode() + 1);
    return text + u'0';
}

std::optional<QString> zam_server::current() const
{
    if (!m_cursor.hasCurrent())
        return std::nullopt;
    return m_cursor.currentKey();
}

QString zam_server::orderText() const
{
    // Empty when there is no current entry or the entry has fewer than 7 lines.
    return m_cursor.hasCurrent() && m_cursor.currentEntry->count >= 7 ? m_cursor.currentEntry->line(7) : QString();
}

std::optional<QString> zam_server::first()
{
    if (!m_cursor.go_first())
        return std::nullopt;
    return current();
}

std::optional<QString> zam_server::last()
{
    // After reaching the last entry, the cursor moves back to the first entry of that entry's
    // order.
    if (!m_cursor.go_last())
        return std::nullopt;
    // The first entry of the last order stands for it.
    if (!m_cursor.go_from(orderText()))
        return std::nullopt;
    return current();
}

std::optional<QString> zam_server::next(const QString &key)
{
    if (!m_cursor.go_to_key(key))
        return std::nullopt;
    if (!m_cursor.go_from(textAfter(orderText())))
        return std::nullopt;
    const std::optional<QString> found = current();
    // Landing on the same key counts as having no next order, which stops the browser from
    // stepping in place.
    return found && *found != key ? found : std::nullopt;
}

std::optional<QString> zam_server::previous(const QString &key)
{
    if (!m_cursor.go_to_key(key))
        return std::nullopt;
    if (!m_cursor.go_from(orderText()))
        return std::nullopt;
    // From the order's first entry one step back reaches the entry just before it, so the key
    // returned is the last entry of the preceding order.
    if (!m_cursor.go_previous())
        return std::nullopt;
    return current();
}

std::optional<QStringList> zam_server::lines(const QString &key)
{
    if (!m_cursor.go_to_key(key))
        return std::nullopt;
    // Each cell has a single line, the order text.
    return QStringList{orderText()};
}

void zam_server::action(const QString &key, const QString &action)
{
    // Any action other than "*", or a key that cannot be reached, does nothing.
    if (action != QStringLiteral("*") || !m_cursor.go_to_key(key))
        return;
    if (m_chosen)
        m_chosen(orderText());
}
