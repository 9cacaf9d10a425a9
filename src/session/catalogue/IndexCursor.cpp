/*
 * Implements the index cursor's moves as calls on its TVeskClient, together with the dotted
 * ordering used for index 21. go_first, go_last and go_from record the selector they fetched with.
 * go_to_key, go_near and go_to_record go through take, which replaces the current entry only when
 * the server returned one. go_next and go_previous replace it with whatever comes back, even
 * nothing. go_to_record turns typed text into a server lookup whose form depends on the index
 * code.
 */
#include "session/catalogue/DescriptionTypes.h"

#include "net/TVeskClient.h"

namespace {

QString lineOf(const TVeskRecord &entry, int number)
{
    // Lines past the entry's count read as empty instead of being asked of the record.
    return number <= entry.count ? entry.line(number) : QString();
}

// Characters from..to (1-based, inclusive) of a text; shorter when the text is.
QString characters(const QString &text, int from, int to)
{
    // For example, characters("w1234567890", 2, 11) gives "1234567890".
    return text.mid(from - 1, to - from + 1);
}

// Leading "0"s turned into blanks.
QString zerosToBlanks(QString text)
{
    // Only the leading run changes: "0050" becomes "  50", and "0000" becomes four blanks.
    for (qsizetype i = 0; i < text.size() && text[i] == u'0'; ++i)
        text[i] = u' ';
    return text;
}

} // namespace

int DottedOrder(const QString &a, const QString &b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    // The first parts compare as text, the rest as numbers: for "A.10" against "A.9", the first
    // parts are equal, then 10 > 9 gives 1, where plain text order would put "A.10" first.
    if (const int first = left.first().compare(right.first()); first != 0)
        return first;
    // Only as many parts as a has are compared, so "A.1" against "A.1.5" gives 0, while "A.1.5"
    // against "A.1" gives 1.
    for (qsizetype i = 1; i < left.size(); ++i) {
        // toLongLong gives 0 for a part that is not a number, e.g. "x".
        const qint64 l = left[i].toLongLong();
        const qint64 r = i < right.size() ? right[i].toLongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool vesk_order::take(std::unique_ptr<TVeskRecord> entry)
{
    if (!entry)
        return false;
    currentEntry = std::move(entry);
    // The selector is recorded so that go_to_key can later tell whether the kept entry was fetched
    // under the current selector.
    fetchedSelector = selector;
    return true;
}

std::unique_ptr<TVeskRecord> vesk_order::first(const QString &text, qint32 withMode, qint32 withSelector) const
{
    return client->GetFirstEntry(indexCode, withSelector, withMode, text);
}

std::unique_ptr<TVeskRecord> vesk_order::get(const QString &key, qint32 withMode) const
{
    return client->GetEntry(indexCode, selector, withMode, key);
}

QString vesk_order::currentKey() const
{
    return currentEntry ? currentEntry->line(1) : QString();
}

bool vesk_order::go_first()
{
    if (!client)
        return false;
    fetchedSelector = selector;
    currentEntry = client->GetFirstEntry(indexCode, selector, mode, restriction);
    return hasCurrent();
}

bool vesk_order::go_last()
{
    if (!client)
        return false;
    fetchedSelector = selector;
    currentEntry = client->GetLastEntry(indexCode, selector, mode, restriction);
    return hasCurrent();
}

bool vesk_order::go_next()
{
    if (!client || !currentEntry)
        return false;
    // The move starts from the current key; past the end, currentEntry becomes empty, and further
    // go_next calls return false until the cursor is placed again.
    currentEntry = client->GetNextEntry(indexCode, selector, mode, currentKey(), restriction);
    return hasCurrent();
}

bool vesk_order::go_previous()
{
    if (!client || !currentEntry)
        return false;
    currentEntry = client->GetPrevEntry(indexCode, selector, mode, currentKey(), restriction);
    return hasCurrent();
}

bool vesk_order::go_from(const QString &text)
{
    if (!client)
        return false;
    fetchedSelector = selector;
    currentEntry = client->GetFirstEntry(indexCode, selector, mode, restriction, text);
    return hasCurrent();
}

bool vesk_order::go_to_key(const QString &key)
{
    if (!client || key.isEmpty())
        return false;
    // The server round trip is skipped only when both the key and the selector match the entry
    // already held.
    if (currentEntry && currentKey() == key && fetchedSelector == selector)
        return true;
    return take(get(key, mode));
}

bool vesk_order::go_near(const QString &key)
{
    if (!client || key.isEmpty())
        return false;
    // The entry after the key is preferred; the one before is asked for only when there is none
    // after.
    if (take(client->GetNextEntry(indexCode, selector, mode, key, restriction)))
        return true;
    return take(client->GetPrevEntry(indexCode, selector, mode, key, restriction));
}

bool vesk_order::go_to_record(const QString &typed)
{
    if (!client)
        return false;
    const QString trimmed = typed.trimmed();
    switch (indexCode) {
    // These codes look the typed text up in mode 1 with selector 0, then fetch that entry's key
    // again in the cursor's own mode and selector.
    case 1: case 2: case 3: case 5: case 6: case 7: case 13: {
        const auto found = first(typed, 1, 0);
        return found && take(get(found->line(1), mode));
    }
    case 4: {
        auto entry = first(typed, 1, selector);
        while (entry && lineOf(*entry, 3) != restriction)
            entry = client->GetNextEntry(indexCode, selector, 1, entry->line(1), typed);
        return take(std::move(entry));
    }
    case 21: {
        const QString text = typed + u'X' + restriction;
        // Servers whose parameters start with "VESK3" take the first mode-4 entry at once; the
        // others are searched below.
        if (client->serverParameters().startsWith(QStringLiteral("VESK3")))
            return take(first(text, 4, selector));
        auto best = first(text, 4, 0);
        if (!best)
            return false;
        std::unique_ptr<TVeskRecord> entry = client->GetNextEntry(indexCode, 0, 4, best->line(1), text);
        for (int looked = 0; looked < 11 && entry; ++looked) {
            const QString key = entry->line(1);
            if (DottedOrder(lineOf(*entry, 4), lineOf(*best, 4)) < 0)
                best = std::move(entry);
            entry = client->GetNextEntry(indexCode, 0, 4, key, text);
        }
        return take(get(best->line(1), 4));
    }
    case 40: {
        if (!typed.startsWith(u'd'))
            return false;
        // Characters 2 to 5 of the trimmed text, with blanks turned to zeros and padded on the
        // left to four digits: "d7" gives "0007".
        QString t = characters(trimmed, 2, 5);
        t.replace(u' ', u'0');
        return take(first(t.rightJustified(4, u'0'), 2, selector));
    }
    case 41: {
        if (!trimmed.startsWith(u'w'))
            return false;
        auto entry = get(characters(trimmed, 2, 11), mode);
        if (!entry || lineOf(*entry, 3).left(1) != restriction)
            return false;
        return take(std::move(entry));
    }
    case 42: {
        if (!trimmed.startsWith(u'w') || mode != 5)
            return false;
        const auto record = client->GetEntry(41, 0, 1, characters(trimmed, 2, 11));
        if (!record)
            return false;
        const QString s = lineOf(*record, 3);
        return take(first(restriction + characters(s, 1, 1) + characters(s, 6, 9) + characters(s, 2, 5), mode, selector));
    }
    case 50: {
        if (!trimmed.startsWith(u'c'))
            return false;
        // For example, "c00120045" gives "  12" followed by "  45", that is "  12  45".
        const QString t = zerosToBlanks(characters(trimmed, 2, 5)) + zerosToBlanks(characters(trimmed, 6, 10));
        return take(first(t, 2, selector));
    }
    case 51:
        if (!trimmed.startsWith(u'z'))
            return false;
        return take(get(trimmed.mid(1), mode));
    case 52:
        if (!trimmed.startsWith(u'r') && !trimmed.startsWith(u'p'))
            return false;
        return take(first(trimmed.mid(1), 1, selector));
    case 80: {
        const auto found = first(typed, 1, 0);
        if (!found)
            return false;
        const QString owner = lineOf(*found, 4) + lineOf(*found, 2);
        if (owner.left(restriction.size()) != restriction)
            return false;
        return take(get(found->line(1), mode));
    }
    case 99:
        return take(first(typed, mode, selector));
    default:
        return false;
    }
}
