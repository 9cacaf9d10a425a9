/*
 * Runs a compiled ACT program over one record as a stack machine: run resets all state, execute
 * walks a list of instructions, and step carries out each one, pushing and popping texts on
 * m_stack and reading or writing numbered variables. The record variable a script reads or writes
 * is named by the group (one character per level) followed by the dotted position, and GRUPA, SKIP
 * and BACK walk occurrences by changing both in place. PositionParts is kept beside the position
 * so that the walk does not reparse the text. Writes first go through makeWritable, which turns a
 * missing occurrence into a new one. Catalogue builtins go to ActServerBuiltins, and
 * runEventSections runs each matching form section in a fresh interpreter over the same record.
 */
#include "act/ActInterpreter.h"

#include "act/ActBuiltins.h"
#include "act/ActPatterns.h"
#include "act/ActRunError.h"
#include "act/ActServerBuiltins.h"
#include "records/model/my_record.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <limits>

using Act::Instruction;
using Act::Instructions;
using Act::Op;

namespace {

// Every variable holds this text when a run begins, and so does every slot added when the variable
// vector grows.
const QString kUnset = QStringLiteral("*** brak wartości ***");
// Unreadable level text also reads as this value, so a level written as "9999" is taken as missing
// too.
constexpr qint64 kMissing = 9999; // the occurrence that does not exist
constexpr qsizetype kMostOutputLines = 1'000'000;
// Sets the size of callBuiltin's argument array; the Q_ASSERT there checks each builtin's argument
// count against it.
constexpr int kMostBuiltinArguments = 4; // LIMITED

// Where the next "." is from `from` on, or -1; positions and names are short, so a plain loop
// does best.
qsizetype dotFrom(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (text[i] == u'.')
            return i;
    return -1;
}

// Any text toLongLong rejects, the empty text included, gives the missing occurrence.
qint64 readNumber(QStringView text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? number : kMissing;
}

// A level's text as its occurrence: the missing one unless it reads as a number. Plain runs of
// digits read the same without toLongLong.
qint64 levelNumber(QStringView text)
{
    // Eighteen digits are at most 999…9, which is below the qint64 limit, so the loop below cannot
    // overflow. Longer or empty texts go to toLongLong.
    if (text.isEmpty() || text.size() > 18)
        return readNumber(text);
    qint64 number = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return readNumber(text);
        // Leading zeros are accepted here, so "012" reads as 12; plainLevel is the check that
        // rejects them.
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

// Gives the occurrence of the k-th level, counting from 1, and ignores any text before the first
// dot. For example, component(".1.1.2", 3) finds dots at 0, 2 and 4 and then reads "2". A k below
// 1 or too few dots gives the missing occurrence.
qint64 component(QStringView position, int k)
{
    if (k < 1)
        return kMissing;
    qsizetype at = -1;
    for (int level = 0; level < k; ++level) {
        at = dotFrom(position, at + 1);
        if (at < 0)
            return kMissing;
    }
    const qsizetype end = dotFrom(position, at + 1);
    return levelNumber(position.mid(at + 1, end < 0 ? -1 : end - at - 1));
}

// The dotted position texts: ".1.1.2" has three levels with the occurrences 1, 1 and 2.
using PositionParts = ACTInterpreter::PositionParts;

// A level's text as std::to_chars writes a number not below 0: digits, no leading zero.
bool plainLevel(QStringView text)
{
    // Rejects "", "01" and anything other than digits, but accepts "0", so only positions that
    // replaceLastLevel could have written stay plain.
    if (text.isEmpty() || text.size() > 18 || (text.size() > 1 && text[0] == u'0'))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Trace for ".1.2": it starts plain, the dot at 0 opens level 1, the dot at 2 closes "1" so
// numbers[0] is 1, and the tail "2" gives numbers[1] = 2, levels = 2, aboveSize = 2 and last = 2.
// The empty text is plain with no levels and the missing last occurrence.
PositionParts partsOf(QStringView position)
{
    PositionParts parts;
    qsizetype lastDot = -1;
    parts.plain = position.isEmpty() || position[0] == u'.';
    for (qsizetype i = 0; i < position.size(); ++i) {
        if (position[i] == u'.') {
            // Text before the first dot is not a level; a plain position has nothing there anyway.
            if (parts.plain && lastDot >= 0) {
                const QStringView level = position.sliced(lastDot + 1, i - lastDot - 1);
                // The fifth level makes levels 5, which is above kLevelsKept, so deeper positions
                // lose plainness and their numbers are not stored.
                parts.plain = parts.levels <= ACTInterpreter::kLevelsKept && plainLevel(level);
                if (parts.plain)
                    parts.numbers[parts.levels - 1] = levelNumber(level);
            }
            ++parts.levels;
            lastDot = i;
        }
    }
    if (parts.plain && lastDot >= 0) {
        const QStringView level = position.sliced(lastDot + 1);
        parts.plain = parts.levels <= ACTInterpreter::kLevelsKept && plainLevel(level);
        if (parts.plain)
            parts.numbers[parts.levels - 1] = levelNumber(level);
    }
    // A text without any dot has no level, so all of it counts as the part above.
    if (lastDot < 0) {
        parts.aboveSize = position.size();
        parts.last = kMissing;
        return parts;
    }
    parts.aboveSize = lastDot;
    parts.last = levelNumber(position.sliced(lastDot + 1));
    return parts;
}

// The last level's occurrence of a position; the missing one when it has no level.
qint64 lastLevelOf(QStringView position)
{
    qsizetype dot = position.size() - 1;
    while (dot >= 0 && position[dot] != u'.')
        --dot;
    return dot < 0 ? kMissing : levelNumber(position.sliced(dot + 1));
}

// The position's levels above its last (all of it when it has none, `aboveSize` long), then "."
// and the number.
void replaceLastLevel(ACTInterpreter::Text &position, qsizetype aboveSize, qint64 number)
{
    // For example, ".1.3" with aboveSize 2 and number 4 becomes ".1" followed by ".4", giving
    // ".1.4". The 24-character buffer holds any qint64 with its sign.
    position.truncate(aboveSize);
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    char16_t wide[25];
    wide[0] = u'.';
    qsizetype count = 1;
    for (const char *digit = digits; digit != written.ptr; ++digit)
        wide[count++] = char16_t(*digit);
    position.append(wide, count);
}

// The first k levels of a position, dots included.
QStringView prefix(QStringView position, int k)
{
    // Returns the text before the (k+1)-th dot. prefix(".1.2.3", 2) stops at the dot at index 4
    // and gives ".1.2", and prefix(p, 0) is empty, which matches the aboveSize of a one-level
    // position. With too few dots the whole position is returned.
    qsizetype at = -1;
    for (int level = 0; level <= k; ++level) {
        at = dotFrom(position, at + 1);
        if (at < 0)
            return position;
    }
    return position.left(at);
}

// The dotted part of a variable's name when the name begins with the group; empty otherwise.
QStringView dottedPartIn(const QString &name, QStringView group)
{
    // The dotted part is taken from the first dot after the group's length. For example, "A.1.2"
    // with group "A" gives ".1.2", and a name with no dot gives empty, which callers skip.
    if (!name.startsWith(group))
        return {};
    const qsizetype dot = dotFrom(name, group.size());
    return dot < 0 ? QStringView() : QStringView(name).mid(dot);
}

// Only spaces are removed; other blank characters stay.
QString withoutTrailingBlanks(QString value)
{
    qsizetype end = value.size();
    while (end > 0 && value[end - 1] == u' ')
        --end;
    value.truncate(end);
    return value;
}

// The language's truth: the empty text is true, and any other text is false.
bool truth(const QString &value)
{
    return value.isEmpty();
}

// False is written as "N", so a result can be tested again by truth.
QString fromTruth(bool value)
{
    return value ? QString() : QStringLiteral("N");
}

} // namespace

ACTInterpreter::ACTInterpreter(my_record &record, ActCatalogue *catalogue, ExternalHook external, MessageSink sink)
    : m_record(record), m_catalogue(catalogue), m_external(std::move(external)), m_sink(std::move(sink))
{
    m_stack.reserve(32);
    m_frames.reserve(8);
}

QStringList ACTInterpreter::run(const Act::Program &program, const QString &rekord, const QString &lp, const QString &header,
                                QStringList &hostValues)
{
    try {
        m_program = &program;
        // Slot 0 is unused; variables are numbered from 1.
        m_variables.assign(std::size_t(program.variableNames.size()) + 1, kUnset);
        m_stack.clear();
        m_group.clear();
        m_position.clear();
        // An empty position is plain, has no levels and has the missing last occurrence, so
        // position_valid is false until GRUPA.
        m_parts = partsOf(m_position.view());
        m_depth = 0;
        m_output.clear();
        m_steps = 0;
        m_callDepth = 0;
        m_nesting = 0;
        // The three built-in variables are set before the host values, so host values never
        // overwrite them.
        variable(Act::kLp) = lp;
        variable(Act::kHeader) = header;
        variable(Act::kRekord) = rekord;
        // Only as many values are copied as both the program declares and the caller gives.
        for (int i = 0; i < program.hostVariables && i < hostValues.size(); ++i)
            variable(Act::kFirstHostVariable + i) = hostValues[i];

        try {
            execute(program.main);
        } catch (const ActRunError &error) {
            if (m_sink)
                m_sink(QStringLiteral("INTERPRETE: ") + error.text);
        }

        // Extra caller values are dropped. Values the caller did not give are filled from
        // variables, which hold kUnset if never set.
        hostValues.resize(program.hostVariables);
        for (int i = 0; i < program.hostVariables; ++i)
            hostValues[i] = variable(Act::kFirstHostVariable + i);
        // A depth above zero means a GRUPA was left without its BACK.
        if (m_depth > 0 && m_sink)
            m_sink(QStringLiteral("ACT_TCP: za mało BACK"));
    } catch (const std::exception &error) {
        if (m_sink)
            m_sink(QStringLiteral("ACT_TCP.EXECUTE: ") + QString::fromLocal8Bit(error.what()));
    }
    m_program = nullptr;
    m_stack.clear();
    // Moves the lines out and leaves m_output empty for the next run.
    return std::exchange(m_output, {});
}

QString &ACTInterpreter::variable(int number)
{
    if (number < 1 || std::size_t(number) >= m_variables.size())
        m_variables.resize(std::max<std::size_t>(std::size_t(number) + 21, m_variables.size()), kUnset);
    return m_variables[std::size_t(number)];
}

void ACTInterpreter::push(QString value)
{
    // The limit applies to every pushed text: literals, variables, builtin results and
    // concatenations.
    if (value.size() > kLongestValue)
        throw ActRunError{QStringLiteral("wartość dłuższa niż %1 znaków").arg(kLongestValue)};
    m_stack.push_back(std::move(value));
}

QString ACTInterpreter::pop()
{
    if (m_stack.empty())
        throw ActRunError{QStringLiteral("pusty stos")};
    QString value = std::move(m_stack.back());
    m_stack.pop_back();
    return value;
}

void ACTInterpreter::execute(const Instructions &instructions)
{
    // Blocks inside blocks and calls inside calls each go one level deeper on the stack.
    if (++m_nesting > kDeepestNesting)
        throw ActRunError{QStringLiteral("przekroczono %1 poziomów zagnieżdżenia").arg(kDeepestNesting)};
    for (const Instruction &instruction : instructions)
        step(instruction);
    --m_nesting;
}

void ACTInterpreter::step(const Instruction &instruction)
{
    // Every instruction counts, those in conditions and bodies included, so an endless WHILE ends
    // here.
    if (++m_steps > m_mostSteps)
        throw ActRunError{QStringLiteral("przerwano po %1 krokach (pętla bez końca?)").arg(m_mostSteps)};
    switch (instruction.op) {
    case Op::While:
        for (;;) {
            // The condition is evaluated again on each pass and leaves one value, which is popped.
            execute(instruction.condition);
            if (!truth(pop()))
                break;
            execute(instruction.body);
        }
        return;
    case Op::If:
        execute(instruction.condition);
        execute(truth(pop()) ? instruction.body : instruction.elsePart);
        return;
    case Op::Call: {
        const Instructions *body = m_program->subprogram(instruction.number);
        // A call to a subprogram the program does not have does nothing.
        if (!body)
            return;
        if (m_callDepth >= m_deepestCall)
            throw ActRunError{QStringLiteral("przekroczono %1 zagnieżdżonych wywołań podprogramów").arg(m_deepestCall)};
        ++m_callDepth;
        execute(*body);
        --m_callDepth;
        return;
    }
    case Op::Assign: variable(instruction.number) = pop(); return;
    case Op::Print:
        if (m_output.size() >= kMostOutputLines)
            throw ActRunError{QStringLiteral("ponad %1 wierszy wyniku").arg(kMostOutputLines)};
        m_output.append(pop());
        return;
    case Op::Trace: {
        const QString text = pop();
        if (m_sink)
            m_sink(text);
        return;
    }
    case Op::Open: open(pop()); return;
    case Op::EnterGroup: enter_group(pop()); return;
    case Op::Skip: skip(); return;
    case Op::Back: back(); return;
    case Op::SetValue: set_value(pop()); return;
    // Any text other than spaces sets read-only, so "N" sets it, while "" or "   " clears it. This
    // is the same text that the ReadOnly operation pushes.
    case Op::SetReadOnly: set_read_only(!withoutTrailingBlanks(pop()).isEmpty()); return;
    case Op::SetPosition: set_position(pop()); return;
    case Op::String: push(instruction.text); return;
    case Op::Variable:
        if (instruction.moveOut)
            push(std::exchange(variable(instruction.number), QString()));
        else
            push(variable(instruction.number));
        return;
    case Op::Value: push(value()); return;
    case Op::Initial: push(initial_value()); return;
    // Pushes "N" for a read-only variable and empty otherwise, which SetReadOnly takes back as the
    // same setting.
    case Op::ReadOnly: push(fromTruth(!read_only())); return;
    case Op::Ok: push(fromTruth(position_valid())); return;
    case Op::Position: push(position()); return;
    case Op::Group: push(group()); return;
    case Op::GroupTest:
        // Enters the group, which adds a frame that a BACK must close, then pushes whether an
        // occurrence was found.
        enter_group(pop());
        push(fromTruth(position_valid()));
        return;
    case Op::CallBuiltin: push(callBuiltin(instruction)); return;
    case Op::Concat: {
        const QString b = pop();
        QString a = pop();
        // When a shares its data, appending would copy it first; the sum is built once at its full
        // size instead. A text owned only here is appended to in place.
        if (!a.isEmpty() && !b.isEmpty() && !a.isDetached()) {
            // A value shared with a variable or a literal: the sum in a new text of its size.
            QString sum(a.size() + b.size(), Qt::Uninitialized);
            std::copy_n(b.constData(), b.size(), std::copy_n(a.constData(), a.size(), sum.data()));
            push(std::move(sum));
        } else {
            a += b;
            push(std::move(a));
        }
        return;
    }
    case Op::Equal: {
        // The right operand was pushed last, so it is popped first.
        const QString b = pop();
        push(fromTruth(pop() == b));
        return;
    }
    case Op::NotEqual: {
        const QString b = pop();
        push(fromTruth(pop() != b));
        return;
    }
    case Op::Greater: {
        const QString b = pop();
        // True when the left operand sorts after the right one.
        push(fromTruth(ActBuiltins::sortsAfter(pop(), b)));
        return;
    }
    case Op::Or: {
        const QString b = pop();
        const QString a = pop();
        push(fromTruth(truth(a) || truth(b)));
        return;
    }
    case Op::Not: push(fromTruth(!truth(pop()))); return;
    }
    if (m_sink)
        m_sink(QStringLiteral("INTERPRETE: nieznana instrukcja ") + QString::number(int(instruction.op)));
}

QString ACTInterpreter::callBuiltin(const Instruction &instruction)
{
    using Act::Builtin;
    const int count = Act::builtinInfo(instruction.builtin).arguments;
    Q_ASSERT(count <= kMostBuiltinArguments);
    std::array<QString, kMostBuiltinArguments> a;
    // Arguments are popped in reverse, so a[0] is the first argument written. Slots past the
    // builtin's count stay empty.
    for (int i = count - 1; i >= 0; --i)
        a[std::size_t(i)] = pop();
    namespace B = ActBuiltins;
    switch (instruction.builtin) {
    case Builtin::Head: return B::head(a[0], a[1]);
    case Builtin::Tail: return B::tail(a[0], a[1]);
    case Builtin::Sep: return B::sep(a[0], a[1], a[2]);
    case Builtin::Pr: return B::pr(a[0], a[1]);
    case Builtin::Ta: return B::ta(a[0], a[1]);
    case Builtin::Reverse: return B::reverse(a[0]);
    case Builtin::Up: return B::up(a[0]);
    case Builtin::Lo: return B::lo(a[0]);
    case Builtin::Matches: return fromTruth(ActPatterns::matches(a[0], a[1]));
    case Builtin::Position: return B::position(a[0], a[1]);
    case Builtin::Succ: return B::succ(a[0]);
    case Builtin::Add: return B::add(a[0], a[1]);
    case Builtin::Mul: return B::mul(a[0], a[1]);
    case Builtin::Div: return B::div(a[0], a[1], a[2]);
    case Builtin::Gt: return B::gt(a[0], a[1]);
    case Builtin::Ge: return B::ge(a[0], a[1]);
    case Builtin::Ascii: return B::ascii(a[0]);
    case Builtin::Chr: return B::chr(a[0]);
    case Builtin::Replace: return B::replace(a[0], a[1], a[2]);
    case Builtin::Trim: return B::trim(a[0]);
    case Builtin::Agregate: return B::agregate(a[0], a[1]);
    case Builtin::Form: return B::form(a[0], a[1]);
    case Builtin::RForm: return B::rform(a[0], a[1]);
    // The current date and time are read here, so builtins get them as arguments.
    case Builtin::Date: return B::date(a[0], QDate::currentDate());
    case Builtin::Time: return B::time(a[0], QTime::currentTime());
    case Builtin::Days: return B::days(a[0], a[1], QDate::currentDate());
    case Builtin::Random: return B::random(a[0]);
    case Builtin::Sort: return B::sort(a[0], a[1]);
    case Builtin::Omit: return B::omit(a[0]);
    case Builtin::Subfield: return B::subfield(a[0], a[1]);
    case Builtin::Marker: return B::marker(a[0]);
    case Builtin::Mak: return B::mak(a[0]);
    case Builtin::Uri: return B::uri(a[0]);
    case Builtin::Utf8: return B::utf8(a[0]);
    case Builtin::Select: return ActServerBuiltins::select(m_catalogue, a[0], a[1], a[2]);
    case Builtin::Limited: return select(a[0], a[1], a[2], a[3]);
    case Builtin::First: return first(a[0]);
    case Builtin::Find: return find(a[0], a[1]);
    case Builtin::Next: return next(a[0], a[1]);
    // LAST joins its two arguments into one text.
    case Builtin::Last: return last(a[0] + a[1]);
    case Builtin::External: return m_external ? m_external(a[0]) : QString();
    // An empty kinds text makes references use the plain references path.
    case Builtin::References: return references(a[0], QString());
    case Builtin::Refs: return ActServerBuiltins::refs(m_catalogue, a[0], a[1]);
    case Builtin::Cfg: return configuration_value(a[0]);
    }
    // A builtin not listed yields the empty text, which is true.
    return QString();
}

// --- group and position ----------------------------------------------------------------------------

void ACTInterpreter::Text::grow(qsizetype size)
{
    // Capacity at least doubles. The old heap buffer is freed only after the copy, because m_data
    // may point into it.
    const qsizetype capacity = std::max(size, 2 * m_capacity);
    auto heap = std::make_unique<char16_t[]>(std::size_t(capacity));
    std::copy_n(m_data, m_size, heap.get());
    m_heap = std::move(heap);
    m_data = m_heap.get();
    m_capacity = capacity;
}

// Whether the record's index of levels answers for the group at this position: the group adds one
// level a character, as GRUPA builds it, and the position's levels begin with a ".". Any other
// group or position is answered by reading every variable.
bool ACTInterpreter::indexedLevel(QStringView group, QStringView position, int k)
{
    // For example, group "AB" with position ".1.3" and k = 2 is indexed, while a group containing
    // a dot, or a position whose level count differs from the group's length, is not.
    return k >= 1 && k == group.size() && position.startsWith(u'.') && dotFrom(group, 0) < 0;
}

// Gives the smallest occurrence above the last one among fields that share the levels above. With
// fields A.1, A.3 and A.5, group "A" and position ".1", the result is 3. Starting from kMissing
// means occurrences of 9999 or more are never found.
qint64 ACTInterpreter::occurrenceAfter() const
{
    const QStringView group = m_group.view();
    const QStringView position = m_position.view();
    const int k = m_parts.levels;
    const qint64 after = m_parts.last;
    const QStringView above = position.first(m_parts.aboveSize);
    qint64 best = kMissing;
    if (indexedLevel(group, position, k)) {
        // Level numbers are passed only when the position is plain; otherwise the record gets
        // null.
        const qint64 *numbers = m_parts.plain ? m_parts.numbers : nullptr;
        if (const auto found = m_record.next_level_occurrence(group, above, after, numbers); found && *found < kMissing)
            best = *found;
    } else {
        for (const auto &field : m_record.fields()) {
            const QStringView dotted = dottedPartIn(field->name(), group);
            if (dotted.isEmpty() || prefix(dotted, k - 1) != above)
                continue;
            const qint64 occurrence = component(dotted, k);
            if (occurrence != kMissing && occurrence > after && occurrence < best)
                best = occurrence;
        }
    }
    return best;
}

// The group of a frame is the start of the group inside it, so a frame keeps only its length;
// frames keep their positions' buffers from one GRUPA to the next.
void ACTInterpreter::enter_group(const QString &name)
{
    // Frames are reused, so each one keeps its position buffer's capacity.
    if (m_depth == m_frames.size())
        m_frames.emplace_back();
    Frame &frame = m_frames[m_depth++];
    frame.groupLength = m_group.size();
    frame.position = m_position;
    frame.parts = m_parts;
    // Each character adds a level starting at ".0" and moves to the first occurrence above 0.
    // Entering "AB" from empty gives ".1" and then ".1.1" when both exist, or ".1.9999" when B has
    // no occurrence. An empty name still pushes a frame that needs its BACK.
    for (const QChar c : name) {
        m_group.append(c.unicode());
        openLevel();
        setLastLevel(occurrenceAfter());
    }
}

void ACTInterpreter::openLevel()
{
    // The old length becomes the text above, so the new ".0" is the last level.
    m_parts.aboveSize = m_position.size();
    if (m_parts.levels < kLevelsKept)
        m_parts.numbers[m_parts.levels] = 0;
    else
        m_parts.plain = false;
    ++m_parts.levels;
    m_parts.last = 0;
    m_position.append(u".0", 2);
}

// Levels above the last stay as they are; a position without levels gains one.
void ACTInterpreter::setLastLevel(qint64 number)
{
    // A position with no levels had its whole text as aboveSize, so it now gains its first level.
    replaceLastLevel(m_position, m_parts.aboveSize, number);
    // Without levels the position was plain only when empty, and stays so.
    m_parts.levels = std::max(m_parts.levels, 1);
    m_parts.last = number;
    if (m_parts.plain)
        m_parts.numbers[m_parts.levels - 1] = number;
}

void ACTInterpreter::dropLastLevel()
{
    // A position that is not plain is read again in full; a plain one uses its stored numbers.
    m_position.truncate(m_parts.aboveSize);
    if (!m_parts.plain || m_parts.levels == 0) {
        m_parts = partsOf(m_position.view());
        return;
    }
    // A plain position keeps the numbers of the levels above.
    --m_parts.levels;
    m_parts.last = m_parts.levels > 0 ? m_parts.numbers[m_parts.levels - 1] : kMissing;
    // For ".1.4" truncated to ".1", levels become 1, last becomes numbers[0] = 1, and aboveSize
    // becomes 0.
    qsizetype dot = m_position.size() - 1;
    while (dot >= 0 && m_position[dot] != u'.')
        --dot;
    m_parts.aboveSize = dot < 0 ? m_position.size() : dot;
}

void ACTInterpreter::setPosition(const Text &position)
{
    m_position = position;
    m_parts = partsOf(m_position.view());
}

bool ACTInterpreter::position_valid() const
{
    // A position with no levels is never valid, because its last occurrence is the missing one.
    return m_parts.last != kMissing;
}

void ACTInterpreter::skip()
{
    // Moves to the next occurrence at the current level, or to the missing one past the end.
    setLastLevel(occurrenceAfter());
}

void ACTInterpreter::back()
{
    // A BACK beyond the open frames is reported, and the run goes on.
    if (m_depth == 0) {
        if (m_sink)
            m_sink(QStringLiteral("ACT: błąd skryptu: za dużo BACK"));
        return;
    }
    const Frame &frame = m_frames[--m_depth];
    m_group.truncate(frame.groupLength);
    m_position = frame.position;
    m_parts = frame.parts;
}

QString ACTInterpreter::position() const
{
    return m_position.view().toString();
}

QString ACTInterpreter::group() const
{
    return m_group.view().toString();
}

void ACTInterpreter::set_position(const QString &position)
{
    // Any text is accepted. One not written as the walk writes it is not plain, so occurrences are
    // then found by reading every field.
    m_position.assign(reinterpret_cast<const char16_t *>(position.constData()), position.size());
    m_parts = partsOf(m_position.view());
}

const QString &ACTInterpreter::currentName() const
{
    // The group followed by the position, so "A" and ".1.2" give "A.1.2". The buffer is reused,
    // and the returned reference changes on the next call.
    m_name.resize(m_group.size() + m_position.size());
    char16_t *out = reinterpret_cast<char16_t *>(m_name.data());
    out = std::copy_n(m_group.data(), m_group.size(), out);
    std::copy_n(m_position.data(), m_position.size(), out);
    return m_name;
}

QString ACTInterpreter::value() const
{
    return m_record.get_value(currentName());
}

QString ACTInterpreter::initial_value() const
{
    return m_record.get_initial(currentName());
}

bool ACTInterpreter::read_only() const
{
    return m_record.is_read_only(currentName());
}

// Past the last occurrence the position becomes a new one: one more than the largest occurrence
// at its level, or the first under a level above that is itself new (made the same way, with the
// group one character shorter). False, and the position as it was, where there is no level.
bool ACTInterpreter::makePositionReal()
{
    const QStringView position = m_position.view();
    const PositionParts parts = m_parts;
    const QStringView aboveText = position.first(parts.aboveSize);
    const int k = parts.levels;
    // Already real when the last occurrence exists; otherwise a new one is made.
    if (k < 1)
        return false;
    if (parts.last != kMissing)
        return true;
    // The level above the last is the last of the levels above.
    const bool aboveMissing =
        k > 1 && (parts.plain ? parts.numbers[k - 2] : lastLevelOf(aboveText)) == kMissing;
    // Trace for group "AB" at ".9999.9999" with fields A.1 and A.2: the last group character and
    // level are dropped, the recursion makes ".3" for "A", and then "B" is restored and ".3.1" is
    // opened.
    if (aboveMissing) {
        const Text saved = m_position;
        const bool chopped = !m_group.empty();
        const char16_t last = chopped ? m_group.back() : u'\0';
        if (chopped)
            m_group.removeLast();
        dropLastLevel();
        const bool made = makePositionReal();
        if (chopped)
            m_group.append(last);
        if (made) {
            openLevel();
            setLastLevel(1);
        } else {
            // On failure the position goes back to what it was. The group has already been
            // restored above.
            setPosition(saved);
        }
        return made;
    }
    const QStringView group = m_group.view();
    const QStringView above = aboveText;
    qint64 largest = 0;
    if (indexedLevel(group, position, k)) {
        // The largest there but the missing one.
        const qint64 *numbers = parts.plain ? parts.numbers : nullptr;
        auto found = m_record.largest_level_occurrence(group, above, std::numeric_limits<qint64>::max(), numbers);
        // If the largest found is the missing occurrence itself, the search is asked again with
        // kMissing as its bound.
        if (found && *found == kMissing)
            found = m_record.largest_level_occurrence(group, above, kMissing, numbers);
        if (found)
            largest = std::max(largest, *found);
    } else {
        for (const auto &field : m_record.fields()) {
            const QStringView dotted = dottedPartIn(field->name(), group);
            if (dotted.isEmpty() || prefix(dotted, k - 1) != above)
                continue;
            const qint64 occurrence = component(dotted, k);
            // largest starts at 0, so a level with no occurrence gets 1.
            if (occurrence != kMissing)
                largest = std::max(largest, occurrence);
        }
    }
    setLastLevel(largest + 1);
    return true;
}

// Without a group there is no tag to write under: nothing is invented.
bool ACTInterpreter::makeWritable()
{
    // Fails with no group or with a position that has no levels. The write is then skipped and
    // reported, and the run goes on.
    if (!m_group.empty() && makePositionReal())
        return true;
    if (m_sink)
        m_sink(QStringLiteral("ACT: błąd skryptu: zapis pola przed GRUPA"));
    return false;
}

void ACTInterpreter::set_value(const QString &value)
{
    if (makeWritable())
        m_record.set_value(currentName(), withoutTrailingBlanks(value));
}

void ACTInterpreter::set_read_only(bool readOnly)
{
    if (makeWritable())
        m_record.set_read_only(currentName(), readOnly);
}

// --- the catalogue ---------------------------------------------------------------------------------

QString ACTInterpreter::first(const QString &)
{
    // These four throw ActRunError, which ends the run through run's handler.
    throw ActRunError{QStringLiteral("FIRST: funkcja niedostępna")};
}

QString ACTInterpreter::find(const QString &, const QString &)
{
    throw ActRunError{QStringLiteral("FIND: funkcja niedostępna")};
}

QString ACTInterpreter::next(const QString &, const QString &)
{
    throw ActRunError{QStringLiteral("NEXT: funkcja niedostępna")};
}

void ACTInterpreter::open(const QString &)
{
    throw ActRunError{QStringLiteral("OPEN: instrukcja niedostępna")};
}

QString ACTInterpreter::last(const QString &text)
{
    return ActServerBuiltins::last(m_catalogue, text, QString());
}

QString ACTInterpreter::select(const QString &kinds, const QString &key, const QString &pattern, const QString &limit)
{
    return ActServerBuiltins::limited(m_catalogue, kinds, key, pattern, limit);
}

QString ACTInterpreter::references(const QString &number, const QString &kinds)
{
    return kinds.isEmpty() ? ActServerBuiltins::references(m_catalogue, number) : ActServerBuiltins::refs(m_catalogue, number, kinds);
}

QString ACTInterpreter::configuration_value(const QString &name)
{
    return ActServerBuiltins::cfg(m_catalogue, name);
}

namespace Act {

// Each section gets a fresh interpreter, so variables do not carry over, but record writes do. LP
// and HEADER are empty, and the written-back host values are discarded.
QStringList runEventSections(const Sections &sections, int event, const QString &name, const QString &rekord,
                             my_record &record, ActCatalogue *catalogue, const ACTInterpreter::ExternalHook &external,
                             const MessageSink &sink)
{
    QStringList output;
    for (const Section &section : sections) {
        if (section.event != event || !section.program)
            continue;
        const std::optional<QStringList> captures = ActPatterns::matchEventPattern(name, section.pattern);
        if (!captures)
            continue;
        // A "&" written into the pattern itself captures too; only named captures reach variables.
        QStringList values;
        for (const int slot : section.captureSlots)
            values << captures->value(slot);
        ACTInterpreter interpreter(record, catalogue, external, sink);
        output += interpreter.run(*section.program, rekord, QString(), QString(), values);
    }
    return output;
}

} // namespace Act
