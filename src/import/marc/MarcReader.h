#pragma once

#include "import/marc/FieldStore.h"
#include "records/model/my_record.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PieceDecoder;

// Reads the records of a MARC 21 file one after another, as the import and marc-dump need them:
// ISO 2709 (read_iso2709_record), the text layout of the rejected-records file
// (read_text_record) or MARC XML (read_marcxml_record). A reader never stops on bad data: what it
// cannot read it reports through the messages and goes on with the next record.
class MarcReader
{
public:
    enum class Layout { Iso2709 = 0, Text = 1, MarcXml = 2 };

    virtual ~MarcReader();

    // Over the bytes of a whole file. `decoder` converts the fields' bytes; without one, each
    // record is read in the character set its leader declares. MARC XML is checked whole first:
    // a file that is not well-formed gives null and the parser's message in *error.
    static std::unique_ptr<MarcReader> create(Layout layout, QByteArray data, ReaderOptions options,
                                              const PieceDecoder *decoder, ReaderMessages messages, QString *error);
    // Over a file, mapped rather than read where the system allows it.
    static std::unique_ptr<MarcReader> open(const QString &path, Layout layout, ReaderOptions options,
                                            const PieceDecoder *decoder, ReaderMessages messages, QString *error);
    static std::optional<Layout> layoutNamed(const QString &name); // "iso", "text", "xml"

    // The next record; none at the end of the file.
    std::optional<my_record> next();
    // The next record's variables, in place of those of the record before; false at the end of
    // the file. The same variables as next() gives, without a record to hold them.
    bool next(VariableList &variables);
    // The next record as the lines marc-dump writes, "name=value" each and an empty line after
    // them, in UTF-8, appended to `out`; false at the end of the file. The same as next() and
    // `encode` over its variables; where a record's fields are plain text (ISO 2709), written
    // straight from its bytes.
    using LineEncoder = std::function<void(const VariableList &variables, QByteArray &out)>;
    virtual bool nextLines(QByteArray &out, const LineEncoder &encode);
    // How far the reading has come, 0 to 100.
    virtual int percent() const = 0;
    // Records read so far.
    int recordsRead() const { return m_read; }
    // Where the record read last begins in the file (its first byte); -1 where records have no
    // place in bytes (MARC XML).
    qsizetype recordOffset() const { return m_recordOffset; }
    // Why the record read last is not whole (fields lost to a damaged file); empty for a whole one.
    const QString &damage() const { return m_damage; }
    // What a damaged file made the reading pass over: pieces of records without a field, and
    // bytes that belong to no record.
    int fragmentsSkipped() const { return m_skipped; }
    qsizetype bytesSkipped() const { return m_skippedBytes; }
    // When the bytes of the records contradict the character set they are read in: the first
    // such record's number ("Rekord 3: …") and the set the bytes are really in; empty otherwise. Checked for
    // ISO 2709 and the text layout (MARC XML declares its own encoding).
    const QString &charsetWarning() const { return m_charsetWarning; }

    // Where the messages of a piece (below) go: the character-set warning, which each piece
    // that finds one gives, to a callback of its own, so that the first in the file can be chosen.
    struct PieceMessages {
        ReaderMessages messages;
        std::function<void(const QString &message)> charsetWarning;
    };
    // For reading on several threads: readers of consecutive pieces of the file, of about
    // `pieceSize` bytes each and cut where records end, which between them read the records this
    // reader has still to read, each as this reader would, with the same messages; those of piece
    // i go where messagesFor(i) says. The pieces share the decoder this reader was given (which
    // must read on any thread; see PieceDecoder::readsOnAnyThread) and the decoders of the
    // declared sets. ISO 2709 only; no pieces for the other layouts.
    std::vector<std::unique_ptr<MarcReader>> pieces(qsizetype pieceSize, const std::function<PieceMessages(std::size_t)> &messagesFor);

protected:
    MarcReader(QByteArray data, ReaderOptions options, const PieceDecoder *decoder, ReaderMessages messages);

    // Reads the next record into the target; false at the end of the file.
    virtual bool read(VariableTarget &record) = 0;
    // Where to cut what is left of the file into pieces (see pieces()): the offsets, the first
    // where the reading stands and the last the file's size; none when it cannot be cut.
    virtual std::vector<qsizetype> cuts(qsizetype pieceSize) const;
    // The decoder for a record with this leader.
    const PieceDecoder &decoderFor(const QByteArray &leader);
    // Compares the record's bytes with the set they are read in, once a run.
    void checkCharset(const QByteArray &recordBytes, const PieceDecoder &decoder);

    QByteArray m_data;
    ReaderOptions m_options;
    const PieceDecoder *m_decoder;
    ReaderMessages m_messages;
    int m_read = 0;
    qsizetype m_recordOffset = -1;
    QString m_damage;
    int m_skipped = 0;
    qsizetype m_skippedBytes = 0;

private:
    std::shared_ptr<PieceDecoder> m_declaredUtf8;
    std::shared_ptr<PieceDecoder> m_declaredMarc8;
    QString m_charsetWarning;
    std::shared_ptr<void> m_keepAlive; // the mapped file behind m_data
    std::unique_ptr<VariableList> m_lines; // kept from record to record for nextLines
    std::function<void(const QString &message)> m_charsetWarnings; // else an error
    friend class MarcReaderFiles;
};
