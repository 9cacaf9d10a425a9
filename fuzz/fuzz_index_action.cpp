// Feeds arbitrary text, as the action string of an index entry (a link, picture or check mark
// the server wrote into an entry's display line), to the reader of actions, in the main window's
// reading and the local collection's. Every part it takes must come from the string, and "@" must
// name its program from the string alone.
#include "FuzzSupport.h"

#include "browse/IndexAction.h"
#include "browse/OutsidePrograms.h"

using FuzzSupport::require;

namespace {

void checkParts(const IndexAction &action, const QString &text)
{
    require(action.action == text);
    for (const QString *part : {&action.recordNumber, &action.text, &action.fileName, &action.program, &action.parameters,
                                &action.name, &action.recordKey, &action.indexName})
        require(part->isEmpty() || text.contains(part->trimmed()));
    // "OPERACJA" hands its rest on followed by "|".
    const QString rest = action.kind == IndexAction::Kind::Operation && action.rest.endsWith(u'|') ? action.rest.chopped(1) : action.rest;
    require(rest.isEmpty() || text.contains(rest.trimmed()));
    for (const QString &pair : action.pairs)
        require(text.contains(pair.trimmed()));
    if (action.kind == IndexAction::Kind::OutsideProgram) {
        require(text.startsWith(u'@'));
        // Nothing the server writes starts a program the workstation does not list.
        require(!OutsidePrograms().resolve(action.program).has_value());
        require(!OutsidePrograms({QStringLiteral("/usr/bin/evince")}).resolve(action.program).has_value()
                || action.program.trimmed() == QStringLiteral("evince")
                || action.program.trimmed() == QStringLiteral("/usr/bin/evince"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzSupport::text(data, size);
    checkParts(IndexAction::parse(text), text);
    checkParts(IndexAction::parseInCollection(text), text);
    const auto [before, after] = ActionText::splitAtBar(text);
    require(text.startsWith(before));
    require(before.size() + after.size() <= text.size());
    require(ActionText::leftTrimmed(text).size() <= text.size());
    return 0;
}
