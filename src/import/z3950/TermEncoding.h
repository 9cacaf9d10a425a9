#pragma once

#include <QByteArray>
#include <QString>

// The character set in which a server entry wants its search and scan terms (key "kodowanie" of
// the server list): UTF-8 unless the entry names another. MARC-8 ("marc-8") is written with its
// combining marks before their letters; any other name the system's iconv knows ("iso-8859-2",
// "windows-1250", "iso-8859-1", ...) is taken as it is. A character the set lacks is sent as "?".
namespace TermEncoding {

QString utf8(); // "utf-8", the default

// The set's name as the entry should keep it (lower case; "utf8" is "utf-8", "marc8" "marc-8");
// empty for a name no converter knows.
QString canonical(const QString &name);

QByteArray encode(const QString &term, const QString &charset);

} // namespace TermEncoding
