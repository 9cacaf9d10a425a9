#pragma once

#include "session/catalogue/DescriptionTypes.h"

#include <QList>
#include <QString>

#include <optional>

// The "Widok" menu: the display formats a user may choose for the index tabs, and which one is
// current. Only formats of type "prezentacja" are shown here; those of type "drzewo" draw the
// links window's tree and are handed to it; other types serve other parts of the program.
class ViewMenu
{
public:
    struct Item {
        QString caption; // the format's name
        qint16 formatId = 0;
    };

    // The first format becomes current, unless a caption is remembered from before a login change
    // and a format of that caption still exists.
    static ViewMenu build(const QList<vesk_format> &formats, const std::optional<QString> &rememberedCaption = {});

    const QList<Item> &items() const { return m_items; }
    const QList<vesk_format> &linkFormats() const { return m_linkFormats; }

    // The checked item, or -1 when the catalogue has no display format.
    int current() const { return m_current; }
    // The format id the index cursors get as their selector (vesk_files::setSelector), when there
    // is a current format.
    std::optional<qint16> currentFormatId() const;
    // What to remember across a rebuild after a login change; empty when there is no current format.
    QString currentCaption() const;
    // The user chose an item; an index out of range changes nothing.
    void select(int item);

private:
    QList<Item> m_items;
    QList<vesk_format> m_linkFormats;
    int m_current = -1;
};
