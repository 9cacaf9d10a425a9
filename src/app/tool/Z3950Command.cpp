/*
 * Runs the z3950 command: a search or scan on Z39.50 servers given as HOST:PORT/DATABASE, or a
 * search on SRU servers given by URL. z3950Command checks every option before it connects. A
 * search on several servers, or on one SRU server, goes to searchSeveral, which runs a
 * ParallelSearch and renders each server's records. Otherwise a Z3950Client connects, searches and
 * presents the range, and the records are printed as name=value lines. --output also writes the
 * records, either as received or through TargetRecords::save.
 */
#include "app/tool/Z3950Command.h"

#include "app/tool/ToolCommands.h"
#include "app/tool/ToolOptions.h"
#include "import/marc/MarcReader.h"
#include "import/marc/PieceDecoder.h"
#include "import/marcrecord/MarcRecord.h"
#include "import/targets/ParallelSearch.h"
#include "import/targets/TargetRecords.h"
#include "import/z3950/TermEncoding.h"
#include "import/z3950/Z3950Answers.h"
#include "import/z3950/Z3950Client.h"
#include "import/z3950/Ber.h"

#include <QFile>
#include <QTextStream>
#include <QSaveFile>

#include <mutex>

namespace {

// Exit statuses: 0 when done, 1 for a server, connection or file error, 2 for an unreadable
// command line.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Pairs each criterion option with the character its Z3950Criterion carries. Criteria are numbered
// in the order their options stand on the command line, not in the order of this list.
const QList<QPair<QString, QChar>> kCriteria{
    {QStringLiteral("author"), u'@'}, {QStringLiteral("title"), u'!'},   {QStringLiteral("subject"), u'&'},
    {QStringLiteral("isbn"), u'$'},   {QStringLiteral("issn"), u'#'},    {QStringLiteral("publisher"), u'^'},
    {QStringLiteral("any"), u'*'},    {QStringLiteral("control-number"), u'='}, {QStringLiteral("year"), u'%'},
};

int usage(ToolIo &io, const QString &text)
{
    io.err << QStringLiteral("z3950: ") << text << Qt::endl << Qt::endl << katalogToolUsage();
    return kUsage;
}

int failed(ToolIo &io, const QString &text)
{
    io.err << text << Qt::endl;
    return kFailed;
}

bool isSruAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// "HOST:PORT/DATABASE" (the database may be left out: "Default").
bool readAddress(const QString &text, Z3950Server &server)
{
    // Splits at the first slash: "host:210/books" gives host "host", port 210 and database
    // "books". A port of 0, which ServerAddress::parse gives for a URL, is refused.
    const qsizetype slash = text.indexOf(u'/');
    ServerAddress address;
    if (!ServerAddress::parse(slash < 0 ? text : text.left(slash), address) || address.port == 0)
        return false;
    server.host = address.host;
    server.port = address.port;
    server.database = slash < 0 ? QStringLiteral("Default") : text.mid(slash + 1);
    // A slash with nothing after it, as in "host:210/", leaves an empty database and is refused.
    return !server.database.isEmpty();
}

// How the found records are written with --output.
struct OutputForm {
    MarcFileWriter::Layout layout = MarcFileWriter::Layout::Iso2709;
    std::optional<MarcEncoding> encoding; // none: as received
    // Only ISO 2709 with no output encoding lets the single-server search write the bytes exactly
    // as the server sent them.
    bool asReceived() const { return layout == MarcFileWriter::Layout::Iso2709 && !encoding; }
};

// The records of one server's hits in the marc-dump layout; a position without a record or a
// UNIMARC record is told on the error output instead, each naming `name`.
void dumpRecord(const TargetRecord &record, const PieceDecoder *decoder, QTextStream &out, const std::function<void(const QString &)> &report)
{
    // A UNIMARC record is not read as MARC 21; only the notice is reported.
    if (record.isUnimarc()) {
        report(MarcRecords::unimarcNotice());
        return;
    }
    QString error;
    std::unique_ptr<MarcReader> reader =
        MarcReader::create(record.form == TargetRecord::Form::MarcXml ? MarcReader::Layout::MarcXml : MarcReader::Layout::Iso2709, record.bytes,
                           ReaderOptions{}, decoder, {report, report}, &error);
    VariableList variables;
    // Only the first record in the bytes is read. If no reader could be made, or the record could
    // not be read, one message is reported, with a generic text when the reader gave none.
    if (!reader || !reader->next(variables)) {
        report(error.isEmpty() ? QStringLiteral("nie można odczytać rekordu") : error);
        return;
    }
    for (const VariableList::Variable &variable : variables.variables())
        out << variable.name << u'=' << variable.value << u'\n';
    out << u'\n';
}

// One server's records in the marc-dump layout and the messages about them, in the order of its
// hits.
struct Rendered {
    QString out;
    QString err;
    // Stays false in a slot that no server has filled, so searchSeveral renders that server after
    // the wait.
    bool done = false;
};

Rendered render(const std::vector<ParallelSearch::Hit> &hits, int target, const QString &address, bool marked, const PieceDecoder *decoder)
{
    Rendered rendered;
    QTextStream out(&rendered.out);
    QTextStream err(&rendered.err);
    for (const ParallelSearch::Hit &hit : hits) {
        if (hit.target != target)
            continue;
        // Every message names the hit's position and the server address, so messages from several
        // servers can be told apart on one error output.
        const auto report = [&err, &hit, &address](const QString &message) {
            err << QStringLiteral("Rekord ") << hit.position << QStringLiteral(" (") << address << QStringLiteral("): ") << message << u'\n';
        };
        if (hit.record.form == TargetRecord::Form::Missing) {
            report(QStringLiteral("serwer nie przysłał rekordu"));
            continue;
        }
        // Headers are written only with several servers, where the records of different servers
        // follow one another.
        if (marked)
            out << QStringLiteral("# ") << address << QStringLiteral(", rekord ") << hit.position << u'\n';
        dumpRecord(hit.record, decoder, out, report);
    }
    // The streams buffer their text, so they are flushed before the strings are returned.
    out.flush();
    err.flush();
    rendered.done = true;
    return rendered;
}

// Sorts a copy of the hits by server index, then by position. stable_sort keeps equal pairs in
// their arrival order.
std::vector<ParallelSearch::Hit> byTargetAndPosition(std::vector<ParallelSearch::Hit> hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const ParallelSearch::Hit &a, const ParallelSearch::Hit &b) {
        return a.target != b.target ? a.target < b.target : a.position < b.position;
    });
    return hits;
}

// Several servers (or an SRU server) searched at once: the counts on the error output, a line a
// server; the total on the first line of the output, then each record; --output writes them all.
int searchSeveral(const std::vector<Z3950Server> &servers, const QString &expression, const QList<Z3950Criterion> &criteria, int start,
                  int count, const PieceDecoder *decoder, const QString &output, const OutputForm &form, ToolIo &io)
{
    ParallelSearch search(servers);
    // A server's records are read as soon as it is done, on its own thread, while the others are
    // still waited for (not with a decoder that must keep to one thread).
    std::vector<Rendered> rendered(servers.size());
    std::mutex renderedLock;
    const bool marked = servers.size() > 1;
    // Without a decoder, or with one that reads on any thread, each server is rendered from the
    // callback as soon as it is done. Otherwise no callback is set, and every server is rendered
    // on this thread after the wait.
    if (!decoder || decoder->readsOnAnyThread()) {
        search.onChanged = [&](int target) {
            const ParallelSearch::TargetStatus status = search.status(target);
            if (status.state != ParallelSearch::State::Done)
                return;
            // Rendering happens outside the lock, which guards only the store into this target's
            // slot that the loop below reads.
            Rendered text = render(byTargetAndPosition(search.hits()), target, status.address, marked, decoder);
            const std::lock_guard lock(renderedLock);
            rendered[std::size_t(target)] = std::move(text);
        };
    }
    search.start(expression, criteria, count, start);
    // The wait uses the longest time-out, at least 1 second. With servers at 30 seconds it is
    // 30*10*1000+5000 = 305000 ms.
    int longest = 1;
    for (const Z3950Server &server : servers)
        longest = std::max(longest, server.timeoutSeconds);
    // Every wait of a server is bounded by its time-out; a server that keeps answering slowly is
    // given ten of them for the whole search.
    if (!search.wait(longest * 10 * 1000 + 5000)) {
        // Servers still running are aborted and given 10 more seconds to stop before their
        // statuses are read.
        search.abort();
        search.wait(10000);
    }
    const std::vector<ParallelSearch::TargetStatus> statuses = search.statuses();
    qint64 total = 0;
    bool allAnswered = true;
    // A done server adds its count to the total and reports it. Any other state is reported with
    // its label and makes the exit status 1.
    for (const ParallelSearch::TargetStatus &status : statuses) {
        if (status.state == ParallelSearch::State::Done) {
            total += status.hits;
            io.err << status.address << QStringLiteral(": Znaleziono ") << status.hits << QStringLiteral(" elementów.");
            if (!status.message.isEmpty())
                io.err << u' ' << status.message;
            io.err << Qt::endl;
        } else {
            allAnswered = false;
            io.err << status.address << QStringLiteral(": ") << ParallelSearch::stateLabel(status.state)
                   << (status.message.isEmpty() ? QString() : QStringLiteral(": ") + status.message) << Qt::endl;
        }
    }
    // The total of the done servers is the first line of the output, before any record.
    io.out << total << u'\n';
    // Server by server, each in the order of its hits, whatever order they arrived in.
    const std::vector<ParallelSearch::Hit> hits = byTargetAndPosition(search.hits());
    for (int target = 0; target < int(servers.size()); ++target) {
        Rendered text;
        {
            const std::lock_guard lock(renderedLock);
            text = rendered[std::size_t(target)];
        }
        // A server the callback has rendered is taken as it is. Any other server is rendered now
        // from the final sorted hits.
        if (!text.done)
            text = render(hits, target, statuses[std::size_t(target)].address, marked, decoder);
        io.out << text.out;
        io.err << text.err;
    }
    io.out.flush();
    io.err.flush();
    if (!output.isEmpty()) {
        const TargetRecords::Saved saved = TargetRecords::save(
            hits, [&statuses](int target) { return statuses[std::size_t(target)].address; }, output, form.layout, form.encoding, decoder);
        // Missing-record and UNIMARC messages are dropped here, because render has already
        // reported each of them with its position.
        for (const QString &message : saved.messages)
            if (!message.contains(QStringLiteral("serwer nie przysłał rekordu")) && !message.contains(MarcRecords::unimarcNotice()))
                io.err << message << Qt::endl;
        if (!saved.error.isEmpty())
            return failed(io, saved.error);
    }
    return allAnswered ? kOk : kFailed;
}

// Gives fallback when the option is absent; otherwise returns true only for an integer of at least
// least. value is written even when false is returned, but callers then stop with the usage text.
bool readNumber(const ToolOptions &options, const QString &name, int fallback, int least, int &value)
{
    value = fallback;
    if (!options.has(name))
        return true;
    bool ok = false;
    value = options.value(name).toInt(&ok);
    return ok && value >= least;
}

} // namespace

int z3950Command(const QStringList &arguments, ToolIo &io)
{
    // Every option takes a value, and each criterion name is added to them, so "--title X" is read
    // like "--count 10". There are no flags.
    QStringList valueOptions{QStringLiteral("expression"), QStringLiteral("count"),  QStringLiteral("start"),
                             QStringLiteral("syntax"),     QStringLiteral("output"), QStringLiteral("charset"),
                             QStringLiteral("timeout"),    QStringLiteral("format"), QStringLiteral("output-charset"),
                             QStringLiteral("term-charset")};
    for (const auto &criterion : kCriteria)
        valueOptions << criterion.first;
    const ToolOptions options = ToolOptions::parse(arguments, valueOptions, {});
    if (!options.error.isEmpty())
        return usage(io, options.error);
    const QString &action = options.command;
    if (action != QStringLiteral("search") && action != QStringLiteral("scan"))
        return usage(io, QStringLiteral("podaj search albo scan"));
    if (options.positional.isEmpty())
        return usage(io, QStringLiteral("podaj adres serwera HOST:PORT/BAZA albo adres SRU http(s)://..."));
    // scan works on one server only; search takes any number of addresses.
    if (action == QStringLiteral("scan") && options.positional.size() != 1)
        return usage(io, QStringLiteral("scan: podaj jeden adres serwera HOST:PORT/BAZA"));
    std::vector<Z3950Server> servers;
    for (const QString &address : options.positional) {
        Z3950Server target;
        if (isSruAddress(address)) {
            if (action == QStringLiteral("scan"))
                return usage(io, QStringLiteral("scan: serwer SRU nie przegląda haseł"));
            // An SRU URL is kept whole as the host, with no port or database.
            target.host = address;
        } else if (!readAddress(address, target)) {
            return usage(io, QStringLiteral("adres serwera ma postać HOST:PORT/BAZA albo http(s)://..."));
        }
        // The address as typed names the server in every report and record header.
        target.name = address;
        servers.push_back(target);
    }
    // When the code reaches the client below, the first server is the only one: scan has exactly
    // one address, and a search with more goes to searchSeveral.
    Z3950Server &server = servers.front();
    QList<Z3950Criterion> criteria;
    // Criteria follow options.given, so they keep the command-line order. A repeated option gives
    // one criterion per value: "--title a --title b" makes two.
    for (const auto &[name, value] : options.given)
        for (const auto &criterion : kCriteria)
            if (criterion.first == name)
                criteria.append({criterion.second, value});
    if (criteria.isEmpty())
        return usage(io, QStringLiteral("podaj kryterium: --author, --title, --subject, --isbn, --issn, --publisher, --any, "
                                        "--control-number albo --year"));
    // The expression refers to criteria by digit, and each digit from 1 to 9 is checked on its
    // own. With two criteria, an expression holding "3" is refused.
    if (criteria.size() > 6)
        return usage(io, QStringLiteral("najwyżej sześć kryteriów"));
    // A criterion the expression names must be on the command line: left out, it would silently
    // drop out of the search.
    for (const QChar c : options.value(QStringLiteral("expression")))
        if (c >= u'1' && c <= u'9' && c.digitValue() > criteria.size())
            return usage(io, QStringLiteral("wyrażenie używa kryterium %1, a podano tylko %2 (kryteria numeruje kolejność opcji --author, --title, …)")
                                 .arg(c.digitValue())
                                 .arg(criteria.size()));
    int count = 0;
    int start = 0;
    int timeout = 0;
    // Defaults are 10 records from position 1 and a 30-second time-out. --count may be 0, while
    // --start and --timeout must be at least 1.
    if (!readNumber(options, QStringLiteral("count"), 10, 0, count) || !readNumber(options, QStringLiteral("start"), 1, 1, start)
        || !readNumber(options, QStringLiteral("timeout"), 30, 1, timeout))
        return usage(io, QStringLiteral("--count, --start i --timeout to liczby (--start i --timeout od 1)"));
    if (options.has(QStringLiteral("syntax")) && !Codec::oidContents(options.value(QStringLiteral("syntax"))))
        return usage(io, QStringLiteral("--syntax to identyfikator obiektu, np. 1.2.840.10003.5.10"));
    // The term character set defaults to UTF-8. canonical gives an empty text for a name it does
    // not know.
    const QString termCharset = TermEncoding::canonical(options.value(QStringLiteral("term-charset"), TermEncoding::utf8()));
    if (termCharset.isEmpty())
        return usage(io, QStringLiteral("nieznane kodowanie tekstu wyszukiwania ") + options.value(QStringLiteral("term-charset")));
    for (Z3950Server &target : servers) {
        target.timeoutSeconds = timeout;
        target.termCharset = termCharset;
        if (options.has(QStringLiteral("syntax")))
            target.syntax = options.value(QStringLiteral("syntax"));
    }
    OutputForm form;
    if (options.has(QStringLiteral("format"))) {
        const std::optional<MarcFileWriter::Layout> layout = MarcFileWriter::layoutNamed(options.value(QStringLiteral("format")));
        if (!layout)
            return usage(io, QStringLiteral("--format to iso albo xml"));
        form.layout = *layout;
    }
    if (options.has(QStringLiteral("output-charset"))) {
        form.encoding = MarcFileWriter::encodingNamed(options.value(QStringLiteral("output-charset")));
        if (!form.encoding)
            return usage(io, QStringLiteral("--output-charset to utf8 albo marc8"));
        // Only MARC XML refuses an output encoding other than UTF-8; ISO 2709 takes any encoding
        // that encodingNamed gives.
        if (form.layout == MarcFileWriter::Layout::MarcXml && *form.encoding != MarcEncoding::Utf8)
            return usage(io, QStringLiteral("MARC XML zapisuje się zawsze w UTF-8"));
    }
    // Without --charset the decoder stays null and is passed on as null to the readers and to
    // save.
    std::unique_ptr<PieceDecoder> decoder;
    if (options.has(QStringLiteral("charset"))) {
        decoder = PieceDecoder::forCharsetName(options.value(QStringLiteral("charset")));
        if (!decoder)
            return usage(io, QStringLiteral("nieznany zestaw znaków ") + options.value(QStringLiteral("charset")) + QStringLiteral(" (znane: ")
                                 + PieceDecoder::charsetNames().join(QStringLiteral(", ")) + u')');
    }

    if (action == QStringLiteral("scan")) {
        if (criteria.size() != 1)
            return usage(io, QStringLiteral("scan: podaj jedno kryterium"));
        // --count, --timeout and --term-charset still apply to scan; the other search options are
        // refused.
        for (const QString &name : {QStringLiteral("expression"), QStringLiteral("start"), QStringLiteral("syntax"),
                                    QStringLiteral("output"), QStringLiteral("charset"), QStringLiteral("format"),
                                    QStringLiteral("output-charset")})
            if (options.has(name))
                return usage(io, QStringLiteral("scan: opcja --") + name + QStringLiteral(" dotyczy tylko search"));
    }

    if (action == QStringLiteral("search") && (servers.size() > 1 || server.isSru()))
        return searchSeveral(servers, options.value(QStringLiteral("expression")), criteria, start, count, decoder.get(),
                             options.value(QStringLiteral("output")), form, io);

    Z3950Client client;
    if (!client.connect(server))
        return failed(io, client.errorString());

    if (action == QStringLiteral("scan")) {
        // --count is the number of terms asked for, at least 1 even with --count 0. A term's count
        // follows it after a tab only when the server gave one.
        if (!client.scan(criteria.first(), std::max(count, 1)))
            return failed(io, client.errorString());
        for (const Z3950ScanTerm &term : client.lastScan())
            io.out << term.term << (term.count ? u'\t' + QString::number(*term.count) : QString()) << u'\n';
        io.out.flush();
        client.close();
        return kOk;
    }

    const std::optional<int> hits = client.search(options.value(QStringLiteral("expression")), criteria);
    if (!hits)
        return failed(io, client.errorString());
    io.out << *hits << u'\n';
    io.out.flush();
    io.err << client.lastReport() << Qt::endl;
    // The last position is computed in 64 bits, so start + count cannot overflow. Start 1, count
    // 10 and 4 hits give last 4. Count 0 gives last = start - 1, so nothing is presented, and the
    // same happens with a start past the hits.
    const int last = int(std::min<qint64>(qint64(start) + count - 1, *hits));
    if (start <= last && !client.present(start, last - start + 1))
        return failed(io, client.errorString());
    // The connection is closed once the records are presented; the records are then taken from the
    // client below.
    client.close();

    if (!client.lastNotice().isEmpty())
        io.err << client.lastNotice() << Qt::endl;
    // whole keeps every record received, UNIMARC ones too, for the raw --output file. asRead keeps
    // only the records given to the MARC 21 reader.
    QByteArray whole;
    QByteArray asRead; // the records read as MARC 21 (a UNIMARC record is told instead)
    // The hit position of each record in `asRead`, in order: missing ones leave gaps.
    QList<int> positions;
    for (int position = start; position <= last; ++position) {
        if (!client.hasRecord(position)) {
            io.err << QStringLiteral("Rekord ") << position << QStringLiteral(": serwer nie przysłał rekordu") << Qt::endl;
            continue;
        }
        whole += client.record(position);
        if (client.isUnimarc(position)) {
            io.err << QStringLiteral("Rekord ") << position << QStringLiteral(": ") << MarcRecords::unimarcNotice() << Qt::endl;
            continue;
        }
        asRead += client.record(position);
        positions << position;
    }
    // Raw output goes through QSaveFile, so the file is replaced only when every byte was written
    // and commit succeeded.
    if (options.has(QStringLiteral("output")) && form.asReceived()) {
        QSaveFile file(options.value(QStringLiteral("output")));
        if (!file.open(QIODevice::WriteOnly) || file.write(whole) != whole.size() || !file.commit())
            return failed(io, QStringLiteral("Nie można zapisać pliku ") + options.value(QStringLiteral("output")));
    } else if (options.has(QStringLiteral("output"))) {
        std::vector<ParallelSearch::Hit> fetched;
        // Every position in the range becomes a hit of target 0, and a missing position gets a
        // default TargetRecord. save therefore sees every position of the range.
        for (int position = start; position <= last; ++position) {
            TargetRecord record;
            if (client.hasRecord(position)) {
                record.form = TargetRecord::Form::Iso2709;
                record.bytes = client.record(position);
                record.syntax = client.recordSyntax(position);
            }
            fetched.push_back({0, position, record});
        }
        const TargetRecords::Saved saved = TargetRecords::save(fetched, [&server](int) { return server.name; }, options.value(QStringLiteral("output")),
                                                               form.layout, form.encoding, decoder.get());
        // As in searchSeveral, missing-record and UNIMARC messages are dropped, because the loop
        // above has already reported them.
        for (const QString &message : saved.messages)
            if (!message.contains(QStringLiteral("serwer nie przysłał rekordu")) && !message.contains(MarcRecords::unimarcNotice()))
                io.err << message << Qt::endl;
        if (!saved.error.isEmpty())
            return failed(io, saved.error);
    }
    int record = 0; // the ordinal in `whole`, from 1
    // Turns the ordinal of the record being read into its hit position. With positions [3, 5], the
    // second record reports as position 5; an ordinal outside the list is printed as it is.
    const auto report = [&io, &record, &positions](const QString &message) {
        const int position = record >= 1 && record <= positions.size() ? positions[record - 1] : record;
        io.err << QStringLiteral("Rekord ") << position << QStringLiteral(": ") << message << Qt::endl;
    };
    QString error;
    std::unique_ptr<MarcReader> reader =
        MarcReader::create(MarcReader::Layout::Iso2709, asRead, ReaderOptions{}, decoder.get(), {report, report}, &error);
    if (!reader)
        return failed(io, error);
    VariableList variables;
    for (;;) {
        // The ordinal is raised before next, so any message the reader gives while reading a
        // record carries that record's position.
        ++record;
        if (!reader->next(variables))
            break;
        for (const VariableList::Variable &variable : variables.variables())
            io.out << variable.name << u'=' << variable.value << u'\n';
        io.out << u'\n';
    }
    io.out.flush();
    // Missing and UNIMARC records were only reported; the status stays 0.
    return kOk;
}
