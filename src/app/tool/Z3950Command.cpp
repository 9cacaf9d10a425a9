#include "app/tool/Z3950Command.h"

#include "app/tool/ToolCommands.h"
#include "app/tool/ToolOptions.h"
#include "import/marc/MarcReader.h"
#include "import/marc/PieceDecoder.h"
#include "import/z3950/Z3950Answers.h"
#include "import/z3950/Z3950Client.h"
#include "import/z3950/Ber.h"

#include <QFile>
#include <QSaveFile>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const QList<QPair<QString, QChar>> kCriteria{
    {QStringLiteral("author"), u'@'}, {QStringLiteral("title"), u'!'},   {QStringLiteral("subject"), u'&'},
    {QStringLiteral("isbn"), u'$'},   {QStringLiteral("issn"), u'#'},    {QStringLiteral("publisher"), u'^'},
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

// "HOST:PORT/DATABASE" (the database may be left out: "Default").
bool readAddress(const QString &text, Z3950Server &server)
{
    const qsizetype slash = text.indexOf(u'/');
    ServerAddress address;
    if (!ServerAddress::parse(slash < 0 ? text : text.left(slash), address) || address.port == 0)
        return false;
    server.host = address.host;
    server.port = address.port;
    server.database = slash < 0 ? QStringLiteral("Default") : text.mid(slash + 1);
    return !server.database.isEmpty();
}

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
    QStringList valueOptions{QStringLiteral("expression"), QStringLiteral("count"),  QStringLiteral("start"),
                             QStringLiteral("syntax"),     QStringLiteral("output"), QStringLiteral("charset"),
                             QStringLiteral("timeout")};
    for (const auto &criterion : kCriteria)
        valueOptions << criterion.first;
    const ToolOptions options = ToolOptions::parse(arguments, valueOptions, {});
    if (!options.error.isEmpty())
        return usage(io, options.error);
    const QString &action = options.command;
    if (action != QStringLiteral("search") && action != QStringLiteral("scan"))
        return usage(io, QStringLiteral("podaj search albo scan"));
    if (options.positional.size() != 1)
        return usage(io, QStringLiteral("podaj jeden adres serwera HOST:PORT/BAZA"));
    Z3950Server server;
    if (!readAddress(options.positional.first(), server))
        return usage(io, QStringLiteral("adres serwera ma postać HOST:PORT/BAZA"));
    QList<Z3950Criterion> criteria;
    for (const auto &[name, value] : options.given)
        for (const auto &criterion : kCriteria)
            if (criterion.first == name)
                criteria.append({criterion.second, value});
    if (criteria.isEmpty())
        return usage(io, QStringLiteral("podaj kryterium: --author, --title, --subject, --isbn, --issn albo --publisher"));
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
    if (!readNumber(options, QStringLiteral("count"), 10, 0, count) || !readNumber(options, QStringLiteral("start"), 1, 1, start)
        || !readNumber(options, QStringLiteral("timeout"), 30, 1, timeout))
        return usage(io, QStringLiteral("--count, --start i --timeout to liczby (--start i --timeout od 1)"));
    server.timeoutSeconds = timeout;
    if (options.has(QStringLiteral("syntax"))) {
        if (!Codec::oidContents(options.value(QStringLiteral("syntax"))))
            return usage(io, QStringLiteral("--syntax to identyfikator obiektu, np. 1.2.840.10003.5.10"));
        server.syntax = options.value(QStringLiteral("syntax"));
    }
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
        for (const QString &name : {QStringLiteral("expression"), QStringLiteral("start"), QStringLiteral("syntax"),
                                    QStringLiteral("output"), QStringLiteral("charset")})
            if (options.has(name))
                return usage(io, QStringLiteral("scan: opcja --") + name + QStringLiteral(" dotyczy tylko search"));
    }

    Z3950Client client;
    if (!client.connect(server))
        return failed(io, client.errorString());

    if (action == QStringLiteral("scan")) {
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
    const int last = int(std::min<qint64>(qint64(start) + count - 1, *hits));
    if (start <= last && !client.present(start, last - start + 1))
        return failed(io, client.errorString());
    client.close();

    QByteArray whole;
    // The hit position of each record in `whole`, in order: missing ones leave gaps.
    QList<int> positions;
    for (int position = start; position <= last; ++position) {
        if (client.hasRecord(position)) {
            whole += client.record(position);
            positions << position;
        } else
            io.err << QStringLiteral("Rekord ") << position << QStringLiteral(": serwer nie przysłał rekordu") << Qt::endl;
    }
    if (options.has(QStringLiteral("output"))) {
        QSaveFile file(options.value(QStringLiteral("output")));
        if (!file.open(QIODevice::WriteOnly) || file.write(whole) != whole.size() || !file.commit())
            return failed(io, QStringLiteral("Nie można zapisać pliku ") + options.value(QStringLiteral("output")));
    }
    int record = 0; // the ordinal in `whole`, from 1
    const auto report = [&io, &record, &positions](const QString &message) {
        const int position = record >= 1 && record <= positions.size() ? positions[record - 1] : record;
        io.err << QStringLiteral("Rekord ") << position << QStringLiteral(": ") << message << Qt::endl;
    };
    QString error;
    std::unique_ptr<MarcReader> reader =
        MarcReader::create(MarcReader::Layout::Iso2709, whole, ReaderOptions{}, decoder.get(), {report, report}, &error);
    if (!reader)
        return failed(io, error);
    VariableList variables;
    for (;;) {
        ++record;
        if (!reader->next(variables))
            break;
        for (const VariableList::Variable &variable : variables.variables())
            io.out << variable.name << u'=' << variable.value << u'\n';
        io.out << u'\n';
    }
    io.out.flush();
    return kOk;
}
