#pragma once

#include <QString>

// One Z39.50 server of the server list: where it is, which database to search, who to log in as
// and which record syntax to ask for. The defaults are those of an entry that names nothing.
struct Z3950Server {
    QString name = QStringLiteral("bez nazwy");
    QString host = QStringLiteral("127.0.0.1");
    int port = 230;
    QString database = QStringLiteral("default");
    // Kept with the entry; the client does not use them.
    int v = 2;
    int q = 2;
    // Sent in the initialisation only when the user is set.
    QString user;
    QString password;
    // The preferred record syntax, an object identifier in dotted form (MARC 21 by default). XML
    // (1.2.840.10003.5.109.10) asks for MARC XML.
    QString syntax = QStringLiteral("1.2.840.10003.5.10");
    // Both for opening the connection and for waiting for each answer.
    int timeoutSeconds = 30;
    // The character set of search and scan terms (see TermEncoding).
    QString termCharset = QStringLiteral("utf-8");

    // A host given as an "http://" or "https://" address is the base address of an SRU server:
    // port and database are then part of it.
    bool isSru() const
    {
        return host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
               || host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    }
};

// One search criterion: its kind ("@" author, "!" title, "&" subject heading, "$" ISBN, "#" ISSN,
// "^" publisher, "*" any word, "=" control number, "%" year of publication) and its term.
struct Z3950Criterion {
    QChar code;
    QString term;
};
