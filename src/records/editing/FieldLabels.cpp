// Finding a field's label by the places of the form's labels.
#include "records/editing/FieldLabels.h"

#include <cstdlib>
#include <limits>

namespace FieldLabels {

namespace {

// A label above may stand this far left of the field's own left edge.
constexpr int kAboveSlack = 40;
// And at most this far above it (a label further up names something else).
constexpr int kAboveReach = 60;

bool sameRow(const QRect &a, const QRect &b)
{
    // This is asymmetric: it asks whether the centre of `a` falls within the vertical span of `b`.
    // It is called with the label as `a`.
    const int centre = a.center().y();
    return centre >= b.top() && centre <= b.bottom();
}

} // namespace

int labelFor(const QRect &field, const std::vector<QRect> &labels)
{
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const QRect &label = labels[i];
        // A row label must start left of the field's left edge.
        if (!sameRow(label, field) || label.left() >= field.left())
            continue;
        // This is the gap from the label's right edge to the field's left edge. It is absolute,
        // because a label may reach into the field: field left 100, label right 90 gives 10.
        const int distance = std::abs(field.left() - label.right());
        if (distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    // A row label beats any label above, however far away it is.
    if (best >= 0)
        return best;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const QRect &label = labels[i];
        const int above = field.top() - label.bottom();
        // The vertical gap must lie between 0 and 60; `bestDistance` is still the int maximum
        // here.
        if (above < 0 || above > kAboveReach)
            continue;
        // With field left 100 and right 300, a label spanning 70–90 passes: 70 < 300 and 90 > 60.
        const bool columns = label.left() < field.right() && label.right() > field.left() - kAboveSlack;
        if (!columns)
            continue;
        // Strict comparisons keep the earliest label on ties, in both loops.
        if (above < bestDistance) {
            best = int(i);
            bestDistance = above;
        }
    }
    return best;
}

QString nameFor(const QString &variable, const QRect &field, const std::vector<QRect> &labels, const QStringList &texts)
{
    const auto clean = [](QString text) {
        text = text.trimmed();
        while (text.endsWith(u':'))
            text.chop(1);
        return text.trimmed();
    };
    const bool marcField = variable.size() > 4 && variable[0].isDigit() && variable[1].isDigit() && variable[2].isDigit()
        && QStringView(u"ZAB").contains(variable[3]) && variable[4] == u'.';
    if (marcField) {
        const QString tagged = u'(' + variable.left(3) + u')';
        // The first label text containing "(245)" wins, wherever it stands.
        for (const QString &text : texts)
            if (text.contains(tagged)) {
                if (variable[3] == u'A')
                    return clean(text) + QStringLiteral(", wskaźnik 1");
                if (variable[3] == u'B')
                    return clean(text) + QStringLiteral(", wskaźnik 2");
                return clean(text);
            }
    }
    const int found = labelFor(field, labels);
    // The index is checked against `texts` too, since the two lists are separate.
    return found >= 0 && found < texts.size() ? clean(texts[found]) : variable;
}

} // namespace FieldLabels
