// Feeds arbitrary bytes to the configuration reader. The bytes up to the first line "@@inc.ini@@"
// become the main configuration file and the bytes after it a second file, "inc.ini", beside it,
// which the main file may include ("[PLIK P|%INI%inc.ini]"). Every section and key is read back
// through TMultiIniFile, and the catalogue menu and the program's settings are built from it. A
// value written to the main file must then read back, before and after saving.
#include "session/CatalogueMenu.h"
#include "session/CommandLine.h"
#include "session/ProgramSettings.h"
#include "session/TMultiIniFile.h"
#include "session/VersionNumber.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort(); // the fuzzer's own folder must be writable
}

void readEverything(const TMultiIniFile &ini)
{
    for (const QString &section : ini.readSections()) {
        for (const TIniEntry &entry : ini.readSectionValues(section)) {
            // The file that lists the key has it, so a look-up must find some value.
            const std::optional<QString> value = ini.lookUp(section, entry.key);
            if (!value)
                std::abort();
            (void)ini.expand(*value);
            (void)ini.readInteger(section, entry.key, 0);
            (void)ini.readBool(section, entry.key, false);
            (void)ini.readFloat(section, entry.key, 0.0);
            (void)VersionNumber::parse(*value);
        }
    }
    (void)CatalogueMenu::build(ini);
    (void)ProgramSettings::read(ini, ini.folder());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    const QString mainFile = folder.filePath(QStringLiteral("main.ini"));

    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    static const QByteArray separator("\n@@inc.ini@@\n");
    const qsizetype split = input.indexOf(separator);
    writeFile(mainFile, split < 0 ? input : input.left(split));
    writeFile(folder.filePath(QStringLiteral("inc.ini")), split < 0 ? QByteArray() : input.mid(split + separator.size()));

    TMultiIniFile ini(mainFile);
    readEverything(ini);
    (void)CommandLine::parse(QString::fromUtf8(input).split(QLatin1Char('\n')));

    const QStringList sections = ini.readSections();
    const QString section = sections.isEmpty() ? QStringLiteral("FUZZ") : sections.front();
    const QString key = QStringLiteral("fuzzklucz");
    const QString value = QStringLiteral("wartość %INI%");
    if (!ini.writeString(section, key, value))
        return 0; // a section name that cannot be written as a header
    if (ini.readString(section, key) != value)
        std::abort();
    if (!ini.updateFile())
        std::abort();
    const TMultiIniFile saved(mainFile);
    if (saved.readString(section, key) != value)
        std::abort();
    readEverything(saved);
    return 0;
}
