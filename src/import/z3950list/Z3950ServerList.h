#pragma once

#include "import/z3950/Z3950Server.h"

#include <QString>
#include <QStringList>

#include <vector>

// One server of the list, with what the source menu needs besides the connection data.
struct Z3950ServerEntry {
    QString id;    // the section name: what "Z3950_KATALOG" remembers
    QString group; // "grupa", trimmed; empty: the server is on the menu's top level
    Z3950Server server;
    bool fromService = false; // "z_serwisu" is "1": brought by the last "Aktualizacja"
};

// A line of the source menu: a server on the top level, or a group's submenu with its servers.
struct Z3950MenuItem {
    QString group;            // empty for a single server
    std::vector<int> servers; // indexes into entries(): one for a server, the group's in file order
};

// The Z39.50 server list: an INI file (key "aktualizuj" of section "Z3950" of the program's
// settings, kListFile by default; the caller resolves the macros and passes the path) with one
// section per server:
//
//   "nazwa"    name shown in the source menu            "bez nazwy"
//   "ip"       host; or the base address of an SRU server, "http://…" or "https://…" (our
//              addition), which names port and database itself    "127.0.0.1"
//   "port"     TCP port, 1 to 65535                     230
//   "baza"     database name sent in every request      "default"
//   "v", "q"   integers kept with the entry             2, 2
//   "user", "password"  credentials for the initialisation   empty
//   "syntax"   preferred record syntax, dotted object identifier   "1.2.840.10003.5.10"
//   "timeout"  seconds to wait for the server, 1 to 3600 30   (our addition)
//   "kodowanie" the character set of search terms (our addition): "utf-8", "marc-8" or a name
//              iconv knows ("iso-8859-2", "windows-1250", ...)     "utf-8"
//   "grupa"    the group (our addition): the servers with the same "grupa" form a submenu of that
//              name in the source menu, where its first server stands; a server without it stands
//              on the top level
//   "z_serwisu" "1" for a server the last "Aktualizacja" brought (our addition); a server without
//              it was added here and is kept by every update (ServerListUpdate::mergedList)
//
// A key that is missing or empty takes its default; so does a value that is not valid (a port
// that is not a number or out of range, a syntax that is not an object identifier), with a
// warning. Sections whose names begin with "KONWERTER" are not servers and are ignored: converter
// plug-ins are declared only in the workstation's own file (see ConverterPlugins), since the
// update service rewrites this one.
class Z3950ServerList
{
public:
    static constexpr const char *kListFile = "%INI%z3950.ini";
    static constexpr const char *kListKey = "aktualizuj";

    // A missing file is an empty list; an unreadable one too, with a warning.
    static Z3950ServerList fromFile(const QString &path);
    static Z3950ServerList fromText(const QString &text);

    const std::vector<Z3950ServerEntry> &entries() const { return m_entries; }
    const QStringList &warnings() const { return m_warnings; }

    // The entry of a section name (compared ignoring case), or null.
    const Z3950ServerEntry *find(const QString &id) const;
    // The groups in order of their first servers.
    QStringList groups() const;
    // The source menu's lines in file order.
    std::vector<Z3950MenuItem> menu() const;

    // True for a section that is a server (its name does not begin with "KONWERTER").
    static bool isServerSection(const QString &section);

private:
    std::vector<Z3950ServerEntry> m_entries;
    QStringList m_warnings;
};
