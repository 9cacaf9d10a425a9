#pragma once

#include <QString>

#include <set>

// The records the cataloguer marked in the result list of the Z39.50 window, so that "Pobierz",
// "Konwertuj" and "Zapisz zaznaczone" take several at once. Each result cell carries a link that
// marks it or takes its mark away; a marked cell has a background of its own. The ids are the
// sources' own (a hit position, an index into the hits).
class ResultMarks
{
public:
    // The action of the cell's link.
    static QString action() { return QStringLiteral("zaznacz"); }
    // The link as the cell shows it: "☐ zaznacz", or "☑ zaznaczony" with the marked background.
    static QString cellMarkup(bool marked);

    // Marks an unmarked id and unmarks a marked one; gives whether it is marked now.
    bool toggle(int id);
    void set(int id, bool marked);
    bool isMarked(int id) const { return m_ids.count(id) > 0; }
    void clear() { m_ids.clear(); }
    int count() const { return int(m_ids.size()); }
    const std::set<int> &ids() const { return m_ids; }

private:
    std::set<int> m_ids;
};
