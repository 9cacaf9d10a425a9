/*
 * Turns the palette's configuration into settings, hexadecimal code lists into characters, and the
 * fixed rows plus any extra row into buttons placed two to a column. read() supplies the extra
 * characters that rows() appends last and layout() then places.
 */
#include "import/palette/DiacriticsPalette.h"

#include "session/TMultiIniFile.h"

namespace DiacriticsPalette {
namespace {

const char16_t *const kRows[] = {
    u"áÁâÂăĂäÄàÀåÅãÃāĀæÆǽǼĉĈçÇčČďĎđĐéÉëËěĚèÈêÊģĢĝĜíÍîÎìÌïÏīĪľĽĺĹňŇñÑòÒôÔőŐ",
    u"öÖøØŕŔřŘşŞšŠŝŜţŢťŤŭŬûÛůŮúÚűŰüÜùÙýÝÿŸžŽ®©€§ß˚",
    u"аАбБвВгГдДеЕёЁжЖзЗиИйЙкКлЛмМнНоОпПрРсСтТуУфФхХцЦчЧшШщЩъЪыЫьЬэЭюЮяЯѣѢ",
    u"αΑβΒγΓδΔεΕζΖηΗθΘιΙκΚλΛμΜνΝξΞοΟπΠρΡσΣτΤυΥφΦχΧψΨωΩϵςϑϕϰϱ",
};

// Only 0–9 and uppercase A–F count as digits. Any other character, lowercase letters included,
// gives -1 and so ends a code in extraCharacters().
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

Settings read(const TMultiIniFile &configuration)
{
    Settings settings;
    const QString section = QStringLiteral("DIAKRYTYKI");
    settings.font = configuration.readString(section, QStringLiteral("font"), settings.font);
    settings.extraCharacters = extraCharacters(configuration.readString(section, QStringLiteral("dodatkowo")));
    settings.keyboardProgram =
        configuration.expand(configuration.readString(section, QStringLiteral("exe"), QStringLiteral("%INI%unicode_keyboard.exe")));
    return settings;
}

QString extraCharacters(const QString &codes)
{
    QString out;
    char32_t value = 0;
    // Adds the code gathered so far when it lies in 1 to 0x10FFFF, then starts afresh. Zero, from
    // an empty run or "0", adds nothing, and a run such as "110000" is dropped.
    auto flush = [&] {
        if (value > 0 && value <= 0x10FFFF)
            out += QString::fromUcs4(&value, 1);
        value = 0;
    };
    for (const QChar c : codes) {
        const int digit = hexValue(c);
        if (digit < 0) {
            flush();
            continue;
        }
        // A value far beyond any character stops growing rather than wrapping round.
        if (value <= 0x10FFFF)
            value = value * 16 + char32_t(digit);
    }
    flush();
    return out;
}

std::vector<QString> rows(const QString &extra)
{
    std::vector<QString> out;
    for (const char16_t *row : kRows)
        out.push_back(QString::fromUtf16(row));
    if (!extra.isEmpty())
        out.push_back(extra);
    return out;
}

std::vector<Button> layout(const QString &extra)
{
    std::vector<Button> buttons;
    const std::vector<QString> all = rows(extra);
    for (std::size_t r = 0; r < all.size(); ++r) {
        // Characters, not UTF-16 units: a character beyond the basic plane is one button.
        const QList<uint> characters = all[r].toUcs4();
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const char32_t c = characters[i];
            // Index i goes to column i / 2, and i % 2 puts it in the upper or lower half of its
            // row: the fourth character (i = 3) of the second row (r = 1) stands at left 20, top
            // 40 + 20 = 60.
            const int left = int(i / 2) * kButton;
            const int top = int(r) * kRowStep + int(i % 2) * kButton;
            buttons.push_back({QString::fromUcs4(&c, 1), QRect(left, top, kButton, kButton)});
        }
    }
    return buttons;
}

} // namespace DiacriticsPalette
