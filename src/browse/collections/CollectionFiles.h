#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class LMcollection;

// The files a librarian keeps collections and queries in:
// - a collection file ("*.num"): one record number a line, in the catalogue's display form, in
//   the order of the numbers;
// - a query file ("*.squ"): a query text, its lines joined without a separator when read.
// Both are written in the system's 8-bit code page (Windows-1250); UTF-8 files are read too.
namespace CollectionFiles {

// The text of a file's bytes: UTF-8 when they are valid UTF-8, Windows-1250 otherwise.
QString textOf(const QByteArray &bytes);

// The lines of a collection file, blanks around them dropped, empty ones skipped.
QStringList numberLines(const QByteArray &bytes);
// The numbers those lines stand for, through the catalogue's forms (`toNumber` gives 0 for a
// line that is no record number: it is skipped).
std::vector<std::uint32_t> numbersOf(const QStringList &lines, const std::function<std::uint32_t(const QString &)> &toNumber);
// Reads a collection file; none when it cannot be opened.
std::optional<QStringList> readNumberLines(const QString &fileName);
// Writes every number of the local collection, first to last, each in display form; false
// when the file cannot be written.
bool writeCollection(const QString &fileName, const LMcollection &collection,
                     const std::function<QString(std::uint32_t)> &shown);

// A query file's text: its lines joined directly.
QString queryOf(const QByteArray &bytes);
std::optional<QString> readQuery(const QString &fileName);
bool writeQuery(const QString &fileName, const QString &query);

} // namespace CollectionFiles
