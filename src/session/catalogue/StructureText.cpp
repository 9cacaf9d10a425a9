/*
 * Reads elements out of brace-tagged text one at a time. The constructor checks brace balance
 * once. takeOut then walks only the top-level elements, using elementEnd to skip each one whole,
 * and removes the first whose name matches. takeList repeats take.
 */
#include "session/catalogue/StructureText.h"

namespace {

// The index just past the brace that closes the element opening at `open`, skipping whole inner
// brace groups; -1 when it never closes.
qsizetype elementEnd(const QString &text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == u'{')
            ++depth;
        else if (text[i] == u'}' && --depth == 0)
            return i + 1;
    }
    return -1;
}

bool balanced(const QString &text)
{
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'{')
            ++depth;
        else if (c == u'}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

} // namespace

StructureText::StructureText(QString text) : m_text(std::move(text)), m_wellFormed(balanced(m_text))
{
}

std::optional<QString> StructureText::takeOut(const QString &name)
{
    if (!m_wellFormed)
        return std::nullopt;
    qsizetype position = 0;
    while ((position = m_text.indexOf(u'{', position)) >= 0) {
        const qsizetype end = elementEnd(m_text, position);
        if (end < 0)
            return std::nullopt;
        // Here end is one past the closing brace, so content excludes both braces: "{a=1}" at 0
        // gives end 5 and content "a=1". The name stops at the first "=".
        const QString content = m_text.mid(position + 1, end - position - 2);
        const qsizetype equals = content.indexOf(u'=');
        const QString elementName = equals < 0 ? content : content.left(equals);
        if (elementName == name) {
            m_text.remove(position, end - position);
            return equals < 0 ? QString() : content.mid(equals + 1);
        }
        position = end;
    }
    return std::nullopt;
}

QStringList StructureText::takeList(const QString &name)
{
    QStringList values;
    // A missing element also comes back empty, so it ends the list as well.
    for (QString value = take(name); !value.isEmpty(); value = take(name))
        values << value;
    return values;
}
