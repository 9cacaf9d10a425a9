#include "reports/barcode/TBarcode.h"

#include "reports/barcode/BarLayout.h"
#include "reports/barcode/Code128Sets.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

enum Type {
    Interleaved25,
    Industrial25,
    Matrix25,
    Code39,
    Code39Extended,
    Code128A,
    Code128B,
    Code128C,
    Code93,
    Code93Extended,
    Msi,
    Postnet,
    Codabar,
    Ean8,
    Ean13,
    TypeCount
};

// How each type is drawn: libzint's symbology and its option_2 (check characters), or 0 for the
// two Code 128 sets encoded here.
struct Symbology {
    const char *name;
    int zint;
    int option2;
};

const Symbology kSymbologies[TypeCount] = {
    {"Interleaved2of5", BARCODE_C25INTER, 0}, // option 2: 0 = no check digit
    {"Industrial2of5", BARCODE_C25IND, 0},
    {"Matrix2of5", BARCODE_C25STANDARD, 0},
    {"Code39", BARCODE_CODE39, 0},
    {"Code39Extended", BARCODE_EXCODE39, 0},
    {"Code128A", 0, 0},
    {"Code128B", BARCODE_CODE128B, 0},
    {"Code128C", 0, 0},
    {"Code93", BARCODE_CODE93, 0}, // C and K are always added
    {"Code93", BARCODE_CODE93, 0}, // full ASCII; refusals read "Code93" as for the plain form
    {"MSI", BARCODE_MSI_PLESSEY, 1}, // option 2: 1 = one modulo 10 check digit
    {"POSTNET", BARCODE_POSTNET, 0},  // the check digit is always added
    {"Codabar", BARCODE_CODABAR, 0},  // option 2: 0 = no check character
    {"EAN8", BARCODE_EANX, 0},
    {"EAN13", BARCODE_EANX, 0},
};

// A bar in module units across, and as fractions of the height down.
struct ModuleBar {
    double from = 0;
    double to = 0;
    double top = 0;
    double bottom = 1;
};

// The modules of a symbol across its box, its quiet zones included: its bars start `modules`
// counted from the left edge of the left quiet zone.
struct Symbol {
    int modules = 0;
    QList<ModuleBar> bars;
};

// The quiet zone of Code 128, on either side: ten modules.
constexpr int kCode128QuietModules = 10;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool allDigits(const QString &text) { return std::all_of(text.begin(), text.end(), isDigit); }

bool allIn(const QString &text, char16_t first, char16_t last)
{
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return c.unicode() >= first && c.unicode() <= last; });
}

// The 43 characters of plain Code 39 and plain Code 93.
bool plainCode39Or93(const QString &text)
{
    static const QString kOthers = QStringLiteral(" -.$/+%");
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return isDigit(c) || (c >= u'A' && c <= u'Z') || kOthers.contains(c);
    });
}

// The EAN check digit of the digits before it: weights 3 and 1 from the right.
QChar eanCheckDigit(const QString &digits)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits.at(i).unicode() - u'0') * weight;
        weight = 4 - weight;
    }
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// A symbol of modules ("1" black, "0" white) with `quiet` white modules on either side.
bool fromModules(const QString &modules, int quiet, Symbol &symbol)
{
    symbol.modules = int(modules.size()) + 2 * quiet;
    symbol.bars.clear();
    qsizetype i = 0;
    while (i < modules.size()) {
        if (modules.at(i) != u'1') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < modules.size() && modules.at(end) == u'1')
            ++end;
        symbol.bars.append({double(quiet + i), double(quiet + end), 0, 1});
        i = end;
    }
    return !modules.isEmpty();
}

// libzint's vector output with the quiet zones its symbology needs, without human-readable text
// or border. All bars are taken full height (EAN guard bars would otherwise stand lower than the
// rest), except when the heights are kept (POSTNET's short bars).
bool fromZint(const Symbology &symbology, const QByteArray &data, bool keepHeights, Symbol &symbol)
{
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> z(ZBarcode_Create(), ZBarcode_Delete);
    if (!z)
        return false;
    z->symbology = symbology.zint;
    z->option_2 = symbology.option2;
    z->show_hrt = 0;
    z->input_mode = DATA_MODE;
    z->output_options = BARCODE_QUIET_ZONES;
    if (ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) >= ZINT_ERROR)
        return false;
    if (ZBarcode_Buffer_Vector(z.get(), 0) >= ZINT_ERROR || !z->vector || z->width <= 0 || z->vector->width <= 0
        || z->vector->height <= 0)
        return false;
    // A module of libzint's vector output is two units at its scale.
    const double xdim = 2.0 * double(z->scale > 0 ? z->scale : 1.0f);
    // Heights are taken from the tallest bar (the quiet zones above and below are no part of it).
    double highest = z->vector->height;
    double lowest = 0;
    for (const zint_vector_rect *r = z->vector->rectangles; r; r = r->next) {
        highest = std::min(highest, double(r->y));
        lowest = std::max(lowest, double(r->y + r->height));
    }
    const double height = lowest - highest;
    symbol.bars.clear();
    for (const zint_vector_rect *r = z->vector->rectangles; r; r = r->next) {
        ModuleBar bar{r->x / xdim, (r->x + r->width) / xdim, 0, 1};
        if (keepHeights && height > 0) {
            bar.top = (r->y - highest) / height;
            bar.bottom = (r->y + r->height - highest) / height;
        }
        symbol.bars.append(bar);
    }
    std::sort(symbol.bars.begin(), symbol.bars.end(),
              [](const ModuleBar &a, const ModuleBar &b) { return a.from < b.from || (a.from == b.from && a.top < b.top); });
    symbol.modules = int(std::lround(z->vector->width / xdim));
    return symbol.modules > 0 && !symbol.bars.isEmpty();
}

} // namespace

void TBarcode::setText(const QString &text) { m_text = text; }
void TBarcode::setType(int type) { m_type = type; }
void TBarcode::setWidth(double w) { m_width = w; }
void TBarcode::setHeight(double h) { m_height = h; }
void TBarcode::setLeft(double x) { m_left = x; }
void TBarcode::setTop(double y) { m_top = y; }
QString TBarcode::errorString() const { return m_error; }

bool TBarcode::bars(QList<QRectF> &out)
{
    out.clear();
    m_error.clear();
    m_modules = 0;
    if (m_type < 0 || m_type >= TypeCount) {
        m_error = QStringLiteral("%1: wrong BarcodeType").arg(name());
        return false;
    }
    const Symbology &symbology = kSymbologies[m_type];
    const auto badData = [&] {
        m_error = QStringLiteral("%1:%2 bad Data <%3>").arg(name(), QLatin1String(symbology.name), m_text);
        return false;
    };
    const auto notNumeric = [&] {
        m_error = QStringLiteral("Barcode must be numeric");
        return false;
    };
    if (m_text.isEmpty())
        return true;

    QString data = m_text;
    Symbol symbol;
    switch (m_type) {
    case Interleaved25:
    case Industrial25:
    case Matrix25:
    case Msi:
        if (!allDigits(data))
            return notNumeric();
        break;
    case Postnet:
        if (!allDigits(data))
            return notNumeric();
        if (data.size() != 5 && data.size() != 9 && data.size() != 11) {
            m_error = QStringLiteral("Invalid Text len (POSTNET)");
            return false;
        }
        break;
    case Code39:
    case Code93:
        if (!plainCode39Or93(data))
            return badData();
        break;
    case Code39Extended:
    case Code93Extended:
        if (!allIn(data, 0, 127))
            return badData();
        break;
    case Code128B:
        if (!allIn(data, 32, 127))
            return badData();
        break;
    case Code128A: {
        QString modules;
        if (!Code128Sets::modulesA(data, modules))
            return badData();
        fromModules(modules, kCode128QuietModules, symbol);
        break;
    }
    case Code128C: {
        if (!allDigits(data))
            return notNumeric();
        QString modules;
        if (!Code128Sets::modulesC(data, modules))
            return badData();
        fromModules(modules, kCode128QuietModules, symbol);
        break;
    }
    case Codabar: {
        const auto startStop = [](QChar c) { return QStringLiteral("ABCDabcd").contains(c); };
        const bool first = startStop(data.front());
        const bool last = data.size() > 1 && startStop(data.back());
        if (first != last || (first && data.size() < 2))
            return badData();
        if (first)
            data = data.front().toUpper() + data.mid(1, data.size() - 2) + data.back().toUpper();
        else
            data = u'A' + data + u'A';
        static const QString kOthers = QStringLiteral("-$:/.+");
        const QString inner = data.mid(1, data.size() - 2);
        if (!std::all_of(inner.begin(), inner.end(), [](QChar c) { return isDigit(c) || kOthers.contains(c); }))
            return badData();
        break;
    }
    case Ean8:
    case Ean13: {
        if (!allDigits(data))
            return notNumeric();
        const qsizetype length = m_type == Ean8 ? 7 : 12;
        if (data.size() != length && data.size() != length + 1) {
            m_error = m_type == Ean8 ? QStringLiteral("Invalid Text len (EAN8)") : QStringLiteral("Invalid Text len (EAN13)");
            return false;
        }
        if (data.size() == length + 1) {
            if (eanCheckDigit(data.left(length)) != data.back())
                return badData();
            data.chop(1);
        }
        break;
    }
    default:
        break;
    }

    if (symbology.zint != 0 && !fromZint(symbology, data.toLatin1(), m_type == Postnet, symbol))
        return badData();

    m_modules = symbol.modules;
    const BarLayout layout = BarLayout::inside(m_left, m_width, symbol.modules);
    for (const ModuleBar &bar : symbol.bars) {
        const double from = layout.edge(bar.from);
        const double to = layout.edge(bar.to);
        const double top = std::round(m_top + (bar.top <= 0 ? 0 : m_height * bar.top));
        const double bottom = std::round(m_top + (bar.bottom >= 1 ? m_height : m_height * bar.bottom));
        if (to > from && bottom > top)
            out.append(QRectF(from, top, to - from, bottom - top));
    }
    return true;
}
