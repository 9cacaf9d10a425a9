#pragma once

#include "import/z3950/Z3950Server.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One entry of the source menu: a server of the list, under its group (empty: at the top).
struct Z3950Source {
    QString id;    // the list's section, remembered as "Z3950_KATALOG"
    QString group; // remembered as "Z3950_GRUPA"
    Z3950Server server;
};

// What the Z39.50 window searches: one server of the list, a whole group of it, or servers ticked
// one by one; how that is remembered in the settings ("Z3950_KATALOG", "Z3950_GRUPA") and found
// again in a list that may have changed since.
//
// Remembered: one server as its section and its group (as always); a whole group as no server and
// the group; ticked servers as their sections joined by "|" and no group.
class ServerChoice
{
public:
    enum class Kind { Server, Group, Ticked };

    static ServerChoice server(const QString &id) { return ServerChoice(Kind::Server, {id}, {}); }
    static ServerChoice group(const QString &name) { return ServerChoice(Kind::Group, {}, name); }
    static ServerChoice ticked(const QStringList &ids) { return ServerChoice(Kind::Ticked, ids, {}); }

    // What the settings name, as far as the list still has it (ticked servers of which one is left
    // are that server); none when nothing named is there.
    static std::optional<ServerChoice> remembered(const QString &server, const QString &group, const std::vector<Z3950Source> &list);

    Kind kind() const { return m_kind; }
    const QStringList &ids() const { return m_ids; }
    const QString &groupName() const { return m_group; }

    // The servers of the list it stands for, in the list's order.
    std::vector<Z3950Source> resolve(const std::vector<Z3950Source> &list) const;
    // "Z3950_KATALOG" and "Z3950_GRUPA".
    QString rememberedServer() const;
    QString rememberedGroup(const std::vector<Z3950Source> &list) const;
    // What the window's title names: the server, the group, or the servers' names.
    QString caption(const std::vector<Z3950Source> &list) const;

    // The groups of the list, in the list's order.
    static QStringList groupsOf(const std::vector<Z3950Source> &list);
    // The groups of the list with two servers or more, in the list's order: the source menu offers
    // each as a whole.
    static QStringList groupsOfSeveral(const std::vector<Z3950Source> &list);
    // Whether searching these servers is a search of several at once (ParallelSearch): more than
    // one server, or an SRU server, which only that search asks.
    static bool searchedTogether(const std::vector<Z3950Source> &servers);

    bool operator==(const ServerChoice &) const = default;

private:
    ServerChoice(Kind kind, QStringList ids, QString group) : m_kind(kind), m_ids(std::move(ids)), m_group(std::move(group)) {}

    Kind m_kind;
    QStringList m_ids;
    QString m_group;
};
