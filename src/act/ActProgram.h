#pragma once

// A compiled ACT program: instruction lists, the subprograms, and the variables' names.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Act {

// The built-in functions, in the order of their table.
enum class Builtin {
    Head, Tail, Sep, Pr, Ta, Reverse, Up, Lo, Matches, Position, Succ, Add, Mul, Div, Gt, Ge,
    Ascii, Chr, Replace, Trim, Agregate, Form, RForm, Date, Time, Days, Random, Sort, Omit, Subfield,
    Marker, Mak, Uri, Utf8, Select, Limited, First, Find, Next, Last, External, References, Refs, Cfg,
};

struct BuiltinInfo
{
    const char *name;
    int arguments;
};
const BuiltinInfo &builtinInfo(Builtin builtin);
// The built-in of an upper-case name, or -1.
int builtinCode(const QString &name);
constexpr int kBuiltinCount = int(Builtin::Cfg) + 1;

enum class Op {
    // statements
    While,        // condition, body
    If,           // condition, body, else part
    Call,         // number: the subprogram
    Assign,       // number: the variable; pops
    Print,        // pops
    Trace,        // pops
    Open,         // pops; not available
    EnterGroup,   // pops
    Skip,
    Back,
    SetValue,     // POLE = ; pops
    SetReadOnly,  // EDYTOWALNE = ; pops
    SetPosition,  // POZYCJA = ; pops
    // operands: push one value
    String,       // text
    Variable,     // number
    Value,        // POLE
    Initial,      // PIERWOTNE
    ReadOnly,     // EDYTOWALNE
    Ok,
    Position,     // POZYCJA
    Group,        // GRUPA
    GroupTest,    // GRUPA(x): pops, enters, pushes OK
    CallBuiltin,  // builtin; pops its arguments, pushes the result
    // operators: pop two (one for Not), push one
    Concat,
    Equal,
    NotEqual,
    Greater,
    Or,
    Not,
};

struct Instruction
{
    Op op = Op::String;
    QString text;
    int number = 0;
    Builtin builtin = Builtin::Head;
    // Variable: the value is moved out of the variable rather than copied. Set where the statement
    // assigns the variable anew from a run of "+" that begins with it and reads it nowhere else, so
    // that the value grows in place.
    bool moveOut = false;
    std::vector<Instruction> condition;
    std::vector<Instruction> body;
    std::vector<Instruction> elsePart;
};
using Instructions = std::vector<Instruction>;

struct Program
{
    Instructions main;
    // Subprogram bodies by variable number of their name.
    std::vector<std::pair<int, Instructions>> subprograms;
    // Variable k is variableNames[k - 1]: LP, HEADER, REKORD, the host's names, then the script's.
    QStringList variableNames;
    int hostVariables = 0;

    const Instructions *subprogram(int number) const;
};

// Variables 1 to 3, before the host's.
constexpr int kLp = 1;
constexpr int kHeader = 2;
constexpr int kRekord = 3;
constexpr int kFirstHostVariable = 4;

// Event codes of the sections of a form program file.
enum Event { Show = 0, Enter = 1, Change = 2, Exit = 3, Help = 4 };

struct Section
{
    int event = Show;
    QString pattern;           // "&" where a capture stands
    QStringList captureNames;  // upper-cased, in order
    // For each name, which "&" of the pattern captures it: a "&" written into the pattern itself
    // captures too, but reaches no variable.
    std::vector<int> captureSlots;
    std::shared_ptr<const Program> program; // none when it did not compile
};
using Sections = std::vector<Section>;

} // namespace Act
