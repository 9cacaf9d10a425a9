/*
 * Rebuilds a Document of paragraphs and styled runs from the server's formatted-text lines. read
 * feeds each line to a Reader, whose addLine sorts it into a paragraph start, a font change or
 * text, and whose append stores the text under the current look. The look carries across
 * paragraphs until the next font line changes it.
 */
#include "reports/kinds/FormattedText.h"

namespace FormattedText {

namespace {

const QLatin1String kParagraph("[PARAGRAF");
const QLatin1String kFont("[CZCIONKA");
// "[PARAGRAF" and "[CZCIONKA" are both nine characters long, so mid from here starts right after
// the keyword.
constexpr int kNumbersColumn = 9; // column 10, counted from 0

} // namespace

QString Paragraph::plainText() const
{
    QString text;
    for (const Run &run : runs)
        text += run.text;
    return text;
}

QString Document::plainText() const
{
    QStringList lines;
    for (const Paragraph &p : paragraphs)
        lines << p.plainText();
    return lines.join(QLatin1Char('\n'));
}

bool Document::isEmpty() const
{
    for (const Paragraph &p : paragraphs)
        if (!p.runs.isEmpty())
            return false;
    return true;
}

void Reader::append(const QString &text)
{
    // Text that comes before any paragraph line gets a paragraph with zero indents.
    if (m_document.paragraphs.isEmpty())
        m_document.paragraphs.append(Paragraph());
    QList<Run> &runs = m_document.paragraphs.last().runs;
    // Text with the same look as the last run joins that run, so a new run starts only where the
    // look changes.
    if (!runs.isEmpty() && runs.last().sameLook(m_look)) {
        runs.last().text += text;
        return;
    }
    Run run = m_look;
    run.text = text;
    runs.append(run);
}

void Reader::addLine(const QString &line)
{
    if (line.startsWith(kParagraph)) {
        // The blank paragraph is added only once some paragraph holds text. "[PARAGRAF 20 -10 5"
        // then gives left 20, first -10 and right 5; missing or non-numeric numbers stay 0.
        if (!m_document.isEmpty())
            m_document.paragraphs.append(Paragraph());
        Paragraph p;
        const QStringList numbers = line.mid(kNumbersColumn).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (numbers.size() > 0)
            p.leftIndent = numbers[0].toInt();
        if (numbers.size() > 1)
            p.firstIndent = numbers[1].toInt();
        if (numbers.size() > 2)
            p.rightIndent = numbers[2].toInt();
        m_document.paragraphs.append(p);
        m_paragraphHasLine = false;
        return;
    }
    if (line.startsWith(kFont)) {
        const QStringList words = line.mid(kNumbersColumn).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &word : words) {
            if (word == QLatin1String("+B"))
                m_look.bold = true;
            else if (word == QLatin1String("-B"))
                m_look.bold = false;
            else if (word == QLatin1String("+I"))
                m_look.italic = true;
            else if (word == QLatin1String("-I"))
                m_look.italic = false;
            else {
                bool number = false;
                const int size = word.toInt(&number);
                // Sizes outside 0 to 999, and words other than the four switches, are ignored.
                if (number && size >= 0 && size < 1000)
                    m_look.size = size;
            }
        }
        return;
    }
    if (!m_paragraphHasLine) {
        m_paragraphHasLine = true;
        // The first text line of a paragraph gets no blank in front, but it still loses a leading
        // backspace.
        append(line.startsWith(QChar(8)) ? line.mid(1) : line);
        return;
    }
    if (line.startsWith(QChar(8)))
        append(line.mid(1));
    else
        append(QLatin1Char(' ') + line);
}

Document read(const QStringList &lines)
{
    Reader reader;
    for (const QString &line : lines)
        reader.addLine(line);
    return reader.takeDocument();
}

} // namespace FormattedText
