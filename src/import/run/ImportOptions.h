#pragma once

#include "import/run/ImportRun.h"

#include <QString>
#include <QStringList>

#include <vector>

class TMultiIniFile;

// The options of "Import z plików MARC21", as section "IMPORT" of the configuration keeps them:
// read when the window opens, written when it closes.
struct ImportOptions {
    QString file;              // "plik"
    int layout = 0;            // "format": "ISO 2709", "Tekstowy", "MARC XML"
    int charset = kFromLeader; // "język": an index into charsetChoices()
    QString kind = QStringLiteral("U"); // "rekord"
    QString logFile;           // "journal"
    QString rejectsFile;       // "dump"
    QString separator = QStringLiteral("%"); // "expodpola"
    QString conversionScript;  // "konwersja"
    QString replacementScript; // "zastepowanie"
    bool showEachRecord = false;          // "pokazuj"
    bool dropHoldings = false;            // "bezzasobu"
    bool removeControlSubfields = true;   // "bezpodpol"
    int duplicateAction = 0;   // "duplikaty": 0–4
    int errorAction = 0;       // "bledy": 0–1

    static const QString kSection;
    static QStringList layoutChoices();
    // "Mazovia", "Latin II", "Windows", "BN (?)", "ALA", "UTF-8", "Bohemia", then "MARC-8" and
    // "z etykiety rekordu", so that the numbers kept in older configurations still mean what they
    // meant.
    static QStringList charsetChoices();
    // "z etykiety rekordu": each record read in the set its leader declares (position 9 "a":
    // UTF-8, blank: MARC-8); what MARC 21 files expect, and so the choice when none was made.
    static constexpr int kFromLeader = 8;
    // The list the window shows: each choice's caption and its number, in the order shown, the
    // sets MARC 21 files are written in first, with what tells ALA from MARC-8.
    struct CharsetItem {
        QString caption;
        int choice;
        QString explanation; // the item's tool tip
    };
    static std::vector<CharsetItem> charsetItems();
    static QStringList duplicateChoices();
    static QStringList errorChoices();
    // The kinds offered for import: from the server's "formularze" (kind letter, name, …), the
    // pairs whose letter is A, B, C, E, G or U, each as letter + ": " + name.
    static QStringList kindItems(const QString &formularze);

    static ImportOptions read(const TMultiIniFile &configuration);
    void write(TMultiIniFile &configuration) const;
    // The log and rejected-records files that go with a chosen source file: its name with
    // ".log" and ".bad".
    static QString logFileFor(const QString &file);
    static QString rejectsFileFor(const QString &file);

    ImportSettings settings(int skip) const;
};
