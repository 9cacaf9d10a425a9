/*
 * Writes a MarcRecord as ISO 2709 or MARC XML and collects records into a file. cleanFields first
 * drops the fields, subfields and characters a MARC record cannot hold, noting an adjustment for
 * each. iso2709 then encodes the fields, builds the directory and sets the leader through
 * leaderOf; it refuses a record whose field or total length does not fit the fixed digit widths.
 * marcXmlRecord takes its leader from the UTF-8 ISO form of the same record. MarcFileWriter owns a
 * QSaveFile and one encoder, used as open, add or addRaw per record, then commit, or cancel to
 * drop the file.
 */
#include "import/marcrecord/MarcWriter.h"

#include <QXmlStreamWriter>

namespace {

constexpr char kSubfieldDelimiter = 0x1F;
constexpr char kFieldTerminator = 0x1E;
constexpr char kRecordTerminator = 0x1D;
constexpr int kLeaderSize = 24;
// The largest lengths that the five-digit record length and the four-digit directory field length
// can state.
constexpr int kMaxRecord = 99999;
constexpr int kMaxField = 9999;
constexpr char16_t kEsc = 0x1B;
const char *const kDefaultLeader = "     nam  22        4500";

// The text without what a MARC record may not hold: the catalogue's line break (ESC "/") becomes
// a blank, other control characters and what XML cannot carry (lone surrogates, U+FFFE, U+FFFF)
// go. *changed tells whether anything did.
QString cleaned(const QString &text, bool *changed)
{
    // Fast path: text with nothing to check is returned unchanged, and *changed is left untouched.
    bool any = false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate() || c.unicode() >= 0xFFFE) {
            any = true;
            break;
        }
    if (!any)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar(kEsc) && i + 1 < text.size() && text[i + 1] == u'/') {
            out += u' ';
            ++i;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.unicode() >= 0x20 && c.unicode() != 0x7F && !c.isSurrogate() && c.unicode() < 0xFFFE) {
            out += c;
        }
    }
    *changed = true;
    return out;
}

bool isPlainAscii(QChar c)
{
    // Printable ASCII without the blank; tags and subfield codes must be made of these, and an
    // indicator may also be a blank.
    return c.unicode() > 0x20 && c.unicode() < 0x7F;
}

bool validTag(const QString &tag)
{
    // Any three printable non-blank ASCII characters pass, not only digits.
    return tag.size() == 3 && isPlainAscii(tag[0]) && isPlainAscii(tag[1]) && isPlainAscii(tag[2]);
}

QChar validIndicator(QChar c)
{
    return c == u' ' || isPlainAscii(c) ? c : QChar(u' ');
}

QString digits(int value, int width)
{
    // Pads with zeros to the width, so 85 at width 5 is "00085". A wider value is not cut, so
    // callers keep values within the width.
    return QString::number(value).rightJustified(width, u'0');
}

// The fields of a record as the writers take them: cleaned, with what was changed told.
struct CleanField {
    QString tag;
    bool control = false;
    QString data;
    QChar indicator1;
    QChar indicator2;
    QList<MarcSubfield> subfields;
};

QList<CleanField> cleanFields(const MarcRecord &record, QStringList &adjustments)
{
    QList<CleanField> out;
    for (const MarcRecordField &field : record.fields) {
        if (!validTag(field.tag)) {
            adjustments << QStringLiteral("Pominięto pole o błędnym znaczniku \"%1\"").arg(field.tag);
            continue;
        }
        CleanField clean;
        clean.tag = field.tag;
        clean.control = field.isControl();
        bool changed = false;
        if (clean.control) {
            clean.data = cleaned(field.data, &changed);
        } else {
            clean.indicator1 = validIndicator(field.indicator1);
            clean.indicator2 = validIndicator(field.indicator2);
            // Indicator changes and cleaned subfield data share the changed flag, so a field gets
            // at most one such adjustment.
            changed = clean.indicator1 != field.indicator1 || clean.indicator2 != field.indicator2;
            for (const MarcSubfield &subfield : field.subfields) {
                if (!isPlainAscii(subfield.code)) {
                    adjustments << QStringLiteral("Pole %1: pominięto podpole o błędnym kodzie").arg(field.tag);
                    continue;
                }
                clean.subfields.append({subfield.code, cleaned(subfield.data, &changed)});
            }
            // A data field left without subfields is not written at all, while a control field
            // with empty data is still kept.
            if (clean.subfields.isEmpty()) {
                adjustments << QStringLiteral("Pominięto pole %1 bez podpól").arg(field.tag);
                continue;
            }
        }
        if (changed)
            adjustments << QStringLiteral("Pole %1: usunięto znaki, których rekord MARC nie może zawierać").arg(field.tag);
        out.append(clean);
    }
    return out;
}

// The record's leader as 24 ASCII characters with the written record's values.
QByteArray leaderOf(const MarcRecord &record, int length, int base, char coding, QStringList &adjustments)
{
    QByteArray leader;
    if (record.leader.trimmed().isEmpty()) {
        leader = kDefaultLeader;
        adjustments << QStringLiteral("Rekord nie miał etykiety: zapisano etykietę domyślną");
    } else {
        // Characters outside printable ASCII become blanks; a shorter leader is padded to 24 with
        // blanks, and a longer one is cut.
        for (const QChar c : record.leader.left(kLeaderSize))
            leader += c.unicode() >= 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : ' ';
        leader = leader.leftJustified(kLeaderSize, ' ');
    }
    // Length and base address are written as five digits: a record of 1234 bytes with base 85
    // starts "01234" and has "00085" at positions 12 to 16. Positions 9, 10, 11 and 20 to 23 are
    // overwritten whatever the record had.
    leader.replace(0, 5, digits(length, 5).toLatin1());
    leader[9] = coding;
    leader[10] = '2';
    leader[11] = '2';
    leader.replace(12, 5, digits(base, 5).toLatin1());
    leader.replace(20, 4, "4500");
    return leader;
}

} // namespace

namespace MarcWriter {

Written iso2709(const MarcRecord &record, MarcTextEncoder &encoder)
{
    Written written;
    const QList<CleanField> fields = cleanFields(record, written.adjustments);
    QByteArray directory;
    QByteArray data;
    for (const CleanField &field : fields) {
        QByteArray bytes;
        // Control data is encoded whole. A data field is its two indicators, then each subfield as
        // delimiter, code and encoded data; after cleanFields the indicators and codes are
        // printable ASCII, one byte each.
        if (field.control) {
            bytes = encoder.encode(field.data);
        } else {
            bytes += char(field.indicator1.unicode());
            bytes += char(field.indicator2.unicode());
            for (const MarcSubfield &subfield : field.subfields) {
                bytes += kSubfieldDelimiter;
                bytes += char(subfield.code.unicode());
                bytes += encoder.encode(subfield.data);
            }
        }
        bytes += kFieldTerminator;
        // One field that is too long refuses the whole record, and no bytes are returned.
        if (bytes.size() > kMaxField) {
            written.refusal = QStringLiteral("Pole %1 ma %2 bajtów, a pole w ISO 2709 najwyżej %3").arg(field.tag).arg(bytes.size()).arg(kMaxField);
            return written;
        }
        // Each directory entry is 12 bytes: the tag, the field's length in four digits and its
        // start within the data in five.
        directory += field.tag.toLatin1() + digits(int(bytes.size()), 4).toLatin1() + digits(int(data.size()), 5).toLatin1();
        data += bytes;
        // The loop stops once the data passes the limit, because the length check below refuses
        // the record anyway.
        if (data.size() > kMaxRecord)
            break;
    }
    directory += kFieldTerminator;
    // Two fields give a 25-byte directory (12 bytes each plus its terminator), so base is 49; with
    // 100 bytes of data the length is 150, counting the record terminator.
    const qsizetype base = kLeaderSize + directory.size();
    const qsizetype length = base + data.size() + 1;
    if (length > kMaxRecord) {
        written.refusal = QStringLiteral("Rekord ma ponad %1 bajtów, a rekord w ISO 2709 najwyżej tyle").arg(kMaxRecord);
        return written;
    }
    written.bytes = leaderOf(record, int(length), int(base), MarcTextEncoder::leaderCoding(encoder.encoding()), written.adjustments)
                    + directory + data + kRecordTerminator;
    return written;
}

Written iso2709(const MarcRecord &record, MarcEncoding encoding)
{
    // A fresh encoder for each call, so its substitution count does not reach the caller.
    MarcTextEncoder encoder(encoding);
    return iso2709(record, encoder);
}

Written marcXmlRecord(const MarcRecord &record)
{
    Written written;
    // The leader's length and base address are those of the same record in ISO 2709 and UTF-8,
    // or zeros when it has no such form.
    const Written iso = iso2709(record, MarcEncoding::Utf8);
    // The adjustments come from the ISO pass. cleanFields runs again below, but its own list is
    // discarded, so each adjustment is reported once.
    written.adjustments = iso.adjustments;
    QStringList ignored;
    // A refused record still gets a leader, with zero length and base and coding 'a'.
    const QByteArray leader = iso.refusal.isEmpty() ? iso.bytes.left(kLeaderSize) : leaderOf(record, 0, 0, 'a', ignored);
    QXmlStreamWriter xml(&written.bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    // The record element carries no namespace of its own; it takes the MARC namespace from the
    // collection that marcXmlHead opens.
    xml.writeStartElement(QStringLiteral("record"));
    xml.writeTextElement(QStringLiteral("leader"), QString::fromLatin1(leader));
    QStringList adjustments;
    for (const CleanField &field : cleanFields(record, adjustments)) {
        if (field.control) {
            xml.writeStartElement(QStringLiteral("controlfield"));
            xml.writeAttribute(QStringLiteral("tag"), field.tag);
            xml.writeCharacters(field.data);
            xml.writeEndElement();
            continue;
        }
        xml.writeStartElement(QStringLiteral("datafield"));
        xml.writeAttribute(QStringLiteral("tag"), field.tag);
        xml.writeAttribute(QStringLiteral("ind1"), QString(field.indicator1));
        xml.writeAttribute(QStringLiteral("ind2"), QString(field.indicator2));
        for (const MarcSubfield &subfield : field.subfields) {
            xml.writeStartElement(QStringLiteral("subfield"));
            xml.writeAttribute(QStringLiteral("code"), QString(subfield.code));
            xml.writeCharacters(subfield.data);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // The writer begins every element but a document's first on a line of its own.
    if (written.bytes.startsWith('\n'))
        written.bytes.remove(0, 1);
    // Each record ends with a line break, so the next record, or marcXmlTail, starts on a line of
    // its own.
    written.bytes += '\n';
    return written;
}

QByteArray marcXmlHead()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n");
}

QByteArray marcXmlTail()
{
    return QByteArrayLiteral("</collection>\n");
}

} // namespace MarcWriter

// MARC XML is always written in UTF-8, so its encoder is always ready and counts no substitutions.
MarcFileWriter::MarcFileWriter(Layout layout, MarcEncoding encoding)
    : m_layout(layout), m_encoder(layout == Layout::MarcXml ? MarcEncoding::Utf8 : encoding)
{
}

MarcFileWriter::~MarcFileWriter()
{
    // A file that was not committed is dropped, and QSaveFile leaves the target as it was.
    cancel();
}

std::optional<MarcFileWriter::Layout> MarcFileWriter::layoutNamed(const QString &name)
{
    if (name == QLatin1String("iso"))
        return Layout::Iso2709;
    if (name == QLatin1String("xml"))
        return Layout::MarcXml;
    return std::nullopt;
}

std::optional<MarcEncoding> MarcFileWriter::encodingNamed(const QString &name)
{
    if (name == QLatin1String("utf8"))
        return MarcEncoding::Utf8;
    if (name == QLatin1String("marc8"))
        return MarcEncoding::Marc8;
    return std::nullopt;
}

bool MarcFileWriter::open(const QString &path)
{
    // Any earlier file that was not committed is dropped, and the record count and the error start
    // over.
    cancel();
    m_written = 0;
    m_error.clear();
    // The encoder is checked before the file is made, so a missing MARC-8 encoder creates nothing.
    if (!m_encoder.ready()) {
        m_error = QStringLiteral("Brak kodera MARC-8");
        return false;
    }
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, m_file->errorString());
        m_file.reset();
        return false;
    }
    return m_layout == Layout::MarcXml ? write(MarcWriter::marcXmlHead()) : true;
}

bool MarcFileWriter::write(const QByteArray &bytes)
{
    if (!m_file) {
        m_error = QStringLiteral("Plik nie jest otwarty");
        return false;
    }
    // A short write counts as a failure, just as an error does.
    if (m_file->write(bytes) != bytes.size()) {
        m_error = QStringLiteral("Błąd zapisu pliku %1: %2").arg(m_file->fileName(), m_file->errorString());
        return false;
    }
    return true;
}

MarcWriter::Written MarcFileWriter::add(const MarcRecord &record)
{
    MarcWriter::Written written =
        m_layout == Layout::MarcXml ? MarcWriter::marcXmlRecord(record) : MarcWriter::iso2709(record, m_encoder);
    // A refused record is neither written nor counted; its refusal goes back as it is.
    if (!written.refusal.isEmpty())
        return written;
    if (!write(written.bytes)) {
        written.refusal = m_error;
        return written;
    }
    ++m_written;
    return written;
}

bool MarcFileWriter::addRaw(const QByteArray &bytes)
{
    // Raw bytes go to the file as they are, with no check that they form a record.
    if (m_layout != Layout::Iso2709) {
        m_error = QStringLiteral("Rekordy w postaci ISO 2709 można dopisać tylko do pliku ISO 2709");
        return false;
    }
    if (!write(bytes))
        return false;
    ++m_written;
    return true;
}

bool MarcFileWriter::commit(QStringList *notes)
{
    // The substitution note is added before the file is checked, so even a failed commit reports
    // it.
    if (notes && substituted() > 0)
        *notes << QStringLiteral("Znaki, których nie ma w MARC-8, zapisano jako &#x…; (%1)").arg(substituted());
    if (!m_file) {
        m_error = QStringLiteral("Plik nie jest otwarty");
        return false;
    }
    // If the closing tag cannot be written, the whole file is dropped rather than committed.
    if (m_layout == Layout::MarcXml && !write(MarcWriter::marcXmlTail())) {
        cancel();
        return false;
    }
    const bool ok = m_file->commit();
    if (!ok)
        m_error = QStringLiteral("Nie można zapisać pliku %1: %2").arg(m_file->fileName(), m_file->errorString());
    // The file is released whether or not commit succeeded, so another open is needed before
    // writing again.
    m_file.reset();
    return ok;
}

void MarcFileWriter::cancel()
{
    // Does nothing when no file is open, so open and the destructor can both call it safely after
    // a commit.
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}
