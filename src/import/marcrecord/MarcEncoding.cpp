#include "import/marcrecord/MarcEncoding.h"

#include <yaz/yaz-iconv.h>

struct MarcTextEncoder::Yaz {
    yaz_iconv_t handle = nullptr;
    QByteArray out;
};

MarcTextEncoder::MarcTextEncoder(MarcEncoding encoding) : m_encoding(encoding)
{
    if (encoding != MarcEncoding::Marc8)
        return;
    m_yaz = std::make_unique<Yaz>();
    // "marc8lossless" writes what MARC-8 lacks as a numeric character reference.
    m_yaz->handle = yaz_iconv_open("marc8lossless", "UTF-8");
}

MarcTextEncoder::~MarcTextEncoder()
{
    if (m_yaz && m_yaz->handle)
        yaz_iconv_close(m_yaz->handle);
}

bool MarcTextEncoder::ready() const
{
    return m_encoding == MarcEncoding::Utf8 || (m_yaz && m_yaz->handle);
}

QByteArray MarcTextEncoder::encode(const QString &text)
{
    if (m_encoding == MarcEncoding::Utf8)
        return text.toUtf8();
    bool plain = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    if (plain)
        return text.toLatin1(); // ASCII is the same in both sets
    if (!ready())
        return QByteArray(text.size(), '?');
    // The encoder knows base letters and combining marks, not every composed letter; and it
    // writes the reference of a character beyond the first 65,536 codes without its closing ";",
    // so those are written here.
    QString decomposed;
    const QString nfd = text.normalized(QString::NormalizationForm_D);
    decomposed.reserve(nfd.size());
    for (qsizetype i = 0; i < nfd.size(); ++i) {
        if (nfd[i].isHighSurrogate() && i + 1 < nfd.size() && nfd[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(nfd[i], nfd[i + 1]);
            decomposed += QStringLiteral("&#x%1;").arg(quint32(code), 0, 16);
            ++m_substituted;
            ++i;
        } else {
            decomposed += nfd[i];
        }
    }
    const QByteArray in = decomposed.toUtf8();
    QByteArray &out = m_yaz->out;
    if (out.size() < in.size() * 4 + 16)
        out.resize(in.size() * 4 + 16);
    for (;;) {
        char *from = const_cast<char *>(in.constData());
        size_t fromLeft = size_t(in.size());
        char *to = out.data();
        size_t toLeft = size_t(out.size());
        bool whole = yaz_iconv(m_yaz->handle, &from, &fromLeft, &to, &toLeft) != size_t(-1);
        if (whole)
            whole = yaz_iconv(m_yaz->handle, nullptr, nullptr, &to, &toLeft) != size_t(-1); // back to the basic set
        if (!whole && yaz_iconv_error(m_yaz->handle) == YAZ_ICONV_E2BIG) {
            yaz_iconv(m_yaz->handle, nullptr, nullptr, nullptr, nullptr);
            out.resize(out.size() * 2);
            continue;
        }
        QByteArray encoded(out.constData(), to - out.constData());
        // What the encoder itself wrote as references (beyond those in the text already).
        m_substituted += int(encoded.count("&#x") - in.count("&#x"));
        if (!whole) {
            yaz_iconv(m_yaz->handle, nullptr, nullptr, nullptr, nullptr);
            encoded += '?';
        }
        return encoded;
    }
}
