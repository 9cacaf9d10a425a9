#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The command line of katalog-tool: a command, positional arguments and "--name value" options
// (or "--flag" for the few options without a value).
struct ToolOptions {
    QString command;
    QStringList positional;
    QMap<QString, QString> values;
    QStringList flags;
    QString error; // empty when the command line could be read

    bool has(const QString &name) const { return values.contains(name); }
    QString value(const QString &name, const QString &fallback = {}) const { return values.value(name, fallback); }
    bool flag(const QString &name) const { return flags.contains(name); }

    // Reads "command args..." with the given options that take a value and flags that do not.
    static ToolOptions parse(const QStringList &arguments, const QStringList &valueOptions, const QStringList &flagOptions);
};

// "HOST:PORT", split at the last colon, or the URL of a catalogue served over HTTPS (any address
// naming "https:" or "http:"), whose port is part of the URL.
struct ServerAddress {
    QString host;
    int port = 0;
    static bool parse(const QString &text, ServerAddress &address);
};
