#pragma once

#include <QChar>
#include <QStringList>
#include <QStringView>

#include <optional>

// Mnemonics ("&" before a letter) for the captions of one menu, so that every item can be chosen
// with its letter. A caption that has one keeps it; the others get a letter no other caption of
// the menu uses: a plain letter before an accented one (which most keyboard layouts cannot type
// with Alt), a word's first letter before a letter inside a word. "&&" is a literal "&".
namespace Mnemonics {

// The letter a caption's "&" marks, in lower case; none without one. What follows a tab (the
// shown shortcut) is not the caption's.
std::optional<QChar> of(QStringView caption);

// The caption with "&" before the first occurrence of `letter` (any case) that starts a word, or
// else before its first occurrence anywhere; the caption as it is when the letter is not in it.
QString withLetter(QStringView caption, QChar letter);

// The captions of one menu, in order, each with a mnemonic where a free letter is left.
QStringList assign(const QStringList &captions);

} // namespace Mnemonics
