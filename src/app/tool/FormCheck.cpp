/*
 * Parses one form description file, prints the parser's messages and then the item tree it built,
 * and returns 0 only when there were no messages and a tree exists.
 */
#include "app/tool/FormCheck.h"

#include "app/tool/ToolCommands.h"

#include "records/form/FormDescription.h"

int formCheck(const QString &fileName, ToolIo &io)
{
    const ParsedForm parsed = FormDescription::parseFile(fileName, FormDescription::fileTextOf(fileName));
    if (!parsed.messages.empty())
        io.out << FormDescription::renderMessages(parsed.messages);
    if (parsed.root)
        io.out << FormDescription::renderTree(*parsed.root);
    io.out.flush();
    return parsed.messages.empty() && parsed.root ? 0 : 1;
}
