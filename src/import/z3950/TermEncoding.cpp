#include "import/z3950/TermEncoding.h"

#include <yaz/yaz-iconv.h>

#include <QHash>
#include <QTextBoundaryFinder>

#include <mutex>

namespace {

// The name yaz's converters take for a canonical name.
QByteArray yazName(const QString &canonical)
{
    return canonical == QLatin1String("marc-8") ? QByteArrayLiteral("MARC8") : canonical.toLatin1();
}

// The bytes through the converter, which ends back in its initial state; *ok false when it
// could not convert them.
QByteArray convert(yaz_iconv_t handle, const QByteArray &in, bool *ok)
{
    QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
    char *from = const_cast<char *>(in.constData());
    size_t fromLeft = size_t(in.size());
    char *to = out.data();
    size_t toLeft = size_t(out.size());
    *ok = yaz_iconv(handle, &from, &fromLeft, &to, &toLeft) != size_t(-1) && fromLeft == 0;
    if (*ok)
        *ok = yaz_iconv(handle, nullptr, nullptr, &to, &toLeft) != size_t(-1);
    yaz_iconv(handle, nullptr, nullptr, nullptr, nullptr);
    out.truncate(to - out.constData());
    return out;
}

} // namespace

namespace TermEncoding {

QString utf8()
{
    return QStringLiteral("utf-8");
}

QString canonical(const QString &name)
{
    const QString lower = name.trimmed().toLower();
    if (lower.isEmpty() || lower == QLatin1String("utf-8") || lower == QLatin1String("utf8"))
        return utf8();
    if (lower == QLatin1String("marc-8") || lower == QLatin1String("marc8"))
        return QStringLiteral("marc-8");
    for (const QChar c : lower)
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' || c == u':') || c.unicode() > 0x7F)
            return {};
    // Asked once a name: whether a converter from UTF-8 can be made.
    static std::mutex mutex;
    static QHash<QString, bool> known;
    const std::lock_guard lock(mutex);
    auto found = known.find(lower);
    if (found == known.end()) {
        yaz_iconv_t probe = yaz_iconv_open(yazName(lower).constData(), "UTF-8");
        if (probe)
            yaz_iconv_close(probe);
        found = known.insert(lower, probe != nullptr);
    }
    return *found ? lower : QString();
}

QByteArray encode(const QString &term, const QString &charset)
{
    const QString name = canonical(charset);
    if (name.isEmpty() || name == utf8())
        return term.toUtf8();
    yaz_iconv_t to = yaz_iconv_open(yazName(name).constData(), "UTF-8");
    yaz_iconv_t back = yaz_iconv_open("UTF-8", yazName(name).constData());
    if (!to || !back) {
        if (to)
            yaz_iconv_close(to);
        if (back)
            yaz_iconv_close(back);
        return term.toUtf8();
    }
    // A character at a time (a letter with its combining marks), each read back: some converters
    // drop what their set lacks without a word, and that becomes "?".
    const bool marc8 = name == QLatin1String("marc-8");
    QByteArray out;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, term);
    for (qsizetype from = 0; from < term.size();) {
        qsizetype next = characters.toNextBoundary();
        if (next <= from)
            next = term.size();
        const QString character = term.mid(from, next - from);
        from = next;
        bool ok = false;
        const QByteArray encoded =
            convert(to, (marc8 ? character.normalized(QString::NormalizationForm_D) : character).toUtf8(), &ok);
        const QByteArray decoded = ok ? convert(back, encoded, &ok) : QByteArray();
        if (ok && QString::fromUtf8(decoded).normalized(QString::NormalizationForm_C) == character.normalized(QString::NormalizationForm_C))
            out += encoded;
        else
            out += '?';
    }
    yaz_iconv_close(to);
    yaz_iconv_close(back);
    return out;
}

} // namespace TermEncoding
