#pragma once

#include <QList>
#include <QString>

class TVeskClient;

// What a catalogue declares about itself, one class a kind of declaration. Values whose meaning
// belongs to the parts that run them ("par", "act", "opt", …) are kept as the server wrote them.

struct vesk_format {
    qint16 id = 0;
    QString name;
    QString type;
};

struct vesk_report {
    qint16 id = 0;
    QString name;
    QString formatList; // "fat"
    QString language;   // "lan"
    QString icon;       // "ico"
    bool hasWindow = true;         // no "par" was given: the report asks in a window of its own
    QString parametersOrWindow;    // the "par" value, or the "win" value when there is no "par"
    QString action;     // "act"
    QString options;    // "opt"
};

struct vesk_criterium {
    QString name;
    QString type;
    QString authorityFile; // "khw"
    QString parameters;    // "par"
    QString action;        // "act"
    QString options;       // "opt"
};

struct vesk_programm {
    QString name;
    QString id;
    QString parameters; // "par"
    QString action;     // "act"
    QString options;    // "opt"
    QString after;      // "aft"
    QString callName;   // "cal"
    QString application; // "app"
    QString formatList; // "fat"
};

struct vesk_KHW_index {
    QString name;
    qint32 indexCode = 0; // "tab"
    qint32 mode = 0;      // "ind"
    QString restriction;  // "pre"
};

struct vesk_KHW {
    QString name;
    QString id;
    QList<vesk_KHW_index> indexes;
};

struct vesk_filter {
    QString name;
    QString id;
};

// An index cursor over one of the catalogue's indexes: what the browser of an index tab walks.
struct vesk_order {
    QString label;
    TVeskClient *client = nullptr;
    quint8 indexCode = 0;
    qint32 mode = 0;
    QString restriction;
    QString currentEntry;
    qint32 selector = 0;
    QString authorityFile; // "khw"
};
