#pragma once

#include "import/charset/converter.h"

#include <QString>

#include <memory>

// The converters the whole client shares, created on first use and kept until the program ends.
namespace SharedConverters {

const converter &upper_case(); // table kind 9
const converter &lower_case(); // table kind 10
const converter &sort_key();   // table kind 11
const utf_win &utf8_to_windows();
const win_utf &windows_to_utf8();
const utf_veskwin &utf8_to_escaped();
const ala_win &ala_to_windows();
const win_ala &windows_to_ala();

// The converter the ISO 2709 reader applies to records from Z39.50 and the book portal; at
// first the shared ala_win.
std::shared_ptr<const converter> record_source();
void set_record_source(std::shared_ptr<const converter> source);
// From the Z39.50 window's presentation choice: "1-1" (a fresh identity table), "ALA" (the
// shared ala_win) or "UTF-8" (the shared utf_win). Another text leaves the choice alone and
// gives false.
bool set_record_source_presentation(const QString &presentation);

// The converter for a file import, from the window's "Kodowanie znaków" choice: "Mazovia",
// "Latin II", "Windows", "BN (?)", "ALA", "UTF-8", "Bohemia". The BN converter reports through
// onError. Null for an unknown choice.
std::shared_ptr<const converter> import_converter(const QString &choice,
                                                  bn_converter::ErrorCallback onError = {});
// Whether the import converter is the shared UTF-8 one (the import then decodes with
// Utf8Decoding::decodeImport rather than convert and widening).
bool is_shared_utf8(const converter &candidate);

} // namespace SharedConverters
