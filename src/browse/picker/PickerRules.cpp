/*
 * Pure decision functions behind the record picker, working only on strings and catalogue
 * descriptions so that the window code can use them without any widget. They filter indexes into
 * tabs, read reader cursors out of the server's structure text, find an index by name, and check a
 * chosen record's kind letter. They also sort a cell's action string into one of its kinds, pick
 * the view formats and keep the history order. None of them keeps state between calls: each result
 * comes from the arguments alone.
 */
#include "browse/picker/PickerRules.h"

#include "browse/IndexAction.h"
#include "session/catalogue/StructureText.h"

#include <QRegularExpression>

namespace PickerRules {

namespace {

using ActionText::leftTrimmed;
using ActionText::splitAtBar;

// An empty link kind falls back to "struktura", so both the Structure and the Relations actions
// always carry a link kind.
QString orStructure(const QString &linkKind)
{
    return linkKind.isEmpty() ? QStringLiteral("struktura") : linkKind;
}

} // namespace

bool indexShown(const QString &restriction, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    // Example: restriction "B" with filter "ABK" shows. An empty restriction never shows once a
    // filter is set, because every string contains the empty one and it would otherwise always
    // pass.
    return !restriction.isEmpty() && filter.contains(restriction);
}

QList<int> shownIndexes(const QList<vesk_order> &indexes, const QString &filter)
{
    QList<int> shown;
    for (int i = 0; i < indexes.size(); ++i)
        if (indexShown(indexes[i].restriction, filter))
            shown << i;
    return shown;
}

QString structureTextOf(const QString &serverParameters)
{
    static const QString marker = QStringLiteral("&struktura=");
    // Example: "a=1&struktura=XYZ" gives "XYZ". Only the first marker counts, and everything after
    // it belongs to the result, including any later "&" pairs.
    const qsizetype at = serverParameters.indexOf(marker);
    return at < 0 ? QString() : serverParameters.mid(at + marker.size());
}

QList<vesk_order> readerCursors(const QString &structureText, TVeskClient *client)
{
    QList<vesk_order> cursors;
    StructureText text(structureText);
    // Only the text of the "czt" element is parsed again. Each of its "x" elements becomes one
    // cursor, in the order takeList returns them.
    StructureText readers(text.take(QStringLiteral("czt")));
    for (const QString &value : readers.takeList(QStringLiteral("x"))) {
        StructureText x(value);
        vesk_order cursor;
        cursor.label = x.take(QStringLiteral("nam"));
        cursor.client = client;
        cursor.indexCode = kReaderIndexCode;
        // The text is trimmed so that a padded number still converts. toInt gives 0 when the text
        // is not a whole decimal number.
        cursor.mode = x.take(QStringLiteral("id")).trimmed().toInt();
        cursor.selector = kReaderFormat;
        cursors << cursor;
    }
    return cursors;
}

std::optional<int> indexByName(const QList<vesk_order> &indexes, const QString &name, DatabaseType type)
{
    for (int i = 0; i < indexes.size(); ++i) {
        // The first match wins, so duplicate names resolve to the lowest position. Restrictions
        // are compared exactly, case included.
        const bool named = type == DatabaseType::Vesk1 ? indexes[i].label.compare(name, Qt::CaseInsensitive) == 0
                                                       : indexes[i].restriction == name;
        if (named)
            return i;
    }
    return std::nullopt;
}

QChar referenceKind(const QString &startRecord)
{
    // A blank stands for no start record. kindPasses then lets through only records beginning with
    // a blank or, in the collection mode, with an allowed kind.
    return startRecord.isEmpty() ? QChar(u' ') : startRecord.front();
}

bool kindPasses(const QString &chosen, QChar referenceKind, DatabaseType type, bool collectionMode,
                const QString &allowedKinds)
{
    if (type == DatabaseType::Vesk1)
        return true;
    // An empty choice has no first character, so it is refused before front() is called.
    if (chosen.isEmpty())
        return false;
    if (chosen.front() == referenceKind)
        return true;
    // Allowed kinds are matched one character at a time: allowedKinds "AB" admits records starting
    // with A or with B.
    return collectionMode && allowedKinds.contains(chosen.front());
}

Action classify(const QString &action)
{
    Action a;
    const auto startsWith = [&action](const char *word) { return action.startsWith(QLatin1String(word)); };
    using K = Action::Kind;
    // Order matters: "JPG" and "@" are tested before the bar, so any "|" in such an action stays
    // part of it.
    if (startsWith("JPG")) {
        a.kind = K::Picture;
        // mid(4) skips "JPG" and the one character after it, so "JPG x.jpg" gives "x.jpg".
        a.fileName = action.mid(4);
    } else if (startsWith("@")) {
        a.kind = K::OutsideProgram;
        std::tie(a.program, a.parameters) = splitAtBar(action.mid(1));
    } else if (startsWith("rekord")) {
        a.kind = K::RecordInIndex;
        const QString rest = action.mid(6);
        // The number starts at the first non-blank and ends at the blank after it.
        const qsizetype start = rest.indexOf(QRegularExpression(QStringLiteral("\\S")));
        // Example: "rekord  123 Tytuł" gives rest "  123 Tytuł", start 2 and blank 5, so
        // recordNumber is "123" and indexName is "Tytuł". With no blank after the number, the
        // whole rest is the number and indexName stays empty. An all-blank rest gives an empty
        // number.
        const qsizetype blank = start < 0 ? -1 : rest.indexOf(u' ', start);
        a.recordNumber = (blank < 0 ? rest : rest.left(blank)).trimmed();
        a.indexName = blank < 0 ? QString() : rest.mid(blank + 1).trimmed();
    } else if (startsWith("STRUKTURA")) {
        // Before the index-and-text pair: "STRUKTURA" names its link kind after a "|", and would
        // otherwise be taken for an index called "STRUKTURA…".
        a.kind = K::Structure;
        // mid(9) drops "STRUKTURA". The rest is left-trimmed and split at the bar into the record
        // key and the link kind.
        std::tie(a.recordKey, a.linkKind) = splitAtBar(leftTrimmed(action.mid(9)));
        a.linkKind = orStructure(a.linkKind);
    } else if (action.contains(u'|')) {
        a.kind = K::IndexAndText;
        std::tie(a.indexName, a.text) = splitAtBar(action);
    } else if (startsWith("powiazania")) {
        a.kind = K::Relations;
        a.linkKind = orStructure(action.mid(10).trimmed());
    }
    // An action that matches nothing keeps the kind Nothing, with all its strings empty.
    return a;
}

QList<vesk_format> viewFormats(const QList<vesk_format> &formats)
{
    QList<vesk_format> offered;
    for (const vesk_format &format : formats)
        // The formats that describe a record for a reader: the presentations, and the one-line
        // description a reference ("referencja") shows, which is what a picked record stands for.
        if (format.type == QLatin1String("prezentacja") || format.type == QLatin1String("referencja"))
            offered << format;
    return offered;
}

std::optional<qint32> selectorToShow(const QList<vesk_format> &offered, qint32 current)
{
    if (offered.isEmpty())
        return std::nullopt;
    for (const vesk_format &format : offered)
        if (format.id == current)
            return current;
    // When the current format is not offered, the first one is taken. Example: offered ids 3 and 5
    // with current 7 gives 3.
    return offered.front().id;
}

QStringList withOnTop(QStringList history, const QString &record)
{
    // removeAll followed by prepend leaves a single copy of the record: ["b","a"] with "a" gives
    // ["a","b"].
    history.removeAll(record);
    history.prepend(record);
    return history;
}

} // namespace PickerRules
