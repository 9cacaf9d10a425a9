/*
 * Writes and reads the printer settings file in two stages. format turns a SavedPrinterSettings
 * into the magic line followed by a fixed order of key=value lines. parse checks the size, the
 * encoding, the magic line and the shape of each line, and takes out the version, printer and
 * driver. settings then builds a PrinterSettings from what parse left in Contents::values, so
 * parse must run first.
 */
#include "reports/printers/PrinterSettingsFile.h"

#include <QList>
#include <QStringDecoder>

#include <cmath>

namespace PrinterSettingsFile {

// Compared exactly with the file's first line, after a trailing CR has been dropped.
const char kMagic[] = "katalog printer settings";

namespace {

// Only backslash, LF and CR are escaped. "=" is left as it is, since parse splits a line at its
// first "=" only.
QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// The inverse of escaped: for example the characters a, backslash, n, b become a, line feed, b. A
// backslash at the very end, or one followed by anything but a backslash, n or r, makes the whole
// value invalid.
std::optional<QString> unescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        QChar c = value[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case u'\\':
            out += u'\\';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Writes up to twelve significant digits in the shortest form, so 210 is written as "210" and
// 215.9 as "215.9".
QString number(double value)
{
    return QString::number(value, 'g', 12);
}

// Rejects text that is not a number, infinities, NaN and negative values; zero is accepted.
std::optional<double> toDouble(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// Zero passes, which the resolution needs to mean the printer's default; the check that copies are
// at least 1 is made in settings.
std::optional<int> toInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

QByteArray format(const SavedPrinterSettings &saved)
{
    const PrinterSettings &s = saved.settings;
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("version"), QString::number(kVersion)},
        {QStringLiteral("printer"), saved.printer},
        {QStringLiteral("driver"), saved.driver},
        {QStringLiteral("page"), s.pageKey},
        {QStringLiteral("page-name"), s.pageName},
        {QStringLiteral("page-width-mm"), number(s.pageWidthMm)},
        {QStringLiteral("page-height-mm"), number(s.pageHeightMm)},
        {QStringLiteral("paper-source"), s.paperSource},
        {QStringLiteral("orientation"), PrinterSettingsNames::orientationName(s.orientation)},
        {QStringLiteral("duplex"), PrinterSettingsNames::duplexName(s.duplex)},
        {QStringLiteral("copies"), QString::number(s.copies)},
        {QStringLiteral("resolution"), QString::number(s.resolution)},
    };
    // Every line ends with LF, the last one included, so parse sees an empty final line and skips
    // it.
    QString text = QString::fromLatin1(kMagic) + u'\n';
    for (const auto &[key, value] : lines)
        text += key + u'=' + escaped(value) + u'\n';
    return text.toUtf8();
}

std::optional<Contents> parse(const QByteArray &bytes)
{
    // The size is checked before decoding. loadFromFile reads one byte past the limit so that an
    // oversized file reaches this check.
    if (bytes.size() > kMaxSize)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Any byte sequence that is not valid UTF-8 rejects the whole file.
    if (decoder.hasError())
        return std::nullopt;

    QStringList lines = text.split(u'\n');
    if (lines.isEmpty())
        return std::nullopt;
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (lines.front() != QLatin1String(kMagic))
        return std::nullopt;

    Contents contents;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Both -1 (no "=") and 0 (an empty key) reject the file.
        if (equals <= 0)
            return std::nullopt;
        const QString key = line.left(equals);
        // Everything after the first "=" is the value, so "page-name=A=B" gives the value "A=B".
        const std::optional<QString> value = unescaped(QStringView(line).mid(equals + 1));
        if (!value || contents.values.contains(key))
            return std::nullopt;
        contents.values.insert(key, *value);
    }

    bool versionOk = false;
    // take removes the key, so only the settings keys remain in values. A missing version yields
    // an empty string, which fails toInt.
    contents.version = contents.values.take(QStringLiteral("version")).toInt(&versionOk);
    if (!versionOk || contents.version <= 0)
        return std::nullopt;
    // The driver key must be present but its value may be empty; the printer name must be
    // non-empty.
    if (!contents.values.contains(QStringLiteral("printer")) || !contents.values.contains(QStringLiteral("driver")))
        return std::nullopt;
    contents.printer = contents.values.take(QStringLiteral("printer"));
    contents.driver = contents.values.take(QStringLiteral("driver"));
    if (contents.printer.isEmpty())
        return std::nullopt;
    return contents;
}

std::optional<PrinterSettings> settings(const Contents &contents)
{
    const QHash<QString, QString> &v = contents.values;
    static const QStringList required = {
        QStringLiteral("page"),        QStringLiteral("page-name"),   QStringLiteral("page-width-mm"),
        QStringLiteral("page-height-mm"), QStringLiteral("paper-source"), QStringLiteral("orientation"),
        QStringLiteral("duplex"),      QStringLiteral("copies"),      QStringLiteral("resolution"),
    };
    // Only presence is checked here; keys outside this list are ignored.
    for (const QString &key : required) {
        if (!v.contains(key))
            return std::nullopt;
    }

    PrinterSettings s;
    s.pageKey = v.value(QStringLiteral("page"));
    s.pageName = v.value(QStringLiteral("page-name"));
    s.paperSource = v.value(QStringLiteral("paper-source"));
    const auto width = toDouble(v.value(QStringLiteral("page-width-mm")));
    const auto height = toDouble(v.value(QStringLiteral("page-height-mm")));
    const auto copies = toInt(v.value(QStringLiteral("copies")));
    const auto resolution = toInt(v.value(QStringLiteral("resolution")));
    // Copies must be at least 1, while a width, height or resolution of zero is accepted.
    if (!width || !height || !copies || *copies < 1 || !resolution)
        return std::nullopt;
    s.pageWidthMm = *width;
    s.pageHeightMm = *height;
    s.copies = *copies;
    s.resolution = *resolution;
    if (!PrinterSettingsNames::orientationFromName(v.value(QStringLiteral("orientation")), &s.orientation)
        || !PrinterSettingsNames::duplexFromName(v.value(QStringLiteral("duplex")), &s.duplex))
        return std::nullopt;
    return s;
}

} // namespace PrinterSettingsFile
