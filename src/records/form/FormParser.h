#pragma once

#include "records/form/FormItems.h"

#include <QStringList>

#include <memory>
#include <vector>

// One message of the form parser. Errors in the description are shown to the user as two plain
// messages, the error with the token the parser stood at, then the line it stood on; a few
// messages about an element's contents, and the missing file, are shown alone.
struct FormMessage {
    int line = 0;      // 1-based line of the description; 0 when the message is about no line
    QString message;   // e.g. "Spodziewany END"
    QString token;     // the text of the token the parser stood at
    QString lineText;  // that line as it stands in the description
    bool showsSource = true;

    // The texts to show, in order: message " [jest: " token "]" and "Linia: \"" line "\"", or the
    // message alone.
    QStringList texts() const;
    bool operator==(const FormMessage &) const = default;
};

// What parsing a description gives: the root group (none only when the file could not be read)
// and every message in the order the parser met them. Parsing never stops at an error; the root
// holds whatever could be built.
struct ParsedForm {
    std::unique_ptr<my_formular> root;
    std::vector<FormMessage> messages;
};

namespace FormParser {

// The recursion limits that keep a hostile description from exhausting the stack: an
// expression deeper than this is reported as a broken expression, and a block nested deeper is
// skipped as a fragment the parser cannot take.
constexpr int kDeepestExpression = 200;
constexpr int kDeepestBlock = 100;

// Parses a description given as its lines. `root` (a plain group at (0, 0) when none is given)
// receives the items.
ParsedForm parseLines(const QStringList &lines, std::unique_ptr<my_formular> root = nullptr);

} // namespace FormParser
