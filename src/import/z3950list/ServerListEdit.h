#pragma once

#include <QString>

#include <optional>

// One server of the list as the cataloguer types it in the Z39.50 window: the keys of its section
// as text, empty for a key the entry leaves at its default (see Z3950ServerList).
struct Z3950ServerFields {
    QString name;     // "nazwa"
    QString host;     // "ip": a host, or the address of an SRU server
    QString port;     // "port"
    QString database; // "baza"
    QString group;    // "grupa"
    QString user;     // "user"
    QString password; // "password"
    QString syntax;   // "syntax"
    QString charset;  // "kodowanie"
    QString timeout;  // "timeout"

    bool operator==(const Z3950ServerFields &) const = default;
};

// Servers added, changed and removed in the window's list (the file named by "aktualizuj"). Only
// the keys above are touched; the rest of the file (other keys of the section, comments, the
// order of the sections, its character set and line ends) stays as it was. The file is written
// whole to a temporary file and renamed over the old one, so that a failure leaves the old list.
//
// A server added here gets a section of its own, "LOKALNY_" and its name in capitals; a server
// changed here loses the mark of the update service ("z_serwisu"): both are then servers of this
// workstation, which "Aktualizacja" keeps (ServerListUpdate::mergedList).
namespace ServerListEdit {

// The keys of a section as they stand in the file; none (with the reason) when the file cannot be
// read or has no such server.
std::optional<Z3950ServerFields> fieldsOf(const QString &path, const QString &id, QString *error = nullptr);

// What is wrong with the fields as the user sees it ("Podaj nazwę serwera", …); empty when
// nothing is.
QString problem(const Z3950ServerFields &fields);

struct Outcome {
    bool ok = false;
    QString id;    // the server's section
    QString error; // why nothing was written
};

Outcome add(const QString &path, const Z3950ServerFields &fields);
Outcome change(const QString &path, const QString &id, const Z3950ServerFields &fields);
Outcome remove(const QString &path, const QString &id);

// The section of a new server named so, not yet in the list (compared ignoring case).
QString newSectionName(const QString &name, const QStringList &taken);

} // namespace ServerListEdit
