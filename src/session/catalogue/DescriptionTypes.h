#pragma once

#include <QList>
#include <QString>

#include <memory>

class TVeskClient;
struct TVeskRecord;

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

// An index cursor: a position in one server index, as the browser of an index tab walks it.
// Every move asks the server with the cursor's index code, selector and mode (and its restriction
// where the move takes one); the entry it stands on is kept.
struct vesk_order {
    QString label;
    QString indexName; // a short name of the index for cursors of other parts ("KHW", "REP", …)
    TVeskClient *client = nullptr;
    quint8 indexCode = 0;
    qint32 mode = 0;
    QString restriction;
    std::shared_ptr<TVeskRecord> currentEntry;
    qint32 selector = 0;
    qint32 fetchedSelector = 0; // the selector in force when the current entry was fetched
    QString authorityFile; // "khw"

    bool go_first();
    bool go_last();
    bool go_next();
    bool go_previous();
    // The first entry at or after the text.
    bool go_from(const QString &text);
    // True at once when the cursor already stands on this key (fetched with this selector);
    // otherwise asks the server, keeping the current entry when there is no such key.
    bool go_to_key(const QString &key);
    // Stands where a key that is gone (its record deleted) stood: on the entry the server gives
    // after it, else before it; false (the current entry kept) when there is neither.
    bool go_near(const QString &key);
    // Stands on an entry of the record typed, by the rules of the cursor's index code; false
    // (the current entry kept) when there is none.
    bool go_to_record(const QString &typed);
    // Line 1 of the current entry; empty when there is none.
    QString currentKey() const;
    bool hasCurrent() const { return currentEntry != nullptr; }
    void dropCurrent() { currentEntry.reset(); }

private:
    bool take(std::unique_ptr<TVeskRecord> entry);
    std::unique_ptr<TVeskRecord> first(const QString &restriction, qint32 mode, qint32 selector) const;
    std::unique_ptr<TVeskRecord> get(const QString &key, qint32 mode) const;
};

// Texts compared as index 21 orders them: the parts before the first "." as text, then the
// following parts as numbers, pair by pair, for as many parts as the first text has. A part the
// second text lacks, or one that is not a number, counts as 0. Negative, zero or positive like a
// comparison.
int DottedOrder(const QString &a, const QString &b);
