#pragma once

#include "import/marc/ImportFiles.h"

class my_record;

// "Zastąp": an existing record of the catalogue made the imported one.
namespace RecordReplacement {

// Whether a variable holds a field of a record in content form: a tag of three digits, a part
// letter (indicators "A" and "B", content "Z", ...), ".1.1.", the occurrence and ".1"; or the leader.
bool isFieldVariable(const QString &name);

// Every field of the existing record that the imported record lacks is emptied, and the imported
// record's fields are taken; the holdings (949) are merged in replace mode, so the existing
// record keeps the copies the imported one does not bring. What the server keeps to itself
// (read-only variables) and what is not a field stays as it is.
void replace(my_record &existing, const my_record &imported);

} // namespace RecordReplacement
