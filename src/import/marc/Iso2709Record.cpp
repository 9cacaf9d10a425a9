/*
 * Reads the fields of an ISO 2709 record from its leader and directory, and turns one whole record
 * into content-form variables. The field reader checks the leader's base address, walks the
 * 12-byte directory entries that follow the 24-byte leader, and gives each field as a pointer and
 * size into the caller's bytes, so those bytes must outlive the fields. parse_iso2709_string
 * converts each field with the source converter, names its variables by tag, part letter and
 * occurrence, and finally sets the record's kind as its identifier.
 */
#include "import/marc/Iso2709Record.h"

#include "import/charset/converter.h"

#include <array>

namespace {

constexpr char kFieldTerminator = 0x1E;
constexpr char16_t kDelimiter = 0x1F;
constexpr int kLeaderSize = 24;
constexpr int kMaxDirectoryEntries = 2000;
// Non-heading tags from occurrence 200 on are dropped; the message is reported only once, when a
// tag reaches exactly 200.
constexpr int kReceivedOccurrenceLimit = 200;

QString contentName(const QString &tag, QChar part, int occurrence)
{
    // Example: tag "245", part 'Z' and occurrence 2 give "245Z.1.1.2.1".
    return tag + part + QStringLiteral(".1.1.") + QString::number(occurrence) + QStringLiteral(".1");
}

// The text of a tag from a directory entry. Tags of three digits, nearly every one, are views of
// one table that lasts as long as the program: a record's fields need no text of their own for
// them, and copying one counts no references, which a record's tens of fields would otherwise do
// for every record read.
QString tagText(const char *entry)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!(digit(entry[0]) && digit(entry[1]) && digit(entry[2])))
        return QString::fromLatin1(entry, 3);
    // "000", "001", … "999", each followed by a 0, so that each is a terminated text too.
    static const std::array<char16_t, 4000> tags = [] {
        std::array<char16_t, 4000> texts{};
        for (int n = 0; n < 1000; ++n) {
            texts[std::size_t(4 * n)] = char16_t(u'0' + n / 100);
            texts[std::size_t(4 * n + 1)] = char16_t(u'0' + n / 10 % 10);
            texts[std::size_t(4 * n + 2)] = char16_t(u'0' + n % 10);
        }
        return texts;
    }();
    // The view does not copy, which is fine because the table is static; a tag such as "24A" gets
    // its own Latin-1 text instead.
    const int number = (entry[0] - '0') * 100 + (entry[1] - '0') * 10 + (entry[2] - '0');
    return QString::fromRawData(reinterpret_cast<const QChar *>(tags.data() + 4 * number), 3);
}

} // namespace

int Iso2709::digits(const char *p, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

std::vector<Iso2709Field> Iso2709::fields(const char *record, qsizetype size, const ReaderMessages &messages, const QString &tooManyFields)
{
    std::vector<Iso2709Field> out;
    fields(record, size, messages, tooManyFields, &out);
    return out;
}

bool Iso2709::fields(const char *record, qsizetype size, const ReaderMessages &messages, const QString &tooManyFields,
                     std::vector<Iso2709Field> *fieldsOut, int knownBase)
{
    std::vector<Iso2709Field> &out = *fieldsOut;
    out.clear();
    if (size < kLeaderSize)
        return false;
    // The leader holds the base address at positions 12 to 16; a non-digit there gives -1, which
    // the next check rejects.
    const int base = knownBase >= 0 ? knownBase : digits(record + 12, 5);
    // On failure, `out` is left empty.
    if (base <= kLeaderSize || base > size) {
        messages.reportError(QStringLiteral("Błędny adres danych w etykiecie rekordu. Odczytano tylko etykietę rekordu"));
        return false;
    }
    // 25 is the leader plus the directory terminator; for example, base 61 gives (61-25)/12 = 3
    // entries, and a partial entry is dropped by the division.
    const int entries = (base - 25) / 12;
    if (entries > kMaxDirectoryEntries) {
        messages.reportError(tooManyFields.arg(entries));
        return false;
    }
    bool whole = true;
    const char *data = record + base;
    const qsizetype dataSize = size - base;
    out.reserve(std::size_t(entries));
    for (int i = 0; i < entries; ++i) {
        const char *entry = record + kLeaderSize + i * 12;
        const QString tag = tagText(entry);
        // The entry holds the tag in bytes 0–2, the length in bytes 3–6 and the start in bytes
        // 7–11, with the start counted from the base address.
        const int length = digits(entry + 3, 4);
        const int start = digits(entry + 7, 5);
        // A non-digit length or start ends the read; fields already pushed stay in `out`.
        if (length < 0 || start < 0) {
            messages.reportError(QStringLiteral("Błędny wpis katalogu rekordu (pole ") + tag + QStringLiteral("). Dalsze pola pominięto"));
            return false;
        }
        // A zero-length or overrunning field is skipped, but later entries are still read, and the
        // result becomes false.
        if (length == 0 || start + length > dataSize) {
            messages.reportError(QStringLiteral("Pole ") + tag + QStringLiteral(" wykracza poza rekord. Pominięto je"));
            whole = false;
            continue;
        }
        qsizetype fieldSize = length;
        // A field that lacks its terminator keeps all of its bytes.
        if (data[start + fieldSize - 1] == kFieldTerminator)
            --fieldSize;
        out.push_back({tag, data + start, fieldSize});
    }
    return whole;
}

my_record parse_iso2709_string(const QByteArray &bytes, const converter &source, bool catalogueHasFormat, const ReaderMessages &messages)
{
    my_record record;
    if (bytes.size() < kLeaderSize)
        return record;
    record.set_value(QStringLiteral("L.1"), Windows1250Text::widen(source.convert(bytes.left(kLeaderSize))));
    // Counts occurrences per tag, for non-heading fields only.
    QHash<QString, int> last;
    for (const Iso2709Field &field : Iso2709::fields(bytes.constData(), bytes.size(), messages,
                                                     QStringLiteral("Za dużo pól - błąd struktury pliku!"))) {
        const QString text = source.to_unicode(QByteArray::fromRawData(field.data, field.size));
        bool numeric = false;
        const int number = field.tag.toInt(&numeric);
        if (!numeric) {
            messages.reportError(QStringLiteral("TRANSLATE: znacznik pola \"") + field.tag + QStringLiteral("\" nie jest liczbą"));
            continue;
        }
        QString tag = field.tag;
        int n = 1;
        // Headings are not counted: each one is stored as occurrence 1.
        if (number >= 100 && number <= 199) {
            if (!catalogueHasFormat) {
                record.set_value(QStringLiteral("100R.1.1.1.1"), field.tag);
                tag = QStringLiteral("100");
            }
        } else {
            n = ++last[tag];
            if (n == kReceivedOccurrenceLimit)
                messages.reportError(QStringLiteral("Za duża liczba wystąpień pola ") + tag);
            if (n >= kReceivedOccurrenceLimit)
                continue;
        }
        // For control fields (00X), each delimiter is dropped together with the character after
        // it, so "\x1Fa123" stores "123"; an empty result stores nothing.
        if (tag.startsWith(QLatin1String("00"))) {
            QString data;
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i] == QChar(kDelimiter))
                    ++i;
                else
                    data += text[i];
            }
            if (!data.isEmpty())
                record.set_value(contentName(tag, u'Z', n), data);
            continue;
        }
        // A data field needs its two indicator characters; a blank indicator makes no A or B
        // variable.
        if (text.size() < 2)
            continue;
        if (text[0] != u' ')
            record.set_value(contentName(tag, u'A', n), QString(text[0]));
        if (text[1] != u' ')
            record.set_value(contentName(tag, u'B', n), QString(text[1]));
        QString rest = text.mid(2);
        // Subfields that do not start with a delimiter get a marker before their first code.
        QString subfields = FieldStore::delimitersToMarkers(rest, QChar(kDelimiter), u'^');
        if (!rest.isEmpty() && rest[0] != QChar(kDelimiter))
            subfields.prepend(u'^');
        if (!subfields.isEmpty())
            record.set_value(contentName(tag, u'Z', n), subfields);
    }
    // Set last, from the leader stored in "L.1".
    record.set_identifier(record_kind_of(record));
    return record;
}

QString record_kind_of(const my_record &record)
{
    const QString leader = record.get_value(QStringLiteral("L.1"));
    // A leader shorter than 8 characters falls through to "U".
    if (leader.size() >= 8 && leader[6] == u'z')
        return leader[7] == u'u' || leader[7] == u'x' ? QStringLiteral("C") : QStringLiteral("A");
    return QStringLiteral("U");
}
