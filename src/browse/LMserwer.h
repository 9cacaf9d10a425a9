#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The data source behind every browser: it hands out the keys of entries one step at a time and
// the display lines of one entry, and hears what the user did with an entry. A key of none ends a
// walk. Seven operations in this order, as every browser and source of the program knows them.
class LMserwer
{
public:
    virtual ~LMserwer() = default;

    virtual std::optional<QString> first() = 0;
    virtual std::optional<QString> last() = 0;
    // None at the end, or when the key is unknown.
    virtual std::optional<QString> next(const QString &key) = 0;
    virtual std::optional<QString> previous(const QString &key) = 0;
    // The display lines of the entry (in the cell markup); none for an unknown key.
    virtual std::optional<QStringList> lines(const QString &key) = 0;
    // "!": the cell was selected; "*": double-clicked; else the action of a link, picture or
    // check mark in the cell.
    virtual void action(const QString &key, const QString &action) = 0;
    // Whether the check mark with this action is shown in the entry's cell.
    virtual bool is_checked(const QString &key, const QString &action)
    {
        Q_UNUSED(key);
        Q_UNUSED(action);
        return false;
    }
    // The entry standing where a key that is gone stood (its record deleted): the one after that
    // place, else the one before it; none when the source cannot place keys it no longer has.
    virtual std::optional<QString> nearest(const QString &key)
    {
        Q_UNUSED(key);
        return std::nullopt;
    }
};
