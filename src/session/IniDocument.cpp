/*
 * Keeps an INI file as its raw lines and rebuilds from them an index of sections, parts and first
 * key occurrences. reindex runs after every change, so the line numbers in the index match m_lines
 * again. fromText splits the text into lines, remembering whether it used CRLF and whether it
 * ended with a line end, and toText joins the lines back the same way. Lookups go through folded
 * section and key names. setValue, removeKey and removeSection edit m_lines directly and then
 * reindex.
 */
#include "session/IniDocument.h"

#include <algorithm>

namespace {

bool isHeader(const QString &trimmed)
{
    return trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';'));
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

IniDocument IniDocument::fromText(const QString &text)
{
    IniDocument document;
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    // Only the first line end decides: when it is "\r\n", every line is written back with "\r\n".
    // The check firstBreak > 0 keeps the index from going below zero.
    if (firstBreak > 0 && text[firstBreak - 1] == QLatin1Char('\r'))
        document.m_lineEnd = QStringLiteral("\r\n");
    // Empty text stays with no lines, and toText then gives empty text whatever m_endsWithLineEnd
    // holds.
    if (!text.isEmpty()) {
        document.m_lines = text.split(QLatin1Char('\n'));
        document.m_endsWithLineEnd = text.endsWith(QLatin1Char('\n'));
        // Example: "a\nb\n" splits into "a", "b" and "", and the trailing empty piece is dropped
        // so that it does not become a blank line.
        if (document.m_endsWithLineEnd)
            document.m_lines.removeLast();
        for (QString &line : document.m_lines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
    }
    document.reindex();
    return document;
}

QString IniDocument::toText() const
{
    QString text = m_lines.join(m_lineEnd);
    if (m_endsWithLineEnd && !m_lines.isEmpty())
        text += m_lineEnd;
    return text;
}

void IniDocument::reindex()
{
    m_parts.clear();
    m_sections.clear();
    m_sectionNames.clear();
    Section *section = nullptr;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines[i].trimmed();
        if (isHeader(trimmed)) {
            const QString name = trimmed.mid(1, trimmed.size() - 2);
            // A repeated header lands in the same Section and only adds a part. sectionNames
            // records only the name's first spelling.
            section = &m_sections[folded(name)];
            if (section->parts.empty())
                m_sectionNames.append(name);
            section->parts.push_back(static_cast<int>(m_parts.size()));
            m_parts.push_back(Part{i, i, {}});
            continue;
        }
        if (!section)
            continue; // before the first section
        // m_parts.back() is the current header's part, since each header pushes exactly one.
        Part &part = m_parts.back();
        // Comments count as content here, so a key added by setValue goes after a section's
        // trailing comment but before its trailing blank lines.
        if (!trimmed.isEmpty())
            part.lastContentLine = i;
        if (trimmed.isEmpty() || isComment(trimmed))
            continue;
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // equals < 1 also drops a line such as "=x", whose key would be empty.
        if (equals < 1)
            continue; // no key on this line
        const QString key = trimmed.left(equals).trimmed();
        const QString foldedKey = folded(key);
        // Only the first occurrence goes into firstEntry. Later ones stay in the part's entries,
        // for entries() and removeKey.
        if (!section->firstEntry.contains(foldedKey))
            section->firstEntry.insert(foldedKey, {static_cast<int>(m_parts.size()) - 1, static_cast<int>(part.entries.size())});
        part.entries.push_back(Entry{key, trimmed.mid(equals + 1).trimmed(), i});
    }
}

const IniDocument::Section *IniDocument::findSection(const QString &section) const
{
    const auto found = m_sections.constFind(folded(section));
    return found == m_sections.cend() ? nullptr : &found.value();
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (!found)
        return std::nullopt;
    const auto entry = found->firstEntry.constFind(folded(key));
    if (entry == found->firstEntry.cend())
        return std::nullopt;
    return m_parts[entry->first].entries[entry->second].value;
}

QList<TIniEntry> IniDocument::entries(const QString &section) const
{
    QList<TIniEntry> result;
    if (const Section *found = findSection(section))
        for (const int part : found->parts)
            for (const Entry &entry : m_parts[part].entries)
                result.append(TIniEntry{entry.key, entry.value});
    return result;
}

bool IniDocument::isWritableSection(const QString &section)
{
    return !hasLineBreak(section);
}

bool IniDocument::isWritableKey(const QString &key)
{
    // Whatever is written must read back as the same key: no blanks around it (they would be
    // trimmed away), no "=" (the value would begin there), and nothing that would make the line
    // a header or a comment.
    return !key.isEmpty() && key == key.trimmed() && !key.contains(QLatin1Char('=')) && !hasLineBreak(key)
        && !key.startsWith(QLatin1Char('[')) && !isComment(key);
}

bool IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    if (!isWritableSection(section) || !isWritableKey(key))
        return false;
    QString oneLine = value;
    // Example: "a\r\nb" becomes "a  b", with two blanks.
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));

    if (const Section *found = findSection(section)) {
        const auto entry = found->firstEntry.constFind(folded(key));
        if (entry != found->firstEntry.cend()) {
            const Entry &existing = m_parts[entry->first].entries[entry->second];
            // The file's own spelling of the key stays.
            m_lines[existing.line] = existing.key + QLatin1Char('=') + oneLine;
        } else {
            const Part &first = m_parts[found->parts.front()];
            // The new line goes after the first part's last non-empty line, so blank lines before
            // the next header stay below the new key.
            m_lines.insert(first.lastContentLine + 1, key + QLatin1Char('=') + oneLine);
        }
    } else {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString()); // a blank line between sections, as editors write them
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(key + QLatin1Char('=') + oneLine);
    }
    // Lines after the change have moved, so the index is rebuilt before any later call relies on
    // it.
    reindex();
    return true;
}

bool IniDocument::removeKey(const QString &section, const QString &key)
{
    const Section *found = findSection(section);
    if (!found)
        return false;
    const QString foldedKey = folded(key);
    std::vector<int> lines;
    for (const int part : found->parts)
        for (const Entry &entry : m_parts[part].entries)
            if (folded(entry.key) == foldedKey)
                lines.push_back(entry.line);
    if (lines.empty())
        return false;
    // Lines are removed from the highest number down, so the numbers still to be removed stay
    // valid.
    std::sort(lines.rbegin(), lines.rend());
    for (const int line : lines)
        m_lines.removeAt(line);
    reindex();
    return true;
}

bool IniDocument::removeSection(const QString &section)
{
    const Section *found = findSection(section);
    if (!found)
        return false;
    // Parts in reverse file order, so that earlier line numbers stay valid while removing.
    std::vector<int> parts = found->parts;
    std::sort(parts.rbegin(), parts.rend());
    for (const int part : parts) {
        const int begin = m_parts[part].headerLine;
        // A part runs to the next part's header, whatever section it belongs to, or to the end of
        // the file. Blank lines and comments before that header are removed with it.
        const int end = part + 1 < static_cast<int>(m_parts.size()) ? m_parts[part + 1].headerLine : static_cast<int>(m_lines.size());
        m_lines.remove(begin, end - begin);
    }
    reindex();
    return true;
}
