/*
 * Reads the Z39.50 server list from INI text into entries, one per section whose name does not
 * begin with "KONWERTER", in the order sectionNames() gives, and answers lookups over them.
 * fromFile reads the file through IniText and hands the decoded text to fromText; on any other
 * status it returns an empty list, which carries the read error as a warning only when the file
 * was unreadable. fromText fills each entry key by key from a default-constructed Z3950Server, so
 * a missing, empty or rejected value falls back to that default, and each rejected value adds one
 * warning to the list's m_warnings. find, groups and menu only read m_entries, in the order
 * fromText pushed them.
 */
#include "import/z3950list/Z3950ServerList.h"

#include "session/IniDocument.h"
#include "session/IniText.h"
#include "import/z3950/TermEncoding.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace {

// An integer key: the default when it is missing or empty, or not a whole number within the
// range (then with a warning).
int integerValue(const IniDocument &ini, const QString &section, const char *key, int defaultValue, int lowest,
                 int highest, QStringList &warnings)
{
    // Trimming after value_or makes an absent key and one holding only spaces alike: both take the
    // default without a warning.
    const QString text = ini.value(section, QString::fromLatin1(key)).value_or(QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    const int value = text.toInt(&ok);
    // Only text that toInt accepts and that falls within [lowest, highest] is kept. With port,
    // "80" gives 80, while "0", "70000" and "8o" each give defaults.port plus a warning naming the
    // section, the key and the rejected text.
    if (ok && value >= lowest && value <= highest)
        return value;
    warnings << QStringLiteral("Serwer Z39.50 \"%1\": niepoprawna wartość %2=\"%3\", przyjęto %4")
                    .arg(section, QString::fromLatin1(key), text)
                    .arg(defaultValue);
    return defaultValue;
}

QString textValue(const IniDocument &ini, const QString &section, const char *key, const QString &defaultValue)
{
    const QString text = ini.value(section, QString::fromLatin1(key)).value_or(QString()).trimmed();
    return text.isEmpty() ? defaultValue : text;
}

bool isObjectIdentifier(const QString &text)
{
    // The first arc must be 0, 1 or 2, followed by 1 to 30 more arcs, each 0 or up to nine digits
    // with no leading zero. So "1.2.840" matches, but "1.02", "3.1" and a bare "1" do not.
    static const QRegularExpression form(QStringLiteral("^[0-2](\\.(0|[1-9][0-9]{0,8})){1,30}$"));
    return form.match(text).hasMatch();
}

} // namespace

bool Z3950ServerList::isServerSection(const QString &section)
{
    // The prefix test ignores case, so "konwerter1" is skipped like "KONWERTER"; every other
    // section counts as a server, whatever keys it holds.
    return !section.startsWith(QStringLiteral("KONWERTER"), Qt::CaseInsensitive);
}

Z3950ServerList Z3950ServerList::fromFile(const QString &path)
{
    const IniFileContents contents = IniText::readFile(path);
    // Only a Read status is parsed.
    if (contents.status == IniFileContents::Status::Read)
        return fromText(contents.decoded.text);
    Z3950ServerList list;
    if (contents.status == IniFileContents::Status::Unreadable)
        list.m_warnings << contents.errorText;
    return list;
}

Z3950ServerList Z3950ServerList::fromText(const QString &text)
{
    Z3950ServerList list;
    const IniDocument ini = IniDocument::fromText(text);
    // The default-constructed server supplies every fallback below, so the default values live in
    // Z3950Server.
    const Z3950Server defaults;
    for (const QString &section : ini.sectionNames()) {
        if (!isServerSection(section))
            continue;
        Z3950ServerEntry entry;
        entry.id = section;
        entry.group = textValue(ini, section, "grupa", {});
        // Only the exact trimmed text "1" sets fromService; "yes" or "2" leave it false without a
        // warning.
        entry.fromService = textValue(ini, section, "z_serwisu", {}) == QLatin1String("1");
        Z3950Server &server = entry.server;
        server.name = textValue(ini, section, "nazwa", defaults.name);
        server.host = textValue(ini, section, "ip", defaults.host);
        server.port = integerValue(ini, section, "port", defaults.port, 1, 65535, list.m_warnings);
        server.database = textValue(ini, section, "baza", defaults.database);
        // v and q accept any int, so they warn only when the text is not a number at all.
        server.v = integerValue(ini, section, "v", defaults.v, INT_MIN, INT_MAX, list.m_warnings);
        server.q = integerValue(ini, section, "q", defaults.q, INT_MIN, INT_MAX, list.m_warnings);
        // user and password skip textValue and have no default, so a missing or blank value stays
        // empty.
        server.user = ini.value(section, QStringLiteral("user")).value_or(QString()).trimmed();
        server.password = ini.value(section, QStringLiteral("password")).value_or(QString()).trimmed();
        server.syntax = textValue(ini, section, "syntax", defaults.syntax);
        // An empty syntax has already become defaults.syntax through textValue; any other text is
        // kept only if isObjectIdentifier accepts it.
        if (!isObjectIdentifier(server.syntax)) {
            list.m_warnings << QStringLiteral("Serwer Z39.50 \"%1\": niepoprawna wartość syntax=\"%2\", przyjęto %3")
                                   .arg(section, server.syntax, defaults.syntax);
            server.syntax = defaults.syntax;
        }
        server.timeoutSeconds =
            integerValue(ini, section, "timeout", defaults.timeoutSeconds, 1, 3600, list.m_warnings);
        const QString charset = textValue(ini, section, "kodowanie", defaults.termCharset);
        // An empty result from canonical is taken as an unknown name. The warning shows the
        // charset text as written, and the default replaces it.
        server.termCharset = TermEncoding::canonical(charset);
        if (server.termCharset.isEmpty()) {
            list.m_warnings << QStringLiteral("Serwer Z39.50 \"%1\": nieznane kodowanie=\"%2\", przyjęto %3")
                                   .arg(section, charset, defaults.termCharset);
            server.termCharset = defaults.termCharset;
        }
        // The entry is added even after warnings, so a section with bad values still appears, with
        // defaults in their place.
        list.m_entries.push_back(entry);
    }
    return list;
}

const Z3950ServerEntry *Z3950ServerList::find(const QString &id) const
{
    // Both sides go through IniDocument::folded, so ids match the way the INI document folds
    // section names; the first match in entry order wins.
    const QString folded = IniDocument::folded(id);
    for (const Z3950ServerEntry &entry : m_entries)
        if (IniDocument::folded(entry.id) == folded)
            return &entry;
    return nullptr;
}

QStringList Z3950ServerList::groups() const
{
    QStringList names;
    for (const Z3950ServerEntry &entry : m_entries)
        if (!entry.group.isEmpty() && !names.contains(entry.group))
            names << entry.group;
    return names;
}

std::vector<Z3950MenuItem> Z3950ServerList::menu() const
{
    std::vector<Z3950MenuItem> items;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const QString &group = m_entries[size_t(i)].group;
        if (group.isEmpty()) {
            // An ungrouped server gets an item of its own, so two ungrouped servers never merge.
            items.push_back({QString(), {i}});
            continue;
        }
        // A group's item stands where its first server was, and later members join it. With groups
        // "", A, "", A the items are: "" with 0, then A with 1 and 3, then "" with 2.
        auto found = std::find_if(items.begin(), items.end(), [&](const Z3950MenuItem &item) { return item.group == group; });
        if (found == items.end())
            items.push_back({group, {i}});
        else
            found->servers.push_back(i);
    }
    return items;
}
