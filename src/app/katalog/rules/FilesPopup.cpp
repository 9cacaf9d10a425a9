/*
 * Works out the names the multimedia files popup offers. It looks first in the structure text that
 * follows "&struktura=" in the server parameters, then asks the server through the callback passed
 * in. addItems falls back from namesOfKind to the blobStructure query, and then to the any-file
 * and scan entries. carriedFiles and that server fallback both read the answer with nameList.
 */
#include "app/katalog/rules/FilesPopup.h"

#include "session/catalogue/StructureText.h"
#include "app/katalog/rules/MainWindowTexts.h"
#include "app/katalog/rules/ServerVersion.h"

namespace {
const QLatin1String kStructureMarker("&struktura=");
} // namespace

QStringList FilesPopup::namesOfKind(const QString &serverParameters, const QString &kind)
{
    const qsizetype marker = serverParameters.indexOf(kStructureMarker);
    if (marker < 0)
        return {};
    StructureText structure(serverParameters.mid(marker + kStructureMarker.size()));
    QStringList names;
    for (const QString &blob : structure.takeList(QStringLiteral("blob"))) {
        StructureText element(blob);
        if (element.take(QStringLiteral("id")) == kind)
            names += element.takeList(QStringLiteral("nam"));
    }
    return names;
}

QStringList FilesPopup::nameList(const QString &answer)
{
    // An answer that does not end in "|" is taken as a message. Example: "okladka|spis|" splits
    // into "okladka", "spis" and an empty last piece, which removeAll drops.
    if (!answer.endsWith(QLatin1Char('|')))
        return {};
    QStringList names = answer.split(QLatin1Char('|'));
    names.removeAll(QString());
    return names;
}

QList<FilesPopup::AddItem> FilesPopup::addItems(const QString &serverParameters, const QString &recordKey,
                                                const QString &serverVersion, const ServerList &blobStructure)
{
    QStringList names = namesOfKind(serverParameters, recordKey.left(1));
    // The server is asked only when the callback is set and its version reaches kBlobStructure; an
    // empty callback skips the query.
    if (names.isEmpty() && blobStructure && ServerVersion::atLeast(serverVersion, ServerVersion::kBlobStructure))
        names = nameList(blobStructure(recordKey));

    QList<AddItem> items;
    for (const QString &name : names)
        items.append({name, AddItem::Action::Named, name});
    if (items.isEmpty()) {
        items.append({MainWindowText::anyFile.toString(), AddItem::Action::AnyFile, {}});
        items.append({MainWindowText::scanPage.toString(), AddItem::Action::Scan, {}});
    }
    return items;
}

QStringList FilesPopup::carriedFiles(const QString &recordKey, const ServerList &blobList)
{
    return blobList ? nameList(blobList(recordKey)) : QStringList();
}
