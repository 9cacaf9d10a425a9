#include "import/marc/MarcReader.h"

#include "import/marc/AsciiText.h"
#include "import/marc/Iso2709Record.h"
#include "import/marc/PieceDecoder.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

namespace {

constexpr char kFieldTerminator = 0x1E;
constexpr char kRecordTerminator = 0x1D;
constexpr char16_t kDelimiter = 0x1F;
constexpr char16_t kPlaceholder = 0x1E;
constexpr int kLeaderSize = 24;

bool fiveDigits(const char *p)
{
    return Iso2709::digits(p, 5) >= 0;
}

// The leader as the record keeps it: its length and base address, which mean nothing once the
// record is read, written as question marks.
QString storedLeader(const char *leader)
{
    return QStringLiteral("?????") + QString::fromLatin1(leader + 5, 7) + QStringLiteral("?????") + QString::fromLatin1(leader + 17, 7);
}

void setLeader(VariableTarget &record, RecordForm form, const QString &leader)
{
    if (form == RecordForm::Plain)
        record.add_field(QStringLiteral("LDR"), leader);
    else
        record.set_value(QStringLiteral("L.1"), leader);
}

// --- ISO 2709 -------------------------------------------------------------------------------------

class Iso2709Reader : public MarcReader
{
public:
    Iso2709Reader(QByteArray data, ReaderOptions options, const PieceDecoder *decoder, ReaderMessages messages)
        : MarcReader(std::move(data), options, decoder, std::move(messages))
    {
    }

    // Where the next record lies from `position`: where it starts, past what goes between
    // records, and where the reading goes on after it; a length of -1 when what is left cannot
    // hold a leader.
    struct Bounds {
        qsizetype start = 0;
        qsizetype after = 0;
        int length = -1;
    };
    static Bounds locate(const QByteArray &data, qsizetype position)
    {
        const qsizetype size = data.size();
        const char *bytes = data.constData();
        // Between records files carry NULs, line ends, DOS end-of-file bytes and doubled
        // terminators; a record starts with the five digits of its length.
        qsizetype start = position;
        while (start < size && !(size - start >= 5 && fiveDigits(bytes + start)))
            ++start;
        if (size - start < kLeaderSize)
            return {start, size, -1};
        const int length = Iso2709::digits(bytes + start, 5);
        if (length < kLeaderSize) {
            // No length to go by: the record ends at the next record terminator.
            const qsizetype terminator = data.indexOf(kRecordTerminator, start + kLeaderSize);
            return {start, terminator < 0 ? size : terminator + 1, length};
        }
        return {start, std::min(size, start + length), length};
    }

    std::vector<qsizetype> cuts(qsizetype pieceSize) const override
    {
        std::vector<qsizetype> cuts{m_position};
        for (qsizetype position = m_position;;) {
            const Bounds next = locate(m_data, position);
            if (next.length < 0)
                break;
            position = next.after;
            if (position - cuts.back() >= pieceSize && position < m_data.size())
                cuts.push_back(position);
        }
        cuts.push_back(m_data.size());
        return cuts;
    }

    bool read(VariableTarget &record) override
    {
        const qsizetype size = m_data.size();
        const Bounds next = locate(m_data, m_position);
        const qsizetype start = next.start;
        if (qsizetype junk = countJunk(m_position, start); junk > 0)
            m_messages.reportError(QStringLiteral("Pominięto %1 bajtów nienależących do żadnego rekordu").arg(junk));
        m_position = start;
        if (next.length < 0) {
            if (size - start > 0 && countJunk(start, size) > 0)
                m_messages.reportError(QStringLiteral("Pominięto niepełny rekord na końcu pliku (%1 bajtów)").arg(size - start));
            m_position = size;
            return false;
        }
        const char *leader = m_data.constData() + start;
        const int length = next.length;
        ++m_read;
        setLeader(record, m_options.form, storedLeader(leader));
        m_position = next.after;
        if (length < kLeaderSize) {
            m_messages.reportError(QStringLiteral("Błędna długość rekordu (%1). Odczytano tylko etykietę rekordu").arg(length));
            return true;
        }
        if (start + length > size)
            m_messages.reportError(QStringLiteral("Rekord jest niepełny: brak %1 bajtów na końcu pliku").arg(start + length - size));
        const qsizetype end = next.after;
        const PieceDecoder &decoder = decoderFor(QByteArray::fromRawData(leader, kLeaderSize));
        Iso2709::fields(leader, end - start, m_messages, QStringLiteral("Za dużo pól rekordu (%1). Prawdopodobnie błąd struktury pliku!"),
                        &m_fields);
        if (!m_fields.empty())
            checkCharset(QByteArray::fromRawData(m_fields.front().data, leader + (end - start) - m_fields.front().data), decoder);
        FieldStore store(record, m_options, m_messages);
        for (const Iso2709Field &field : m_fields) {
            decoder.decodeAfter(QChar(kPlaceholder), field.data, field.size, &m_fieldText);
            store.store(field.tag, QChar(kDelimiter), m_fieldText);
        }
        return true;
    }

    int percent() const override { return m_data.isEmpty() ? 100 : int(m_position * 100 / m_data.size()); }

private:
    // Bytes that are neither filler nor part of a record.
    qsizetype countJunk(qsizetype from, qsizetype to) const
    {
        qsizetype junk = 0;
        for (qsizetype i = from; i < to; ++i) {
            const char c = m_data[i];
            if (c != 0 && c != '\n' && c != '\r' && c != ' ' && c != 0x1A && c != kRecordTerminator && c != kFieldTerminator)
                ++junk;
        }
        return junk;
    }

    qsizetype m_position = 0;
    // Kept from record to record for their memory.
    std::vector<Iso2709Field> m_fields;
    QString m_fieldText;
};

// --- the text layout ------------------------------------------------------------------------------

// In the text layout a subfield is "%" and its code. The rejected-records file writes a "%" of the
// data as "%%" and a control character as "%#" and two hexadecimal digits.
class TextReader : public MarcReader
{
public:
    TextReader(QByteArray data, ReaderOptions options, const PieceDecoder *decoder, ReaderMessages messages)
        : MarcReader(std::move(data), options, decoder, std::move(messages))
    {
    }

    bool read(VariableTarget &record) override
    {
        QList<QByteArray> lines;
        qsizetype firstByte = -1;
        while (m_position < m_data.size()) {
            const qsizetype lineStart = m_position;
            QByteArray line = readLine();
            if (lines.isEmpty()) {
                if (nonBlank(line) < 3)
                    continue; // before a record
                firstByte = lineStart;
            } else if (line.trimmed().isEmpty()) {
                break;
            }
            if (!lines.isEmpty() && line.startsWith("     "))
                lines.last() += line.mid(5);
            else
                lines << line;
        }
        if (lines.isEmpty())
            return false;
        ++m_read;
        QByteArray leader;
        for (const QByteArray &line : lines)
            if (line.startsWith("LDR"))
                leader = line.mid(3).trimmed();
        const PieceDecoder &decoder = decoderFor(leader.startsWith("%a") ? leader.mid(2) : leader);
        checkCharset(m_data.mid(firstByte, m_position - firstByte), decoder);
        FieldStore store(record, m_options, m_messages);
        for (const QByteArray &line : lines) {
            QString text = decoder.decode(line);
            for (QChar &c : text)
                if (c.unicode() < 32) {
                    m_messages.reportError(QStringLiteral("Znak o kodzie #") + QString::number(c.unicode()));
                    c = u'@';
                }
            if (text.startsWith(QLatin1String("LDR"))) {
                QString value = text.mid(3);
                if (m_options.removeControlSubfields)
                    value = withoutSubfieldCodes(value);
                setLeader(record, m_options.form, value.trimmed());
                continue;
            }
            store.store(text.left(3), QChar(kDelimiter), u' ' + unescape(text.mid(3)));
        }
        return true;
    }

    int percent() const override { return m_data.isEmpty() ? 100 : int(m_position * 100 / m_data.size()); }

private:
    // One line without its end and without bytes below 32.
    QByteArray readLine()
    {
        qsizetype end = m_data.indexOf('\n', m_position);
        if (end < 0)
            end = m_data.size();
        QByteArray line;
        line.reserve(end - m_position);
        for (qsizetype i = m_position; i < end; ++i)
            if (static_cast<unsigned char>(m_data[i]) >= 32)
                line += m_data[i];
        m_position = end + 1;
        return line;
    }

    static int nonBlank(const QByteArray &line)
    {
        int count = 0;
        for (const char c : line)
            count += c != ' ' ? 1 : 0;
        return count;
    }

    static QString withoutSubfieldCodes(const QString &value)
    {
        QString out;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == u'%' && i + 1 < value.size() && value[i + 1] != u'%' && value[i + 1] != u'#')
                ++i;
            else
                out += value[i];
        }
        return out;
    }

    // "%" and a code becomes the delimiter; "%%" a percent sign; "%#" and two hexadecimal
    // digits the control character they name.
    static QString unescape(const QString &text)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != u'%') {
                out += c;
            } else if (i + 1 < text.size() && text[i + 1] == u'%') {
                out += u'%';
                ++i;
            } else if (i + 3 < text.size() && text[i + 1] == u'#') {
                bool ok = false;
                const int code = text.mid(i + 2, 2).toInt(&ok, 16);
                if (ok && code < 32) {
                    out += QChar(code);
                    i += 3;
                } else {
                    out += QChar(kDelimiter);
                }
            } else {
                out += QChar(kDelimiter);
            }
        }
        return out;
    }

    qsizetype m_position = 0;
};

// --- MARC XML -------------------------------------------------------------------------------------

class MarcXmlReader : public MarcReader
{
public:
    MarcXmlReader(QByteArray data, ReaderOptions options, const PieceDecoder *decoder, ReaderMessages messages)
        : MarcReader(std::move(data), options, decoder, std::move(messages)), m_xml(m_data)
    {
    }

    // Reads the whole file once: whether it is well-formed, and how many records it holds.
    bool check(QString *error)
    {
        QXmlStreamReader xml(m_data);
        int depth = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("record") && (depth == 0 || depth == 1))
                    ++m_total;
                ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        if (xml.hasError()) {
            *error = QStringLiteral("Błąd pliku źródłowego: %1 (wiersz %2, kolumna %3)")
                         .arg(xml.errorString())
                         .arg(xml.lineNumber())
                         .arg(xml.columnNumber());
            return false;
        }
        return true;
    }

    bool read(VariableTarget &record) override
    {
        // Records are the root when it is a record, else the root's children named "record".
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++m_depth;
                if (m_xml.name() == QLatin1String("record") && (m_depth == 1 || m_depth == 2)) {
                    readRecord(record);
                    --m_depth;
                    ++m_read;
                    return true;
                }
                if (m_depth == 2) {
                    m_messages.reportError(QStringLiteral("Element \"") + m_xml.name().toString()
                                           + QStringLiteral("\" poza rekordem został pominięty"));
                    m_xml.skipCurrentElement();
                    --m_depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --m_depth;
            }
        }
        return false;
    }

    int percent() const override { return m_total == 0 ? 100 : m_read * 100 / m_total; }

private:
    void readRecord(VariableTarget &record)
    {
        FieldStore store(record, m_options, m_messages);
        const QChar marker = m_options.marker;
        while (m_xml.readNextStartElement()) {
            const QStringView name = m_xml.name();
            const QXmlStreamAttributes attributes = m_xml.attributes();
            if (name == QLatin1String("leader")) {
                setLeader(record, m_options.form, m_xml.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (name == QLatin1String("controlfield")) {
                const QString tag = attributes.value(QLatin1String("tag")).toString();
                store.storeWhole(tag, compose(m_xml.readElementText(QXmlStreamReader::IncludeChildElements)));
            } else if (name == QLatin1String("datafield")) {
                const QString tag = attributes.value(QLatin1String("tag")).toString();
                QString text(u' ');
                text += indicator(attributes.value(QLatin1String("ind1")));
                text += indicator(attributes.value(QLatin1String("ind2")));
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() == QLatin1String("subfield")) {
                        const QString code = m_xml.attributes().value(QLatin1String("code")).toString();
                        text += marker;
                        text += code.left(1);
                        text += compose(m_xml.readElementText(QXmlStreamReader::IncludeChildElements));
                    } else {
                        m_xml.skipCurrentElement();
                    }
                }
                store.store(tag, marker, text);
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    static QChar indicator(QStringView value) { return value.isEmpty() ? QChar(u' ') : value.front(); }
    static QString compose(const QString &text)
    {
        for (const QChar c : text)
            if (c.unicode() >= 0x300)
                return text.normalized(QString::NormalizationForm_C);
        return text;
    }

    QXmlStreamReader m_xml;
    int m_depth = 0;
    int m_total = 0;
};

} // namespace

MarcReader::MarcReader(QByteArray data, ReaderOptions options, const PieceDecoder *decoder, ReaderMessages messages)
    : m_data(std::move(data)), m_options(options), m_decoder(decoder), m_messages(std::move(messages))
{
}

MarcReader::~MarcReader() = default;

std::optional<my_record> MarcReader::next()
{
    my_record record;
    RecordTarget target(record);
    if (!read(target))
        return std::nullopt;
    return record;
}

bool MarcReader::next(VariableList &variables)
{
    variables.clear();
    return read(variables);
}

std::vector<qsizetype> MarcReader::cuts(qsizetype) const
{
    return {};
}

std::vector<std::unique_ptr<MarcReader>> MarcReader::pieces(qsizetype pieceSize, const std::function<PieceMessages(std::size_t)> &messagesFor)
{
    std::vector<std::unique_ptr<MarcReader>> pieces;
    const std::vector<qsizetype> at = cuts(pieceSize);
    if (at.size() < 2)
        return pieces;
    if (!m_decoder) {
        decoderFor(QByteArrayLiteral("?????????a"));
        decoderFor(QByteArrayLiteral("?????????2"));
    }
    // The pieces keep the file's bytes, and what they come from, for as long as any is read.
    const auto bytes = std::make_shared<std::pair<std::shared_ptr<void>, QByteArray>>(m_keepAlive, m_data);
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
        QString ignored;
        PieceMessages messages = messagesFor(i);
        std::unique_ptr<MarcReader> piece = create(Layout::Iso2709, QByteArray::fromRawData(m_data.constData() + at[i], at[i + 1] - at[i]), m_options,
                                                   m_decoder, std::move(messages.messages), &ignored);
        piece->m_charsetWarnings = std::move(messages.charsetWarning);
        piece->m_declaredUtf8 = m_declaredUtf8;
        piece->m_declaredMarc8 = m_declaredMarc8;
        piece->m_keepAlive = bytes;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::optional<MarcReader::Layout> MarcReader::layoutNamed(const QString &name)
{
    if (name == QLatin1String("iso"))
        return Layout::Iso2709;
    if (name == QLatin1String("text"))
        return Layout::Text;
    if (name == QLatin1String("xml"))
        return Layout::MarcXml;
    return std::nullopt;
}

std::unique_ptr<MarcReader> MarcReader::create(Layout layout, QByteArray data, ReaderOptions options, const PieceDecoder *decoder,
                                               ReaderMessages messages, QString *error)
{
    switch (layout) {
    case Layout::Iso2709:
        return std::make_unique<Iso2709Reader>(std::move(data), options, decoder, std::move(messages));
    case Layout::Text:
        return std::make_unique<TextReader>(std::move(data), options, decoder, std::move(messages));
    case Layout::MarcXml: {
        auto reader = std::make_unique<MarcXmlReader>(std::move(data), options, decoder, std::move(messages));
        QString ignored;
        if (!reader->check(error ? error : &ignored))
            return nullptr;
        return reader;
    }
    }
    return nullptr;
}

std::unique_ptr<MarcReader> MarcReader::open(const QString &path, Layout layout, ReaderOptions options, const PieceDecoder *decoder,
                                             ReaderMessages messages, QString *error)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Błędna nazwa pliku źródłowego");
        return nullptr;
    }
    QByteArray data;
    if (file->size() > 0) {
        if (uchar *mapped = file->map(0, file->size()))
            data = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file->size());
        else
            data = file->readAll();
    }
    std::unique_ptr<MarcReader> reader = create(layout, std::move(data), options, decoder, std::move(messages), error);
    if (reader)
        reader->m_keepAlive = file;
    return reader;
}

const PieceDecoder &MarcReader::decoderFor(const QByteArray &leader)
{
    if (m_decoder)
        return *m_decoder;
    if (PieceDecoder::declaredBy(leader) == QLatin1String("utf8")) {
        if (!m_declaredUtf8)
            m_declaredUtf8 = PieceDecoder::forCharsetName(QStringLiteral("utf8"));
        return *m_declaredUtf8;
    }
    if (!m_declaredMarc8)
        m_declaredMarc8 = PieceDecoder::forCharsetName(QStringLiteral("marc8"));
    return *m_declaredMarc8;
}

void MarcReader::checkCharset(const QByteArray &recordBytes, const PieceDecoder &decoder)
{
    if (!m_charsetWarning.isEmpty())
        return;
    if (AsciiText::asciiPrefix(recordBytes.constData(), recordBytes.size()) == recordBytes.size())
        return;
    const bool utf8 = looksLikeUtf8(recordBytes);
    QString warning;
    if (decoder.isUtf8() && !utf8)
        warning = QStringLiteral("znaki nie są zapisane w UTF-8, lecz w kodowaniu jednobajtowym (zapewne MARC-8)");
    else if (!decoder.isUtf8() && utf8)
        warning = QStringLiteral("znaki są zapisane w UTF-8, a czytane jako ") + decoder.name();
    if (warning.isEmpty())
        return;
    // The messages name their record themselves; the run's summary takes the number from here.
    m_charsetWarning = QStringLiteral("Rekord %1: ").arg(m_read) + warning;
    if (m_charsetWarnings)
        m_charsetWarnings(warning);
    else
        m_messages.reportError(warning);
}
