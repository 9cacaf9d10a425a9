/*
 * Builds an RTF byte string from a formatted document and writes it through a temporary file.
 * appendText escapes every piece of text, both the font name and the runs, and write wraps
 * paragraphs and runs in their control words.
 */
#include "reports/kinds/RtfWriter.h"

#include "net/Windows1250.h"

#include <QFile>
#include <QSaveFile>

namespace RtfWriter {

namespace {

void appendText(QByteArray &out, const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Backslash and braces are RTF syntax, so they are escaped.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 32 || u == 127) {
            continue;
        } else if (u < 128) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u));
            const std::optional<unsigned char> byte = Windows1250::fromUnicode(u);
            // Only a byte of 128 or more is written as the \'hh fallback, always two hex digits
            // (e.g. \'e9); anything else falls back to "?".
            if (byte && *byte >= 128)
                out += "\\'" + QByteArray::number(*byte, 16).rightJustified(2, '0');
            else
                out += '?';
        }
    }
}

QByteArray fontName(const QString &family)
{
    QByteArray name;
    appendText(name, family.isEmpty() ? QStringLiteral("Arial") : family);
    return name;
}

} // namespace

QByteArray write(const FormattedText::Document &document, const QString &fontFamily, int defaultSize)
{
    // Sizes are points and \fs counts half-points, hence the doubling: 10 pt gives \fs20.
    const int baseSize = defaultSize > 0 ? defaultSize : 10;
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 " + fontName(fontFamily)
                     + ";}}\n\\uc1\\f0\\fs" + QByteArray::number(baseSize * 2) + "\n";
    for (const FormattedText::Paragraph &p : document.paragraphs) {
        // Each indent unit becomes 20 twips: an indent of 5 is written \li100.
        out += "\\pard\\li" + QByteArray::number(p.leftIndent * 20) + "\\fi" + QByteArray::number(p.firstIndent * 20) + "\\ri"
               + QByteArray::number(p.rightIndent * 20);
        for (const FormattedText::Run &run : p.runs) {
            out += "{";
            if (run.bold)
                out += "\\b";
            if (run.italic)
                out += "\\i";
            out += "\\fs" + QByteArray::number((run.size > 0 ? run.size : baseSize) * 2) + " ";
            appendText(out, run.text);
            out += "}";
        }
        out += "\\par\n";
    }
    out += "}\n";
    return out;
}

bool save(const QString &fileName, const FormattedText::Document &document, const QString &fontFamily, int defaultSize)
{
    // QSaveFile replaces fileName only on commit, so a failed write leaves any earlier file whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(write(document, fontFamily, defaultSize));
    return file.commit();
}

} // namespace RtfWriter
