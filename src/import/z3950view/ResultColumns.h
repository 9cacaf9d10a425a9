#pragma once

#include "import/targets/SearchTarget.h"

#include <QString>

#include <vector>

// The columns the result list of the Z39.50 window is sorted by: the source, and the title, the
// author and the year read from the record itself, whichever server and form it came in.
enum class ResultColumn { Source, Title, Author, Year };

namespace ResultColumns {

// "Źródło", "Tytuł", "Autor", "Rok".
QString label(ResultColumn column);

// The text of a record in a column: the title (245 $a $b), the author (100, 110 or 111 $a), the
// year of publication (the first four digits of 260 or 264 $c, else 008/07-10); empty for the
// source (the caller knows it) and for a position without a record.
QString text(const TargetRecord &record, ResultColumn column);

// The entries `order` (indexes into `keys`) in the order of their keys: Polish alphabetical
// order, case ignored, numbers by value; entries without a key go last either way, and equal
// ones keep their order.
void sort(std::vector<int> &order, const std::vector<QString> &keys, bool ascending);

} // namespace ResultColumns
