/*
 * Reads authority values out of display lines and finds authority files in the catalogue
 * description. value extracts one ESC "&name=" value, which AuthoritySelection::of combines into
 * the record to open, search text and result; the lookup helpers pick a file, query the server for
 * heading lists, and derive letters or jumps.
 */
#include "browse/authority/AuthorityLookup.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "session/catalogue/ServerIndexes.h"

namespace {

constexpr char16_t kEsc = 0x1B;
constexpr char16_t kSub = 0x1A;

} // namespace

std::optional<QString> AuthorityValues::value(const QString &displayLine, QStringView name)
{
    const QString opening = QString(QChar(kEsc)) + u'&' + name.toString() + u'=';
    const qsizetype at = displayLine.indexOf(opening);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + opening.size();
    qsizetype end = from;
    // The value ends at SUB, a carriage return or the line's end: ESC "&key=ABC" SUB gives "ABC";
    // an opening followed at once by SUB gives an empty value, not none.
    while (end < displayLine.size() && displayLine[end] != QChar(kSub) && displayLine[end] != u'\r')
        ++end;
    return displayLine.mid(from, end - from);
}

AuthoritySelection AuthoritySelection::of(const QString &displayLine, const QString &fallbackHeading, HeadingResult mode)
{
    const std::optional<QString> open = AuthorityValues::value(displayLine, u"open");
    const std::optional<QString> find = AuthorityValues::value(displayLine, u"find");
    const std::optional<QString> wanted = AuthorityValues::value(displayLine, mode == HeadingResult::Key ? u"key" : u"full");
    AuthoritySelection selection;
    selection.recordToOpen = open.value_or(QString());
    selection.searchText = find.value_or(fallbackHeading);
    // An entry without the value asked for still hands back its heading.
    selection.found = wanted ? *wanted : selection.searchText;
    return selection;
}

const vesk_KHW *AuthorityLookup::fileNamed(const CatalogueDescription &description, const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    // Ids are searched in every file before any name, so an id match wins over an earlier file
    // matching by name; the pointer lives as long as description.
    for (const vesk_KHW &file : description.authorityFiles)
        if (file.id == name)
            return &file;
    for (const vesk_KHW &file : description.authorityFiles)
        if (file.name == name)
            return &file;
    return nullptr;
}

const vesk_KHW *AuthorityLookup::fileOfLookUp(const CatalogueDescription &description, const QString &name)
{
    // "KHW5" is compared as id "5"; any other name must equal a trimmed index restriction, though
    // the name itself is not trimmed.
    const bool byId = name.startsWith(QLatin1String("KHW"));
    for (const vesk_KHW &file : description.authorityFiles) {
        if (byId) {
            if (name.mid(3) == file.id)
                return &file;
            continue;
        }
        for (const vesk_KHW_index &index : file.indexes)
            if (index.restriction.trimmed() == name)
                return &file;
    }
    return nullptr;
}

bool AuthorityLookup::hasHeadingList(TVeskClient &client, const QString &letter)
{
    const QString wanted = QStringLiteral("TZK") + letter;
    const std::unique_ptr<TVeskRecord> entry = client.GetFirstEntry(ServerIndex::kHeadingLists, 0, ServerIndex::kOwnEntry, wanted);
    // Only an entry whose trimmed first line is exactly "TZK" plus the letter counts.
    return entry && entry->count >= 1 && entry->line(1).trimmed() == wanted;
}

QString AuthorityLookup::letterOf(const vesk_order &cursor, const QString &helpN, const QString &helpW,
                                  const std::function<bool(const QString &)> &headingListExists)
{
    switch (cursor.indexCode) {
    case 2:
        return helpN.left(1);
    case 7:
        return helpW.left(1);
    case 4: {
        // The first character is kept only when it is not blank and a callback exists and confirms
        // it.
        const QString letter = cursor.restriction.left(1);
        return !letter.trimmed().isEmpty() && headingListExists && headingListExists(letter) ? letter : QString();
    }
    case 21:
        return cursor.restriction;
    default:
        return {};
    }
}

std::optional<QString> AuthorityLookup::jumpWithin(const QString &action, const QString &restriction)
{
    const qsizetype bar = action.indexOf(u'|');
    // Both sides are trimmed: "AUT |123" with restriction "AUT" gives "123".
    if (bar < 0 || action.left(bar).trimmed() != restriction.trimmed())
        return std::nullopt;
    return action.mid(bar + 1);
}
