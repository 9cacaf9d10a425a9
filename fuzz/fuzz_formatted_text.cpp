// Feeds arbitrary bytes, as the working file of a "FORMAT" report the server writes, to the reader
// of the formatted text, line by line as the report window reads it, and writes the document out
// as RTF. The text must come only from the file's text lines, and the RTF's groups must close.
#include "FuzzSupport.h"

#include "net/WireText.h"
#include "reports/kinds/FormattedText.h"
#include "reports/kinds/RtfWriter.h"

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The working file is escaped text, as every report file.
    const QString text = EscapedAnsi::decode(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(u'\n');
    FormattedText::Reader reader;
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        reader.addLine(line);
    }
    const FormattedText::Document &document = reader.document();
    require(document.paragraphs.size() <= 2 * lines.size() + 1);
    for (const FormattedText::Paragraph &paragraph : document.paragraphs)
        for (const FormattedText::Run &run : paragraph.runs) {
            require(!run.text.contains(u'\n'));
            require(run.size >= 0);
        }

    const QByteArray rtf = RtfWriter::write(document, QStringLiteral("Courier New"), 10);
    int depth = 0;
    bool escaped = false;
    for (const char c : rtf) {
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == '\\')
            escaped = true;
        else if (c == '{')
            ++depth;
        else if (c == '}')
            require(--depth >= 0);
    }
    require(depth == 0);
    return 0;
}
