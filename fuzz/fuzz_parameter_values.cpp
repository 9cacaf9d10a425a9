// Feeds arbitrary text, as the values text of the parameter window (remembered in the
// configuration, given by report entries), to its reader. What was read must write back to a text
// that reads the same, a "|" inside a value must have come from ESC "1", and the entries a form binds
// must be among those read.
#include "FuzzSupport.h"

#include "records/editors/ParameterValues.h"

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzSupport::text(data, size);
    const ParameterValues::Entries entries = ParameterValues::read(text);
    // A "|" inside a value came from ESC "1"; names have none.
    for (const auto &[name, value] : entries)
        require(!name.contains(u'|') && value.count(u'|') <= text.count(QStringLiteral("\x1b" "1")));

    const QString written = ParameterValues::write(entries);
    require(written.endsWith(u'|'));
    require(ParameterValues::read(written) == entries);

    // Names the form binds, taken from the text itself: patterns with wildcards included.
    QStringList bound;
    for (const auto &entry : entries)
        bound << entry.first.left(3) + u'*';
    bound << text.left(5);
    const ParameterValues::Entries kept = ParameterValues::boundBy(entries, bound);
    require(kept.size() <= entries.size());
    for (const auto &entry : kept)
        require(std::find(entries.begin(), entries.end(), entry) != entries.end());
    return 0;
}
