/*
 * Turns text into Code 128 module strings with one character per module, "1" for a bar and "0" for
 * a space. modulesA and modulesC each map the text to symbol values by their own set's rules and
 * pass them to symbol, which adds the start, check and stop symbols and expands each one through
 * pattern. Both return false and leave modules unchanged when the text does not fit their set.
 */
#include "reports/barcode/Code128Sets.h"

#include <QList>

namespace Code128Sets {

namespace {

constexpr int kStartA = 103;
constexpr int kStartC = 105;
constexpr int kStop = 106;

// Bar and space widths of symbol values 0 .. 106, bar first.
const char *const kWidths[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

QString symbol(int start, const QList<int> &values)
{
    QString out = pattern(start);
    int sum = start;
    for (qsizetype i = 0; i < values.size(); ++i) {
        out += pattern(values.at(i));
        // The sum starts at the start value, and each data value is weighted by its position from
        // 1. For start C with values 12 and 34 the sum is 105 + 12 + 68 = 185, so the check value
        // is 185 % 103 = 82.
        sum += values.at(i) * int(i + 1);
    }
    out += pattern(sum % 103);
    out += pattern(kStop);
    return out;
}

} // namespace

QString pattern(int value)
{
    QString out;
    // An out-of-range value gives an empty string rather than reading past the width table.
    if (value < 0 || value > kStop)
        return out;
    bool black = true;
    for (const char *w = kWidths[value]; *w; ++w) {
        // Each width digit repeats the current colour that many times, and the colours alternate
        // starting with a bar.
        out += QString(*w - '0', black ? u'1' : u'0');
        black = !black;
    }
    return out;
}

bool modulesA(const QString &text, QString &modules)
{
    QList<int> values;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Only codes 0 to 95 fit. Codes 0 to 31 become values 64 to 95, and codes 32 to 95 become
        // 0 to 63; for example, 'A' (65) becomes 33.
        if (u > 95)
            return false;
        values.append(u < 32 ? u + 64 : u - 32);
    }
    modules = symbol(kStartA, values);
    return true;
}

bool modulesC(const QString &text, QString &modules)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    // An odd count gets a leading zero so the digits pair up: "123" becomes "0123", giving the
    // values 1 and 23.
    const QString digits = text.size() % 2 != 0 ? u'0' + text : text;
    QList<int> values;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        values.append((digits.at(i).unicode() - u'0') * 10 + (digits.at(i + 1).unicode() - u'0'));
    modules = symbol(kStartC, values);
    return true;
}

} // namespace Code128Sets
