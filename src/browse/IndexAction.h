#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// What an action string of an index entry asks for: the entry was selected ("!") or double-clicked
// ("*"), or a link, picture or check mark in its cell was clicked. The words are tested in a fixed
// order, each at the start of the string, so that for instance "kolekcja|…" is never taken for an
// index-and-record pair.
struct IndexAction {
    enum class Kind {
        Select,                // "!": the entry's record becomes the current record number
        ToggleInCollection,    // "*": the record goes into the local collection, or out of it
        ShowInLocalCollection, // "kolekcja": recordNumber shown in the local-collection tab
        Query,                 // "zapytanie": text is a query to run
        Picture,               // "JPG": fileName fetched from the server and shown
        AttachedFile,          // "BLOB": fileName attached to the record, saved as localFile
        AttachedFileWithParameters, // "PBLOB": fileName fetched with parameters
        Barcodes,              // "BAR": pairs of label and value to print as barcode labels
        OutsideProgram,        // "@": program run with parameters in the working folder
        Report,                // "RAPORT": name run for the entry with rest
        Operation,             // "OPERACJA": catalogue program name run for the record with rest
        Links,                 // "STRUKTURA": the links window for recordKey, of linkKind
        RecordInIndex,         // "rekord": recordNumber located in the tab of indexName
        IndexAndRecord,        // "index|record": recordNumber located in the tab of indexName
        Relations,             // "powiazania": the links window for the entry's record, of linkKind
        Order,                 // "&": the order window takes the whole action
        Message,               // anything else: shown as it is
    };

    Kind kind = Kind::Message;
    QString action;       // the whole string
    QString recordNumber;
    QString text;
    QString fileName;
    QString localFile;
    QString program;
    QString parameters;
    QString name;
    QString rest;
    QString recordKey;
    QString linkKind;
    QString indexName;
    QStringList pairs;

    static IndexAction parse(const QString &action);
    // As parse, but "kolekcja" and "zapytanie" are not recognised and fall to the later rules
    // (the local collection's own entries).
    static IndexAction parseInCollection(const QString &action);

private:
    static IndexAction parseWith(const QString &action, bool collectionAndQuery);
};

// The two small steps every reader of action strings takes.
namespace ActionText {
// Up to the first "|", and what follows it (all of the text and nothing when there is no "|").
std::pair<QString, QString> splitAtBar(const QString &text);
QString leftTrimmed(const QString &text);
} // namespace ActionText
