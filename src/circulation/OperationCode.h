#pragma once

#include <QChar>
#include <QString>

#include <optional>

// The operation codes of circulation requests (the pair "op"): one character; a value of another
// length counts as a blank, and "r" and "w" are "R" and "W".
namespace OperationCode {

// The code of an action text, normalised ("r" → "R", "w" → "W"); a blank when "op" is absent or
// not one character long.
QChar of(const QString &action);
// Whether the client knows the code.
bool known(QChar code);
// The ordering window's caption for the code; none for codes the window does not offer ("T",
// unknown codes).
std::optional<QString> caption(QChar code);

} // namespace OperationCode
