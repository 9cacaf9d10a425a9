// Feeds arbitrary bytes, read as UTF-8, to the ACT compiler twice: as one script (two host
// variables, the listing on) and as a form program file of event sections. Whatever the text,
// compiling ends; a text that gives no program says why; a program that comes back names only
// variables it has, calls only subprograms it has, and starts its variables with LP, HEADER,
// REKORD and the host's names; every section keeps as many captures as its pattern has places.
//
// Included files come from a folder of this target's own, holding a shared piece and a file that
// includes itself; an input that names a file anywhere else is not compiled, so that no run ever
// reads the machine's files.
#include "act/ActCompiler.h"

#include "ActFuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

using ActFuzz::includesStayInside;
using ActFuzz::require;

const QString &includeFolder()
{
    return ActFuzz::includeFolder({{"wspolne.act", "PROCEDURE wspolna BEGIN PRINT('wsp\xF3lna') x = 'a' END\r\n"},
                                   {"siebie.act", "PRINT('raz')\r\n[PLIK siebie.act]\r\n"},
                                   {"zly.act", "x = 7 PRINT(\r\n"}});
}

void checkInstructions(const Act::Program &program, const Act::Instructions &instructions)
{
    const int variables = int(program.variableNames.size());
    for (const Act::Instruction &instruction : instructions) {
        switch (instruction.op) {
        case Act::Op::Assign:
        case Act::Op::Variable:
            require(instruction.number >= 1 && instruction.number <= variables);
            break;
        case Act::Op::Call:
            require(instruction.number >= 1 && instruction.number <= variables);
            require(program.subprogram(instruction.number) != nullptr);
            break;
        case Act::Op::CallBuiltin:
            require(int(instruction.builtin) >= 0 && int(instruction.builtin) < Act::kBuiltinCount);
            break;
        default:
            break;
        }
        checkInstructions(program, instruction.condition);
        checkInstructions(program, instruction.body);
        checkInstructions(program, instruction.elsePart);
    }
}

void checkProgram(const Act::Program &program, const QStringList &hostNames)
{
    require(program.variableNames.size() >= 3 + hostNames.size());
    require(program.variableNames.mid(0, 3) == QStringList({"LP", "HEADER", "REKORD"}));
    require(program.hostVariables == int(hostNames.size()));
    for (qsizetype i = 0; i < hostNames.size(); ++i)
        require(program.variableNames[3 + i] == hostNames[i].toUpper());
    checkInstructions(program, program.main);
    for (const auto &[number, body] : program.subprograms) {
        require(number >= 1 && number <= int(program.variableNames.size()));
        checkInstructions(program, body);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = Act::splitScriptLines(text);
    if (!includesStayInside(lines))
        return 0;
    const QString fileName = QDir(includeFolder()).filePath(QStringLiteral("fuzz.act"));

    const QStringList hostNames = {QStringLiteral("pole"), QStringLiteral("Nr")};
    qsizetype messages = 0;
    const auto count = [&](const QString &) { ++messages; };
    const auto program = Act::compileText(text, hostNames, fileName, true, count);
    if (program)
        checkProgram(*program, hostNames);
    else
        require(messages > 0);

    const Act::Sections sections = Act::compileEventLines(lines, fileName, [](const QString &) {});
    for (const Act::Section &section : sections) {
        require(section.event >= Act::Show && section.event <= Act::Help);
        require(section.pattern.count(u'&') >= section.captureNames.size());
        if (section.program)
            checkProgram(*section.program, section.captureNames);
    }
    return 0;
}
