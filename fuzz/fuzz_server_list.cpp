// Feeds arbitrary bytes, as the Z39.50 server list the update service sends (plain HTTP, so
// anyone on the way may write it), to the check that takes it and to the merge with the list kept
// here. A taken list holds servers only, never a converter plug-in; the merge keeps every server
// the service sent and every server added here, brings no converter section from the service, and
// reads back as a server list.
#include "FuzzSupport.h"

#include "import/z3950list/ServerListUpdate.h"
#include "import/z3950list/Z3950ServerList.h"
#include "session/IniDocument.h"
#include "session/IniText.h"

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first NUL byte (which no list may hold) splits the input into the list kept here and
    // the service's answer.
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray here = split < 0 ? QByteArray("[MOJ]\r\nnazwa=M\r\nip=10.0.0.1\r\n") : bytes.left(split);
    const QByteArray body = split < 0 ? bytes : bytes.mid(split + 1);

    QString reason;
    QStringList dropped;
    int servers = 0;
    const std::optional<QByteArray> list = ServerListUpdate::acceptedList(body, &reason, &dropped, &servers);
    if (!list) {
        require(!reason.isEmpty());
        return 0;
    }
    const IniDocument accepted = IniDocument::fromText(IniText::decode(*list).text);
    require(servers > 0 && accepted.sectionNames().size() == servers);
    for (const QString &section : accepted.sectionNames())
        require(Z3950ServerList::isServerSection(section));

    QStringList kept;
    const QByteArray merged = ServerListUpdate::mergedList(*list, here, &kept);
    const IniDocument result = IniDocument::fromText(IniText::decode(merged).text);
    for (const QString &section : accepted.sectionNames())
        require(result.hasSection(section));
    const IniDocument local = IniDocument::fromText(IniText::decode(here).text);
    for (const QString &section : kept)
        require(local.hasSection(section) && result.hasSection(section));
    for (const QString &section : result.sectionNames())
        require(accepted.hasSection(section) || local.hasSection(section));
    Z3950ServerList::fromText(IniText::decode(merged).text);
    return 0;
}
