// Feeds arbitrary display lines, as a server sends them, to the reader of their markup and places
// what it read in a cell (with every character as wide as its code says, so that widths vary),
// and reads the named values the authority windows take from the same lines.
#include "browse/CellLayout.h"
#include "browse/authority/AuthorityLookup.h"
#include "browse/DisplayMarkup.h"

#include <cstdint>

namespace {

class CodeWidths : public CellLayout::TextMeasurer
{
public:
    int width(const QString &text, const CellLayout::Font &font) const override
    {
        int w = 0;
        for (const QChar c : text)
            w += int(c.unicode() % 13) * (font.pixelHeight % 7 + 1);
        return w;
    }
};

class DataSizes : public CellLayout::PictureSizer
{
public:
    QSize size(const DisplayMarkup::Picture &p, bool) override
    {
        return {int(p.fileName.size() + p.bytes.size()) % 300, int(p.action.size()) % 200};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto elements = DisplayMarkup::parse(text.split(u'\r'));
    CodeWidths measurer;
    DataSizes pictures;
    for (const int width : {0, 1, 40, 700})
        CellLayout::layOut(elements, CellLayout::Metrics{width, 16, int(size % 40)}, measurer, pictures);
    for (const HeadingResult mode : {HeadingResult::Key, HeadingResult::Full})
        AuthoritySelection::of(text, text.left(qsizetype(size % 17)), mode);
    AuthorityLookup::jumpWithin(text, text.left(1));
    DisplayMarkup::unescapeInlineData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
