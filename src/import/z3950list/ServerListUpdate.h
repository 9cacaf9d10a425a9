#pragma once

#include "net/HttpGet.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// "Aktualizacja": the Z39.50 server list fetched anew from the update service and put in the place
// of the local one.
//
// The list comes over plain HTTP as often as not, so nothing in it is trusted beyond being a list
// of servers: only an answer with status 200 and its whole body (libcurl refuses a body shorter
// than its Content-Length) is taken; its "KONWERTER" sections are dropped (plug-ins are declared
// only in the workstation's own file, see ConverterPlugins); what remains must read as an INI file
// with at least one server section. It is read while it arrives and the transfer stops at
// kMaximumSize. The new list is merged with the one kept here (mergedList) and written to a
// temporary file in the list's folder, then renamed over the old one, so the old list stays whole
// when anything fails.
struct ServerListUpdateRequest {
    // Key "vesk" of section "Z3950" of the program's settings: the list's full address. Empty:
    // defaultAddress() of the update service (section "UPDATE", key "adres").
    QString address;
    QString listFile; // where the list is kept (resolved "aktualizuj")
    QList<QPair<QByteArray, QByteArray>> headers; // besides the User-Agent, e.g. the update key
    int connectTimeoutMs = 5000;
    QString caFile;
};

struct ServerListUpdateResult {
    bool updated = false;
    QString message;        // the failure as the user sees it; empty when updated
    int servers = 0;        // server sections in the new list
    QStringList dropped;    // "KONWERTER" sections left out of it
    QStringList keptHere;   // servers added here, kept beside the service's
};

class ServerListUpdate
{
public:
    static constexpr const char *kAddressKey = "vesk";
    static constexpr const char *kPath = "configuration/z3950.ini";
    static constexpr const char *kUserAgent = "VESK client";
    // A server list is a few kilobytes; a larger answer is not one.
    static constexpr qsizetype kMaximumSize = 1024 * 1024;

    using Fetch = std::function<std::optional<HttpGetAnswer>(const HttpGetRequest &, QString *)>;

    // The update service's address followed by kPath (one "/" between them); empty without an
    // address.
    static QString defaultAddress(const QString &updateServiceAddress);

    // Fetches (through `fetch`, HttpGet by default) and replaces the list file.
    static ServerListUpdateResult run(const ServerListUpdateRequest &request, const Fetch &fetch = {});

    // The list to write from an answer's body: the same text, in the same character set and line
    // ends, without its "KONWERTER" sections. Nothing when it is not a server list (`reason`
    // says why).
    static std::optional<QByteArray> acceptedList(const QByteArray &body, QString *reason, QStringList *dropped = nullptr,
                                                  int *servers = nullptr);

    // The list to keep: the service's servers, each marked kFromServiceKey = "1" and keeping the
    // credentials ("user", "password") typed into the same section here; then, unchanged, every
    // section of the list here that the service did not send, unless the last update brought it
    // (marked): a server added here and sections that are no servers survive every update, a
    // server the service has since dropped goes. Written in the character set and line ends of the
    // service's list. `keptHere` gets the servers added here.
    static QByteArray mergedList(const QByteArray &accepted, const QByteArray &local, QStringList *keptHere = nullptr);
    static constexpr const char *kFromServiceKey = "z_serwisu";

    // Writes the bytes through a temporary file of the same folder renamed over `path`; the
    // message on failure. `beforeRename` runs between writing and renaming (tests use it to make
    // the rename fail).
    static std::optional<QString> replaceFile(const QString &path, const QByteArray &bytes,
                                              const std::function<void()> &beforeRename = {});

    static QString connectionError(const QString &reason);
};
