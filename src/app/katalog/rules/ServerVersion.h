#pragma once

#include <QString>
#include <QStringView>

// The server's "wersja" parameter is a date "YYYY.MM.DD"; features of the server are told apart by
// the date they appeared, and the dates compare as plain text (which orders such dates rightly).
// A server without the parameter is older than every feature.
namespace ServerVersion {

// The "Operacja" menu of a "VESK1" catalogue: the server runs the catalogue's programs.
inline constexpr QStringView kPrograms = u"2003.10.24";
// The command "Zmień hasło".
inline constexpr QStringView kPasswordChange = u"2003.04.18";
// The names of the files records of a kind may carry, asked of the server (BlobStructure).
inline constexpr QStringView kBlobStructure = u"2007.10.30";
// Default parameters of programs (DefaultParams).
inline constexpr QStringView kDefaultParameters = u"2008.01.23";

bool atLeast(const QString &version, QStringView feature);

// Why "Zmień hasło" is refused on this server, or empty when it is offered.
QString passwordChangeRefusal(const QString &version);

} // namespace ServerVersion
