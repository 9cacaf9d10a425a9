/*
 * Adapts one vesk_order index cursor to the LMserwer browsing calls for authority headings. Every
 * navigation call moves that one cursor and reports the key it lands on, or none when it has no
 * current entry. The line look-ups first move the cursor to the key, so each call leaves the
 * cursor at that entry. Callers must not count on a position surviving between calls. The static
 * helpers build the two kinds of cursor and choose which entry line is drawn and which holds the
 * bare heading.
 */
#include "browse/authority/KHWserwer.h"

#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"

KHWserwer::KHWserwer(vesk_order cursor, Owner owner) : m_cursor(std::move(cursor)), m_owner(std::move(owner))
{
}

vesk_order KHWserwer::simpleSearchCursor(TVeskClient *client, DatabaseType type, const QString &letter, qint32 selector)
{
    vesk_order cursor;
    cursor.label = QStringLiteral("Szukaj");
    cursor.indexName = QStringLiteral("KHW");
    cursor.client = client;
    // For example, letter "A" gives index 9 with restriction "A " on a Vesk1 catalogue, and index
    // 22 with "A" on any other.
    const bool firstGeneration = type == DatabaseType::Vesk1;
    cursor.indexCode = firstGeneration ? 9 : 22;
    cursor.restriction = firstGeneration ? letter + u' ' : letter;
    cursor.mode = 2;
    cursor.selector = selector;
    return cursor;
}

vesk_order KHWserwer::authorityFileCursor(TVeskClient *client, const vesk_KHW_index &index, qint32 selector)
{
    vesk_order cursor;
    cursor.label = index.name;
    cursor.indexName = QStringLiteral("KHW");
    cursor.client = client;
    cursor.indexCode = quint8(index.indexCode);
    cursor.mode = index.mode;
    cursor.restriction = index.restriction;
    cursor.selector = selector;
    return cursor;
}

qint32 KHWserwer::headingFormat(const vesk_files &catalogue)
{
    // A format named "KHW" wins; the look-up by type is used only when no format carries that
    // name.
    for (const vesk_format &format : catalogue.description().formats)
        if (format.name == QLatin1String("KHW"))
            return format.id;
    return catalogue.formatIdByType(QStringLiteral("KHW"));
}

int KHWserwer::displayLineOf(int indexCode)
{
    switch (indexCode) {
    case 9: return 4;
    case 40: case 51: return 3;
    default: return 5; // 22, the heading lists of later servers
    }
}

int KHWserwer::fallbackLineOf(int indexCode)
{
    return displayLineOf(indexCode) - 1;
}

std::optional<QString> KHWserwer::currentKey() const
{
    // With an empty list, or after moving past either end, there is no current entry, so this
    // answers none rather than a stale key.
    if (!m_cursor.hasCurrent())
        return std::nullopt;
    return m_cursor.currentKey();
}

std::optional<QString> KHWserwer::first()
{
    m_cursor.go_first();
    return currentKey();
}

std::optional<QString> KHWserwer::last()
{
    m_cursor.go_last();
    return currentKey();
}

std::optional<QString> KHWserwer::next(const QString &key)
{
    // The cursor is placed on the key again because other calls may have moved it since the key
    // was handed out; an unknown key gives none.
    if (!m_cursor.go_to_key(key))
        return std::nullopt;
    m_cursor.go_next();
    return currentKey();
}

std::optional<QString> KHWserwer::previous(const QString &key)
{
    if (!m_cursor.go_to_key(key))
        return std::nullopt;
    m_cursor.go_previous();
    return currentKey();
}

std::optional<QString> KHWserwer::go_from(const QString &text)
{
    m_cursor.go_from(text);
    return currentKey();
}

QString KHWserwer::lineOfEntry(const QString &key, int number)
{
    if (!m_cursor.go_to_key(key))
        return {};
    const TVeskRecord &entry = *m_cursor.currentEntry;
    return number >= 1 && number <= entry.count ? entry.line(number) : QString();
}

QString KHWserwer::displayLine(const QString &key)
{
    return lineOfEntry(key, displayLineOf(m_cursor.indexCode));
}

QString KHWserwer::fallbackHeading(const QString &key)
{
    return lineOfEntry(key, fallbackLineOf(m_cursor.indexCode));
}

std::optional<QStringList> KHWserwer::lines(const QString &key)
{
    if (!m_cursor.go_to_key(key))
        return std::nullopt;
    // The key is checked here because splitting an empty display line would still give one empty
    // line instead of none. Each CR in the display line starts a new drawn line.
    return displayLine(key).split(u'\r');
}

void KHWserwer::action(const QString &key, const QString &action)
{
    // With no owner, every action is dropped.
    if (m_owner)
        m_owner(key, action);
}
