#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The formatted text of a "FORMAT" report, as the server writes it line by line:
//   "[PARAGRAF l f r"  starts a paragraph (after an empty one when there is text already); from
//                      column 10 on, three numbers: the left indent, the first line's indent
//                      (relative to the left one) and the right indent, in points;
//   "[CZCIONKA ..."    "+B"/"-B" bold on/off, "+I"/"-I" italic on/off, a number the font size in
//                      points (0: the report font's own), from then on;
//   any other line     continues the paragraph after a blank, or, when it begins with a
//                      backspace (code 8), without that character and without the blank; the
//                      first text line of a paragraph is taken as it is.
namespace FormattedText {

struct Run {
    QString text;
    bool bold = false;
    bool italic = false;
    int size = 0; // points; 0 = the document's default

    bool sameLook(const Run &other) const { return bold == other.bold && italic == other.italic && size == other.size; }
    bool operator==(const Run &) const = default;
};

struct Paragraph {
    int leftIndent = 0;
    int firstIndent = 0;
    int rightIndent = 0;
    QList<Run> runs;

    QString plainText() const;
    bool operator==(const Paragraph &) const = default;
};

struct Document {
    QList<Paragraph> paragraphs;

    QString plainText() const; // paragraphs joined with "\n"
    bool isEmpty() const;
};

// Reads lines one at a time, so a long working file need not be held twice.
class Reader
{
public:
    void addLine(const QString &line);
    const Document &document() const { return m_document; }
    Document takeDocument() { return std::move(m_document); }

private:
    void append(const QString &text);

    Document m_document;
    Run m_look;                 // the attributes from the last "[CZCIONKA"
    bool m_paragraphHasLine = false;
};

Document read(const QStringList &lines);

} // namespace FormattedText
