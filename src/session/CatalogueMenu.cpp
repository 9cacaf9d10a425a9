/*
 * Builds the "Katalog" menu from the configuration's sections in a single pass. build keeps a
 * stack of open group levels, pops every level whose path the section's remainder does not start
 * with, and appends each group or catalogue as a flat Entry linked to its parent by index. A
 * catalogue section also yields a KatalogItem read from its keys, with defaults for absent or
 * unusable values, and with the captions of its enclosing groups as its group path. The lookups
 * scan the items linearly, so the first match in section order wins.
 */
#include "session/CatalogueMenu.h"

#include "session/IniValue.h"
#include "session/TMultiIniFile.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QLatin1String kCatalogueSection("KATALOG");
const QLatin1String kGroupSection("GRUPA");
const QString kNoName = QStringLiteral("Bez nazwy");
const QString kDefaultAddress = QStringLiteral("127.0.0.1");

// The section's value for the key (ignoring case), the first one when there are several; an
// empty value counts as none.
QString sectionValue(const QList<TIniEntry> &entries, const QString &key, const QString &defaultValue)
{
    for (const TIniEntry &entry : entries)
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value.isEmpty() ? defaultValue : entry.value;
    return defaultValue;
}

int portValue(const QList<TIniEntry> &entries)
{
    // Anything outside 1 to 65535, such as 0 or 70000, falls back to kDefaultPort rather than
    // being passed on.
    const int port = IniValue::toInteger(sectionValue(entries, QStringLiteral("port"), QString()), KatalogItem::kDefaultPort);
    return port > 0 && port <= 65535 ? port : KatalogItem::kDefaultPort;
}

// The catalogue's "czekaj", else the configuration's "TCP"/"czekaj": whole seconds, 1 to a day;
// anything else counts as not given (0: the carriers' own hour).
int waitValue(const QList<TIniEntry> &entries, const TMultiIniFile &configuration)
{
    const auto seconds = [](const QString &text) {
        const int value = IniValue::toInteger(text, 0);
        return value > 0 && value <= 86400 ? value : 0;
    };
    // A bad own value, such as 90000, becomes 0 and so lets the configuration's value apply
    // instead.
    const int own = seconds(sectionValue(entries, QStringLiteral("czekaj"), QString()));
    return own > 0 ? own : seconds(configuration.readString(QStringLiteral("TCP"), QStringLiteral("czekaj"), QString()));
}

} // namespace

// A lone "&" is dropped and "&&" becomes one "&", so "&&Zapisz &Jako" gives "&Zapisz Jako"; a
// trailing lone "&" is dropped too.
QString withoutAccessKeys(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) {
            text += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
            text += QLatin1Char('&');
            ++i;
        }
    }
    return text;
}

QString KatalogItem::windowCaption() const
{
    // A caption "&Biblioteka" under a group "Miasto" gives "Biblioteka [Miasto]".
    return withoutAccessKeys(caption) + groupPath;
}

CatalogueMenu CatalogueMenu::build(const TMultiIniFile &configuration)
{
    CatalogueMenu menu;
    struct Level {
        int group; // entry index, -1 for the top
        QString path;
        QStringList captions; // of the groups down to this one, for the items' group paths
    };
    // The top level has group -1 and an empty path; every remainder starts with an empty path, so
    // it is never popped.
    std::vector<Level> levels{{-1, QString(), {}}};

    for (const QString &section : configuration.readSections()) {
        const bool isCatalogue = section.startsWith(kCatalogueSection, Qt::CaseInsensitive);
        const bool isGroup = !isCatalogue && section.startsWith(kGroupSection, Qt::CaseInsensitive);
        if (!isCatalogue && !isGroup)
            continue;
        // For example, after "GRUPA1" (path "1"), "KATALOG1a" leaves "1a" and stays in the group,
        // while "KATALOG2" leaves "2" and closes it.
        const QString rest = section.mid(isCatalogue ? kCatalogueSection.size() : kGroupSection.size());
        while (levels.size() > 1 && !rest.startsWith(levels.back().path, Qt::CaseInsensitive))
            levels.pop_back();

        // This references an element of levels, so it must not be used after the push_back below,
        // which may reallocate the vector.
        const Level &level = levels.back();
        const QList<TIniEntry> values = configuration.readSectionValues(section);
        // This is the index the entry will have once pushed at the end of the loop; the parent's
        // children list records it before then.
        const int index = static_cast<int>(menu.m_entries.size());
        Entry entry;
        entry.kind = isCatalogue ? Entry::Kind::Catalogue : Entry::Kind::Group;
        entry.caption = sectionValue(values, QStringLiteral("nazwa"), kNoName);
        entry.parent = level.group;
        if (isCatalogue) {
            KatalogItem item;
            item.caption = entry.caption;
            item.address = sectionValue(values, QStringLiteral("ip"), kDefaultAddress);
            item.port = portValue(values);
            item.userText = sectionValue(values, QStringLiteral("user"), QString());
            item.caFile = configuration.expand(sectionValue(values, QStringLiteral("certyfikat"), QString()));
            // Only exactly "0" switches checking off; "no" or "false" keeps it on, and an absent
            // or empty value counts as "1".
            item.verifyCertificate = sectionValue(values, QStringLiteral("sprawdzaj_certyfikat"), QStringLiteral("1")) != QStringLiteral("0");
            item.answerWaitSeconds = waitValue(values, configuration);
            // "a.pl| b.pl,,  " gives "a.pl" and "b.pl": empty parts are skipped by the split and
            // blank ones by the trim test.
            for (const QString &host : sectionValue(values, QStringLiteral("raporty"), QString()).split(QRegularExpression(QStringLiteral("[|,]")), Qt::SkipEmptyParts))
                if (!host.trimmed().isEmpty())
                    item.reportHosts << host.trimmed();
            item.sectionName = section;
            if (!level.captions.isEmpty())
                item.groupPath = QStringLiteral(" [") + level.captions.join(QStringLiteral(". ")) + QLatin1Char(']');
            entry.item = static_cast<int>(menu.m_items.size());
            menu.m_items.push_back(std::move(item));
        }
        if (level.group < 0)
            menu.m_topLevel.push_back(index);
        else
            menu.m_entries[static_cast<size_t>(level.group)].children.push_back(index);
        if (isGroup) {
            QStringList captions = level.captions;
            captions.append(withoutAccessKeys(entry.caption));
            levels.push_back(Level{index, rest, std::move(captions)});
        }
        menu.m_entries.push_back(std::move(entry));
    }
    return menu;
}

const KatalogItem *CatalogueMenu::itemBySection(const QString &sectionName) const
{
    for (const KatalogItem &item : m_items)
        if (item.sectionName.compare(sectionName, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

const KatalogItem *CatalogueMenu::firstItemAt(const QString &address, int port) const
{
    for (const KatalogItem &item : m_items)
        if (item.port == port && item.address.compare(address, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

const KatalogItem *CatalogueMenu::firstEntryItem() const
{
    if (m_topLevel.empty())
        return nullptr;
    const Entry &first = entry(m_topLevel.front());
    // A group as the first top-level entry gives nullptr, even if catalogues follow it.
    return first.kind == Entry::Kind::Catalogue ? &m_items[static_cast<size_t>(first.item)] : nullptr;
}
