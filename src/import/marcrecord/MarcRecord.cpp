/*
 * Reads MARC records into MarcRecord from ISO 2709 bytes or MARC XML, and decides whether a record
 * is UNIMARC. fromIso2709 takes the record's fields from Iso2709::fields and decodes each with the
 * given decoder, or with the one its leader declares; subfieldsOf splits the data fields.
 * fromMarcXml finds record elements anywhere in a document and fills each through readXmlRecord.
 * formatOf checks the syntax first and then the fields; its bytes form parses the record with
 * fromIso2709 first.
 */
#include "import/marcrecord/MarcRecord.h"

#include "import/marc/FieldStore.h"
#include "import/marc/Iso2709Record.h"
#include "import/marc/PieceDecoder.h"

#include <QXmlStreamReader>

#include <memory>

namespace {

// The ISO 2709 subfield delimiter that begins each subfield of a data field.
constexpr char16_t kDelimiter = 0x1F;
constexpr int kLeaderSize = 24;
const QLatin1StringView kMarcNamespace("http://www.loc.gov/MARC21/slim");

// The decoders of the two sets a leader declares, made once: both read on any thread.
const PieceDecoder &declaredDecoder(const QByteArray &leader)
{
    // Function-local statics are built once, on the first call, with thread-safe initialization;
    // both decoders exist after that, whichever one the leader picks.
    static const std::unique_ptr<PieceDecoder> utf8 = PieceDecoder::forCharsetName(QStringLiteral("utf8"));
    static const std::unique_ptr<PieceDecoder> marc8 = PieceDecoder::forCharsetName(QStringLiteral("marc8"));
    return PieceDecoder::declaredBy(leader) == QLatin1String("utf8") ? *utf8 : *marc8;
}

QString composed(const QString &text)
{
    // NFC runs only when some character is at U+0300 or above, where the combining marks begin;
    // text without such characters is returned as it is.
    for (const QChar c : text)
        if (c.unicode() >= 0x300)
            return text.normalized(QString::NormalizationForm_C);
    return text;
}

// A data field's text after its indicators: subfields each begun by the delimiter and a code. Text
// before the first delimiter is a subfield whose first character is its code, as the Z39.50 reader
// takes it.
QList<MarcSubfield> subfieldsOf(QStringView text)
{
    QList<MarcSubfield> subfields;
    if (text.isEmpty())
        return subfields;
    // A leading delimiter is skipped. Without one, the first piece still starts with its code, so
    // "aTitle" gives a "Title".
    qsizetype at = text.front() == QChar(kDelimiter) ? 1 : 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf(QChar(kDelimiter), at);
        if (end < 0)
            end = text.size();
        // Two delimiters in a row make an empty piece, which has no code and is skipped.
        if (end > at)
            subfields.append({text[at], text.mid(at + 1, end - at - 1).toString()});
        at = end + 1;
    }
    return subfields;
}

bool isMarcElement(const QXmlStreamReader &xml, QLatin1StringView name)
{
    // Elements with no namespace are accepted too, for MARC XML written without one.
    return xml.name() == name && (xml.namespaceUri().isEmpty() || xml.namespaceUri() == kMarcNamespace);
}

QChar indicatorOf(QStringView value)
{
    return value.isEmpty() ? QChar(u' ') : value.front();
}

MarcRecord readXmlRecord(QXmlStreamReader &xml)
{
    MarcRecord record;
    // Reads the children of the current record element up to its end. Elements other than the
    // leader and the fields are skipped whole, and the leader is taken as written, not composed.
    while (xml.readNextStartElement()) {
        if (isMarcElement(xml, QLatin1StringView("leader"))) {
            record.leader = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (isMarcElement(xml, QLatin1StringView("controlfield"))) {
            MarcRecordField field;
            field.tag = xml.attributes().value(QLatin1String("tag")).toString();
            field.data = composed(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            record.fields.append(field);
        } else if (isMarcElement(xml, QLatin1StringView("datafield"))) {
            MarcRecordField field;
            const QXmlStreamAttributes attributes = xml.attributes();
            field.tag = attributes.value(QLatin1String("tag")).toString();
            field.indicator1 = indicatorOf(attributes.value(QLatin1String("ind1")));
            field.indicator2 = indicatorOf(attributes.value(QLatin1String("ind2")));
            while (xml.readNextStartElement()) {
                if (isMarcElement(xml, QLatin1StringView("subfield"))) {
                    const QStringView code = xml.attributes().value(QLatin1String("code"));
                    // A subfield without a code attribute gets a blank code instead of being
                    // dropped.
                    const QChar c = code.isEmpty() ? QChar(u' ') : code.front();
                    field.subfields.append({c, composed(xml.readElementText(QXmlStreamReader::IncludeChildElements))});
                } else {
                    xml.skipCurrentElement();
                }
            }
            record.fields.append(field);
        } else {
            xml.skipCurrentElement();
        }
    }
    return record;
}

// Subfield a of 100 in UNIMARC: general processing data, 36 characters from the date the record
// was entered.
bool looksLikeUnimarcProcessingData(const QString &data)
{
    // Only the length (26 to 36) and eight leading digits are checked.
    if (data.size() < 26 || data.size() > 36)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!data[i].isDigit())
            return false;
    return true;
}

} // namespace

const MarcRecordField *MarcRecord::field(const QString &tag) const
{
    for (const MarcRecordField &f : fields)
        if (f.tag == tag)
            return &f;
    return nullptr;
}

QString MarcRecord::subfield(const QString &tag, QChar code) const
{
    if (const MarcRecordField *f = field(tag))
        for (const MarcSubfield &s : f->subfields)
            if (s.code == code)
                return s.data;
    return {};
}

namespace MarcRecords {

QString marc21Syntax() { return QStringLiteral("1.2.840.10003.5.10"); }
QString unimarcSyntax() { return QStringLiteral("1.2.840.10003.5.1"); }
QString xmlSyntax() { return QStringLiteral("1.2.840.10003.5.109.10"); }

QString unimarcNotice()
{
    return QStringLiteral("Rekord w formacie UNIMARC (nie MARC 21)");
}

std::optional<MarcRecord> fromIso2709(const QByteArray &bytes, const PieceDecoder *decoder, QStringList *problems)
{
    if (bytes.size() < kLeaderSize)
        return std::nullopt;
    const int length = Iso2709::digits(bytes.constData(), 5);
    if (length < 0)
        return std::nullopt;
    // The leader's length is used only when it is at least a leader long and shorter than the
    // bytes held. With 1000 bytes, a declared 800 reads 800, while a declared 1200 or 12 reads all
    // 1000.
    const qsizetype size = length >= kLeaderSize && length < bytes.size() ? length : bytes.size();
    const QByteArray leader = bytes.left(kLeaderSize);
    const PieceDecoder &reader = decoder ? *decoder : declaredDecoder(leader);
    ReaderMessages messages;
    if (problems)
        messages.error = [problems](const QString &message) { problems->append(message); };
    MarcRecord record;
    record.leader = QString::fromLatin1(leader);
    for (const Iso2709Field &piece : Iso2709::fields(bytes.constData(), size, messages,
                                                     QStringLiteral("Za dużo pól rekordu (%1). Prawdopodobnie błąd struktury pliku!"))) {
        MarcRecordField field;
        field.tag = piece.tag;
        const QString text = reader.decode(piece.data, piece.size);
        if (field.isControl()) {
            field.data = text;
        } else {
            // The indicators are the first two decoded characters; a one-character field gets a
            // blank second indicator and no subfields.
            field.indicator1 = text.size() > 0 ? text[0] : QChar(u' ');
            field.indicator2 = text.size() > 1 ? text[1] : QChar(u' ');
            field.subfields = subfieldsOf(QStringView(text).mid(std::min<qsizetype>(2, text.size())));
        }
        record.fields.append(field);
    }
    return record;
}

std::optional<std::vector<MarcRecord>> fromMarcXml(const QByteArray &document, QString *error)
{
    std::vector<MarcRecord> records;
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        // Every start element is checked, so a record element nested in another document is found
        // as well; readXmlRecord leaves the reader at that record's end.
        if (xml.readNext() == QXmlStreamReader::StartElement && isMarcElement(xml, QLatin1StringView("record")))
            records.push_back(readXmlRecord(xml));
    }
    // On an XML error, the records read before it are discarded and none are returned.
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("%1 (wiersz %2, kolumna %3)").arg(xml.errorString()).arg(xml.lineNumber()).arg(xml.columnNumber());
        return std::nullopt;
    }
    return records;
}

MarcFormat formatOf(const MarcRecord &record, const QString &syntax)
{
    if (syntax == unimarcSyntax())
        return MarcFormat::Unimarc;
    // A 245, or no 200 $a, settles on MARC 21 before any sign of UNIMARC is looked at; any syntax
    // other than UNIMARC's comes to these checks.
    if (record.field(QStringLiteral("245")) || record.subfield(QStringLiteral("200"), u'a').isEmpty())
        return MarcFormat::Marc21;
    // The leader must be at least 24 characters long and read "450 " at positions 20 to 23.
    const bool unimarcLeader = record.leader.size() >= 24 && record.leader.mid(20, 4) == QLatin1String("450 ");
    if (unimarcLeader || looksLikeUnimarcProcessingData(record.subfield(QStringLiteral("100"), u'a')))
        return MarcFormat::Unimarc;
    return MarcFormat::Marc21;
}

MarcFormat formatOf(const QByteArray &iso2709, const QString &syntax)
{
    if (syntax == unimarcSyntax())
        return MarcFormat::Unimarc;
    const std::optional<MarcRecord> record = fromIso2709(iso2709);
    // Bytes that hold no readable record count as MARC 21.
    return record ? formatOf(*record, syntax) : MarcFormat::Marc21;
}

} // namespace MarcRecords
