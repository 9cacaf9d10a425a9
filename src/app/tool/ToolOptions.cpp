/*
 * Sorts the tool's arguments into a ToolOptions and splits a server address into host and port.
 * parse walks the arguments once and stops at the first option it cannot read, with error set.
 * ServerAddress::parse takes a URL whole, with port 0.
 */
#include "app/tool/ToolOptions.h"

ToolOptions ToolOptions::parse(const QStringList &arguments, const QStringList &valueOptions, const QStringList &flagOptions)
{
    ToolOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument.startsWith(QStringLiteral("--"))) {
            const QString name = argument.mid(2);
            if (flagOptions.contains(name)) {
                options.flags << name;
            } else if (valueOptions.contains(name)) {
                // A value option as the last argument has no value to take. The options read so
                // far stay filled, so callers test error first.
                if (i + 1 >= arguments.size()) {
                    options.error = QStringLiteral("Brak wartości opcji ") + argument;
                    return options;
                }
                options.values.insert(name, arguments[++i]);
                options.given.append({name, arguments[i]});
            } else {
                options.error = QStringLiteral("Nieznana opcja ") + argument;
                return options;
            }
        } else if (options.command.isEmpty()) {
            options.command = argument;
        } else {
            options.positional << argument;
        }
    }
    return options;
}

bool ServerAddress::parse(const QString &text, ServerAddress &address)
{
    const QString upper = text.toUpper();
    if (upper.contains(QStringLiteral("HTTPS:")) || upper.contains(QStringLiteral("HTTP:"))) {
        address.host = text;
        address.port = 0;
        return true;
    }
    // The split is at the last colon, so "h:x:210" gives host "h:x" and port 210. A colon that is
    // first or absent (colon <= 0) is refused, and so is a port outside 1 to 65535.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        return false;
    address.host = text.left(colon);
    address.port = port;
    return true;
}
