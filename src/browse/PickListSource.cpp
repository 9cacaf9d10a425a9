/*
 * Reuses vesk_serwer's walk with no host and no local collection, replacing display lines, actions
 * and check marks with the owner's callbacks.
 */
#include "browse/PickListSource.h"

#include "browse/DisplayMarkup.h"

#include "net/Answers.h"

PickListSource::PickListSource(vesk_files &catalogue, vesk_order cursor, OwnerCallback owner, ExtraText extraText,
                               CheckHook checkHook)
    : vesk_serwer(catalogue, std::move(cursor)), m_owner(std::move(owner)), m_extraText(std::move(extraText)),
      m_checkHook(std::move(checkHook))
{
}

std::optional<QStringList> PickListSource::lines(const QString &key)
{
    if (!cursor().go_to_key(key))
        return std::nullopt;
    const TVeskRecord &entry = *cursor().currentEntry;
    const int displayLine = DisplayMarkup::displayLineOf(entry.number);
    // Unlike vesk_serwer::lines, no collection check mark is added; the extra text is appended
    // before splitting, so it may carry "\r" line breaks.
    QString text = displayLine > 0 && displayLine <= entry.count ? entry.line(displayLine) : QString();
    if (m_extraText)
        text += m_extraText(entry);
    return text.split(u'\r');
}

void PickListSource::action(const QString &key, const QString &action)
{
    if (!m_owner)
        return;
    if (action == QStringLiteral("!") || action == QStringLiteral("*")) {
        const std::optional<EntryRecord> record = recordOf(key);
        // Selecting or double-clicking an entry with no record, or an unknown key, never reaches
        // the owner.
        if (record && record->number > 0)
            m_owner(action, record->displayNumber, key);
        return;
    }
    m_owner(QStringLiteral("L"), action, key);
}

bool PickListSource::is_checked(const QString &key, const QString &action)
{
    return m_checkHook ? m_checkHook(key, action) : false;
}

std::optional<QString> PickListSource::otherEntryOfSameRecord(const QString &key)
{
    const std::optional<EntryRecord> record = recordOf(key);
    if (!record || record->number == 0)
        return std::nullopt;
    // Forwards first, then backwards, possibly over the whole index; next, previous and recordOf
    // all move the shared cursor, so it ends away from the given key.
    for (const bool forwards : {true, false}) {
        std::optional<QString> other = forwards ? next(key) : previous(key);
        while (other) {
            if (const auto candidate = recordOf(*other); candidate && candidate->number == record->number)
                return other;
            other = forwards ? next(*other) : previous(*other);
        }
    }
    return std::nullopt;
}
