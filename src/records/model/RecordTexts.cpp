#include "records/model/RecordTexts.h"

namespace RecordTexts {

namespace {

// Every line of `text` separated by CR, without an empty line after a final CR.
template<typename Visit>
void forEachLine(QStringView text, Visit visit)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype cr = text.indexOf(u'\r', start);
        const qsizetype end = cr < 0 ? text.size() : cr;
        visit(text.sliced(start, end - start));
        if (cr < 0)
            return;
        start = cr + 1;
    }
}

} // namespace

QString withLineBreakMarks(const QString &value)
{
    if (!value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString marked;
    marked.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r' || c == u'\n') {
            marked += lineBreakMark;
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
        if (line.startsWith(u'*')) {
            variable.readOnly = true;
            line = line.sliced(1);
        }
        const qsizetype equals = line.indexOf(u'=');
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
    text += withLineBreakMarks(value);
    text += u'\r';
}

std::vector<ErrorLine> readErrorText(QStringView text)
{
    std::vector<ErrorLine> errors;
    bool messageRead = false;
    forEachLine(text, [&](QStringView line) {
        if (messageRead)
            errors.back().fieldSpec = line.toString();
        else
            errors.push_back({line.toString(), QString()});
        messageRead = !messageRead;
    });
    return errors;
}

} // namespace RecordTexts
