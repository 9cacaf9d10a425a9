#include "import/marc/PieceDecoder.h"

#include "import/charset/SharedConverters.h"
#include "import/charset/Utf8Decoding.h"
#include "import/charset/converter.h"

#include <QHash>

#include <yaz/yaz-iconv.h>

#include <mutex>

// MARC-8 through yaz's decoder, which keeps the state of escape sequences within a field; one
// field is decoded at a time.
class Marc8Decoding
{
public:
    Marc8Decoding() : m_handle(yaz_iconv_open("UTF-8", "MARC8")) {}
    ~Marc8Decoding()
    {
        if (m_handle)
            yaz_iconv_close(m_handle);
    }
    Marc8Decoding(const Marc8Decoding &) = delete;
    Marc8Decoding &operator=(const Marc8Decoding &) = delete;

    bool ready() const { return m_handle != nullptr; }

    QString decode(const char *bytes, qsizetype size)
    {
        const std::lock_guard lock(m_mutex);
        QByteArray out(size * 4 + 16, Qt::Uninitialized);
        char *in = const_cast<char *>(bytes);
        size_t inLeft = size_t(size);
        char *to = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            if (yaz_iconv(m_handle, &in, &inLeft, &to, &outLeft) != size_t(-1))
                break;
            if (yaz_iconv_error(m_handle) == YAZ_ICONV_E2BIG) {
                const qsizetype used = to - out.data();
                out.resize(out.size() * 2);
                to = out.data() + used;
                outLeft = size_t(out.size() - used);
                continue;
            }
            // A byte the decoder cannot read becomes a replacement character, and reading goes on.
            ++in;
            --inLeft;
            if (outLeft < 3) {
                const qsizetype used = to - out.data();
                out.resize(out.size() + 16);
                to = out.data() + used;
                outLeft = size_t(out.size() - used);
            }
            memcpy(to, "\xEF\xBF\xBD", 3);
            to += 3;
            outLeft -= 3;
        }
        yaz_iconv(m_handle, nullptr, nullptr, &to, &outLeft); // ends a sequence, back to the basic sets
        out.resize(to - out.data());
        return QString::fromUtf8(out);
    }

private:
    yaz_iconv_t m_handle;
    std::mutex m_mutex;
};

namespace {

// Text every decoder reads as it stands: ASCII, and for MARC-8 no escape into another script.
bool plainAscii(const char *bytes, qsizetype size, bool escapesMatter)
{
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80 || (escapesMatter && c == 0x1B))
            return false;
    }
    return true;
}

bool allLatin1Safe(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x300)
            return false;
    return true;
}

} // namespace

PieceDecoder::PieceDecoder(std::shared_ptr<const converter> table, bool utf8, QString name)
    : m_converter(std::move(table)), m_utf8(utf8), m_name(std::move(name))
{
}

PieceDecoder::PieceDecoder() : m_name(QStringLiteral("MARC-8")), m_marc8(std::make_shared<Marc8Decoding>())
{
}

PieceDecoder::~PieceDecoder() = default;

std::unique_ptr<PieceDecoder> PieceDecoder::forImportChoice(const QString &choice, std::function<void(const QString &)> onError)
{
    if (choice == QLatin1String("MARC-8")) {
        std::unique_ptr<PieceDecoder> decoder(new PieceDecoder());
        return decoder->m_marc8->ready() ? std::move(decoder) : nullptr;
    }
    std::shared_ptr<const converter> table = SharedConverters::import_converter(choice, std::move(onError));
    if (!table)
        return nullptr;
    const bool utf8 = SharedConverters::is_shared_utf8(*table);
    return std::unique_ptr<PieceDecoder>(new PieceDecoder(std::move(table), utf8, choice));
}

QStringList PieceDecoder::charsetNames()
{
    return {QStringLiteral("utf8"), QStringLiteral("cp1250"), QStringLiteral("mazovia"), QStringLiteral("bohemia"),
            QStringLiteral("cp852"), QStringLiteral("ala"), QStringLiteral("bn"), QStringLiteral("marc8")};
}

QString PieceDecoder::importChoiceOf(const QString &name)
{
    static const QHash<QString, QString> choices{
        {QStringLiteral("utf8"), QStringLiteral("UTF-8")},     {QStringLiteral("cp1250"), QStringLiteral("Windows")},
        {QStringLiteral("mazovia"), QStringLiteral("Mazovia")}, {QStringLiteral("bohemia"), QStringLiteral("Bohemia")},
        {QStringLiteral("cp852"), QStringLiteral("Latin II")}, {QStringLiteral("ala"), QStringLiteral("ALA")},
        {QStringLiteral("bn"), QStringLiteral("BN (?)")},      {QStringLiteral("marc8"), QStringLiteral("MARC-8")}};
    return choices.value(name);
}

std::unique_ptr<PieceDecoder> PieceDecoder::forCharsetName(const QString &name, std::function<void(const QString &)> onError)
{
    const QString choice = importChoiceOf(name);
    return choice.isEmpty() ? nullptr : forImportChoice(choice, std::move(onError));
}

QString PieceDecoder::declaredBy(const QByteArray &leader)
{
    return leader.size() > 9 && leader[9] == 'a' ? QStringLiteral("utf8") : QStringLiteral("marc8");
}

QString PieceDecoder::decode(const char *bytes, qsizetype size) const
{
    if (plainAscii(bytes, size, m_marc8 != nullptr))
        return QString::fromLatin1(bytes, size);
    const QString text = m_marc8  ? m_marc8->decode(bytes, size)
                         : m_utf8 ? Utf8Decoding::decodeImport(bytes, size)
                                  : m_converter->to_unicode(QByteArray(bytes, size));
    // Composing touches only texts with combining marks or other letters beyond Latin-1.
    return allLatin1Safe(text) ? text : text.normalized(QString::NormalizationForm_C);
}

bool looksLikeUtf8(const QByteArray &bytes)
{
    bool beyondAscii = false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        for (int k = 1; k <= more; ++k)
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
        beyondAscii = true;
        i += more + 1;
    }
    return beyondAscii;
}
