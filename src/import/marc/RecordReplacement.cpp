/*
 * Replaces an existing record's content with an imported one. Holdings are merged first in replace
 * mode. Writable variable fields that the import leaves empty are then cleared. Finally each
 * non-empty imported field is written in, unless it is a holdings field or read-only in the
 * existing record.
 */
#include "import/marc/RecordReplacement.h"

#include "records/model/my_record.h"

#include <QRegularExpression>

namespace {

bool isHoldings(const QString &name)
{
    return name.startsWith(QLatin1String("949"));
}

} // namespace

bool RecordReplacement::isFieldVariable(const QString &name)
{
    // Matches three digits, a capital letter, ".1.1.", a number and ".1", e.g. "245A.1.1.3.1".
    static const QRegularExpression field(QStringLiteral("^\\d{3}[A-Z]\\.1\\.1\\.\\d+\\.1$"));
    return name == QLatin1String("L.1") || field.match(name).hasMatch();
}

void RecordReplacement::replace(my_record &existing, const my_record &imported)
{
    Holdings::merge_holdings(existing, imported, Holdings::Mode::Replace);
    QStringList emptied;
    // Names are gathered first and cleared after the loop, so the existing record is never changed
    // while its fields are walked.
    for (const auto &field : existing.fields()) {
        const QString &name = field->name();
        if (field->read_only() || isHoldings(name) || !isFieldVariable(name) || field->value().isEmpty())
            continue;
        if (imported.get_value(name).isEmpty())
            emptied << name;
    }
    for (const QString &name : emptied)
        existing.set_value(name, QString());
    for (const auto &field : imported.fields()) {
        const QString &name = field->name();
        // Holdings fields are skipped here because merge_holdings has already placed them.
        if (isHoldings(name) || existing.is_read_only(name) || field->value().isEmpty())
            continue;
        // A heading received from elsewhere names its real tag for catalogues that keep every
        // heading under 100; a heading of 100 itself has nothing to say.
        if (name == QLatin1String("100R.1.1.1.1") && field->value() == QLatin1String("100"))
            continue;
        existing.set_value(name, field->value());
    }
}
