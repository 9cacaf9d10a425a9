/*
 * Turns an action string into an IndexAction by testing fixed prefixes in order; the first match
 * sets the kind and cuts the fields from the rest of the string. parse and parseInCollection
 * differ only in whether the "kolekcja" and "zapytanie" tests take part.
 */
#include "browse/IndexAction.h"

#include <QRegularExpression>

#include <tuple>

namespace ActionText {

// Only the first "|" splits: "a|b|c" gives "a" and "b|c".
std::pair<QString, QString> splitAtBar(const QString &text)
{
    const qsizetype bar = text.indexOf(u'|');
    return bar < 0 ? std::make_pair(text, QString()) : std::make_pair(text.left(bar), text.mid(bar + 1));
}

// Only leading white space goes; trailing spaces before a later "|" stay in the first part.
QString leftTrimmed(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return text.mid(start);
}

} // namespace ActionText

using ActionText::leftTrimmed;
using ActionText::splitAtBar;

IndexAction IndexAction::parse(const QString &action)
{
    return parseWith(action, true);
}

IndexAction IndexAction::parseInCollection(const QString &action)
{
    return parseWith(action, false);
}

IndexAction IndexAction::parseWith(const QString &action, bool collectionAndQuery)
{
    IndexAction a;
    a.action = action;
    const auto startsWith = [&action](const char *word) { return action.startsWith(QString::fromLatin1(word)); };
    using K = Kind;
    if (action == QStringLiteral("!")) {
        a.kind = K::Select;
    } else if (action == QStringLiteral("*")) {
        a.kind = K::ToggleInCollection;
    } else if (collectionAndQuery && startsWith("kolekcja")) {
        a.kind = K::ShowInLocalCollection;
        a.recordNumber = action.mid(9);
    } else if (collectionAndQuery && startsWith("zapytanie")) {
        a.kind = K::Query;
        a.text = action.mid(9);
    } else if (startsWith("JPG")) {
        a.kind = K::Picture;
        a.fileName = action.mid(4);
        a.localFile = QStringLiteral("tmp.jpg");
    } else if (startsWith("BLOB")) {
        a.kind = K::AttachedFile;
        a.fileName = action.mid(4);
        // The local extension is the action's last three characters: "BLOBplik.pdf" gives fileName
        // "plik.pdf" and localFile "tmp.pdf".
        a.localFile = QStringLiteral("tmp.") + action.right(3);
    } else if (startsWith("PBLOB")) {
        a.kind = K::AttachedFileWithParameters;
        a.fileName = action.mid(5);
        a.localFile = QStringLiteral("tmp.") + action.right(3);
    } else if (startsWith("BAR")) {
        a.kind = K::Barcodes;
        a.pairs = action.mid(3).trimmed().split(QChar(0x1B));
    } else if (startsWith("@")) {
        a.kind = K::OutsideProgram;
        std::tie(a.program, a.parameters) = splitAtBar(action.mid(1));
    } else if (startsWith("RAPORT")) {
        a.kind = K::Report;
        std::tie(a.name, a.rest) = splitAtBar(leftTrimmed(action.mid(6)));
    } else if (startsWith("OPERACJA")) {
        a.kind = K::Operation;
        std::tie(a.name, a.rest) = splitAtBar(leftTrimmed(action.mid(8)));
        // rest always ends with "|": "OPERACJA Przebuduj" gives name "Przebuduj" and rest "|".
        a.rest += u'|';
    } else if (startsWith("STRUKTURA")) {
        a.kind = K::Links;
        std::tie(a.recordKey, a.linkKind) = splitAtBar(leftTrimmed(action.mid(9)));
        if (a.linkKind.isEmpty())
            a.linkKind = QStringLiteral("struktura");
    } else if (startsWith("rekord")) {
        a.kind = K::RecordInIndex;
        const QString rest = action.mid(6);
        // The first blank after the first non-space: "rekord 123 AUTORZY" gives recordNumber "123"
        // and indexName "AUTORZY"; with one word indexName stays empty.
        const qsizetype blank = rest.indexOf(u' ', rest.indexOf(QRegularExpression(QStringLiteral("\\S"))));
        a.recordNumber = (blank < 0 ? rest : rest.left(blank)).trimmed();
        a.indexName = blank < 0 ? QString() : rest.mid(blank + 1).trimmed();
    } else if (action.contains(u'|')) {
        a.kind = K::IndexAndRecord;
        std::tie(a.indexName, a.recordNumber) = splitAtBar(action);
    } else if (startsWith("powiazania")) {
        a.kind = K::Relations;
        a.linkKind = action.mid(10).trimmed();
        if (a.linkKind.isEmpty())
            a.linkKind = QStringLiteral("struktura");
    } else if (startsWith("&")) {
        a.kind = K::Order;
    } else {
        a.kind = K::Message;
        a.text = action;
    }
    return a;
}
