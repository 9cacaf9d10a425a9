#include "import/z3950view/Z3950ResultSource.h"

#include "import/charset/SharedConverters.h"
#include "import/charset/converter.h"
#include "import/marc/Iso2709Record.h"
#include "import/marcrecord/MarcRecord.h"
#include "import/z3950/Z3950Client.h"

namespace {

constexpr QChar kEsc(0x1B);
constexpr QChar kSub(0x1A);

QString command(const QString &body) { return kEsc + body + kSub; }

// The subfields of a data field's text (after its indicators) with these codes, joined by blanks.
QString subfields(const QString &data, const QString &codes)
{
    QStringList parts;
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
    lines << QStringLiteral("LDR ") + source.to_unicode(record.left(24)) + lineBreak;
    for (const Iso2709Field &field : fields) {
        QString text = source.to_unicode(QByteArray(field.data, field.size));
        if (field.tag == QLatin1String("245") && title.isEmpty())
            title = subfields(text, QStringLiteral("ab"));
        else if (field.tag == QLatin1String("100") && author.isEmpty())
            author = subfields(text, QStringLiteral("a"));
        const bool control = field.tag < QLatin1String("010");
        if (!control && text.size() >= 2) {
            QString rest = text.mid(2);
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
    while (!head.isEmpty() && QStringLiteral("/:;=,. ").contains(head.back()))
        head.chop(1);
    if (!author.isEmpty())
        head += (head.isEmpty() ? QString() : QStringLiteral(" / ")) + author;
    lines.prepend(command(QStringLiteral("SB")) + head + command(QStringLiteral("S")) + lineBreak);
    if (!lines.isEmpty())
        lines.back().chop(lineBreak.size());
    return lines;
}

std::shared_ptr<const converter> Z3950ResultSource::converterFor(const QByteArray &record) const
{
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
    return ok && position >= 1 && position <= fetchedCount() ? position : 0;
}

std::optional<QString> Z3950ResultSource::first()
{
    if (fetchedCount() > 0)
        return QStringLiteral("1");
    if (hasMore())
        return moreKey();
    return std::nullopt;
}

std::optional<QString> Z3950ResultSource::last()
{
    if (hasMore())
        return moreKey();
    if (const int n = fetchedCount())
        return QString::number(n);
    return std::nullopt;
}

std::optional<QString> Z3950ResultSource::next(const QString &key)
{
    const int position = positionOf(key);
    if (position == 0)
        return std::nullopt;
    if (position < fetchedCount())
        return QString::number(position + 1);
    if (hasMore())
        return moreKey();
    return std::nullopt;
}

std::optional<QString> Z3950ResultSource::previous(const QString &key)
{
    if (key == moreKey()) {
        if (const int n = fetchedCount())
            return QString::number(n);
        return std::nullopt;
    }
    const int position = positionOf(key);
    if (position <= 1)
        return std::nullopt;
    return QString::number(position - 1);
}

std::optional<QStringList> Z3950ResultSource::lines(const QString &key)
{
    if (key == moreKey()) {
        if (!hasMore())
            return std::nullopt;
        return QStringList{kEsc + QStringLiteral("L") + moreKey() + QStringLiteral("||")
                           + moreText(fetchedCount(), m_client.hitCount()) + kSub};
    }
    const int position = positionOf(key);
    if (position == 0)
        return std::nullopt;
    if (!m_client.hasRecord(position))
        return QStringList{QStringLiteral("%1. ").arg(position) + kEsc + QStringLiteral("CR") + kSub
                           + QStringLiteral("Serwer nie przysłał tego rekordu")};
    if (m_client.isUnimarc(position))
        return QStringList{QStringLiteral("%1. ").arg(position) + kEsc + QStringLiteral("CR") + kSub + MarcRecords::unimarcNotice()};
    const QByteArray record = m_client.record(position);
    QStringList lines = recordLines(record, *converterFor(record));
    lines.front().prepend(QStringLiteral("%1. ").arg(position));
    return lines;
}

void Z3950ResultSource::action(const QString &key, const QString &action)
{
    if (key == moreKey()) {
        if (onMoreWanted && (action == QLatin1String("*") || action == moreKey()))
            onMoreWanted();
        return;
    }
    const int position = positionOf(key);
    if (position == 0)
        return;
    if (action == QLatin1String("*")) {
        if (onChosen)
            onChosen(position);
    } else if (action == QLatin1String("!")) {
        if (onSelected)
            onSelected(position);
    }
}
