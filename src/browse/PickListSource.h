#pragma once

#include "browse/IndexSource.h"

#include <functional>

struct TVeskRecord;

// The index source of the record picker (the pick-list variant of vesk_serwer): the same walk,
// the display line with whatever the owner adds, and every action handed to the owner as
// ("!" or "*", the record number in display form, key) or ("L", the action, key).
class PickListSource : public vesk_serwer
{
public:
    using OwnerCallback = std::function<void(const QString &kind, const QString &text, const QString &key)>;
    using ExtraText = std::function<QString(const TVeskRecord &entry)>;
    using CheckHook = std::function<bool(const QString &key, const QString &action)>;

    PickListSource(vesk_files &catalogue, vesk_order cursor, OwnerCallback owner, ExtraText extraText = {},
                   CheckHook checkHook = {});

    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;
    bool is_checked(const QString &key, const QString &action) override;

    // Another entry of the same record: forwards from the key, else backwards.
    std::optional<QString> otherEntryOfSameRecord(const QString &key);
    bool entryExists(const QString &key) { return cursor().go_to_key(key); }

private:
    OwnerCallback m_owner;
    ExtraText m_extraText;
    CheckHook m_checkHook;
};
