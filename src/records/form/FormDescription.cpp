/*
 * Reads form descriptions from a working file or from text into a ParsedForm, and writes parsed
 * item trees and messages back as text. For a file, fileTextOf first picks how its bytes are
 * decoded. parseFile then decodes each line with the UTF-8 or the EscapedAnsi decoder and hands
 * the whole list to FormParser, as parseText does with the lines it splits. renderTree walks the
 * item tree depth first, and renderItem renders each item with one height symbol value.
 */
#include "records/form/FormDescription.h"

#include "net/VeskTextFile.h"
#include "net/WireText.h"
#include "records/form/FormLexer.h"

#include <QFile>
#include <QStringDecoder>

namespace FormDescription {

FileText fileTextOf(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened counts as EscapedAnsi, the format of the program's own working
    // file.
    if (!file.open(QIODevice::ReadOnly))
        return FileText::EscapedAnsi;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(file.readAll());
    // Only the decoder's error flag decides. The decoded text itself is not used, so an empty or
    // pure ASCII file counts as Utf8.
    return utf8.hasError() ? FileText::EscapedAnsi : FileText::Utf8;
}

QString workingFileName(const QString &kind)
{
    return QStringLiteral("EPR-") + kind + QStringLiteral(".TMP");
}

ParsedForm parseFile(const QString &fileName, FileText text)
{
    VeskTextFile file(fileName, VeskTextFile::Mode::Read);
    if (!file.isOpen()) {
        ParsedForm missing;
        FormMessage message;
        message.message = QStringLiteral("Brak pliku \"") + fileName + u'"';
        // The missing file's message is marked as showing no source, and the result carries no
        // root.
        message.showsSource = false;
        missing.messages.push_back(std::move(message));
        return missing;
    }
    QStringList lines;
    while (!file.atEnd()) {
        const QByteArray line = file.ReadLine();
        // The encoding chosen for the file applies to every line, and each line is decoded on its
        // own.
        lines.append(text == FileText::Utf8 ? WireUtf8::decode(line) : EscapedAnsi::decode(line));
    }
    return FormParser::parseLines(lines);
}

ParsedForm parseText(const QString &text)
{
    return FormParser::parseLines(FormLanguage::splitLines(text));
}

QString renderItem(const my_formular &item, std::optional<int> heightSymbol)
{
    // Width and height are optional parts of the position, and each is printed only when present.
    // For example, an item with variable x at 10, 20 with width 100 gives "<kind> 'x' (10, 20,
    // 100)".
    const FormPosition p = heightSymbol ? item.position(*heightSymbol) : item.position();
    QString line = item.kindName();
    if (!item.variable().isEmpty())
        line += QStringLiteral(" '") + item.variable() + u'\'';
    line += QStringLiteral(" (") + QString::number(p.left) + QStringLiteral(", ") + QString::number(p.top);
    if (p.width)
        line += QStringLiteral(", ") + QString::number(*p.width);
    if (p.height)
        line += QStringLiteral(", ") + QString::number(*p.height);
    return line + u')';
}

namespace {

void renderBelow(const my_formular &item, int depth, std::optional<int> heightSymbol, QString &out)
{
    // Items are written in pre-order with 2 × depth blanks, so the root has none and its children
    // have two. Children keep the order of children().
    out += QString(2 * depth, u' ') + renderItem(item, heightSymbol) + u'\n';
    for (const auto &child : item.children())
        renderBelow(*child, depth + 1, heightSymbol, out);
}

} // namespace

QString renderTree(const my_formular &root, std::optional<int> heightSymbol)
{
    QString out;
    renderBelow(root, 0, heightSymbol, out);
    return out;
}

QString renderMessages(const std::vector<FormMessage> &messages)
{
    QString out;
    for (const FormMessage &message : messages) {
        // A message about no line of the description (the missing file) stands alone.
        const QString where = message.line > 0 ? QStringLiteral("line ") + QString::number(message.line) + QStringLiteral(": ")
                                               : QString();
        // A message with several texts repeats the same "line N: " prefix before each of them.
        for (const QString &text : message.texts())
            out += where + text + u'\n';
    }
    return out;
}

} // namespace FormDescription
