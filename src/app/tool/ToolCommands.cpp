/*
 * Turns a katalog-tool command line into one command run and its exit status. runKatalogTool
 * parses the arguments against the value and flag option lists and rejects unknown commands. It
 * runs the commands that need no server (convert, marc-dump, barcode, report, form-check, offline
 * act) at once. For the rest it takes the server address from the first positional argument or
 * from a configuration file and checks each command's request before connecting. It then opens a
 * ToolSession, logs in where needed, and hands the client to the command's function; the session
 * logs out and closes the connection when it goes out of scope.
 */
#include "app/tool/ToolCommands.h"
#include "app/tool/ImportCommand.h"
#include "app/tool/BarcodeCommand.h"
#include "app/tool/MarcDump.h"
#include "app/tool/ReportCommand.h"
#include "app/tool/RunReportCommand.h"
#include "app/tool/GlobalCommand.h"
#include "app/tool/ExportCommand.h"

#include "browse/query/QueryTexts.h"
#include "session/catalogue/DescriptionLoader.h"

#include "act/client/ClientActCatalogue.h"
#include "app/tool/ActCommand.h"
#include "app/tool/FormCheck.h"
#include "import/charset/ConvertBytes.h"
#include "app/tool/ToolOptions.h"
#include "app/tool/Z3950Command.h"
#include "app/tool/ToolRecordText.h"
#include "records/model/my_record.h"

#include "session/CatalogueMenu.h"
#include "session/TMultiIniFile.h"
#include "session/catalogue/vesk_files.h"

#include "net/ConnectionLog.h"
#include "net/THTTPSVeskClient.h"
#include "net/TStandardVeskClient.h"
#include "net/TVeskClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// Exit statuses: kOk on success, kFailed after the reason has been printed to the error output,
// kUsage after usageError has printed the usage text.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Options that take a value, so that "--name VALUE" is parsed as one option rather than a flag and
// a positional argument; runKatalogTool copies this list and may extend it for one command.
const QStringList kValueOptions{QStringLiteral("user"),     QStringLiteral("index"), QStringLiteral("mode"),
                                QStringLiteral("selector"), QStringLiteral("restriction"),
                                QStringLiteral("from"),     QStringLiteral("count"), QStringLiteral("ca-file"),
                                QStringLiteral("config"),   QStringLiteral("catalogue"), QStringLiteral("from"),
                                QStringLiteral("to"),       QStringLiteral("var"), QStringLiteral("kind"),
                                QStringLiteral("sort"),     QStringLiteral("format"), QStringLiteral("layout"),
                                QStringLiteral("charset"), QStringLiteral("script"), QStringLiteral("replace-script"),
                                QStringLiteral("duplicates"), QStringLiteral("errors"), QStringLiteral("skip"),
                                QStringLiteral("rejects"), QStringLiteral("png"), QStringLiteral("width"),
                                QStringLiteral("height"), QStringLiteral("pdf"), QStringLiteral("csv"), QStringLiteral("tsv"),
                                QStringLiteral("srp"), QStringLiteral("bmp"), QStringLiteral("page"), QStringLiteral("title"),
                                QStringLiteral("collection"), QStringLiteral("records"),
                                QStringLiteral("params"), QStringLiteral("output"), QStringLiteral("timeout")};
// Options that take no value: only their presence counts, read through options.flag.
const QStringList kFlagOptions{QStringLiteral("log"), QStringLiteral("listing"), QStringLiteral("plain"),
                               QStringLiteral("keep-control-subfields"), QStringLiteral("procedure")};
// Sent as the client's identification on every connection made here, both by ToolSession::connect
// and by describe.
const QString kIdentification = QStringLiteral("version=K") + QStringLiteral(KATALOG_VERSION);

// One command's conversation with the server: connection, optional login, the error texts.
class ToolSession
{
public:
    // No client exists until connect succeeds in creating one, so the destructor and callbacks
    // must cope with an empty m_client.
    explicit ToolSession(ToolIo &io) : m_io(io) {}

    // Runs on every return path of runKatalogTool once a session exists; a session that never
    // connected does nothing here.
    ~ToolSession()
    {
        if (!m_client)
            return;
        // Logout is sent only over a connection that is logged in and not broken, so a failed
        // command does not wait on a dead socket; the connection is closed in every case.
        if (m_client->isLoggedIn() && !m_client->IsBroken())
            m_client->Logout();
        m_client->CloseConnection();
    }

    // The client gets this session's callbacks, so its messages reach the error output while it
    // connects; a connection already broken after creation prints its error text through failed()
    // and gives false.
    bool connect(const ServerAddress &address, const QString &caFile, bool verifyPeer, int timeoutSeconds)
    {
        m_client = CreateVeskClient({address.host, address.port, callbacks(), kIdentification, caFile, verifyPeer, timeoutSeconds});
        return !failed();
    }


    // Failures are printed once, at the end of the command, from the connection's error text.
    ClientCallbacks callbacks()
    {
        ClientCallbacks callbacks;
        callbacks.error = [](const QString &) {};
        // The lambda captures this, so the callbacks may only be used while the session lives;
        // this holds because the session owns the client that keeps them.
        callbacks.message = [this](const QString &text) { m_io.err << text << Qt::endl; };
        return callbacks;
    }

    bool login(const QString &user, const QString &requiredRight)
    {
        // A KATALOG_PASSWORD that is set but empty is sent as an empty password without prompting;
        // the prompt is used only when the variable is unset and io provides askPassword, and with
        // neither the password stays empty.
        QString password = qEnvironmentVariable("KATALOG_PASSWORD");
        if (password.isEmpty() && !qEnvironmentVariableIsSet("KATALOG_PASSWORD") && m_io.askPassword)
            password = m_io.askPassword();
        // Login gives an empty text on success and the refusal text otherwise; requiredRight is
        // empty for commands that only read.
        const QString result = m_client->Login(user, password, requiredRight);
        if (!result.isEmpty()) {
            m_io.err << result << Qt::endl;
            return false;
        }
        // A non-empty fourth login line is shown as information on the error output; the login
        // still counts as successful.
        if (!m_client->loginLine4().isEmpty())
            m_io.err << m_client->loginLine4() << Qt::endl;
        return true;
    }

    // Prints the connection's error text when the last operation broke it.
    bool failed()
    {
        // Dereferences m_client, so it may only be called after connect.
        if (!m_client->IsBroken())
            return false;
        m_io.err << m_client->GetErrorText() << Qt::endl;
        return true;
    }

    // Same precondition as failed(): the client must have been created by connect.
    TVeskClient &client() { return *m_client; }

private:
    ToolIo &m_io;
    std::unique_ptr<TVeskClient> m_client;
};

// Prints the problem, a blank line and the whole usage text, and gives kUsage (2), distinct from
// the failure status 1.
int usageError(ToolIo &io, const QString &text)
{
    io.err << text << Qt::endl << Qt::endl << katalogToolUsage();
    return kUsage;
}

// An absent option sets the fallback and counts as valid; a present one must parse as an integer,
// so "--count 5" gives 5 while "--count abc" gives false (and value 0 from QString::toInt).
bool readInt(const ToolOptions &options, const QString &name, int fallback, int &value)
{
    if (!options.has(name)) {
        value = fallback;
        return true;
    }
    bool ok = false;
    value = options.value(name).toInt(&ok);
    return ok;
}

// The server's parameters are printed before the ping, so they appear even when the ping is
// refused; a non-empty Ping result is the refusal text.
int ping(ToolSession &session, ToolIo &io)
{
    io.out << session.client().serverParameters() << Qt::endl;
    const QString result = session.client().Ping(QStringLiteral("katalog-tool"));
    if (!result.isEmpty()) {
        io.err << result << Qt::endl;
        return kFailed;
    }
    return kOk;
}

// What to walk in an index, read from the command line before anything is sent.
struct BrowseRequest {
    // index and mode are required on the command line; selector defaults to 0 and count to 20
    // entries.
    int index = 0;
    int mode = 0;
    int selector = 0;
    int count = 20;
    QString restriction;
    std::optional<QString> from;

    static bool read(const ToolOptions &options, BrowseRequest &request, QString &error)
    {
        // index and mode are checked for presence first, so readInt's fallback of 0 is never used
        // for them.
        if (!options.has(QStringLiteral("index")) || !options.has(QStringLiteral("mode"))) {
            error = QStringLiteral("browse: podaj --index i --mode");
            return false;
        }
        if (!readInt(options, QStringLiteral("index"), 0, request.index)
            || !readInt(options, QStringLiteral("mode"), 0, request.mode)
            || !readInt(options, QStringLiteral("selector"), 0, request.selector)
            || !readInt(options, QStringLiteral("count"), 20, request.count)) {
            error = QStringLiteral("browse: --index, --mode, --selector i --count to liczby");
            return false;
        }
        request.restriction = options.value(QStringLiteral("restriction"));
        // from is set only when --from is given, and its presence alone chooses GetEntry over
        // GetFirstEntry in browseEntries.
        if (options.has(QStringLiteral("from")))
            request.from = options.value(QStringLiteral("from"));
        return true;
    }
};

int browseEntries(ToolSession &session, const BrowseRequest &request, ToolIo &io)
{
    const int index = request.index;
    const int mode = request.mode;
    const int selector = request.selector;
    const int count = request.count;
    const QString &restriction = request.restriction;
    TVeskClient &client = session.client();
    // With --from the walk starts at the entry GetEntry returns for that key, without the
    // restriction; otherwise at the first entry under the restriction.
    auto entry = request.from ? client.GetEntry(index, selector, mode, *request.from)
                              : client.GetFirstEntry(index, selector, mode, restriction);
    for (int shown = 0; entry && shown < count; ++shown) {
        if (shown > 0)
            io.out << Qt::endl;
        for (int line = 1; line <= entry->count; ++line)
            io.out << entry->line(line) << Qt::endl;
        const QString key = entry->line(1);
        if (shown + 1 < count)
            entry = client.GetNextEntry(index, selector, mode, key, restriction);
    }
    // The status depends only on the connection: an entry list that simply runs out ends with
    // status 0.
    return session.failed() ? kFailed : kOk;
}

// A query as the complex-query window sends it, and how much of its answer to print.
struct QueryRequest {
    // count is how many records of the answer to list, and selector is the browse selector, read
    // from --format.
    QString text;
    std::optional<QString> sortKey;
    int count = 20;
    int selector = 0;

    static bool read(const ToolOptions &options, const QStringList &positional, QueryRequest &request, QString &error)
    {
        // positional[0] is the server address (the host put there for --config), so exactly one
        // query text must follow it and it must not be blank.
        if (positional.size() != 2 || positional.at(1).trimmed().isEmpty()) {
            error = QStringLiteral("query: podaj tekst zapytania");
            return false;
        }
        // count must be a non-negative integer; a negative count is reported with the same message
        // as a non-number.
        if (!readInt(options, QStringLiteral("count"), 20, request.count)
            || !readInt(options, QStringLiteral("format"), 0, request.selector) || request.count < 0) {
            error = QStringLiteral("query: --count i --format to liczby");
            return false;
        }
        request.text = positional.at(1);
        if (options.has(QStringLiteral("sort")))
            request.sortKey = options.value(QStringLiteral("sort"));
        return true;
    }
};

// Runs the query, prints "collection count" and the first records of the collection in the
// browse layout, and releases the collection. The server's refusal is printed, status 1.
int query(ToolSession &session, const QueryRequest &request, ToolIo &io)
{
    TVeskClient &client = session.client();
    // The sort prefix as the window writes it: for a catalogue with sort keys always, "bez
    // sortowania" unless a key is given.
    bool hasSortKeys = request.sortKey.has_value();
    // The catalogue description is loaded only when no --sort key was given; an unknown
    // record-number type or a failed load leaves hasSortKeys false.
    if (!hasSortKeys) {
        if (const std::optional<RecordNumbers> numbers = RecordNumbers::ofServer(client)) {
            CatalogueDescription description;
            if (DescriptionLoader(client, numbers->type()).load(description))
                hasSortKeys = !description.sortOrders.isEmpty();
        }
    }
    const QString text = QueryTexts::sortPrefix(hasSortKeys, request.sortKey.value_or(QString())) + request.text;
    // The broken-connection check comes before the answer row is read, because a broken connection
    // leaves nothing meaningful in it.
    const std::unique_ptr<TVeskRecord> answerRow = client.GetCollection(text);
    if (session.failed())
        return kFailed;
    QStringList strings;
    // A null answer row is classified as a count of 0 with no lines.
    for (int i = 1; answerRow && i <= answerRow->count; ++i)
        strings << answerRow->line(i);
    const QueryTexts::QueryAnswer answer = QueryTexts::classifyAnswer(answerRow ? answerRow->count : 0, strings);
    // Both Error and Nothing answers fail the command; when the server gave no text, the generic
    // communication-error message is printed instead.
    if (answer.kind == QueryTexts::QueryAnswer::Kind::Error || answer.kind == QueryTexts::QueryAnswer::Kind::Nothing) {
        io.err << (answer.text.isEmpty() ? QStringLiteral("Błąd komunikacji") : answer.text) << Qt::endl;
        return kFailed;
    }
    // The collection number and count go to standard output; any accompanying text goes to the
    // error output and does not change the status.
    io.out << answer.collection << u' ' << answer.count << Qt::endl;
    if (!answer.text.isEmpty())
        io.err << answer.text << Qt::endl;
    // The new collection's records are listed by browsing the remote-collection index with the
    // collection number as the mode, with no restriction and no start key, so the listing begins
    // at its first entry.
    BrowseRequest browse;
    browse.index = DescriptionLoader::kRemoteCollectionIndex;
    browse.mode = answer.collection;
    browse.selector = request.selector;
    browse.count = request.count;
    // Unlike browse, a count of 0 skips browsing entirely, so no entry is requested.
    const int status = request.count > 0 ? browseEntries(session, browse, io) : kOk;
    // The collection is released whether or not browsing succeeded; a connection broken by then
    // turns the status into 1.
    client.RemoveCollection(answer.collection);
    return session.failed() ? kFailed : status;
}

// Opens the record; on failure prints why and gives false.
bool openRecord(ToolSession &session, const QString &number, my_record &record, ToolIo &io)
{
    TAnswer answer;
    session.client().OpenRecord(number, answer);
    if (session.failed())
        return false;
    if (answer.count == 0) {
        io.err << QStringLiteral("Błąd komunikacji") << Qt::endl;
        return false;
    }
    if (!answer.line(1).isEmpty()) {
        io.err << answer.line(1) << Qt::endl;
        return false;
    }
    record = my_record::parse_transfer_text(answer.count >= 2 ? answer.line(2) : QString());
    // The identifier is set after parsing so the record carries the number it was opened under.
    record.set_identifier(number);
    return true;
}

void leaveRecord(ToolSession &session, const QString &number)
{
    // Nothing is sent over a broken connection; LeaveRecord's answer is not examined.
    if (session.client().IsBroken())
        return;
    TAnswer answer;
    session.client().LeaveRecord(number, answer);
}

int showRecord(ToolSession &session, const QString &number, ToolIo &io)
{
    // When opening fails there is nothing to leave, so the function returns at once.
    my_record record;
    if (!openRecord(session, number, record, io))
        return kFailed;
    ToolRecordText::write(record, io.out);
    leaveRecord(session, number);
    return kOk;
}

// The server's answer to a save that was refused: its message, then each error with its field.
void printSaveErrors(const TAnswer &answer, ToolIo &io)
{
    io.err << answer.line(1) << Qt::endl;
    // Without a second line there are no field errors; otherwise the line is parsed into a
    // throwaway record only to list its errors, each indented under the message.
    if (answer.count < 2)
        return;
    my_record errors;
    errors.take_errors(answer.line(2));
    for (const my_error &error : errors.errors())
        io.err << QStringLiteral("  ") << error.field_spec << QStringLiteral(": ") << error.message << Qt::endl;
}

int saveRecord(ToolSession &session, const QString &number, const QString &file, ToolIo &io)
{
    // The changes are read before the record is opened, so a file that cannot be opened fails
    // without any request to the server; without a file they come from standard input, and a file
    // is decoded as UTF-8.
    QString changesText;
    if (file.isEmpty()) {
        changesText = io.in.readAll();
    } else {
        QFile changesFile(file);
        if (!changesFile.open(QIODevice::ReadOnly)) {
            io.err << QStringLiteral("Nie można otworzyć pliku ") << file << QStringLiteral(": ")
                   << changesFile.errorString() << Qt::endl;
            return kFailed;
        }
        changesText = QString::fromUtf8(changesFile.readAll());
    }
    my_record record;
    if (!openRecord(session, number, record, io))
        return kFailed;
    // When the changes cannot be applied, the record is left before failing so it does not stay
    // open on the server.
    if (const QString problem = ToolRecordText::applyChanges(changesText, record); !problem.isEmpty()) {
        io.err << problem << Qt::endl;
        leaveRecord(session, number);
        return kFailed;
    }
    const QString changes = record.changes_text();
    // When applying the changes altered nothing, no save is sent; the number is printed and the
    // status is 0.
    if (changes.isEmpty()) {
        io.out << number << Qt::endl;
        leaveRecord(session, number);
        return kOk;
    }
    TAnswer answer;
    session.client().SaveRecord(number, changes, answer);
    // A connection broken by the save returns at once; leaveRecord would send nothing over it
    // anyway.
    if (session.failed())
        return kFailed;
    int status = kOk;
    if (answer.count == 0) {
        io.err << QStringLiteral("Błąd komunikacji") << Qt::endl;
        status = kFailed;
    } else if (answer.line(1).isEmpty()) {
        // On success the second answer line is printed when present, otherwise the number that was
        // opened.
        io.out << (answer.count >= 2 ? answer.line(2) : number) << Qt::endl;
    } else {
        printSaveErrors(answer, io);
        status = kFailed;
    }
    // Once the save has been answered the record is left, whatever the outcome.
    leaveRecord(session, number);
    return status;
}

QString orderLine(const QString &label, int indexCode, int mode, const QString &restriction)
{
    // For label L, code 3, mode 1 and no restriction this gives "L (indeks 3, tryb 1)"; a
    // restriction R adds ", zawężenie \"R\"" before the closing bracket.
    QString line = QStringLiteral("%1 (indeks %2, tryb %3").arg(label).arg(indexCode).arg(mode);
    if (!restriction.isEmpty())
        line += QStringLiteral(", zawężenie \"%1\"").arg(restriction);
    return line + u')';
}

// The catalogue's description as a person reads it.
int describe(const ServerAddress &address, const QString &caFile, bool verifyPeer, int timeoutSeconds, ToolIo &io)
{
    // The catalogue is opened through vesk_files rather than a session connection and without a
    // login; the session only supplies callbacks, so server messages still reach the error output,
    // and since it never connects its destructor does nothing.
    ToolSession session(io);
    vesk_files catalogue;
    vesk_files::OpenArguments arguments;
    arguments.address = address.host;
    arguments.port = address.port;
    arguments.callbacks = session.callbacks();
    arguments.identification = kIdentification;
    arguments.caFile = caFile;
    arguments.verifyPeer = verifyPeer;
    arguments.answerWaitSeconds = timeoutSeconds;
    catalogue.open(arguments);
    if (!catalogue.ready()) {
        io.err << catalogue.errorText() << Qt::endl;
        return kFailed;
    }
    // Indexed by the numeric database type, so it has one name for each of the three types.
    static const char *const kTypes[] = {"VESK1", "VESK2", "VESK3"};
    io.out << QStringLiteral("Katalog: ") << address.host;
    // The port is printed only when it is non-zero.
    if (address.port)
        io.out << u':' << address.port;
    io.out << Qt::endl << QStringLiteral("Typ bazy: ") << kTypes[int(catalogue.databaseType())] << Qt::endl;
    if (catalogue.edition())
        io.out << QStringLiteral("Edycja: ") << *catalogue.edition() << Qt::endl;
    io.out << QStringLiteral("Serwer raportów: ") << catalogue.reportAddress() << u':' << catalogue.reportPort() << Qt::endl;

    const CatalogueDescription &d = catalogue.description();
    // Each section has a blank line and a heading; its entries are indented two spaces, and an
    // authority file's indexes four.
    io.out << Qt::endl << QStringLiteral("Indeksy:") << Qt::endl;
    for (const vesk_order &order : d.indexes)
        io.out << QStringLiteral("  ") << orderLine(order.label, order.indexCode, order.mode, order.restriction)
               << (order.authorityFile.isEmpty() ? QString() : QStringLiteral(" kartoteka ") + order.authorityFile) << Qt::endl;
    io.out << Qt::endl << QStringLiteral("Kartoteki wzorcowe:") << Qt::endl;
    for (const vesk_KHW &file : d.authorityFiles) {
        io.out << QStringLiteral("  ") << file.id << u' ' << file.name << Qt::endl;
        for (const vesk_KHW_index &index : file.indexes)
            io.out << QStringLiteral("    ") << orderLine(index.name, index.indexCode, index.mode, index.restriction) << Qt::endl;
    }
    io.out << Qt::endl << QStringLiteral("Kryteria:") << Qt::endl;
    for (const vesk_criterium &criterion : d.criteria) {
        io.out << QStringLiteral("  ") << criterion.name << QStringLiteral(" [") << criterion.type << u']';
        if (!criterion.authorityFile.isEmpty())
            io.out << QStringLiteral(" kartoteka ") << criterion.authorityFile;
        io.out << Qt::endl;
    }
    io.out << Qt::endl << QStringLiteral("Struktury wyszukiwania: ") << d.searchStructures.join(QStringLiteral(", ")) << Qt::endl;
    io.out << QStringLiteral("Porządki sortowania: ") << d.sortOrders.join(QStringLiteral(", ")) << Qt::endl;
    io.out << Qt::endl << QStringLiteral("Formaty:") << Qt::endl;
    for (const vesk_format &format : d.formats)
        io.out << QStringLiteral("  ") << format.id << u' ' << format.name << QStringLiteral(" [") << format.type << u']' << Qt::endl;
    io.out << Qt::endl << QStringLiteral("Raporty:") << Qt::endl;
    for (const vesk_report &report : d.reports)
        io.out << QStringLiteral("  ") << report.id << u' ' << report.name
               << (report.hasWindow ? QStringLiteral(" (okno ") + report.parametersOrWindow + u')'
                                    : QStringLiteral(" (parametry ") + report.parametersOrWindow + u')')
               << Qt::endl;
    io.out << Qt::endl << QStringLiteral("Programy:") << Qt::endl;
    for (const vesk_programm &program : d.programs)
        io.out << QStringLiteral("  ") << program.id << u' ' << program.name
               << (program.callName.isEmpty() ? QString() : QStringLiteral(" wywołanie ") + program.callName) << Qt::endl;
    io.out << Qt::endl << QStringLiteral("Filtry:") << Qt::endl;
    for (const vesk_filter &filter : d.filters)
        io.out << QStringLiteral("  ") << filter.id << u' ' << filter.name << Qt::endl;
    return kOk;
}

// Where a catalogue named in a configuration file is: its section name or its caption (without
// the "&" marks), in any case.
bool catalogueFromConfiguration(const QString &file, const QString &name, ServerAddress &address, QString &caFile,
                                bool &verifyPeer, int &timeoutSeconds, QString &error)
{
    // A missing file is reported before any parsing is attempted.
    if (!QFileInfo::exists(file)) {
        error = QStringLiteral("Nie ma pliku konfiguracji ") + file;
        return false;
    }
    const TMultiIniFile configuration(file);
    const CatalogueMenu menu = CatalogueMenu::build(configuration);
    // The first menu item whose section name or caption (with access keys removed) matches the
    // name, ignoring case, supplies the address, CA file, verification and timeout.
    for (const KatalogItem &item : menu.items()) {
        if (item.sectionName.compare(name, Qt::CaseInsensitive) == 0
            || withoutAccessKeys(item.caption).compare(name, Qt::CaseInsensitive) == 0) {
            address.host = item.address;
            address.port = item.port;
            caFile = item.caFile;
            verifyPeer = item.verifyCertificate;
            timeoutSeconds = item.answerWaitSeconds;
            return true;
        }
    }
    error = QStringLiteral("W pliku %1 nie ma katalogu %2").arg(file, name);
    return false;
}

} // namespace

namespace {

// "convert": a file (or standard input) from one character set into another, on standard output.
int convert(const ToolOptions &options, ToolIo &io)
{
    // Both character sets are required, and at most one input file; with none the input is
    // standard input.
    if (!options.has(QStringLiteral("from")) || !options.has(QStringLiteral("to")))
        return usageError(io, QStringLiteral("convert: podaj --from ZESTAW i --to ZESTAW"));
    if (options.positional.size() > 1)
        return usageError(io, QStringLiteral("convert: podaj najwyżej jeden plik"));
    QByteArray input;
    if (options.positional.isEmpty()) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            io.err << QStringLiteral("Nie można czytać wejścia") << Qt::endl;
            return kFailed;
        }
        input = in.readAll();
    } else {
        QFile in(options.positional.first());
        if (!in.open(QIODevice::ReadOnly)) {
            io.err << QStringLiteral("Brak pliku ") << options.positional.first() << Qt::endl;
            return kFailed;
        }
        input = in.readAll();
    }
    QString error;
    QStringList dropped;
    const QByteArray output = convertBytes(input, options.value(QStringLiteral("from")), options.value(QStringLiteral("to")), &error, &dropped);
    // A conversion error is a usage error; each dropped message is printed on one line, with
    // carriage returns turned into spaces.
    if (!error.isEmpty())
        return usageError(io, error);
    for (QString message : dropped)
        io.err << message.replace(u'\r', u' ') << Qt::endl;
    // Bytes, not text: the output is in the character set asked for.
    io.out.flush();
    // io.out is flushed first so its pending text comes before the raw bytes; a short write fails
    // the command.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(output) != output.size())
        return kFailed;
    out.flush();
    // Any dropped message makes the status 1, even though the output has been written in full.
    return dropped.isEmpty() ? kOk : kFailed;
}

} // namespace

QString katalogToolUsage()
{
    // Printed after every usage error by usageError.
    return QStringLiteral(
        "Użycie:\n"
        "  katalog-tool ping HOST:PORT\n"
        "  katalog-tool describe HOST:PORT\n"
        "  katalog-tool browse HOST:PORT --user NAZWA --index KOD --mode TRYB [--selector N]\n"
        "               [--restriction TEKST] [--from KLUCZ] [--count N]\n"
        "  katalog-tool query HOST:PORT --user NAZWA [--sort KLUCZ] [--count N] [--format N] TEKST\n"
        "  katalog-tool record HOST:PORT --user NAZWA NUMER\n"
        "  katalog-tool save HOST:PORT --user NAZWA NUMER [PLIK]\n"
        "  katalog-tool form-check PLIK\n"
        "  katalog-tool convert --from ZESTAW --to ZESTAW [PLIK]\n"
        "  katalog-tool act [HOST:PORT --user NAZWA] SKRYPT REKORD [--var NAZWA=WARTOŚĆ ...]\n"
        "               [--kind RODZAJ] [--listing]\n"
        "  katalog-tool marc-dump PLIK [--layout iso|text|xml] [--charset ZESTAW] [--plain]\n"
        "               [--keep-control-subfields]\n"
        "  katalog-tool import PLIK HOST:PORT --user NAZWA [--layout iso|text|xml] [--charset ZESTAW]\n"
        "               [--kind RODZAJ] [--script PLIK.apr] [--replace-script PLIK.apr]\n"
        "               [--duplicates skip|replace|holdings|renumber|stop] [--errors skip|stop]\n"
        "               [--skip N] [--log PLIK] [--rejects PLIK]\n"
        "  katalog-tool barcode --mode N TEKST --png PLIK [--width PX] [--height PX]\n"
        "      (tryb 0: przeplatany 2 z 5 zestawień, 1-15: symbolika jak MODE= w opisie zestawienia)\n"
        "  katalog-tool report OPIS WIERSZE (--pdf PLIK | --csv PLIK | --tsv PLIK | --srp PLIK | --bmp PLIK [--page N])\n"
        "               [--title TEKST]\n"
        "  katalog-tool global HOST:PORT --user NAZWA PROGRAM (--collection N | --records N1,N2,...)\n"
        "  katalog-tool run-report HOST:PORT --user NAZWA ZESTAWIENIE (--collection N | --records N1,N2,... | --procedure)\n"
        "               [--params TEKST] --output PLIK [--pdf PLIK]\n"
        "  katalog-tool export HOST:PORT --user NAZWA (--records N1,N2,... | --collection N) --format iso|xml\n"
        "               [--charset utf8|marc8] --output PLIK [--timeout S]\n"
        "  katalog-tool z3950 search ADRES... KRYTERIUM TEKST... [--expression WYRAŻENIE]\n"
        "               [--count N] [--start N] [--syntax OID] [--output PLIK] [--format iso|xml]\n"
        "               [--output-charset utf8|marc8] [--charset ZESTAW] [--term-charset ZESTAW] [--timeout S]\n"
        "  katalog-tool z3950 scan HOST:PORT/BAZA KRYTERIUM TEKST [--count N] [--timeout S]\n"
        "      (ADRES: HOST:PORT/BAZA serwera Z39.50 albo http(s)://... serwera SRU; kilka szuka się naraz;\n"
        "       kryteria: --author, --title, --subject, --isbn, --issn, --publisher, --any, --control-number,\n"
        "       --year; kolejne to 1, 2, ...;\n"
        "       wyrażenie: \"*\" i, \"+\" lub, \"/\" oprócz, nawiasy, domyślnie wszystkie połączone \"*\";\n"
        "       search wypisuje liczbę trafień i rekordy jak marc-dump, --output zapisuje rekordy ISO 2709\n"
        "       (--format xml: MARC XML), liczby trafień każdego serwera idą na wyjście błędów;\n"
        "       scan wypisuje hasła, po tabulatorze liczbę rekordów)\n"
        "      (zestawy: utf8, cp1250, escaped, mazovia, bohemia, cp852, ala, bn, tilde;\n"
        "       marc-dump i import czytają też marc8, a bez --charset zestaw z etykiety rekordu)\n"
        "\n"
        "HOST:PORT może być też adresem https:// katalogu (--ca-file PLIK: zaufany urząd certyfikacji)\n"
        "albo zamiast niego: --config PLIK.ini --catalogue NAZWA (katalog z pliku konfiguracji).\n"
        "--timeout S (każde polecenie łączące się z serwerem): najdłuższe oczekiwanie na odpowiedź\n"
        "bez żadnego bajtu, w sekundach (TCP i HTTPS; domyślnie \"czekaj\" katalogu albo godzina).\n"
        "Hasło: zmienna środowiska KATALOG_PASSWORD albo pytanie na terminalu.\n"
        "--log zapisuje dziennik połączenia w bieżącym folderze.\n");
}

int runKatalogTool(const QStringList &arguments, ToolIo &io)
{
    // z3950 is handed the remaining arguments before the option parsing below, so it parses its
    // own options.
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("z3950"))
        return z3950Command(arguments.mid(1), io);
    // For an import "--log" names its log file; elsewhere it asks for the connection log.
    const bool importing = !arguments.isEmpty() && arguments.first() == QStringLiteral("import");
    // Copies, so that per-command changes do not touch the shared lists.
    QStringList valueOptions = kValueOptions;
    QStringList flagOptions = kFlagOptions;
    // For import, "log" moves from the flags to the value options, so "--log FILE" names its log
    // file.
    if (importing) {
        flagOptions.removeAll(QStringLiteral("log"));
        valueOptions << QStringLiteral("log");
    }
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("export"))
        valueOptions << QStringLiteral("timeout");
    // A parse error is a usage error, reported before the command name is checked.
    ToolOptions options = ToolOptions::parse(arguments, valueOptions, flagOptions);
    if (!options.error.isEmpty())
        return usageError(io, options.error);
    const QString &command = options.command;
    const QStringList known{QStringLiteral("ping"), QStringLiteral("describe"), QStringLiteral("browse"),
                            QStringLiteral("record"), QStringLiteral("save"), QStringLiteral("form-check"),
                            QStringLiteral("convert"), QStringLiteral("act"), QStringLiteral("query"),
                            QStringLiteral("marc-dump"), QStringLiteral("import"), QStringLiteral("barcode"),
                            QStringLiteral("report"), QStringLiteral("global"), QStringLiteral("run-report"),
                            QStringLiteral("export")};
    // An empty command reports a missing command; any other unlisted name is reported by name.
    if (!known.contains(command))
        return usageError(io, command.isEmpty() ? QStringLiteral("Brak polecenia") : QStringLiteral("Nieznane polecenie ") + command);
    // These commands return before any server address is looked for, so they never connect.
    if (command == QStringLiteral("convert"))
        return convert(options, io);
    if (command == QStringLiteral("marc-dump"))
        return marcDump(options, io);
    if (command == QStringLiteral("barcode"))
        return barcodeCommand(options, io);
    if (command == QStringLiteral("report"))
        return reportCommand(options, io);
    if (command == QStringLiteral("form-check")) {
        if (options.positional.size() != 1)
            return usageError(io, QStringLiteral("form-check: podaj jeden plik opisu formularza"));
        return formCheck(options.positional.first(), io);
    }

    ActCommandRequest actRequest;
    if (command == QStringLiteral("act")) {
        // act runs offline with no --config and exactly two positionals (script, record). With an
        // address it needs three, and with --config two, because the address comes from the file.
        // The script is always the second to last positional and the record the last; for "act H:P
        // s r" the size is 3 and the script is s.
        const bool offline = !options.has(QStringLiteral("config")) && options.positional.size() == 2;
        if (options.positional.size() != (offline || options.has(QStringLiteral("config")) ? 2 : 3))
            return usageError(io, QStringLiteral("act: podaj plik skryptu i plik rekordu"));
        actRequest.script = options.positional.value(options.positional.size() - 2);
        actRequest.recordFile = options.positional.last();
        actRequest.variables = options.all(QStringLiteral("var"));
        actRequest.kind = options.value(QStringLiteral("kind"));
        actRequest.listing = options.flag(QStringLiteral("listing"));
        const QString problem = actRequest.check();
        if (!problem.isEmpty())
            return usageError(io, problem);
        // Offline, the act runs with no catalogue at all.
        if (offline)
            return runActCommand(actRequest, nullptr, io);
    }

    ImportRequest importRequest;
    if (command == QStringLiteral("import")) {
        // The first positional is the import file; it is removed once read, so the address becomes
        // the first positional as for the other commands.
        if (options.positional.isEmpty())
            return usageError(io, QStringLiteral("import: podaj plik i adres serwera"));
        const QString problem = ImportRequest::read(options, options.positional.first(), importRequest);
        if (!problem.isEmpty())
            return usageError(io, problem);
        options.positional.removeFirst();
    }

    ServerAddress address;
    QString caFile = options.value(QStringLiteral("ca-file"));
    bool verifyPeer = true;
    // "--timeout S": how long an answer may keep the command waiting without a byte arriving,
    // over TCP and HTTPS alike (without it the catalogue's "czekaj" with --config, else an hour).
    int timeoutSeconds = 0;
    // Only 1 to 86400 seconds is accepted; 0 stays as the mark of no --timeout.
    if (options.has(QStringLiteral("timeout"))) {
        bool ok = false;
        timeoutSeconds = options.value(QStringLiteral("timeout")).toInt(&ok);
        if (!ok || timeoutSeconds < 1 || timeoutSeconds > 86400)
            return usageError(io, QStringLiteral("--timeout to liczba sekund od 1 do 86400"));
    }
    QStringList positional = options.positional;
    // --config requires --catalogue. An explicit --ca-file or --timeout overrides the file's
    // value, while peer verification always comes from the file.
    if (options.has(QStringLiteral("config"))) {
        if (!options.has(QStringLiteral("catalogue")))
            return usageError(io, QStringLiteral("Podaj --catalogue NAZWA razem z --config"));
        QString error;
        QString configuredCaFile;
        int configuredTimeout = 0;
        if (!catalogueFromConfiguration(options.value(QStringLiteral("config")), options.value(QStringLiteral("catalogue")),
                                        address, configuredCaFile, verifyPeer, configuredTimeout, error)) {
            io.err << error << Qt::endl;
            return kFailed;
        }
        if (caFile.isEmpty())
            caFile = configuredCaFile;
        if (timeoutSeconds == 0)
            timeoutSeconds = configuredTimeout;
        // After the prepend, positional[1] is still the record number or query text.
        positional.prepend(address.host); // the address stands where it would on the command line
    } else if (positional.isEmpty() || !ServerAddress::parse(positional.first(), address)) {
        return usageError(io, QStringLiteral("Podaj adres serwera jako HOST:PORT"));
    }
    // Only ping and describe run without --user.
    const bool needsUser = command != QStringLiteral("ping") && command != QStringLiteral("describe");
    if (needsUser && !options.has(QStringLiteral("user")))
        return usageError(io, command + QStringLiteral(": podaj --user"));
    // Every request is read and checked here, before connecting, so a usage error never costs a
    // connection.
    BrowseRequest browseRequest;
    QString browseError;
    if (command == QStringLiteral("browse") && !BrowseRequest::read(options, browseRequest, browseError))
        return usageError(io, browseError);
    QueryRequest queryRequest;
    QString queryError;
    if (command == QStringLiteral("query") && !QueryRequest::read(options, positional, queryRequest, queryError))
        return usageError(io, queryError);
    GlobalCommandRequest globalRequest;
    if (command == QStringLiteral("global")) {
        if (const QString problem = GlobalCommandRequest::read(options, positional, globalRequest); !problem.isEmpty())
            return usageError(io, problem);
    }
    RunReportRequest runReportRequest;
    if (command == QStringLiteral("run-report")) {
        if (const QString problem = RunReportRequest::read(options, positional, runReportRequest); !problem.isEmpty())
            return usageError(io, problem);
    }
    ExportRequest exportRequest;
    if (command == QStringLiteral("export")) {
        if (const QString problem = ExportRequest::read(options, positional, exportRequest); !problem.isEmpty())
            return usageError(io, problem);
    }
    const bool needsNumber = command == QStringLiteral("record") || command == QStringLiteral("save");
    // record and save take the record number at positional 1.
    if (needsNumber && positional.size() < 2)
        return usageError(io, command + QStringLiteral(": podaj numer rekordu"));

    // The connection log is enabled before any connection is made, so it covers the whole
    // conversation; for import, --log was parsed as a value and is not a flag.
    if (options.flag(QStringLiteral("log"))) {
        ConnectionLog::setDirectory(QDir::currentPath());
        ConnectionLog::setEnabled(true);
    }

    // describe opens its own connection and does not log in.
    if (command == QStringLiteral("describe"))
        return describe(address, caFile, verifyPeer, timeoutSeconds, io);
    ToolSession session(io);
    if (!session.connect(address, caFile, verifyPeer, timeoutSeconds))
        return kFailed;
    if (command == QStringLiteral("ping"))
        return ping(session, io);

    // save and import need the right "modyfikowanie" at login; the other commands ask for none.
    const QString requiredRight =
        command == QStringLiteral("save") || command == QStringLiteral("import") ? QStringLiteral("modyfikowanie") : QString();
    if (!session.login(options.value(QStringLiteral("user")), requiredRight))
        return kFailed;
    if (command == QStringLiteral("browse"))
        return browseEntries(session, browseRequest, io);
    if (command == QStringLiteral("query"))
        return query(session, queryRequest, io);
    if (command == QStringLiteral("global"))
        return runGlobalCommand(globalRequest, session.client(), io);
    if (command == QStringLiteral("run-report"))
        return runReportCommand(runReportRequest, session.client(), io);
    if (command == QStringLiteral("export"))
        return runExportCommand(exportRequest, session.client(), io);
    if (command == QStringLiteral("act") || command == QStringLiteral("import")) {
        // act and import need the server's record-number forms; an unrecognised database type
        // fails before anything is run.
        const std::optional<RecordNumbers> numbers = RecordNumbers::ofServer(session.client());
        if (!numbers) {
            io.err << QStringLiteral("Nieznany typ bazy VESK") << Qt::endl;
            return kFailed;
        }
        // The catalogue wraps the session's client, so it must not outlive the session; both
        // commands run while the session is still in scope.
        ClientActCatalogue catalogue(&session.client(), *numbers);
        if (command == QStringLiteral("import"))
            return runImportCommand(importRequest, session.client(), &catalogue, io);
        return runActCommand(actRequest, &catalogue, io);
    }
    // Only record and save remain; positional.value(2) is empty when no file is given, so
    // saveRecord reads standard input.
    const QString number = positional.at(1);
    if (command == QStringLiteral("record"))
        return showRecord(session, number, io);
    return saveRecord(session, number, positional.value(2), io);
}
