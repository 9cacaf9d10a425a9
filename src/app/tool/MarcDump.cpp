#include "app/tool/MarcDump.h"

#include "app/tool/ToolCommands.h"
#include "app/tool/ToolOptions.h"
#include "import/marc/AsciiText.h"
#include "import/marc/MarcReader.h"
#include "import/marc/PieceDecoder.h"

#include <QFileInfo>
#include <QStringEncoder>
#include <QTextStream>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// Files of several pieces this size are read on several threads.
constexpr qsizetype kPieceSize = 1 << 20;

// A record's lines, "name=value" and an empty line after them, in UTF-8: ASCII byte by byte,
// everything else with an encoder like a text stream's own, so the bytes are those the stream
// would write.
class LineEncoder
{
public:
    void append(const VariableList &record, QByteArray &out)
    {
        qsizetype most = 1;
        for (const VariableList::Variable &variable : record.variables())
            most += (variable.name.size() + variable.value.size()) * 3 + 2;
        const qsizetype used = out.size();
        if (out.capacity() < used + most)
            out.reserve(std::max(used + most, out.capacity() * 2));
        out.resize(used + most);
        char *to = out.data() + used;
        for (const VariableList::Variable &variable : record.variables()) {
            to = appendText(variable.name, u'=', to);
            to = appendText(variable.value, u'\n', to);
        }
        *to++ = '\n';
        out.resize(to - out.constData());
    }

private:
    // The text and the ASCII character after it.
    char *appendText(const QString &text, char16_t after, char *to)
    {
        const qsizetype size = text.size();
        if (AsciiText::narrow(reinterpret_cast<const char16_t *>(text.constData()), size, to)) {
            to[size] = char(after);
            return to + size + 1;
        }
        to = m_encoder.appendToBuffer(to, text);
        return m_encoder.appendToBuffer(to, QStringView(&after, 1));
    }

    QStringEncoder m_encoder{QStringConverter::Utf8};
};

// Writes records to the output. To a UTF-8 stream over a device (standard output) the lines are
// encoded here, a block at a time, and written to the device past the stream; other streams are
// given the text.
class RecordWriter
{
public:
    explicit RecordWriter(QTextStream &out)
        : m_out(out), m_device(out.device() && out.encoding() == QStringConverter::Utf8 && !out.generateByteOrderMark() ? out.device() : nullptr)
    {
        if (m_device)
            m_out.flush();
    }

    void write(const VariableList &record)
    {
        if (m_device) {
            m_encoder.append(record, m_bytes);
            if (m_bytes.size() > kBlock)
                flush();
            return;
        }
        for (const VariableList::Variable &variable : record.variables())
            m_text += variable.name + u'=' + variable.value + u'\n';
        m_text += u'\n';
        if (m_text.size() > kBlock)
            flush();
    }

    // Whether lines encoded elsewhere (LineEncoder) may be written with writeLines.
    bool takesLines() const { return m_device != nullptr; }
    void writeLines(const QByteArray &lines)
    {
        flush();
        m_device->write(lines);
    }

    void finish()
    {
        flush();
        m_out.flush();
    }

private:
    static constexpr qsizetype kBlock = 1 << 16;

    void flush()
    {
        if (m_device) {
            m_device->write(m_bytes);
            m_bytes.resize(0);
        } else {
            m_out << m_text;
            m_text.clear();
        }
    }

    QTextStream &m_out;
    QIODevice *m_device;
    LineEncoder m_encoder;
    QByteArray m_bytes;
    QString m_text;
};

// An ISO 2709 file read on several threads: cut into pieces (MarcReader::pieces), each piece read
// and its lines encoded by whichever worker is free, and the pieces written in order. A piece's
// messages wait with its lines and are given to `report` with the numbers the records have in the
// whole file; of the character-set warnings only the first counts, as when one reader reads the
// file. Workers stay a few pieces ahead of the writing at most. Gives the number of records; -1,
// having read nothing, when the file cannot be cut.
int dumpOnThreads(MarcReader &reader, RecordWriter &writer, const std::function<void(int record, const QString &message)> &report)
{
    struct Message {
        int record; // within the piece
        QString text;
        bool charset;
    };
    struct Piece {
        std::unique_ptr<MarcReader> reader;
        int record = 0; // the one being read, within the piece
        std::vector<Message> messages;
        QByteArray lines;
        bool done = false;
    };
    std::vector<Piece> pieces;
    std::vector<std::unique_ptr<MarcReader>> readers = reader.pieces(kPieceSize, [&pieces](std::size_t i) {
        const auto keep = [&pieces, i](bool charset) {
            return [&pieces, i, charset](const QString &text) { pieces[i].messages.push_back({pieces[i].record, text, charset}); };
        };
        return MarcReader::PieceMessages{{keep(false), keep(false)}, keep(true)};
    });
    if (readers.empty())
        return -1;
    pieces.resize(readers.size());
    for (std::size_t i = 0; i < readers.size(); ++i)
        pieces[i].reader = std::move(readers[i]);

    const std::size_t workers = std::min<std::size_t>(std::thread::hardware_concurrency(), 8);
    const std::size_t ahead = 4 * workers;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;    // the next piece to read
    std::size_t written = 0; // the pieces written
    const auto work = [&] {
        LineEncoder encoder;
        const MarcReader::LineEncoder encode = [&encoder](const VariableList &variables, QByteArray &out) { encoder.append(variables, out); };
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return next >= pieces.size() || next < written + ahead; });
                if (next >= pieces.size())
                    return;
                i = next++;
            }
            Piece &piece = pieces[i];
            for (;;) {
                piece.record = piece.reader->recordsRead() + 1;
                if (!piece.reader->nextLines(piece.lines, encode))
                    break;
            }
            {
                const std::lock_guard lock(mutex);
                piece.done = true;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < workers; ++i)
        threads.emplace_back(work);

    int records = 0;
    bool charsetWarned = false;
    for (Piece &piece : pieces) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return piece.done; });
        }
        writer.writeLines(piece.lines);
        for (const Message &message : piece.messages) {
            if (message.charset && std::exchange(charsetWarned, true))
                continue;
            report(records + message.record, message.text);
        }
        records += piece.reader->recordsRead();
        piece = Piece();
        {
            const std::lock_guard lock(mutex);
            ++written;
        }
        changed.notify_all();
    }
    for (std::thread &thread : threads)
        thread.join();
    return records;
}

int usage(ToolIo &io, const QString &text)
{
    io.err << text << Qt::endl;
    return kUsage;
}

} // namespace

int marcDump(const ToolOptions &options, ToolIo &io)
{
    if (options.positional.size() != 1)
        return usage(io, QStringLiteral("marc-dump: podaj jeden plik"));
    const QString path = options.positional.first();
    const std::optional<MarcReader::Layout> layout = MarcReader::layoutNamed(options.value(QStringLiteral("layout"), QStringLiteral("iso")));
    if (!layout)
        return usage(io, QStringLiteral("marc-dump: --layout iso, text albo xml"));

    int messages = 0;
    int recordNumber = 0;
    const auto report = [&](const QString &message) {
        ++messages;
        io.err << QStringLiteral("Rekord ") << recordNumber << QStringLiteral(": ") << message << Qt::endl;
    };
    std::unique_ptr<PieceDecoder> decoder;
    if (options.has(QStringLiteral("charset"))) {
        decoder = PieceDecoder::forCharsetName(options.value(QStringLiteral("charset")), report);
        if (!decoder)
            return usage(io, QStringLiteral("marc-dump: nieznany zestaw znaków ") + options.value(QStringLiteral("charset")) + QStringLiteral(" (znane: ")
                                 + PieceDecoder::charsetNames().join(QStringLiteral(", ")) + u')');
    }
    if (!QFileInfo::exists(path)) {
        io.err << QStringLiteral("Plik do importu \"") << path << QStringLiteral("\" nie istnieje!") << Qt::endl;
        return kFailed;
    }
    ReaderOptions readerOptions;
    readerOptions.form = options.flag(QStringLiteral("plain")) ? RecordForm::Plain : RecordForm::Content;
    readerOptions.removeControlSubfields = !options.flag(QStringLiteral("keep-control-subfields"));
    QString error;
    std::unique_ptr<MarcReader> reader = MarcReader::open(path, *layout, readerOptions, decoder.get(), {report, report}, &error);
    if (!reader) {
        io.err << error << Qt::endl;
        return kFailed;
    }
    RecordWriter writer(io.out);
    int records = -1;
    if (*layout == MarcReader::Layout::Iso2709 && writer.takesLines() && (!decoder || decoder->readsOnAnyThread())
        && std::thread::hardware_concurrency() > 1 && QFileInfo(path).size() >= 4 * kPieceSize) {
        records = dumpOnThreads(*reader, writer, [&](int number, const QString &message) {
            recordNumber = number;
            report(message);
        });
    }
    if (records < 0 && writer.takesLines()) {
        // Straight to UTF-8 lines, a block at a time.
        LineEncoder encoder;
        const MarcReader::LineEncoder encode = [&encoder](const VariableList &variables, QByteArray &out) { encoder.append(variables, out); };
        QByteArray lines;
        for (;;) {
            recordNumber = reader->recordsRead() + 1;
            if (!reader->nextLines(lines, encode))
                break;
            if (lines.size() > (1 << 16)) {
                writer.writeLines(lines);
                lines.resize(0);
            }
        }
        writer.writeLines(lines);
        records = reader->recordsRead();
    } else if (records < 0) {
        VariableList record;
        for (;;) {
            recordNumber = reader->recordsRead() + 1;
            if (!reader->next(record))
                break;
            writer.write(record);
        }
        records = reader->recordsRead();
    }
    writer.finish();
    io.err << QStringLiteral("Odczytano rekordów: ") << records << QStringLiteral(", komunikatów: ") << messages << Qt::endl;
    return messages == 0 ? kOk : kFailed;
}
