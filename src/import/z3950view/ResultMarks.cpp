#include "import/z3950view/ResultMarks.h"

namespace {

constexpr QChar kEsc(0x1B);
constexpr QChar kSub(0x1A);

} // namespace

QString ResultMarks::cellMarkup(bool marked)
{
    // A pale yellow (the colour is 0x00BBGGRR), which stays light when the cell is the selected one
    // and loses its red.
    const QString background = marked ? kEsc + QStringLiteral("R$B0FFFF") + kSub : QString();
    return QStringLiteral("  ") + kEsc + u'L' + action() + QStringLiteral("||")
           + (marked ? QStringLiteral("☑ zaznaczony") : QStringLiteral("☐ zaznacz")) + kSub + background;
}

bool ResultMarks::toggle(int id)
{
    if (m_ids.erase(id) > 0)
        return false;
    m_ids.insert(id);
    return true;
}

void ResultMarks::set(int id, bool marked)
{
    if (marked)
        m_ids.insert(id);
    else
        m_ids.erase(id);
}
