#pragma once

// Sending a query to a catalogue, as the main window's areas do: under the progress window and
// the busy cursor, telling the user what came of it.
#include "browse/query/QueryTexts.h"

#include <optional>

class vesk_files;

namespace QuerySending {

// The answer (its collection and count), or none when the server refused the query (which is
// said) or the connection failed. Quietly: only a note the server sent with the collection is
// shown, not the count.
std::optional<QueryTexts::QueryAnswer> send(vesk_files &catalogue, const QString &queryText, bool quiet);

} // namespace QuerySending
