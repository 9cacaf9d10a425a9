/*
 * Checks how ConverterPlugins reads converter declarations from INI text, picks one by source and
 * target letters, loads its module and runs it on ISO 2709 records. Declarations come from
 * fromFile or fromText, each given an expander that here swaps %NOTE%, %FAULTY% and %NOINIT% for
 * the test plug-ins' paths. find returns a declaration, load turns it into a LoadedConverter or
 * returns nullptr with messages, and convert returns the new bytes or nullopt with lastError set.
 * The note plug-in's output is checked byte for byte and through yaz-marcdump; the faulty
 * plug-in's answers, which differ by section, cover failures.
 */
#include "import/z3950list/ConverterPlugins.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Paths of the three test plug-ins, fixed by the build.
const QString kNotePlugin = QStringLiteral(KATALOG_NOTE_PLUGIN);
const QString kFaultyPlugin = QStringLiteral(KATALOG_FAULTY_PLUGIN);
const QString kNoInitializePlugin = QStringLiteral(KATALOG_NO_INITIALIZE_PLUGIN);

QByteArray bytes(const char *text, size_t size)
{
    // Takes exactly size bytes, so each record's array length is the number written beside it and
    // can be compared with its leader.
    return QByteArray(text, qsizetype(size));
}

// A converters file in a temporary folder.
struct ConvertersFile {
    QTemporaryDir dir;
    QString path;

    // The temporary folder lives as long as the struct. If the file cannot be opened nothing is
    // written, and the loader then finds no declarations.
    explicit ConvertersFile(const QByteArray &text)
    {
        path = dir.filePath(QStringLiteral("z3950-konwertery.ini"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
};

// Given to fromFile and fromText, it turns the placeholders in a dll value into plug-in paths, as
// the first declaration's module shows.
QString expandPlugins(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("%NOTE%"), kNotePlugin);
    out.replace(QStringLiteral("%FAULTY%"), kFaultyPlugin);
    out.replace(QStringLiteral("%NOINIT%"), kNoInitializePlugin);
    return out;
}

TEST(ConverterPlugins, DeclarationsComeFromKonwerterSectionsOnly)
{
    // Of four sections, SERWER is not a converter even though it has dll, and konwerterDrugi is
    // one despite its lower case. KONWERTER_BEZ_DLL is dropped with a warning, which leaves two
    // declarations.
    ConvertersFile file("[SERWER]\nnazwa=Nie konwerter\ndll=/tmp/serwer.so\n"
                        "[KONWERTER_1]\ndll=%NOTE%\nz=U\ndo=AB\n"
                        "[konwerterDrugi]\ndll=moduly/drugi.so\nz=UX\ndo=C\n"
                        "[KONWERTER_BEZ_DLL]\nz=U\ndo=A\n");
    const ConverterPlugins plugins = ConverterPlugins::fromFile(file.path, expandPlugins);
    ASSERT_EQ(plugins.declarations().size(), 2u);
    EXPECT_EQ(plugins.settingsFile(), file.path);
    const ConverterDeclaration &first = plugins.declarations()[0];
    EXPECT_EQ(first.section, u"KONWERTER_1");
    EXPECT_EQ(first.module, kNotePlugin);
    EXPECT_EQ(first.from, u"U");
    EXPECT_EQ(first.to, u"AB");
    // A relative module is taken from the folder of the file, not from the library path.
    EXPECT_EQ(plugins.declarations()[1].module, QDir(file.dir.path()).filePath(QStringLiteral("moduly/drugi.so")));
    ASSERT_EQ(plugins.warnings().size(), 1);
    EXPECT_EQ(plugins.warnings()[0], u"Konwerter \"KONWERTER_BEZ_DLL\": brak klucza \"dll\"");

    // A missing file gives no declarations rather than an error.
    EXPECT_TRUE(ConverterPlugins::fromFile(file.dir.filePath(QStringLiteral("brak.ini")), {}).declarations().empty());
}

TEST(ConverterPlugins, AnyLetterOfSourceAndAnyOfTarget)
{
    // fromText reads the given text; "/k.ini" is passed only as the settings path.
    const ConverterPlugins plugins = ConverterPlugins::fromText(
        QStringLiteral("[KONWERTER_A]\ndll=/a.so\nz=U\ndo=AB\n[KONWERTER_B]\ndll=/b.so\nz=XU\ndo=C\n"),
        QStringLiteral("/k.ini"), {});
    struct Case {
        const char *source;
        const char *target;
        const char *found; // section, empty for none
    };
    // A declaration matches when the source holds any letter of z and the target any letter of do.
    // Letters are compared case-sensitively and an empty side matches nothing. For U to CB both
    // declarations match, and KONWERTER_A, declared first, is returned.
    const Case cases[] = {
        {"U", "A", "KONWERTER_A"}, {"U", "B", "KONWERTER_A"}, {"U", "CB", "KONWERTER_A"}, {"U", "C", "KONWERTER_B"},
        {"X", "C", "KONWERTER_B"}, {"X", "A", ""},            {"U", "D", ""},            {"u", "a", ""},
        {"", "A", ""},             {"U", "", ""},             {"QU", "DC", "KONWERTER_B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        const auto found = plugins.find(QString::fromUtf8(c.source), QString::fromUtf8(c.target));
        if (*c.found) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->section, QString::fromUtf8(c.found));
        } else {
            EXPECT_FALSE(found.has_value());
        }
    }
}

// A record with one field, 245: leader, directory of one entry, the field, the record terminator.
const QByteArray kTitleRecord = bytes("00048nam a2200037 a 4500"
                                      "245001000000\x1e"
                                      "10\x1f" "aTitle\x1e"
                                      "\x1d",
                                      48);
// Fields 001 and 650: the note's entry goes between them.
const QByteArray kSubjectRecord = bytes("00062cam a2200049 a 4500"
                                        "001000300000" "650000900003\x1e"
                                        "X1\x1e"
                                        " 0\x1f" "aPerl\x1e"
                                        "\x1d",
                                        62);

TEST(ConverterPlugins, NotePluginAddsField590ByteForByte)
{
    struct Case {
        const char *name;
        QByteArray settings;
        QByteArray record;
        QByteArray expected;
    };
    // First case: the 590 field is 32 bytes (blank indicators, 0x1f, "a", 27 note characters,
    // 0x1e) and starts at 10, after the 245 data; the directory grows by 12, giving base 49 and
    // length 92. Second case: UWAGA is read regardless of case and trimmed to "Uwaga", and INNA's
    // note is ignored. The 10-byte field goes after the 650 data at 12, its entry sits between 001
    // and 650 in tag order, and the result has length 84 and base 61.
    const Case cases[] = {
        {"the default note, after the last field", "[KONWERTER_UWAGA]\ndll=%NOTE%\nz=U\ndo=U\n", kTitleRecord,
         bytes("00092nam a2200049 a 4500"
               "245001000000" "590003200010\x1e"
               "10\x1f" "aTitle\x1e"
               "  \x1f" "aRekord pobrany przez Z39.50\x1e"
               "\x1d",
               92)},
        {"the note of the section, between 001 and 650",
         "[KONWERTER_UWAGA]\r\ndll=%NOTE%\r\nz=U\r\ndo=U\r\nUWAGA = Uwaga \r\n[INNA]\r\nuwaga=nie ta\r\n", kSubjectRecord,
         bytes("00084cam a2200061 a 4500"
               "001000300000" "590001000012" "650000900003\x1e"
               "X1\x1e"
               " 0\x1f" "aPerl\x1e"
               "  \x1f" "aUwaga\x1e"
               "\x1d",
               84)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConvertersFile file(c.settings);
        const ConverterPlugins plugins = ConverterPlugins::fromFile(file.path, expandPlugins);
        const auto declaration = plugins.find(QStringLiteral("U"), QStringLiteral("U"));
        ASSERT_TRUE(declaration.has_value());
        QStringList messages;
        std::unique_ptr<LoadedConverter> converter = plugins.load(*declaration, &messages);
        ASSERT_NE(converter, nullptr) << messages.join(u'\n').toStdString();
        // Loading the note plug-in reports nothing.
        EXPECT_TRUE(messages.isEmpty());
        const std::optional<QByteArray> converted = converter->convert(c.record);
        ASSERT_TRUE(converted.has_value()) << converter->lastError().toStdString();
        EXPECT_EQ(*converted, c.expected);
    }
}

TEST(ConverterPlugins, NotePluginOutputReadByYazMarcdump)
{
    // demo.mrc sits in the source tree, reached through KATALOG_SOURCE_DIR.
    QFile demo(QStringLiteral(KATALOG_SOURCE_DIR "/tests/import/z3950zebra/demo.mrc"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QByteArray all = demo.readAll();
    // A record's first five bytes are its length, so this cuts the first record out of the file;
    // it must end in 0x1d.
    const QByteArray record = all.left(all.left(5).toInt());
    ASSERT_TRUE(record.endsWith('\x1d'));

    ConvertersFile file("[KONWERTER_UWAGA]\ndll=%NOTE%\nz=U\ndo=U\nuwaga=Pobrano z serwera Zebra\n");
    const ConverterPlugins plugins = ConverterPlugins::fromFile(file.path, expandPlugins);
    QStringList messages;
    std::unique_ptr<LoadedConverter> converter = plugins.load(plugins.declarations().at(0), &messages);
    ASSERT_NE(converter, nullptr) << messages.join(u'\n').toStdString();
    const std::optional<QByteArray> converted = converter->convert(record);
    ASSERT_TRUE(converted.has_value()) << converter->lastError().toStdString();

    // Writes the bytes to a file, runs yaz-marcdump on it for up to 30 s and returns its output
    // split into lines; the first line is the leader.
    const auto dump = [&](const QByteArray &bytesToDump) {
        const QString path = file.dir.filePath(QStringLiteral("rekord.mrc"));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytesToDump);
        out.close();
        QProcess yaz;
        yaz.start(QStringLiteral("yaz-marcdump"), {path});
        yaz.waitForFinished(30000);
        EXPECT_EQ(yaz.exitCode(), 0);
        return QString::fromUtf8(yaz.readAllStandardOutput()).split(u'\n');
    };
    QStringList before = dump(record);
    const QStringList after = dump(*converted);
    ASSERT_GT(before.size(), 5);
    // The same fields, one more in tag order; the leader's length and base address change.
    const qsizetype at = after.indexOf(QStringLiteral("590    $a Pobrano z serwera Zebra"));
    ASSERT_GE(at, 1) << after.join(u'\n').toStdString();
    // The lines around the note must sort below and above 590, or the note must be last. An empty
    // next line, as split gives after a final newline, is also allowed.
    EXPECT_TRUE(after[at - 1] < QStringLiteral("590") && (at + 1 >= after.size() || after[at + 1] > QStringLiteral("590")
                                                         || after[at + 1].isEmpty()));
    QStringList withoutNote = after;
    withoutNote.removeAt(at);
    // With the note removed, every line after the leader matches the original dump.
    EXPECT_EQ(withoutNote.mid(1), before.mid(1));
    // With the 5-digit length dropped, indexes 7 to 11 are the base address at leader positions 12
    // to 16. Only that part may differ, so it is copied from the new leader before comparing.
    EXPECT_EQ(after[0].mid(5), before[0].mid(5).replace(7, 5, after[0].mid(12, 5)));
    // The new leader's length equals the converted array's size.
    EXPECT_EQ(after[0].left(5).toInt(), converted->size());
}

TEST(ConverterPlugins, ModulesThatCannotBeUsed)
{
    struct Case {
        const char *section;
        const char *module;
        QString message;
    };
    // Each case fails at a different step: a missing file, a module without initialize (which is
    // then released), and a module that does not start, whose own message comes before the
    // converter's line.
    const Case cases[] = {
        {"KONWERTER_BRAK", "/nie/ma/takiego/modulu.so", QStringLiteral("Brak modułu /nie/ma/takiego/modulu.so")},
        {"KONWERTER_BEZ_INIT", "%NOINIT%",
         QStringLiteral("Moduł %1 nie ma funkcji \"initialize\": został zwolniony").arg(kNoInitializePlugin)},
        {"KONWERTER_NIE_STARTUJE", "%FAULTY%",
         QStringLiteral("Z3950: brak licencji na konwersję\nKonwerter KONWERTER_NIE_STARTUJE nie dał się uruchomić (kod 7)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        const ConverterPlugins plugins = ConverterPlugins::fromText(
            QStringLiteral("[%1]\ndll=%2\nz=U\ndo=U\n").arg(QString::fromUtf8(c.section), QString::fromUtf8(c.module)),
            QStringLiteral("/tmp/k.ini"), expandPlugins);
        QStringList messages;
        EXPECT_EQ(plugins.load(plugins.declarations().at(0), &messages), nullptr);
        EXPECT_EQ(messages.join(u'\n'), c.message);
    }
}

TEST(ConverterPlugins, PluginAnswersThatAreNotRecords)
{
    struct Case {
        const char *section;
        const char *error; // empty: converted
    };
    // Every section loads the same faulty plug-in, and its answer depends on the section name. A
    // bad answer makes convert give nullopt with lastError set, and the plug-in's own message,
    // when there is one, comes first.
    const Case cases[] = {
        {"KONWERTER_ODMAWIA", "Z3950: nieznany format rekordu\nKonwerter KONWERTER_ODMAWIA nie przetworzył rekordu"},
        {"KONWERTER_ZERO", "Konwerter KONWERTER_ZERO podał błędną długość rekordu (0)"},
        {"KONWERTER_UJEMNY", "Konwerter KONWERTER_UJEMNY podał błędną długość rekordu (-5)"},
        {"KONWERTER_OLBRZYM", "Rekord po konwersji jest za duży (5242880 bajtów)"},
        {"KONWERTER_ZAWSZE_WIECEJ", "Konwerter KONWERTER_ZAWSZE_WIECEJ podał błędną długość rekordu"},
        {"KONWERTER_ZA_BUFOR", "Konwerter KONWERTER_ZA_BUFOR zapisał więcej, niż pozwalał bufor"},
        {"KONWERTER_TROJE", ""},
    };
    // Large enough that three copies do not fit the first buffer.
    QByteArray record(100000, 'r');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        const ConverterPlugins plugins = ConverterPlugins::fromText(
            QStringLiteral("[%1]\ndll=%FAULTY%\nz=U\ndo=U\n").arg(QString::fromUtf8(c.section)), QStringLiteral("/tmp/k.ini"),
            expandPlugins);
        QStringList messages;
        QStringList shown;
        std::unique_ptr<LoadedConverter> converter =
            plugins.load(plugins.declarations().at(0), &messages, [&](const QString &m) { shown << m; });
        ASSERT_NE(converter, nullptr) << messages.join(u'\n').toStdString();
        const std::optional<QByteArray> converted = converter->convert(record);
        if (*c.error) {
            EXPECT_FALSE(converted.has_value());
            EXPECT_EQ(converter->lastError(), QString::fromUtf8(c.error));
        } else {
            ASSERT_TRUE(converted.has_value()) << converter->lastError().toStdString();
            // Three copies of the 100000-byte record make 300000 bytes.
            EXPECT_EQ(*converted, record + record + record);
            // Called twice: the first buffer was too small.
            EXPECT_EQ(shown, (QStringList{QStringLiteral("Z3950: potrojono"), QStringLiteral("Z3950: potrojono")}));
        }
    }
}

} // namespace
