/*
 * Fetches the Z39.50 server list from the update service, checks it, merges it with the list on
 * disk and replaces the file. run takes the steps in order: the HTTP GET, then acceptedList, which
 * refuses an oversized, binary or serverless answer and drops the non-server sections. mergedList
 * then adds what this workstation keeps, and replaceFile writes the result through QSaveFile. A
 * failure at any step becomes the result's message and leaves the file as it was; only a committed
 * write sets updated.
 */
#include "import/z3950list/ServerListUpdate.h"

#include "import/z3950list/Z3950ServerList.h"
#include "session/IniDocument.h"
#include "session/IniText.h"

#include <QSaveFile>

QString ServerListUpdate::defaultAddress(const QString &updateServiceAddress)
{
    QString address = updateServiceAddress.trimmed();
    if (address.isEmpty())
        return {};
    while (address.endsWith(u'/'))
        address.chop(1);
    return address + u'/' + QString::fromLatin1(kPath);
}

QString ServerListUpdate::connectionError(const QString &reason)
{
    return QStringLiteral("Błąd połączenia z serwisem Z39.50\r\n") + reason;
}

// The out-parameters are set only when the list is accepted. Non-server sections are gathered
// first and removed in a second pass. When none was dropped, the body is returned byte for byte;
// otherwise it is re-encoded in the encoding decode found.
std::optional<QByteArray> ServerListUpdate::acceptedList(const QByteArray &body, QString *reason, QStringList *dropped,
                                                         int *servers)
{
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (body.size() > kMaximumSize)
        return refuse(QStringLiteral("Odpowiedź serwisu jest za duża (%1 bajtów)").arg(body.size()));
    if (body.contains('\0'))
        return refuse(QStringLiteral("Odpowiedź serwisu nie jest listą serwerów Z39.50"));
    const IniDecodedText decoded = IniText::decode(body);
    IniDocument ini = IniDocument::fromText(decoded.text);
    QStringList converters;
    for (const QString &section : ini.sectionNames())
        if (!Z3950ServerList::isServerSection(section))
            converters << section;
    for (const QString &section : converters)
        ini.removeSection(section);
    // Counted after the removal, so a body with no sections, or with only non-server ones, is
    // refused.
    const int count = int(ini.sectionNames().size());
    if (count == 0)
        return refuse(QStringLiteral("Odpowiedź serwisu nie jest listą serwerów Z39.50"));
    if (dropped)
        *dropped = converters;
    if (servers)
        *servers = count;
    if (converters.isEmpty())
        return body;
    return IniText::encode(ini.toText(), decoded.encoding).bytes;
}

QByteArray ServerListUpdate::mergedList(const QByteArray &accepted, const QByteArray &local, QStringList *keptHere)
{
    const IniDecodedText decoded = IniText::decode(accepted);
    IniDocument merged = IniDocument::fromText(decoded.text);
    const IniDocument here = IniDocument::fromText(IniText::decode(local).text);
    const QString marker = QLatin1String(kFromServiceKey);
    // Each section the service sent is marked. Only a non-empty user or password typed here
    // replaces the service's value.
    for (const QString &section : merged.sectionNames()) {
        merged.setValue(section, marker, QStringLiteral("1"));
        if (!here.hasSection(section))
            continue;
        for (const QString &key : {QStringLiteral("user"), QStringLiteral("password")}) {
            const std::optional<QString> typed = here.value(section, key);
            if (typed && !typed->isEmpty())
                merged.setValue(section, key, *typed);
        }
    }
    // Sections the service sent are already in merged. A server marked by an earlier update is
    // dropped, and any other section is copied key by key.
    for (const QString &section : here.sectionNames()) {
        if (merged.hasSection(section))
            continue;
        const bool server = Z3950ServerList::isServerSection(section);
        if (server && here.value(section, marker).value_or(QString()) == QStringLiteral("1"))
            continue; // brought by an earlier update, no longer on the service's list
        // A name no INI file can hold (a line break inside it) is no section anyone can use.
        if (!IniDocument::isWritableSection(section))
            continue;
        QStringList copied; // the first occurrence of a key is the one that counts
        for (const TIniEntry &entry : here.entries(section)) {
            if (copied.contains(IniDocument::folded(entry.key)))
                continue;
            copied << IniDocument::folded(entry.key);
            merged.setValue(section, entry.key, entry.value);
        }
        // A keyless section here comes back holding only an empty "nazwa", since its copy set no
        // key.
        if (!merged.hasSection(section)) // a section with no keys at all
            merged.setValue(section, QStringLiteral("nazwa"), here.value(section, QStringLiteral("nazwa")).value_or(QString()));
        // Only server sections that reached the merged list are reported; copied non-server
        // sections are not.
        if (server && keptHere && merged.hasSection(section))
            *keptHere << section;
    }
    return IniText::encode(merged.toText(), decoded.encoding).bytes;
}

// QSaveFile writes to a temporary file and renames it on commit. Returning before commit discards
// the temporary file, and a short write counts as a failure.
std::optional<QString> ServerListUpdate::replaceFile(const QString &path, const QByteArray &bytes,
                                                     const std::function<void()> &beforeRename)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QStringLiteral("Wystąpił błąd przy zapisie pliku \"%1\"").arg(path);
    if (beforeRename)
        beforeRename();
    if (!file.commit())
        return QStringLiteral("Nie można zmienić zawartości pliku \"%1\"").arg(path);
    return std::nullopt;
}

ServerListUpdateResult ServerListUpdate::run(const ServerListUpdateRequest &request, const Fetch &fetch)
{
    ServerListUpdateResult result;
    if (request.address.trimmed().isEmpty()) {
        result.message = connectionError(QStringLiteral("Nie podano adresu serwisu"));
        return result;
    }
    HttpGetRequest get;
    get.url = request.address.trimmed();
    get.headers = request.headers;
    // Appended after the caller's headers.
    get.headers.append({QByteArrayLiteral("User-Agent"), QByteArray(kUserAgent)});
    // The body as sent, so that its length is the one announced.
    get.headers.append({QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity")});
    get.connectTimeoutMs = request.connectTimeoutMs;
    get.caFile = request.caFile;
    get.maximumBodyBytes = kMaximumSize; // checked while the list arrives
    QString error;
    const std::optional<HttpGetAnswer> answer = fetch ? fetch(get, &error) : HttpGet(get, &error);
    if (!answer) {
        result.message = connectionError(error.isEmpty() ? QStringLiteral("Brak odpowiedzi") : error);
        return result;
    }
    // Any status other than 200 is refused, even when a body came with it.
    if (answer->status != 200) {
        result.message = connectionError(QStringLiteral("Odpowiedź serwisu: HTTP %1").arg(answer->status));
        return result;
    }
    QString reason;
    const std::optional<QByteArray> list = acceptedList(answer->body, &reason, &result.dropped, &result.servers);
    if (!list) {
        result.message = connectionError(reason);
        return result;
    }
    // What is kept here now: a list that cannot be read is none (the service's list replaces it).
    QByteArray local;
    // A missing or unreadable list leaves local empty, so only the service's servers are written.
    // A list that was read is re-encoded as UTF-8 for mergedList to decode; the output uses the
    // service's encoding anyway.
    const IniFileContents here = IniText::readFile(request.listFile);
    if (here.status == IniFileContents::Status::Read)
        local = IniText::encode(here.decoded.text, IniEncoding::Utf8).bytes;
    const QByteArray merged = mergedList(*list, local, &result.keptHere);
    if (const std::optional<QString> failure = replaceFile(request.listFile, merged)) {
        result.message = *failure;
        return result;
    }
    result.updated = true;
    return result;
}
