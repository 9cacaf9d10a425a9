#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The text forms in which records and their errors travel between client and server. Both are
// lines separated by CR alone; the last line may go without one.
namespace RecordTexts {

// How a value holds a line break: ESC followed by "/". A value must never carry a CR into a
// record text, where the server would read the rest of it as another variable.
inline constexpr QStringView lineBreakMark = u"\x1b/";

// The value with every line break in it (CR LF, CR or LF) written as the line-break mark.
QString withLineBreakMarks(const QString &value);

// One line of a transfer text that names a variable: "*" before a read-only one, the name up to
// the first "=", the value after it (which may hold further "=").
struct TransferLine {
    QStringView name;
    QStringView value;
    bool readOnly = false;
};

// The lines of a transfer text that name variables, in order; lines without "=" (empty lines
// among them) are left out. The views point into `text`.
std::vector<TransferLine> readTransferText(QStringView text);

// One "name=value" line and its CR, as record texts going to the server write it.
void appendVariableLine(QString &text, const QString &name, const QString &value);

struct ErrorLine {
    QString message;
    QString fieldSpec;
};

// An error text: lines read in pairs, a message and then its field spec; a last message without
// a spec line gets an empty spec. A CR at the very end closes the last line rather than opening
// an empty one.
std::vector<ErrorLine> readErrorText(QStringView text);

} // namespace RecordTexts
