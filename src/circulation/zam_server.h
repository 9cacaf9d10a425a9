#pragma once

#include "browse/LMserwer.h"

#include "session/catalogue/DescriptionTypes.h"

#include <functional>

// The data source of the closed-orders window: the closed-orders cursor (index 70, mode 2,
// restriction "P"), one cell per order, entries grouped by their line 7 (the order's text).
class zam_server : public LMserwer
{
public:
    // Called with the order text when an entry is chosen ("*").
    using Chosen = std::function<void(const QString &order)>;

    zam_server(vesk_order cursor, Chosen chosen);

    // The closed-orders cursor over a catalogue's client.
    static vesk_order closedOrdersCursor(TVeskClient *client);
    // The key step of next(): the order text just past every text that begins with `text`.
    static QString textAfter(const QString &text);

    std::optional<QString> first() override;
    std::optional<QString> last() override;
    std::optional<QString> next(const QString &key) override;
    std::optional<QString> previous(const QString &key) override;
    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;

    vesk_order &cursor() { return m_cursor; }

private:
    std::optional<QString> current() const;
    QString orderText() const;

    vesk_order m_cursor;
    Chosen m_chosen;
};
