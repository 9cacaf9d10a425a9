/*
 * Serves the Z39.50 window's result browser from the records the client already holds. Keys are
 * hit positions as text, plus moreKey for the entry that asks for more. m_order keeps the
 * positions in display order, and follow brings it up to fetchedCount before every walk, so
 * records fetched later appear without a restart. Cells are built by recordLines from the raw ISO
 * 2709 bytes with a converter chosen per record, and actions go out through the on... callbacks.
 */
#include "import/z3950view/Z3950ResultSource.h"

#include "import/charset/SharedConverters.h"
#include "import/charset/converter.h"
#include "import/marc/Iso2709Record.h"
#include "import/marcrecord/MarcRecord.h"
#include "import/z3950/Z3950Client.h"

#include <algorithm>

namespace {

constexpr QChar kEsc(0x1B);
constexpr QChar kSub(0x1A);

// A markup command for the browser: the body between ESC and SUB.
QString command(const QString &body) { return kEsc + body + kSub; }

// The subfields of a data field's text (after its indicators) with these codes, joined by blanks.
QString subfields(const QString &data, const QString &codes)
{
    QStringList parts;
    // The piece before the first subfield delimiter holds the indicators and is skipped. From "10"
    // 0x1F "aTitle :" 0x1F "bRest" with codes "ab", this gives "Title : Rest".
    for (const QString &piece : data.split(QChar(0x1F)).mid(1))
        if (!piece.isEmpty() && codes.contains(piece.front()))
            parts << piece.mid(1).trimmed();
    return parts.join(u' ');
}

} // namespace

QStringList Z3950ResultSource::recordLines(const QByteArray &record, const converter &source)
{
    const std::vector<Iso2709Field> fields =
        Iso2709::fields(record.constData(), record.size(), ReaderMessages{}, QStringLiteral("Za dużo pól"));
    QString title;
    QString author;
    QStringList lines;
    const QString lineBreak = command(QStringLiteral("/"));
    // The leader is the record's first 24 bytes.
    lines << QStringLiteral("LDR ") + source.to_unicode(record.left(24)) + lineBreak;
    for (const Iso2709Field &field : fields) {
        QString text = source.to_unicode(QByteArray(field.data, field.size));
        // Only the first 245 and the first 100 are used for the bold head.
        if (field.tag == QLatin1String("245") && title.isEmpty())
            title = subfields(text, QStringLiteral("ab"));
        else if (field.tag == QLatin1String("100") && author.isEmpty())
            author = subfields(text, QStringLiteral("a"));
        // Tags compare as text, so "001" to "009" are control fields without indicators.
        const bool control = field.tag < QLatin1String("010");
        if (!control && text.size() >= 2) {
            QString rest = text.mid(2);
            // Only the delimiter right after the indicators becomes a bare "$". So "10" 0x1F
            // "aTitle" 0x1F "bSub" turns into "10 $aTitle", and the replace below makes the rest "
            // $bSub".
            if (rest.startsWith(QChar(0x1F)))
                rest.replace(0, 1, u'$');
            text = text.left(2) + u' ' + rest;
        }
        text.replace(QChar(0x1F), QStringLiteral(" $"));
        lines << field.tag + u' ' + text + lineBreak;
    }
    // The title's closing punctuation before the statement of responsibility (" /", " :")
    // would stand next to the separator.
    QString head = title;
    // Example: "Title /" becomes "Title", and with author "Author" the head is "Title / Author";
    // with no author the stripped title stands alone.
    while (!head.isEmpty() && QStringLiteral("/:;=,. ").contains(head.back()))
        head.chop(1);
    if (!author.isEmpty())
        head += (head.isEmpty() ? QString() : QStringLiteral(" / ")) + author;
    // The head goes before the leader, in bold between the SB and S commands.
    lines.prepend(command(QStringLiteral("SB")) + head + command(QStringLiteral("S")) + lineBreak);
    if (!lines.isEmpty())
        lines.back().chop(lineBreak.size());
    return lines;
}

void Z3950ResultSource::addMark(QStringList &lines, const QString &mark)
{
    if (lines.isEmpty())
        return;
    QString &first = lines.front();
    const QString lineBreak = command(QStringLiteral("/"));
    // The mark goes before the first line's break, so it stays on that line.
    if (first.endsWith(lineBreak))
        first.insert(first.size() - lineBreak.size(), mark);
    else
        first += mark;
}

std::shared_ptr<const converter> Z3950ResultSource::converterFor(const QByteArray &record) const
{
    // Position 9 of the leader is read only when the record is long enough to have it. The shared
    // converter is wrapped with a deleter that does nothing, so the returned pointer never frees
    // it.
    if (m_unicodeByLeader && record.size() > 9 && record[9] == 'a')
        return std::shared_ptr<const converter>(&SharedConverters::utf8_to_windows(), [](const converter *) {});
    return m_converter ? m_converter : SharedConverters::record_source();
}

QString Z3950ResultSource::moreText(int fetched, int hits)
{
    return QStringLiteral("Pobierz następne rekordy (%1 z %2)").arg(fetched).arg(hits);
}

int Z3950ResultSource::fetchedCount() const
{
    // Capped at hitCount, so positions beyond the hits are never offered.
    return std::min(m_client.fetchedPrefix(), m_client.hitCount());
}

bool Z3950ResultSource::hasMore() const
{
    return fetchedCount() < m_client.hitCount();
}

int Z3950ResultSource::positionOf(const QString &key) const
{
    bool ok = false;
    const int position = key.toInt(&ok);
    // Keys outside 1..fetchedCount give 0, and so does moreKey, which is not a number.
    return ok && position >= 1 && position <= fetchedCount() ? position : 0;
}

void Z3950ResultSource::restart()
{
    m_order.clear();
    m_marks.clear();
}

TargetRecord Z3950ResultSource::targetRecord(int position) const
{
    return targetRecordOf(m_client, position);
}

void Z3950ResultSource::follow()
{
    const int fetched = fetchedCount();
    // Nothing new has been fetched, so the order stays as it is.
    if (int(m_order.size()) == fetched)
        return;
    if (int(m_order.size()) > fetched) // the records are not those ordered: a search of its own
        restart();
    // New positions join at the end in hit order; when unsorted, that is already the order shown.
    for (int position = int(m_order.size()) + 1; position <= fetched; ++position)
        m_order.push_back(position);
    if (!m_sortColumn || *m_sortColumn == ResultColumn::Source)
        return;
    // Keys are indexed by position, so index 0 stays empty.
    std::vector<QString> keys(std::size_t(fetched) + 1);
    for (int position = 1; position <= fetched; ++position)
        keys[std::size_t(position)] = ResultColumns::text(targetRecord(position), *m_sortColumn);
    // The order is put back into hit order first, so the column sort always starts from all
    // positions by hit.
    std::sort(m_order.begin(), m_order.end());
    ResultColumns::sort(m_order, keys, m_ascending);
}

void Z3950ResultSource::sortBy(std::optional<ResultColumn> column, bool ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
    // Clearing m_order instead of calling restart keeps the marks; follow then rebuilds every
    // position.
    m_order.clear(); // ordered afresh, marks kept
    follow();
}

std::vector<int> Z3950ResultSource::positionsInOrder()
{
    follow();
    return m_order;
}

std::vector<int> Z3950ResultSource::markedInOrder()
{
    follow();
    std::vector<int> marked;
    for (int position : m_order)
        if (m_marks.isMarked(position))
            marked.push_back(position);
    return marked;
}

int Z3950ResultSource::placeOf(int position)
{
    follow();
    const auto found = std::find(m_order.begin(), m_order.end(), position);
    // This is also -1 for position 0, which never stands in the order.
    return found == m_order.end() ? -1 : int(found - m_order.begin());
}

std::optional<QString> Z3950ResultSource::first()
{
    follow();
    if (!m_order.empty())
        return QString::number(m_order.front());
    // With no record fetched yet, the more entry is the first one.
    if (hasMore())
        return moreKey();
    return std::nullopt;
}

std::optional<QString> Z3950ResultSource::last()
{
    follow();
    // The more entry, when offered, stands after every record.
    if (hasMore())
        return moreKey();
    if (!m_order.empty())
        return QString::number(m_order.back());
    return std::nullopt;
}

std::optional<QString> Z3950ResultSource::next(const QString &key)
{
    const int position = positionOf(key);
    if (position == 0)
        return std::nullopt;
    const int place = placeOf(position);
    // After the last record comes the more entry, if the server has more hits.
    if (place >= 0 && place + 1 < int(m_order.size()))
        return QString::number(m_order[std::size_t(place + 1)]);
    if (hasMore())
        return moreKey();
    return std::nullopt;
}

std::optional<QString> Z3950ResultSource::previous(const QString &key)
{
    // The more entry is never in m_order; the entry before it is the last record shown.
    if (key == moreKey()) {
        follow();
        if (!m_order.empty())
            return QString::number(m_order.back());
        return std::nullopt;
    }
    const int place = placeOf(positionOf(key));
    // Place 0 has nothing before it, and -1 means the key is unknown.
    if (place <= 0)
        return std::nullopt;
    return QString::number(m_order[std::size_t(place - 1)]);
}

std::optional<QStringList> Z3950ResultSource::lines(const QString &key)
{
    if (key == moreKey()) {
        if (!hasMore())
            return std::nullopt;
        // The entry is a single line: an L command carrying moreKey and, after "||", the text with
        // the counts.
        return QStringList{kEsc + QStringLiteral("L") + moreKey() + QStringLiteral("||")
                           + moreText(fetchedCount(), m_client.hitCount()) + kSub};
    }
    const int position = positionOf(key);
    if (position == 0)
        return std::nullopt;
    // A position within fetchedCount may lack a record. It still gets a numbered line, with a
    // message instead of the fields.
    if (!m_client.hasRecord(position))
        return QStringList{QStringLiteral("%1. ").arg(position) + kEsc + QStringLiteral("CR") + kSub
                           + QStringLiteral("Serwer nie przysłał tego rekordu")};
    // UNIMARC records are not laid out; only a notice is shown.
    if (m_client.isUnimarc(position))
        return QStringList{QStringLiteral("%1. ").arg(position) + kEsc + QStringLiteral("CR") + kSub + MarcRecords::unimarcNotice()};
    const QByteArray record = m_client.record(position);
    QStringList lines = recordLines(record, *converterFor(record));
    // The hit number goes in front of the bold head, for example "3. Title / Author".
    lines.front().prepend(QStringLiteral("%1. ").arg(position));
    addMark(lines, ResultMarks::cellMarkup(m_marks.isMarked(position)));
    return lines;
}

void Z3950ResultSource::action(const QString &key, const QString &action)
{
    if (key == moreKey()) {
        // The more entry answers both "*" and its own key as the action.
        if (onMoreWanted && (action == QLatin1String("*") || action == moreKey()))
            onMoreWanted();
        return;
    }
    const int position = positionOf(key);
    if (position == 0)
        return;
    // "*" chooses the record and "!" selects it. The marks' own action toggles the record's mark
    // and reports the new state.
    if (action == QLatin1String("*")) {
        if (onChosen)
            onChosen(position);
    } else if (action == QLatin1String("!")) {
        if (onSelected)
            onSelected(position);
    } else if (action == ResultMarks::action()) {
        const bool marked = m_marks.toggle(position);
        if (onMarked)
            onMarked(position, marked);
    }
}
