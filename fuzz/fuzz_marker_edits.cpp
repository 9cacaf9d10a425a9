// Applies a run of edits to the marker text editor's model: the input's text up to its first NUL
// is the stored value, every byte after it one edit (type, marker, delete, backspace, cut, paste,
// select, move, undo, redo, rebuild). After every edit the stored and visible texts must be in
// step (the stored text, read afresh, shows the same visible text and markers), the caret and the
// stored positions must lie inside the texts, and the selection must not end inside a marker.
// At the end, undoing every edit gives back the value the run began with, and redoing them all
// the value it ended with: nothing is lost on the way.
#include "records/marker/MarkerText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

MarkerTextModel freshModel()
{
    MarkerTextModel model;
    model.addSequence({u'a', QStringLiteral("a"), QStringLiteral("Tytuł"), false});
    model.addSequence({u'b', QStringLiteral("b"), QStringLiteral("Podtytuł"), true});
    model.addSequence({u'c', QStringLiteral("[c]"), QStringLiteral("Szerszy znak"), true});
    return model;
}

void requireInStep(const MarkerTextModel &model)
{
    MarkerTextModel again = freshModel();
    again.setValue(model.value());
    require(again.visibleText() == model.visibleText());
    require(again.markerSpans() == model.markerSpans());
    const int visible = int(model.visibleText().size());
    const int caret = model.caret();
    const int anchor = model.anchor();
    require(caret >= 0 && caret <= visible);
    require(anchor >= 0 && anchor <= visible);
    require(model.storedCaret() >= 0);
    require(model.storedCaret() + model.storedSelectionLength() <= model.value().size());
    for (const MarkerTextModel::Span &span : model.markerSpans()) {
        require(!(caret > span.start && caret < span.start + span.length));
        require(!(anchor > span.start && anchor < span.start + span.length));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *end = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    const size_t textSize = end ? size_t(end - data) : size;
    MarkerTextModel model = freshModel();
    model.setValue(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(textSize)));
    const QString initial = model.value();
    requireInStep(model);

    // Kept under the model's undo depth, so that every edit can be undone.
    int edits = 0;
    QString clipboard;
    static const char16_t characters[] = {u'x', u'ł', u'^', u' ', u'a', u'\n', u'\r', u'[', u'\t'};
    for (size_t i = textSize + 1; i < size && edits < 400; ++i) {
        const uint8_t byte = data[i];
        const int argument = byte >> 4;
        const bool changed = [&] {
            switch (byte & 0x0F) {
            case 0: return model.type(QChar(characters[argument % 9])) == MarkerTextModel::Typed::Inserted;
            case 1: return model.insertMarker(QChar(u"abcz^"[argument % 5]));
            case 2: return model.deleteForward();
            case 3: return model.backspace();
            case 4: clipboard = model.cut(); return !clipboard.isEmpty();
            case 5: clipboard = model.copy(); return false;
            case 6:
                // Pasting the whole text again and again would double it each time.
                if (model.value().size() + clipboard.size() > 4000)
                    return false;
                return model.paste(clipboard + QChar(characters[argument % 9]));
            case 7: model.setSelection(argument, int(model.visibleText().size()) - argument / 2); return false;
            case 8: model.setCaret(argument); return false;
            case 9: model.setStoredCaret(argument); return false;
            case 10: model.selectAll(); return false;
            case 11: return model.deleteSelection();
            case 12: {
                // The control's own view, with every other marker-font mark dropped.
                std::vector<bool> marks(std::size_t(model.visibleText().size()), false);
                for (const MarkerTextModel::Span &span : model.markerSpans())
                    for (int k = span.start; k < span.start + span.length; ++k)
                        marks[std::size_t(k)] = (k + argument) % 2 == 0 || argument < 8;
                model.rebuildFromVisible(model.visibleText(), marks);
                return true;
            }
            default: return false;
            }
        }();
        if (changed)
            ++edits;
        requireInStep(model);
    }

    const QString final = model.value();
    while (model.undo())
        requireInStep(model);
    require(model.value() == initial);
    while (model.redo())
        requireInStep(model);
    require(model.value() == final);
    return 0;
}
