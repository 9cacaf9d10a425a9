#pragma once

#include "records/form/FormParser.h"

#include <QString>

#include <optional>

// The ways in: reading a form description from its working file or from text, and writing the
// parsed tree back out as text for people and tools (the form checker among them).
namespace FormDescription {

// How the working file's text is written: as the server sent it to a catalogue that speaks
// Windows-1250 (with ESC "U" escapes for other characters), or in UTF-8 for a server that
// speaks UTF-8.
enum class FileText { EscapedAnsi, Utf8 };

// "EPR-" + kind + ".TMP": the working file of a record kind's form.
QString workingFileName(const QString &kind);

// How a file's text is written, by what it holds: a description written by hand is UTF-8 as a
// rule, the working file the program keeps Windows-1250 with escapes. Text that reads as UTF-8 is
// taken as such.
FileText fileTextOf(const QString &fileName);

// Parses the description in a file. When the file cannot be opened the result has no root and
// one message, "Brak pliku \"" + the file name + "\"".
ParsedForm parseFile(const QString &fileName, FileText text = FileText::EscapedAnsi);

// Parses a description held as text (lines separated by CR LF, LF or CR).
ParsedForm parseText(const QString &text);

// The item tree, one item a line, indented by two blanks per level below the root: the kind, the
// bound variable in apostrophes when there is one, and the position relative to the parent
// (left, top[, width[, height]]), evaluated with the height symbol standing for `heightSymbol`
// (its current value when none is given). Every line ends with "\n".
QString renderTree(const my_formular &root, std::optional<int> heightSymbol = std::nullopt);

// One item as renderTree writes it, without indentation.
QString renderItem(const my_formular &item, std::optional<int> heightSymbol = std::nullopt);

// Every message's texts in order, each text on a line of its own preceded by "line N: " (unless
// the message is about no line).
QString renderMessages(const std::vector<FormMessage> &messages);

} // namespace FormDescription
