/*
 * Has the server build a named catalogue report over a remote collection, a list of records or a
 * procedure, and saves it to a file. For a table report it can also lay the saved SRP file out as
 * a PDF. read checks for exactly one scope and an output file. runReportCommand loads the
 * catalogue description to find the report by name or number, checks each record number against
 * the server's number forms, builds the request and calls the matching client method. With --pdf
 * it then reads the output back and renders it. Every failure prints its reason and returns 1.
 */
#include "app/tool/RunReportCommand.h"

#include "app/tool/ToolCommands.h"
#include "app/tool/ToolOptions.h"
#include "net/TVeskClient.h"
#include "reports/kinds/ReportKinds.h"
#include "reports/render/ReportRendering.h"
#include "reports/table/ReportDescription.h"
#include "reports/table/ReportFiles.h"
#include "reports/table/tbl_report.h"
#include "session/catalogue/DescriptionLoader.h"
#include "session/catalogue/RecordNumbers.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

QString RunReportRequest::read(const ToolOptions &options, const QStringList &positional, RunReportRequest &request)
{
    if (positional.size() != 2)
        return QStringLiteral("run-report: podaj adres serwera i zestawienie");
    request.report = positional[1];
    // Counting the three makes both zero and two or more fail; for example, --collection 3
    // --procedure counts 2.
    const int scopes = int(options.has(QStringLiteral("collection"))) + int(options.has(QStringLiteral("records")))
                       + int(options.flag(QStringLiteral("procedure")));
    if (scopes != 1)
        return QStringLiteral("run-report: podaj jedno z --collection N, --records N1,N2,... i --procedure");
    if (options.has(QStringLiteral("collection"))) {
        bool number = false;
        request.collection = options.value(QStringLiteral("collection")).toInt(&number);
        if (!number || request.collection <= 0)
            return QStringLiteral("run-report: --collection wymaga numeru kolekcji");
    }
    if (options.has(QStringLiteral("records"))) {
        // Empty parts are dropped and the rest trimmed. A value of only commas therefore gives an
        // empty list, which is refused.
        request.records = options.value(QStringLiteral("records")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString &record : request.records)
            record = record.trimmed();
        if (request.records.isEmpty())
            return QStringLiteral("run-report: --records wymaga numerów rekordów");
    }
    // Without --params, parameters stays unset and is later sent as an empty string to the request
    // builder.
    request.procedure = options.flag(QStringLiteral("procedure"));
    if (options.has(QStringLiteral("params")))
        request.parameters = options.value(QStringLiteral("params"));
    request.output = options.value(QStringLiteral("output"));
    if (request.output.isEmpty())
        return QStringLiteral("run-report: podaj --output PLIK");
    // An empty pdf means no PDF is made.
    request.pdf = options.value(QStringLiteral("pdf"));
    return {};
}

int runReportCommand(const RunReportRequest &request, TVeskClient &client, ToolIo &io)
{
    // The server's number forms choose the description to load and decide how typed numbers are
    // checked.
    const std::optional<RecordNumbers> numbers = RecordNumbers::ofServer(client);
    if (!numbers) {
        io.err << QStringLiteral("Nieznany typ bazy VESK") << Qt::endl;
        return 1;
    }
    CatalogueDescription description;
    DescriptionLoader loader(client, numbers->type());
    if (!loader.load(description)) {
        io.err << loader.errorString() << Qt::endl;
        return 1;
    }
    const vesk_report *entry = nullptr;
    // Matched by name or by id written as a decimal number; the first entry that matches either
    // way is taken.
    for (const vesk_report &r : description.reports)
        if (r.name == request.report || QString::number(r.id) == request.report) {
            entry = &r;
            break;
        }
    if (!entry) {
        io.err << QStringLiteral("Nie ma zestawienia \"") << request.report << QStringLiteral("\"") << Qt::endl;
        return 1;
    }
    const ReportKinds::Kind kind = ReportKinds::kindOf(entry->language);
    // An empty language passes as Unknown; only a non-empty language that is not known is refused.
    if (kind == ReportKinds::Kind::Unknown && !entry->language.isEmpty()) {
        io.err << ReportKinds::unknownKindMessage(entry->language) << Qt::endl;
        return 1;
    }
    // Only TABELA reports are rendered to PDF, so --pdf with any other kind fails before anything
    // is sent.
    if (!request.pdf.isEmpty() && kind != ReportKinds::Kind::Table) {
        io.err << QStringLiteral("--pdf tylko dla zestawień typu TABELA") << Qt::endl;
        return 1;
    }

    // The list of records, each as one of the catalogue's record numbers (a "|" cannot slip in).
    QStringList keys;
    // Empty for a collection or procedure scope, so then no keys are built.
    for (const QString &typed : request.records) {
        // A typed number is kept only if it is free of '|', converts to a positive number, and
        // that number's key gives the same index form back.
        const QString key = numbers->indexForm(typed);
        const qint64 number = numbers->keyToNumber(key);
        // Compared in index form: first-generation keys are padded there.
        if (typed.contains(QLatin1Char('|')) || number <= 0 || numbers->indexForm(numbers->numberToKey(number)) != key) {
            io.err << QStringLiteral("Niepoprawny numer rekordu: ") << typed << Qt::endl;
            return 1;
        }
        keys << key;
    }
    // A collection takes precedence, then --procedure; otherwise the records form a local
    // collection.
    const ReportKinds::Scope scope = request.collection > 0 ? ReportKinds::Scope::RemoteCollection
                                     : request.procedure    ? ReportKinds::Scope::Procedure
                                                            : ReportKinds::Scope::LocalCollection;
    // The call below goes by sent.scope, not scope, and MarkedRecord is served like
    // LocalCollection.
    const ReportKinds::Request sent = ReportKinds::request(scope, request.collection, keys, QString(), nullptr,
                                                           request.parameters.value_or(QString()));
    if (!sent.ok()) {
        io.err << sent.error << Qt::endl;
        return 1;
    }
    // Removing any old output first lets the existence check below show that the server wrote the
    // file this time.
    QFile::remove(request.output);
    bool written = false;
    switch (sent.scope) {
    case ReportKinds::Scope::RemoteCollection:
        written = client.ReportCollection(sent.collection, entry->id, request.output, request.parameters);
        break;
    case ReportKinds::Scope::LocalCollection:
    case ReportKinds::Scope::MarkedRecord:
        written = client.ReportList(entry->id, sent.list, request.output, request.parameters);
        break;
    case ReportKinds::Scope::Procedure:
        // The procedure call is given no parameters.
        written = client.ReportProcedure(entry->id, sent.procedure, request.output);
        break;
    }
    // A false return or a missing file is a failure. The client's error text is used when it has
    // one.
    if (!written || !QFileInfo::exists(request.output)) {
        const QString why = client.GetErrorText();
        io.err << (why.isEmpty() ? QStringLiteral("Serwer nie utworzył zestawienia") : why) << Qt::endl;
        return 1;
    }
    io.out << request.output << QStringLiteral(": ") << QFileInfo(request.output).size() << QStringLiteral(" B (")
           << entry->language << QStringLiteral(")") << Qt::endl;
    if (request.pdf.isEmpty())
        return 0;

    QStringList descriptionLines;
    QStringList rows;
    QString error;
    // The saved output is read back as SRP: its description lines and its data rows.
    if (!ReportFiles::readSrp(request.output, &descriptionLines, &rows, &error)) {
        io.err << error << Qt::endl;
        return 1;
    }
    QString problem;
    tbl_report report(ReportDescription::parse(descriptionLines, &problem), rows);
    // Here a description problem stops the PDF, while the report command only counts it.
    if (!problem.isEmpty()) {
        io.err << problem << Qt::endl;
        return 1;
    }
    // The title is the catalogue's name for the report.
    report.title = entry->name;
    report.setFolder(QFileInfo(request.output).absolutePath());
    int problems = 0;
    report.onMessage = [&](const QString &text) {
        io.err << text << Qt::endl;
        ++problems;
    };
    if (!ReportRendering::writePdf(report, request.pdf, {}, &error)) {
        io.err << error << Qt::endl;
        return 1;
    }
    io.out << request.pdf << Qt::endl;
    // Layout messages make the status 1 even though the PDF was written.
    return problems > 0 ? 1 : 0;
}
