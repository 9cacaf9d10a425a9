#pragma once

#include "act/ActProgram.h"
#include "records/form/FormParser.h"
#include "records/model/my_record.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TVeskClient;
struct TAnswer;

// The record operations of the edit window over the catalogue's connection, each with its answer
// rules: a failed exchange gives the connection's error text; line 1 of an answer is the server's
// message (empty on success) and line 2 its data. Forms and form programs go through their working
// files "EPR-" and "ACT-" + kind + ".TMP" in the working folder, which several clients may share:
// each is written whole under another name and then renamed into place, and a kind that could
// name a file elsewhere is refused.
class TEdycja
{
public:
    TEdycja(TVeskClient &client, QString workingFolder);

    // A kind usable in a working file's name: no folder separator, no parent folder, no drive.
    static bool isUsableKind(const QString &kind);

    // The kind's form, parsed from its working file; none when the server sent none. The
    // parser's messages go to `messages`.
    std::unique_ptr<my_formular> fetchForm(const QString &kind, std::vector<FormMessage> *messages = nullptr);
    // The kind's form programs, compiled from their working file.
    Act::Sections fetchPrograms(const QString &kind, const std::function<void(const QString &)> &sink);

    struct Opened {
        QString message;                // empty on success
        std::optional<my_record> record;
    };
    // A new record of a kind, its identifier the kind; an empty record when the server sends a
    // message with it.
    Opened newRecord(const QString &kind);
    // Opens (and locks) a record.
    Opened openRecord(const QString &number);
    // Releases the lock: the server's message, or the error text.
    QString releaseRecord(const QString &number);

    struct Saved {
        bool ok = false;
        QString number;  // the record's number after a save
        QString message; // otherwise the server's or the connection's message
        // The connection broke after the save went out (and may have been made anew): the server
        // may have stored it or not. It is not sent again; the message says what to check.
        bool unknown = false;
    };
    // Sends the record's changes under its identifier (a number, or a new record's kind). The
    // record's errors are replaced by what the answer says: the connection's error, the server's
    // errors tied to fields (or its message alone), or none after a save. `named` is how the
    // messages name the record ("rekord U12"; by default by the identifier), `isNew` whether it is
    // one not yet saved (by default when the identifier is a kind code).
    Saved save(const QString &identifier, my_record &record, const QString &named = QString(),
               std::optional<bool> isNew = std::nullopt);
    // The same check without storing anything.
    Saved verify(const QString &identifier, my_record &record);
    QString deleteRecord(const QString &number);
    QString help(const QString &kindCharacter, const QString &variable);
    QString sortComponents(const QString &number, const QString &sortKey);

private:
    QString workingFile(const QString &prefix, const QString &kind) const;
    // The answer's data written to a working file; false when there was none or it failed.
    bool writeWorkingFile(const QString &fileName, const QString &data);
    // Asks for a kind's working file and writes it: its path, or empty when none came.
    QString fetchWorkingFile(const QString &prefix, const QString &kind, void (TVeskClient::*request)(const QString &, TAnswer &));
    Saved takeAnswer(const TAnswer &answer, my_record &record);
    // Whether an exchange begun on a healthy connection ended without its answer: the connection
    // broke, or broke and was made anew, so the server may or may not have done what was asked.
    bool answerLost(bool brokenBefore, const TAnswer &answer) const;

    TVeskClient &m_client;
    QString m_workingFolder;
};
