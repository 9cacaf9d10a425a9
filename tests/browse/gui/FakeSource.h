/*
 * Stands in for an LMserwer over a vector of keys built at construction, so browser tests can walk
 * it with first, last, next and previous, read lines, and then inspect what was recorded. Each
 * call to first, last, next or previous adds one to steps, so a test can count how far a walk
 * went; lines, action and is_checked do not count. Actions are appended to the actions vector in
 * call order, and is_checked defers to the checked callback when one is set.
 */
#pragma once

#include "browse/LMserwer.h"

#include <functional>
#include <vector>

// An index in memory: keys "k001", "k002", … with lines the test chooses; it remembers the actions
// it was given and counts every step asked of it.
class FakeSource : public LMserwer
{
public:
    explicit FakeSource(int count, std::function<QStringList(const QString &key)> linesOf = {})
        : m_linesOf(std::move(linesOf))
    {
        // Keys are zero-padded to three digits: a count of 12 gives k001 to k012, and a count of
        // zero or less leaves keys empty, so first and last return nullopt.
        for (int i = 1; i <= count; ++i)
            keys.push_back(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')));
    }

    std::optional<QString> first() override
    {
        ++steps;
        return keys.empty() ? std::nullopt : std::optional<QString>(keys.front());
    }
    std::optional<QString> last() override
    {
        ++steps;
        return keys.empty() ? std::nullopt : std::optional<QString>(keys.back());
    }
    std::optional<QString> next(const QString &key) override { return step(key, +1); }
    std::optional<QString> previous(const QString &key) override { return step(key, -1); }
    std::optional<QStringList> lines(const QString &key) override
    {
        if (index(key) < 0)
            return std::nullopt;
        // Unknown keys return nullopt before the callback is reached; without a callback each
        // known key gets one line, the prefix followed by the key, e.g. "Wpis k002".
        return m_linesOf ? m_linesOf(key) : QStringList{QStringLiteral("Wpis ") + key};
    }
    void action(const QString &key, const QString &action) override { actions.push_back({key, action}); }
    bool is_checked(const QString &key, const QString &action) override
    {
        // An empty callback answers false for every key and action.
        return checked && checked(key, action);
    }

    std::vector<QString> keys;
    std::vector<std::pair<QString, QString>> actions;
    std::function<bool(const QString &, const QString &)> checked;
    int steps = 0;

private:
    int index(const QString &key) const
    {
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                return int(i);
        return -1;
    }
    std::optional<QString> step(const QString &key, int by)
    {
        ++steps;
        const int i = index(key);
        // An unknown key or a step past either end returns nullopt, yet steps was already counted:
        // next of the last key adds one and returns nothing.
        if (i < 0 || i + by < 0 || i + by >= int(keys.size()))
            return std::nullopt;
        return keys[std::size_t(i + by)];
    }

    std::function<QStringList(const QString &)> m_linesOf;
};
