#pragma once

// Runs compiled ACT programs over one record.
#include "act/ActCompiler.h"
#include "act/ActProgram.h"
#include "act/ActRunError.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class ActCatalogue;
class my_record;

// What a script interpreter offers the language, in a fixed order of operations. FIRST, FIND,
// NEXT and OPEN have no implementation here: they end the run.
class TInterpreter
{
public:
    virtual ~TInterpreter() = default;
    virtual void enter_group(const QString &name) = 0;                 // 0
    virtual bool position_valid() const = 0;                           // 1
    virtual void skip() = 0;                                           // 2
    virtual void back() = 0;                                           // 3
    virtual QString value() const = 0;                                 // 4
    virtual QString initial_value() const = 0;                         // 5
    virtual void set_value(const QString &value) = 0;                  // 6
    virtual bool read_only() const = 0;                                // 7
    virtual void set_read_only(bool readOnly) = 0;                     // 8
    virtual QString position() const = 0;                             // 9
    virtual QString group() const = 0;                                 // 10
    virtual void set_position(const QString &position) = 0;           // 11
    virtual QChar marker_character() const = 0;                        // 12
    virtual QString first(const QString &text) = 0;                    // 13
    virtual QString find(const QString &a, const QString &b) = 0;      // 14
    virtual QString next(const QString &a, const QString &b) = 0;      // 15
    virtual QString last(const QString &text) = 0;                     // 16
    virtual QString select(const QString &kinds, const QString &key, const QString &pattern, const QString &limit) = 0; // 17
    virtual QString references(const QString &number, const QString &kinds) = 0; // 18
    virtual void open(const QString &text) = 0;                        // 19
    virtual QString configuration_value(const QString &name) = 0;     // 20
};

class ACTInterpreter : public TInterpreter
{
public:
    // The group and the position: short texts that change a character or a level at a time, in
    // place, in a buffer of their own.
    class Text
    {
    public:
        Text() = default;
        Text(const Text &other) { assign(other.data(), other.size()); }
        Text &operator=(const Text &other)
        {
            if (this != &other)
                assign(other.data(), other.size());
            return *this;
        }

        const char16_t *data() const { return m_data; }
        qsizetype size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        char16_t operator[](qsizetype i) const { return m_data[i]; }
        char16_t back() const { return m_data[m_size - 1]; }
        QStringView view() const { return QStringView(m_data, m_size); }

        void clear() { m_size = 0; }
        // At most the size it has.
        void truncate(qsizetype size) { m_size = size; }
        void removeLast() { --m_size; }
        void append(char16_t c)
        {
            reserve(m_size + 1);
            m_data[m_size++] = c;
        }
        void append(const char16_t *text, qsizetype count)
        {
            reserve(m_size + count);
            std::copy_n(text, count, m_data + m_size);
            m_size += count;
        }
        void assign(const char16_t *text, qsizetype count)
        {
            m_size = 0;
            append(text, count);
        }

    private:
        static constexpr qsizetype kInPlace = 40;
        void reserve(qsizetype size)
        {
            if (size > m_capacity)
                grow(size);
        }
        void grow(qsizetype size);

        char16_t m_inPlace[kInPlace];
        std::unique_ptr<char16_t[]> m_heap;
        char16_t *m_data = m_inPlace;
        qsizetype m_size = 0;
        qsizetype m_capacity = kInPlace;
    };
    // The position read once: its levels, the length of the text above its last level (all of it
    // when it has none) and the last level's occurrence (the missing one when it has none). Kept
    // beside the position's text and changed with it, so that walking the occurrences reads no
    // text. A position written as the walk writes it, each level "." and its number as
    // std::to_chars writes it, is `plain`, and then its levels' numbers are kept too, for the
    // record's index of levels; positions deeper than the index packs are never plain.
    static constexpr int kLevelsKept = 4;
    struct PositionParts
    {
        int levels = 0;
        qsizetype aboveSize = 0;
        qint64 last = 0;
        bool plain = false;
        qint64 numbers[kLevelsKept] = {};
    };
    using ExternalHook = std::function<QString(const QString &)>;
    using MessageSink = Act::MessageSink;

    // Limits of one run, far above what real scripts need; reaching one ends the run.
    static constexpr qint64 kMostSteps = 20'000'000;
    static constexpr int kDeepestCall = 1000;
    static constexpr qsizetype kLongestValue = kLongestActValue;
    static constexpr int kDeepestNesting = 1500;

    ACTInterpreter(my_record &record, ActCatalogue *catalogue, ExternalHook external, MessageSink sink);

    // Lower limits, for tests and fuzzing.
    void setLimits(qint64 mostSteps, int deepestCall)
    {
        m_mostSteps = mostSteps;
        m_deepestCall = deepestCall;
    }

    // One run: variables 1 to 3 are LP, HEADER and REKORD, the host's values follow and are
    // written back after the run. Returns the PRINT lines, those before an error included.
    QStringList run(const Act::Program &program, const QString &rekord, const QString &lp, const QString &header,
                    QStringList &hostValues);

    void enter_group(const QString &name) override;
    bool position_valid() const override;
    void skip() override;
    void back() override;
    QString value() const override;
    QString initial_value() const override;
    void set_value(const QString &value) override;
    bool read_only() const override;
    void set_read_only(bool readOnly) override;
    QString position() const override;
    QString group() const override;
    void set_position(const QString &position) override;
    QChar marker_character() const override { return u'^'; }
    QString first(const QString &text) override;
    QString find(const QString &a, const QString &b) override;
    QString next(const QString &a, const QString &b) override;
    QString last(const QString &text) override;
    QString select(const QString &kinds, const QString &key, const QString &pattern, const QString &limit) override;
    QString references(const QString &number, const QString &kinds) override;
    void open(const QString &text) override;
    QString configuration_value(const QString &name) override;

private:
    void execute(const Act::Instructions &instructions);
    void step(const Act::Instruction &instruction);
    QString pop();
    void push(QString value);
    QString &variable(int number);
    QString callBuiltin(const Act::Instruction &instruction);
    static bool indexedLevel(QStringView group, QStringView position, int k);
    // The first occurrence after the position's last level at that level, or the missing one.
    qint64 occurrenceAfter() const;
    // The position changed in the ways the walk changes it, its parts with it: a new level (the
    // occurrence 0) below the last, the last level's occurrence replaced, and the last level taken
    // off.
    void openLevel();
    void setLastLevel(qint64 number);
    void dropLastLevel();
    void setPosition(const Text &position);
    bool makePositionReal();
    bool makeWritable();
    // The name of the variable at the group and position, in a buffer kept from one call to the
    // next.
    const QString &currentName() const;

    my_record &m_record;
    ActCatalogue *m_catalogue;
    ExternalHook m_external;
    MessageSink m_sink;

    const Act::Program *m_program = nullptr;
    std::vector<QString> m_variables;
    std::vector<QString> m_stack;
    Text m_group;
    Text m_position;
    PositionParts m_parts; // of m_position
    // What each GRUPA not yet closed by BACK entered from: the group's length, the position.
    struct Frame
    {
        qsizetype groupLength = 0;
        Text position;
        PositionParts parts;
    };
    std::vector<Frame> m_frames;
    std::size_t m_depth = 0;
    mutable QString m_name;
    QStringList m_output;
    qint64 m_steps = 0;
    int m_callDepth = 0;
    int m_nesting = 0;
    qint64 m_mostSteps = kMostSteps;
    int m_deepestCall = kDeepestCall;
};

namespace Act {

// Runs every section of the event whose pattern matches the variable name, in file order, each
// with its captures as host values; their PRINT lines joined in order.
QStringList runEventSections(const Sections &sections, int event, const QString &name, const QString &rekord,
                             my_record &record, ActCatalogue *catalogue, const ACTInterpreter::ExternalHook &external,
                             const MessageSink &sink);

} // namespace Act
