/*
 * Reads and writes the CR-separated text forms of records and errors. forEachLine splits a text at
 * CR without yielding an empty line after a final CR. readTransferText and readErrorText build
 * their lines from those pieces, and appendVariableLine writes one line back, passing any line
 * breaks in the value through withLineBreakMarks. The views readTransferText returns point into
 * its input, so that text must outlive them.
 */
#include "records/model/RecordTexts.h"

#include <algorithm>

namespace RecordTexts {

namespace {

// Where `c` is in `text` from `from` on, or -1. Lines and names are short: a plain loop does best.
qsizetype find(QStringView text, char16_t c, qsizetype from = 0)
{
    const char16_t *characters = text.utf16();
    for (qsizetype i = from; i < text.size(); ++i)
        if (characters[i] == c)
            return i;
    return -1;
}

// Every line of `text` separated by CR, without an empty line after a final CR.
template<typename Visit>
void forEachLine(QStringView text, Visit visit)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype cr = find(text, u'\r', start);
        // With no CR left, the rest of the text is the last line: "a\rb" gives "a" and "b", while
        // "a\r" gives only "a", since start then equals the size and the loop ends.
        const qsizetype end = cr < 0 ? text.size() : cr;
        visit(text.sliced(start, end - start));
        if (cr < 0)
            return;
        start = cr + 1;
    }
}

bool holdsLineBreak(QStringView value)
{
    return std::any_of(value.begin(), value.end(), [](QChar c) { return c == u'\r' || c == u'\n'; });
}

} // namespace

QString withLineBreakMarks(const QString &value)
{
    if (!holdsLineBreak(value))
        return value;
    QString marked;
    marked.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r' || c == u'\n') {
            marked += lineBreakMark;
            // CR LF is one break, so the LF is skipped: "a\r\nb" becomes "a", one mark, "b", not
            // two marks.
            if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
        } else {
            marked += c;
        }
    }
    return marked;
}

std::vector<TransferLine> readTransferText(QStringView text)
{
    std::vector<TransferLine> lines;
    forEachLine(text, [&lines](QStringView line) {
        TransferLine variable;
        // The "*" is dropped before the "=" is looked for, so it never becomes part of the name.
        if (line.startsWith(u'*')) {
            variable.readOnly = true;
            line = line.sliced(1);
        }
        // Only the first "=" splits: "a=b=c" gives the name "a" and the value "b=c", and "=x"
        // gives an empty name.
        const qsizetype equals = find(line, u'=');
        if (equals < 0)
            return;
        variable.name = line.first(equals);
        variable.value = line.sliced(equals + 1);
        lines.push_back(variable);
    });
    return lines;
}

void appendVariableLine(QString &text, const QString &name, const QString &value)
{
    text += name;
    text += u'=';
    // Nearly every value is one line and goes in as it is.
    if (holdsLineBreak(value))
        text += withLineBreakMarks(value);
    else
        text += value;
    text += u'\r';
}

std::vector<ErrorLine> readErrorText(QStringView text)
{
    std::vector<ErrorLine> errors;
    bool messageRead = false;
    forEachLine(text, [&](QStringView line) {
        // messageRead flips on every line, so a spec line always follows a pushed message and
        // errors.back() exists; with an odd number of lines the last spec stays empty.
        if (messageRead)
            errors.back().fieldSpec = line.toString();
        else
            errors.push_back({line.toString(), QString()});
        messageRead = !messageRead;
    });
    return errors;
}

} // namespace RecordTexts
