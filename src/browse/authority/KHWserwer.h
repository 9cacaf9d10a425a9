#pragma once

#include "browse/LMserwer.h"

#include "session/catalogue/DescriptionTypes.h"
#include "session/catalogue/RecordNumbers.h"

#include <functional>

class vesk_files;

// The source behind both authority windows: one index cursor whose entries are headings. The
// simple search walks the heading list of one authority letter; the authority-file window walks
// one index of an authority file. Each entry has a display line (drawn in the cell, and carrying
// the named values of the entry) and a fallback heading line (the heading itself, for entries
// that carry no values).
class KHWserwer : public LMserwer
{
public:
    // Hears the actions of the entries: "!" selected, "*" double-clicked, else a link's action.
    using Owner = std::function<void(const QString &key, const QString &action)>;

    explicit KHWserwer(vesk_order cursor, Owner owner = {});

    // The cursor of the simple search over the headings of an authority letter: index 22 with
    // the letter as restriction, or on first-generation catalogues index 9 with the letter and a
    // blank; mode 2.
    static vesk_order simpleSearchCursor(TVeskClient *client, DatabaseType type, const QString &letter, qint32 selector);
    // The cursor over one index of an authority file (its code, mode and restriction).
    static vesk_order authorityFileCursor(TVeskClient *client, const vesk_KHW_index &index, qint32 selector);
    // The selector of both: the number of the catalogue's format "KHW" (by name, else by type).
    static qint32 headingFormat(const vesk_files &catalogue);

    // Which line of an entry of this index code is drawn, and which holds the bare heading.
    static int displayLineOf(int indexCode);
    static int fallbackLineOf(int indexCode);

    std::optional<QString> first() override;
    std::optional<QString> last() override;
    std::optional<QString> next(const QString &key) override;
    std::optional<QString> previous(const QString &key) override;
    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;

    // The first entry at or after the text (none when nothing follows it).
    std::optional<QString> go_from(const QString &text);
    // The entry's display line and fallback heading line; empty for an unknown key.
    QString displayLine(const QString &key);
    QString fallbackHeading(const QString &key);

    const vesk_order &cursor() const { return m_cursor; }

private:
    std::optional<QString> currentKey() const;
    QString lineOfEntry(const QString &key, int number);

    vesk_order m_cursor;
    Owner m_owner;
};
