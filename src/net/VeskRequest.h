#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// One request as the catalogue server receives it: the operation's label (which the HTTPS carrier
// sends along) and its items in wire order. Both carriers send exactly these items, so an
// operation is written once.
class VeskRequest
{
public:
    enum class ItemKind { Code, Integer, String };
    struct Item {
        ItemKind kind;
        qint32 number = 0; // a command code (0..255) or an int32
        QString text;
    };

    explicit VeskRequest(QString label = {}) : m_label(std::move(label)) {}

    VeskRequest &code(int value)
    {
        m_items.push_back({ItemKind::Code, value, {}});
        return *this;
    }
    VeskRequest &integer(qint32 value)
    {
        m_items.push_back({ItemKind::Integer, value, {}});
        return *this;
    }
    VeskRequest &string(const QString &value)
    {
        m_items.push_back({ItemKind::String, 0, value});
        return *this;
    }

    const QString &label() const { return m_label; }
    const std::vector<Item> &items() const { return m_items; }
    // The first command code: the connection log masks the strings of the password requests.
    int command() const { return m_items.empty() ? -1 : m_items.front().number; }

private:
    QString m_label;
    std::vector<Item> m_items;
};
