#pragma once

#include "import/marc/FieldStore.h"

#include <vector>

class my_record;

// Which fields a MARC 21 record may hold more than once. The readers keep every occurrence a file
// has; before a record is saved the import takes out the occurrences its format does not allow,
// so that they can go to the log and the rejected-records file instead of overwriting the first.
namespace Repeatability {

// Whether the tag (a number) may repeat in a record of the format: authority records (leader
// position 6 "z") or bibliographic records (any other).
bool repeatable(int tag, bool authority);

// Whether the record is an authority record by its leader ("L.1").
bool isAuthority(const my_record &record);

// Takes every second and later occurrence of the tags that may not repeat out of the record (its
// content and indicators), and gives them in tag order.
std::vector<FieldText> takeExtraOccurrences(my_record &record);

} // namespace Repeatability
