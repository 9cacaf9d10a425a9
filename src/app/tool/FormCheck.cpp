#include "app/tool/FormCheck.h"

#include "app/tool/ToolCommands.h"

#include "records/form/FormDescription.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// A description written by hand is UTF-8 as a rule; the working file the program keeps is
// Windows-1250 with escapes. Text that reads as UTF-8 is taken as such.
FormDescription::FileText textOf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return FormDescription::FileText::EscapedAnsi;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? FormDescription::FileText::EscapedAnsi : FormDescription::FileText::Utf8;
}

} // namespace

int formCheck(const QString &fileName, ToolIo &io)
{
    const ParsedForm parsed = FormDescription::parseFile(fileName, textOf(fileName));
    if (!parsed.messages.empty())
        io.out << FormDescription::renderMessages(parsed.messages);
    if (parsed.root)
        io.out << FormDescription::renderTree(*parsed.root);
    io.out.flush();
    return parsed.messages.empty() && parsed.root ? 0 : 1;
}
