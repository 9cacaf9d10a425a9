#include "browse/links/TreeRowLines.h"

namespace TreeRowLines {

std::vector<TreeRow> parse(const QStringList &lines)
{
    std::vector<TreeRow> rows;
    // The rows whose levels are open, innermost last; the top level has none.
    std::vector<int> open;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        if (line == QStringLiteral("/")) {
            // A "/" at the top level has no level to close.
            if (!open.empty())
                open.pop_back();
            continue;
        }
        const QChar mark = line.front();
        if (mark != u'+' && mark != u'-')
            continue;
        const QString text = line.mid(1);
        const qsizetype bar = text.indexOf(u'|');
        TreeRow row;
        row.caption = bar < 0 ? text : text.left(bar);
        row.value = bar < 0 ? QString() : text.mid(bar + 1);
        row.parent = open.empty() ? -1 : open.back();
        row.depth = int(open.size());
        rows.push_back(row);
        if (mark == u'+')
            open.push_back(int(rows.size()) - 1);
    }
    return rows;
}

} // namespace TreeRowLines
