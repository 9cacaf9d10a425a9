/*
 * Builds the report menu and the reports panel's buttons from the description's reports in one
 * pass. Reports of other languages are skipped. Reports sharing a format list are gathered into
 * one group at the place of the first of them. Every shown report with an icon also gets a button.
 * Each Report keeps its position in the full report list, so the numbers skip the reports that
 * were left out.
 */
#include "app/katalog/rules/ReportMenu.h"

#include "app/katalog/rules/MainWindowTexts.h"

#include <QFileInfo>

namespace {

const QList<ReportScope> kAllScopes{ReportScope::RemoteCollection, ReportScope::LocalCollection,
                                    ReportScope::HighlightedRecord};

QString inFolder(const QString &folder, const QString &file)
{
    // No separator is added to an empty folder or to one already ending in either slash: "bmp" and
    // "a.bmp" give "bmp/a.bmp", while an empty folder gives "a.bmp".
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + file;
    return folder + QLatin1Char('/') + file;
}

} // namespace

QString ReportScopeCaption(ReportScope scope)
{
    switch (scope) {
    case ReportScope::RemoteCollection:
        return QStringLiteral("Dla kolekcji zdalnej");
    case ReportScope::LocalCollection:
        return QStringLiteral("Dla kolekcji lokalnej");
    case ReportScope::HighlightedRecord:
        return QStringLiteral("Wyróżniony rekord");
    }
    return {};
}

bool ReportMenu::isShownLanguage(const QString &language)
{
    static const QStringList shown{QStringLiteral("FORMAT"), QStringLiteral("KARTA"), QStringLiteral("TEXT"),
                                   QStringLiteral("ETYKIETA"), QStringLiteral("TABELA"), QStringLiteral("PLIK")};
    // The comparison is exact and case-sensitive, so "format" is not shown.
    return shown.contains(language);
}

ReportMenu ReportMenu::build(const QList<vesk_report> &reports, const QString &pictureFolder)
{
    ReportMenu menu;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const vesk_report &source = reports[i];
        if (!isShownLanguage(source.language))
            continue;
        // A report without a window gets all three scopes, in the order remote collection, local
        // collection, highlighted record.
        Report report{int(i), source.name, source.hasWindow, source.hasWindow ? QList<ReportScope>() : kAllScopes};

        Entry *group = nullptr;
        if (!source.formatList.isEmpty()) {
            // Groups are found by caption alone, so two reports with the same format list share
            // one group however far apart they are.
            for (Entry &entry : menu.m_entries) {
                if (entry.isGroup && entry.caption == source.formatList) {
                    group = &entry;
                    break;
                }
            }
            if (!group) {
                menu.m_entries.append({true, source.formatList, {}});
                // The pointer is used only before the next append, because appending may move the
                // list's elements.
                group = &menu.m_entries.last();
            }
            group->reports.append(report);
        } else {
            menu.m_entries.append({false, {}, {report}});
        }

        // Buttons do not depend on grouping; a grouped report with an icon gets a button too.
        if (!source.icon.isEmpty())
            menu.m_buttons.append({report.report, inFolder(pictureFolder, source.icon), source.name, source.hasWindow,
                                   report.scopes});
    }
    return menu;
}

QString ReportMenu::missingPictureText(const Button &button)
{
    // The file system is checked at each call, so the answer can change between calls.
    if (QFileInfo::exists(button.picturePath))
        return {};
    return MainWindowText::missingFile.toString() + button.picturePath;
}
