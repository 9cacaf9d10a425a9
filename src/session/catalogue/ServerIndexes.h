#pragma once

// The catalogue server's fixed indexes, by their codes, and the modes the client reads them in.
// An index cursor of the catalogue description carries its own code and mode; the look-ups that
// go to these fixed indexes directly (a copy by its barcode, a record's presentation, a heading,
// a reader) name them here rather than by bare numbers.
namespace ServerIndex {

// --- index codes -----------------------------------------------------------------------------
inline constexpr int kRecordsByNumber = 1; // first-generation ("VESK1") records, by number
inline constexpr int kCopies = 6;          // copies, by their identifiers
inline constexpr int kHeadingLists = 8;    // the heading lists of the authority letters
inline constexpr int kOldHeadings = 9;     // first-generation authority headings
inline constexpr int kReaders = 18;        // readers, by record key
inline constexpr int kRecords = 21;        // later-generation records, by key
inline constexpr int kHeadings = 22;       // later-generation authority headings

// --- modes -----------------------------------------------------------------------------------
inline constexpr int kOwnEntry = 1;       // the entry of the restriction itself (a record, a list)
inline constexpr int kFieldValue = 2;     // kRecords: one field of a record, as the restriction says
inline constexpr int kHeadingMode = 2;    // kHeadings and kOldHeadings: the headings under a prefix
inline constexpr int kCopyById = 3;       // kCopies: by copy identifier
inline constexpr int kRecordsOfIndex = 5; // kRecords: the records under an index's prefix

// The index holding each record's own entry on a catalogue of this generation.
inline constexpr int recordsIndex(bool firstGeneration)
{
    return firstGeneration ? kRecordsByNumber : kRecords;
}

} // namespace ServerIndex
