/*
 * Decides what the links window makes of a link kind and prepares the "Dodaj powiązania"
 * operation. `kindOf` looks up the catalogue format whose type equals the link kind and turns it
 * into a format number, a caption and an availability flag. `AddLinksPlan::make` splits the local
 * collection into records to link and records left out. Its text methods build the messages the
 * window shows before, instead of or during the linking.
 */
#include "browse/links/LinksRules.h"
#include "session/messages/PolishPlural.h"

#include <algorithm>

namespace LinksRules {

QString unavailable()
{
    return QStringLiteral("Niedostępne dla tej wersji serwera");
}

LinksKind kindOf(DatabaseType type, const QList<vesk_format> &formats, const QString &linkKind,
                 const QString &displayNumber)
{
    LinksKind kind;
    const vesk_format *format = nullptr;
    // The first format whose type matches is taken; any later formats of the same type are
    // ignored.
    for (const vesk_format &candidate : formats)
        if (candidate.type == linkKind) {
            format = &candidate;
            break;
        }
    kind.format = format ? format->id : 0;
    // On first-generation catalogues the format is forced to 0 even when a matching format was
    // found, so the build always climbs.
    if (type == DatabaseType::Vesk1) {
        // These servers draw no structure text: the client climbs the parents itself.
        kind.format = 0;
        kind.caption = QStringLiteral("Schemat powiązań (rekord ") + displayNumber.trimmed() + u')';
        return kind;
    }
    // A format numbered 0 is treated like a missing one, since 0 would mean climbing, which these
    // catalogues cannot do.
    if (!format || format->id == 0) {
        kind.caption = unavailable();
        kind.available = false;
        return kind;
    }
    kind.caption = format->name;
    // An empty format name is left as it is; only a non-empty caption has a first letter to
    // upper-case.
    if (!kind.caption.isEmpty())
        kind.caption[0] = kind.caption[0].toUpper();
    return kind;
}

} // namespace LinksRules

AddLinksPlan AddLinksPlan::make(const QList<qint64> &collection, qint64 selected, const QList<qint64> &ancestors)
{
    AddLinksPlan plan;
    std::vector<qint64> sorted(collection.begin(), collection.end());
    std::sort(sorted.begin(), sorted.end());
    // Example: collection {5, 3, 5, 9}, selected 3 and ancestors {9} give sorted {3, 5, 9}, a
    // count of 3, toLink {5} and skipped {3, 9}.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // The count is taken after duplicates are removed, so the question counts distinct records.
    plan.collectionCount = qint64(sorted.size());
    for (const qint64 number : sorted) {
        if (number == selected || ancestors.contains(number))
            plan.skipped.push_back(number);
        else
            plan.toLink.push_back(number);
    }
    return plan;
}

QString AddLinksPlan::emptyCollection()
{
    return QStringLiteral("Kolekcja jest pusta!");
}

QString AddLinksPlan::question() const
{
    // Paragraphs of the message are separated by two CR characters.
    QString text = QStringLiteral("Kolekcja zawiera ") + PolishPlural::records(collectionCount) + u'.' + QStringLiteral("\r\r");
    if (!skipped.empty())
        text += QStringLiteral("Wskazany rekord i rekordy nadrzędne nie zostaną dołączone (pominięte: %1).")
                    .arg(skipped.size())
                + QStringLiteral("\r\r");
    return text + QStringLiteral("Czy rzeczywiście dołączyć je do struktury?");
}

QString AddLinksPlan::nothingToLink() const
{
    return QStringLiteral("Kolekcja zawiera tylko wskazany rekord lub rekordy nadrzędne (pominięte: %1).")
        .arg(skipped.size());
}

QString AddLinksPlan::refused(const QString &number)
{
    return QStringLiteral("Rokord ") + number + QStringLiteral(" został odrzucony");
}
