/*
 * Turns a choice of Z39.50 sources into two strings that can be stored, and back again. remembered
 * rebuilds a choice from a saved server string and group name against the current list, and
 * resolve picks the matching sources from a list. rememberedServer and rememberedGroup produce the
 * strings to save. A choice is one server, several ticked servers joined with '|', or a group; ids
 * no longer listed are dropped when remembering.
 */
#include "import/z3950view/ServerChoice.h"

#include <algorithm>

namespace {

constexpr QChar kSeparator = u'|';

bool listed(const std::vector<Z3950Source> &list, const QString &id)
{
    return std::any_of(list.begin(), list.end(), [&id](const Z3950Source &source) { return source.id == id; });
}

int groupSize(const std::vector<Z3950Source> &list, const QString &group)
{
    return int(std::count_if(list.begin(), list.end(), [&group](const Z3950Source &source) { return source.group == group; }));
}

} // namespace

std::optional<ServerChoice> ServerChoice::remembered(const QString &server, const QString &group, const std::vector<Z3950Source> &list)
{
    if (!server.isEmpty()) {
        // A saved value that is itself a listed id is taken whole before any splitting, so an id
        // containing '|' still works as one server.
        if (listed(list, server))
            return ServerChoice::server(server);
        QStringList ids;
        // Otherwise the value is read as ids joined by '|', keeping each listed id once in saved
        // order: "A|X|A|B" with X unlisted gives ticked A and B, and "A|X" gives the single server
        // A.
        for (const QString &id : server.split(kSeparator, Qt::SkipEmptyParts))
            if (listed(list, id) && !ids.contains(id))
                ids << id;
        if (ids.size() == 1)
            return ServerChoice::server(ids.front());
        if (ids.size() > 1)
            return ServerChoice::ticked(ids);
        // A saved server string that matches nothing gives no choice; the group is not tried
        // instead.
        return std::nullopt;
    }
    if (group.isEmpty())
        return std::nullopt;
    const int size = groupSize(list, group);
    if (size == 0)
        return std::nullopt;
    // A group with one member is remembered as that server rather than as a group.
    if (size == 1)
        for (const Z3950Source &source : list)
            if (source.group == group)
                return ServerChoice::server(source.id);
    return ServerChoice::group(group);
}

std::vector<Z3950Source> ServerChoice::resolve(const std::vector<Z3950Source> &list) const
{
    std::vector<Z3950Source> servers;
    for (const Z3950Source &source : list)
        if (m_kind == Kind::Group ? source.group == m_group : m_ids.contains(source.id))
            servers.push_back(source);
    if (m_kind == Kind::Server && servers.size() > 1) // one section named twice counts once
        servers.resize(1);
    return servers;
}

QString ServerChoice::rememberedServer() const
{
    return m_kind == Kind::Group ? QString() : m_ids.join(kSeparator);
}

QString ServerChoice::rememberedGroup(const std::vector<Z3950Source> &list) const
{
    switch (m_kind) {
    case Kind::Group: return m_group;
    case Kind::Ticked: return {};
    case Kind::Server: break;
    }
    const std::vector<Z3950Source> servers = resolve(list);
    // A single server remembers its own group, or an empty one when it is no longer listed.
    return servers.empty() ? QString() : servers.front().group;
}

QString ServerChoice::caption(const std::vector<Z3950Source> &list) const
{
    if (m_kind == Kind::Group)
        return m_group;
    QStringList names;
    for (const Z3950Source &source : resolve(list))
        names << source.server.name;
    return names.join(QStringLiteral(", "));
}

QStringList ServerChoice::groupsOf(const std::vector<Z3950Source> &list)
{
    QStringList groups;
    for (const Z3950Source &source : list)
        if (!source.group.isEmpty() && !groups.contains(source.group))
            groups << source.group;
    return groups;
}

QStringList ServerChoice::groupsOfSeveral(const std::vector<Z3950Source> &list)
{
    QStringList groups;
    for (const Z3950Source &source : list)
        if (!source.group.isEmpty() && !groups.contains(source.group) && groupSize(list, source.group) > 1)
            groups << source.group;
    return groups;
}

bool ServerChoice::searchedTogether(const std::vector<Z3950Source> &servers)
{
    // True for more than one server, or for any SRU server even on its own.
    return servers.size() > 1 || std::any_of(servers.begin(), servers.end(), [](const Z3950Source &source) { return source.server.isSru(); });
}
