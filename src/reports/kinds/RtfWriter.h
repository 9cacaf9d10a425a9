#pragma once

#include "reports/kinds/FormattedText.h"

#include <QByteArray>
#include <QString>

// A formatted text as an RTF document: one font (the report font), paragraphs with their
// indents (twips), runs with \b, \i and \fs. Characters outside ASCII are written as \uN
// followed by their Windows-1250 byte (\'hh) for readers that do not know \u, or "?" when the
// code page lacks them; control characters are left out.
namespace RtfWriter {

QByteArray write(const FormattedText::Document &document, const QString &fontFamily, int defaultSize);
// Writes the file; false when it cannot be written.
bool save(const QString &fileName, const FormattedText::Document &document, const QString &fontFamily, int defaultSize);

} // namespace RtfWriter
