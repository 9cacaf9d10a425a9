/*
 * Runs one ACT script over one record for the command-line tool. The host variables are split into
 * names and values. The script is compiled with the names, the record file is read, and the
 * interpreter runs with the values. Then the PRINT output, the record and the host variables are
 * printed. The exit status is 1 when compiling fails, the record cannot be read, or the
 * interpreter reports a run-time error.
 */
#include "app/tool/ActCommand.h"

#include "act/ActCompiler.h"
#include "act/ActInterpreter.h"
#include "app/tool/ToolCommands.h"
#include "app/tool/ToolRecordText.h"
#include "records/model/my_record.h"

#include <QFile>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;

// The record file: a UTF-8 record file (see ToolRecordText).
bool readRecord(const QString &fileName, ToolIo &io, my_record &record)
{
    QString text;
    // "-" reads all of standard input at once.
    if (fileName == QStringLiteral("-")) {
        text = io.in.readAll();
    } else {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            io.err << QStringLiteral("Brak pliku \"") << fileName << u'"' << Qt::endl;
            return false;
        }
        text = QString::fromUtf8(file.readAll());
    }
    record = my_record::parse_transfer_text(ToolRecordText::fromFile(text));
    return true;
}

} // namespace

QString ActCommandRequest::check() const
{
    for (const QString &variable : variables)
        if (variable.indexOf(u'=') <= 0)
            return QStringLiteral("act: --var wymaga postaci NAZWA=WARTOŚĆ: ") + variable;
    return {};
}

int runActCommand(const ActCommandRequest &request, ActCatalogue *catalogue, ToolIo &io)
{
    QStringList names;
    QStringList values;
    for (const QString &variable : request.variables) {
        // This relies on check() having passed, so equals is at least 1. "N=a=b" gives the name
        // "N" and the value "a=b".
        const qsizetype equals = variable.indexOf(u'=');
        names << variable.left(equals);
        values << variable.mid(equals + 1);
    }
    const auto toError = [&io](const QString &message) { io.err << message << Qt::endl; };
    // Only the names go to the compiler; the values are handed to run.
    const std::shared_ptr<const Act::Program> program = Act::compileFile(request.script, names, request.listing, toError);
    if (!program)
        return kFailed;

    my_record record;
    if (!readRecord(request.recordFile, io, record))
        return kFailed;
    bool runFailed = false;
    // Only messages with these two prefixes make the exit status 1; every message is still printed
    // to the error output.
    ACTInterpreter interpreter(record, catalogue, {}, [&](const QString &message) {
        if (message.startsWith(QStringLiteral("INTERPRETE: ")) || message.startsWith(QStringLiteral("ACT_TCP.EXECUTE: ")))
            runFailed = true;
        toError(message);
    });
    const QStringList output = interpreter.run(*program, request.kind, QStringLiteral("1"), QString(), values);
    for (const QString &line : output)
        io.out << line << Qt::endl;
    ToolRecordText::write(record, io.out);
    if (!names.isEmpty()) {
        io.out << QStringLiteral("--") << Qt::endl;
        for (qsizetype i = 0; i < names.size(); ++i)
            io.out << names[i] << u'=' << values.value(i) << Qt::endl;
    }
    return runFailed ? kFailed : kOk;
}
