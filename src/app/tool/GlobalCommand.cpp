/*
 * Turns the global command's command line into a request and runs it against a logged-in client.
 * read takes the program file and exactly one scope: a positive remote collection number or a
 * comma list of record numbers. runGlobalCommand checks the administrator right, reads the program
 * file, builds the program text, checks each typed record number against the server's number forms
 * and sends the run. The first failure prints its message and returns 1.
 */
#include "app/tool/GlobalCommand.h"

#include "app/tool/ToolCommands.h"
#include "app/tool/ToolOptions.h"

#include "act/global/GlobalProgramFile.h"
#include "act/global/GlobalRequests.h"
#include "net/TVeskClient.h"
#include "session/catalogue/RecordNumbers.h"

QString GlobalCommandRequest::read(const ToolOptions &options, const QStringList &positional, GlobalCommandRequest &request)
{
    // positional: the address, then the program file.
    if (positional.size() != 2)
        return QStringLiteral("global: podaj plik programu");
    request.script = positional.at(1);
    const bool overCollection = options.has(QStringLiteral("collection"));
    const bool overRecords = options.has(QStringLiteral("records"));
    // Both options given, or neither, is refused, so exactly one scope is chosen.
    if (overCollection == overRecords)
        return QStringLiteral("global: podaj --collection N albo --records N1,N2,...");
    if (overCollection) {
        bool ok = false;
        request.collection = options.value(QStringLiteral("collection")).toInt(&ok);
        if (!ok || request.collection <= 0)
            return QStringLiteral("global: --collection to numer kolekcji zdalnej");
        return {};
    }
    // split keeps empty parts, so "5,,6" or a trailing comma yields an empty entry that the loop
    // rejects. The entries are kept as typed and checked against the catalogue only when the
    // command runs.
    request.records = options.value(QStringLiteral("records")).split(u',');
    for (const QString &record : request.records)
        if (record.trimmed().isEmpty())
            return QStringLiteral("global: --records to numery rekordów oddzielone przecinkami");
    return {};
}

int runGlobalCommand(const GlobalCommandRequest &request, TVeskClient &client, ToolIo &io)
{
    constexpr int kOk = 0;
    constexpr int kFailed = 1;
    // Checked before the file is read or anything is sent, so a user without the right gets only
    // the refusal.
    if (!client.hasRight(GlobalRequests::administratorRight())) {
        io.err << GlobalRequests::administratorsOnly() << Qt::endl;
        return kFailed;
    }
    const GlobalProgramFile::Read program = GlobalProgramFile::read(request.script);
    if (!program.ok) {
        io.err << GlobalProgramFile::readError(request.script) << Qt::endl;
        return kFailed;
    }
    GlobalRequests::Run run;
    // The text the window would send after opening the same file.
    run.program = GlobalRequests::programText(GlobalRequests::editorLines(program.lines.join(u'\n')));
    // A positive collection is set only when --collection was given; otherwise read has left at
    // least one record entry.
    if (request.collection > 0) {
        run.scope = GlobalScope::RemoteCollection;
        run.collection = request.collection;
    } else {
        const std::optional<RecordNumbers> numbers = RecordNumbers::ofServer(client);
        if (!numbers) {
            io.err << QStringLiteral("Nieznany typ bazy VESK") << Qt::endl;
            return kFailed;
        }
        QStringList keys;
        for (const QString &typed : request.records) {
            // The first number that fails ends the command with its message, and no request is
            // sent for any of the others.
            const GlobalRequests::CheckedKey key = GlobalRequests::checkRecordKey(typed, *numbers);
            if (!key.ok()) {
                io.err << key.error << Qt::endl;
                return kFailed;
            }
            keys << key.key;
        }
        // For example, --records 5 gives a single-record run and --records 5,6 a local collection.
        run.scope = keys.size() == 1 ? GlobalScope::OneRecord : GlobalScope::LocalCollection;
        run.records = GlobalRequests::recordList(keys);
    }
    QString said;
    // An empty result means success. said receives what the server reports, which is printed only
    // when it is not empty.
    const QString result = GlobalRequests::send(client, run, &said);
    if (!result.isEmpty()) {
        io.err << result << Qt::endl;
        return kFailed;
    }
    if (!said.isEmpty())
        io.out << said << Qt::endl;
    return kOk;
}
