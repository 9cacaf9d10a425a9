#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <initializer_list>
#include <utility>

// The texts of the circulation requests and answers: pairs of a name and a value, each pair
// introduced by "&". In values the client writes "%" as "%25" and "&" as "%26"; in answers a "%"
// introduces a character code (see value()).
namespace BookingText {

using Pair = std::pair<QString, QString>;

// The value as the client sends it: "%" → "%25", "&" → "%26".
QString escape(const QString &value);
// The forms a value takes in requests: as it is (in a program's values text) and escaped (in a
// pair), each once; none for an empty value. For hiding a password from the connection log.
QStringList forms(const QString &value);
// "&" name "=" escaped value, for each pair in order.
QString pairs(std::initializer_list<Pair> list);

// The raw value of `name` in a text of pairs: the text after the first "&" name "=" up to the next
// "&" or the end; none when the name is absent.
std::optional<QString> rawValue(const QString &text, const QString &name);
// The value read: "%" and two hexadecimal digits is the character of that code (a Windows-1250
// byte); "%" and two other characters gives "@" and drops them; a "%" with fewer than two
// characters after it gives "@" and the rest is read as it stands. Empty when absent.
QString value(const QString &text, const QString &name);
QString decode(const QString &raw);

} // namespace BookingText
