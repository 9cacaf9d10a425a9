#pragma once

#include <QRect>
#include <QStringList>

#include <vector>

// Which label of a form names a field, for what reads the form aloud: a form places its labels
// and fields freely, so the label is found by where it stands. The nearest label before the field
// on its own row wins; else the nearest label above the field that overlaps its columns or starts
// near its left edge.
namespace FieldLabels {

// The index of the field's label among `labels`; -1 when none stands where a label would.
int labelFor(const QRect &field, const std::vector<QRect> &labels);

// The name of a field's control. A variable of a MARC field (its tag, then "Z" for the content,
// "A" and "B" for the indicators) is named after the label that gives the tag in parentheses
// ("Tytuł (245):"), an indicator with its number; any other after the label where it stands.
// Trailing colons go; with no label, the variable's own name.
QString nameFor(const QString &variable, const QRect &field, const std::vector<QRect> &labels, const QStringList &texts);

} // namespace FieldLabels
