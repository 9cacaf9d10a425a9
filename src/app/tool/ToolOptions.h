#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// The command line of katalog-tool: a command, positional arguments and "--name value" options
// (or "--flag" for the few options without a value).
struct ToolOptions {
    QString command;
    QStringList positional;
    QMap<QString, QString> values;        // the last value of each option
    QList<QPair<QString, QString>> given; // every value option in order, repeated ones too
    QStringList flags;
    QString error; // empty when the command line could be read

    bool has(const QString &name) const { return values.contains(name); }
    QString value(const QString &name, const QString &fallback = {}) const { return values.value(name, fallback); }
    bool flag(const QString &name) const { return flags.contains(name); }
    // Every value of an option that may be repeated, in order.
    QStringList all(const QString &name) const
    {
        QStringList found;
        for (const auto &[option, value] : given)
            if (option == name)
                found << value;
        return found;
    }

    // Reads "command args..." with the given options that take a value and flags that do not.
    static ToolOptions parse(const QStringList &arguments, const QStringList &valueOptions, const QStringList &flagOptions);
};

// What katalog-tool talks to: its output, its error output, the text it reads for "save" when no
// file is named, and a way to ask for the password. The program gives it the terminal; tests give
// it strings.
struct ToolIo {
    QTextStream &out;
    QTextStream &err;
    QTextStream &in;
    // Asks the user for the password (without echo); empty when nobody can be asked.
    std::function<QString()> askPassword;
};

// "HOST:PORT", split at the last colon, or the URL of a catalogue served over HTTPS (any address
// naming "https:" or "http:"), whose port is part of the URL.
struct ServerAddress {
    QString host;
    int port = 0;
    static bool parse(const QString &text, ServerAddress &address);
};
