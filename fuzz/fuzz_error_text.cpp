// Feeds arbitrary bytes, read as UTF-8, to the error-text reader of a record, as the answer to a
// save or verify. The errors must come in message and spec pairs, the text shown to the user must
// hold one line an error and no ESC, and removing the errors of any name must keep exactly those
// whose spec does not name it.
#include "records/model/NamePatterns.h"
#include "records/model/my_record.h"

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
    my_record record;
    record.add_error(QStringLiteral("poprzedni"), QStringLiteral("*"));
    record.take_errors(input);

    qsizetype lines = input.count(u'\r') + 1;
    if (input.isEmpty() || input.endsWith(u'\r'))
        --lines;
    require(qsizetype(record.errors().size()) == (lines + 1) / 2);

    const QString shown = record.error_text();
    require(!shown.contains(QChar(0x1b)));
    if (!record.errors().empty())
        require(shown.count(QStringLiteral("\r\n")) == qsizetype(record.errors().size()) - 1);

    // Remove by names taken from the specs themselves, and by one no spec is likely to name.
    std::vector<QString> names{QStringLiteral("245Z.1.1.1.1"), QString()};
    for (const my_error &error : record.errors())
        names.push_back(error.field_spec.section(u'|', 0, 0));
    for (const QString &name : names) {
        std::size_t kept = 0;
        for (const my_error &error : record.errors())
            kept += NamePatterns::matchesErrorSpec(error.field_spec, name) ? 0 : 1;
        record.remove_field_errors(name);
        require(record.errors().size() == kept);
        for (const my_error &error : record.errors())
            require(!NamePatterns::matchesErrorSpec(error.field_spec, name));
    }
    return 0;
}
