// Feeds arbitrary bytes, read as UTF-8, to the transfer-text reader, both as a fresh record and
// applied onto an existing one. Whatever is read must write back as exactly one line a variable
// (a value can never carry a line break into the texts sent to the server), read back into the
// same variables, and leave each name holding the value and mark of its last line when applied.
#include "records/model/RecordTexts.h"
#include "records/model/my_record.h"

#include <QHash>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const my_record record = my_record::parse_transfer_text(input);
    require(!record.is_modified());
    require(record.changes_text().isEmpty());

    const QString full = record.full_text();
    require(full.count(u'\r') == qsizetype(record.fields().size()));
    const my_record again = my_record::parse_transfer_text(full);
    require(again.fields().size() == record.fields().size());
    for (std::size_t i = 0; i < record.fields().size(); ++i) {
        const my_field &original = *record.fields()[i];
        const my_field &reread = *again.fields()[i];
        // A name that itself begins with "*" loses it as a read-only mark on the way back.
        const bool starred = original.name().startsWith(u'*');
        require(reread.name() == (starred ? original.name().mid(1) : original.name()));
        require(reread.read_only() == starred);
        require(reread.value() == RecordTexts::withLineBreakMarks(original.value()));
    }

    // Applied, each name ends with the value and mark of its last line.
    my_record applied;
    applied.apply_text(input);
    QHash<QString, const my_field *> last;
    for (const auto &field : record.fields())
        last[field->name()] = field.get();
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        require(applied.get_value(it.key()) == it.value()->value());
        require(applied.is_read_only(it.key()) == it.value()->read_only());
    }
    require(qsizetype(applied.fields().size()) <= last.size());

    // Every variable a lookup finds is the first of its name.
    for (const auto &field : record.fields())
        require(record.find_field(field->name())->name() == field->name());
    return 0;
}
