#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TMultiIniFile;

// One catalogue of the "Katalog" menu: everything needed to open it.
struct KatalogItem {
    static constexpr int kDefaultPort = 8000;

    QString caption;      // "nazwa", with the menu's "&" marks
    QString address;      // "ip"
    int port = kDefaultPort; // "port"
    QString userText;     // "user"
    QString sectionName;  // the item's identity, kept as "HISTORIA"/"id"
    QString groupPath;    // " [" + the captions of the groups above it joined with ". " + "]", or empty
    // For a catalogue served over HTTPS: a certificate authority to trust besides the system's
    // ("certyfikat", a file name), and whether the server's certificate is checked at all
    // ("sprawdzaj_certyfikat=0" switches it off; the user is warned at every connection).
    QString caFile;
    bool verifyCertificate = true;
    // How long an answer of the server may keep the program waiting without a byte arriving, in
    // seconds, over TCP and HTTPS alike: the catalogue's "czekaj", else "TCP"/"czekaj" of the
    // configuration, else 0 (an hour).
    int answerWaitSeconds = 0;
    // "raporty": report servers (host names or addresses separated by "|" or ",") that may be given
    // the user's credentials besides the catalogue's own host, when the server names one.
    QStringList reportHosts;

    // A user text beginning with "-" opens the catalogue for reading only.
    bool editingAllowed() const { return !userText.startsWith(QLatin1Char('-')); }
    // A "-" as the user text's second character hides the "Kon&to" menu.
    bool accountMenuAllowed() const { return userText.size() < 2 || userText[1] != QLatin1Char('-'); }
    // The user name the login window offers: the user text when editing is allowed.
    QString offeredUserName() const { return editingAllowed() ? userText : QString(); }
    // The main window's caption while this catalogue is open.
    QString windowCaption() const;
};

// The "Katalog" menu: groups (submenus) and catalogues, from the configuration's sections.
//
// The sections are walked once in order. A section "KATALOG" + path + ... adds a catalogue to the
// current group; a section "GRUPA" + path + ... adds a group, captioned by its "nazwa", whose path
// is its section name without "GRUPA", and the sections after it go into that group; a "KATALOG"
// or "GRUPA" section that does not begin with the current group's path closes the group (and so
// on outwards); other sections are skipped. Names are compared ignoring case.
class CatalogueMenu
{
public:
    struct Entry {
        enum class Kind { Group, Catalogue };
        Kind kind = Kind::Catalogue;
        QString caption;
        int parent = -1;           // -1 at the top level
        std::vector<int> children; // entry indexes, in menu order (groups only)
        int item = -1;             // index into items() (catalogues only)
    };

    static CatalogueMenu build(const TMultiIniFile &configuration);

    const std::vector<Entry> &entries() const { return m_entries; }
    const Entry &entry(int index) const { return m_entries[static_cast<size_t>(index)]; }
    const std::vector<int> &topLevel() const { return m_topLevel; }
    // Every catalogue, in menu order (the order of the sections).
    const std::vector<KatalogItem> &items() const { return m_items; }

    // The catalogue whose section has this name (ignoring case), or nullptr.
    const KatalogItem *itemBySection(const QString &sectionName) const;
    // The first catalogue of the menu at this address (ignoring case) and port, or nullptr.
    const KatalogItem *firstItemAt(const QString &address, int port) const;
    // The menu's first entry when it is a catalogue, or nullptr.
    const KatalogItem *firstEntryItem() const;

private:
    std::vector<Entry> m_entries; // flat, so that deep nesting needs no recursion
    std::vector<int> m_topLevel;
    std::vector<KatalogItem> m_items;
};

// A menu caption as text: "&&" stands for "&", and a single "&" marks the access key.
QString withoutAccessKeys(const QString &caption);
