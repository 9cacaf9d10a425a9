#pragma once

#include "session/catalogue/DescriptionTypes.h"

#include <QList>
#include <QString>

// What a report runs over when it asks no window of its own.
enum class ReportScope {
    RemoteCollection,  // "Dla kolekcji zdalnej"
    LocalCollection,   // "Dla kolekcji lokalnej"
    HighlightedRecord, // "Wyróżniony rekord": the record of the "Idź do" field
};

QString ReportScopeCaption(ReportScope scope);

// The "Zestawienie" menu and the reports panel, built from the catalogue's reports. Only reports
// of a language the client can show are offered: "FORMAT", "KARTA", "TEXT", "ETYKIETA", "TABELA"
// and "PLIK", written so.
class ReportMenu
{
public:
    // One report. A report with a window of its own is one item that opens the window; a report
    // without ("par" given) is a submenu of the three scopes.
    struct Report {
        int report = -1;  // index into the description's reports
        QString caption;  // the report's name
        bool hasWindow = true;
        QList<ReportScope> scopes; // empty for a report with a window
    };
    // An entry of the menu itself: a report, or a submenu grouping the reports of one format list
    // ("fat"), in the place the first of them had.
    struct Entry {
        bool isGroup = false;
        QString caption;      // the group's caption: the format list
        QList<Report> reports; // one for an entry that is a report
    };
    // A 26 × 26 button of the reports panel for a report with an icon: a windowed report runs
    // straight away, one without a window pops up its scopes.
    struct Button {
        int report = -1;
        QString picturePath; // the icon ("ico") in the picture folder
        QString hint;        // the report's name
        bool runsDirectly = true;
        QList<ReportScope> scopes;
    };

    // pictureFolder is where button pictures are ("ŚCIEŻKI"/"bmp").
    static ReportMenu build(const QList<vesk_report> &reports, const QString &pictureFolder);

    const QList<Entry> &entries() const { return m_entries; }
    const QList<Button> &buttons() const { return m_buttons; }

    static bool isShownLanguage(const QString &language);
    // "Brak pliku " + the path, for a button whose picture is missing; empty when it is there.
    static QString missingPictureText(const Button &button);

private:
    QList<Entry> m_entries;
    QList<Button> m_buttons;
};
