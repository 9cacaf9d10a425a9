#pragma once

#include "import/run/ImportRun.h"

#include <QString>
#include <QStringList>

class TMultiIniFile;

// The options of "Import z plików MARC21", as section "IMPORT" of the configuration keeps them:
// read when the window opens, written when it closes.
struct ImportOptions {
    QString file;              // "plik"
    int layout = 0;            // "format": "ISO 2709", "Tekstowy", "MARC XML"
    int charset = 0;           // "język": an index into charsetChoices()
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
    // "Mazovia", "Latin II", "Windows", "BN (?)", "ALA", "UTF-8", "Bohemia", and "MARC-8" last, so
    // that the numbers kept in older configurations still mean what they meant.
    static QStringList charsetChoices();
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
