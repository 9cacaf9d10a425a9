/*
 * Tests TMultiIniFile, which reads a main INI file plus the files it names in PLIK sections,
 * answers lookups from the first file holding a key, and writes changes back to the main file
 * alone. Fixtures are copied into a fresh QTemporaryDir, so saving never touches the source tree.
 * The cases cover prefixes and macros in include names, whole sections taken from one file, number
 * and flag parsing, bad or looping includes, the three encodings of the fixtures, and keeping the
 * bytes and permissions of saved files.
 */
#include "session/TMultiIniFile.h"

#include "SessionTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture "includes": main.ini includes dane/katalogi/zbiory.ini with the prefix KAT and
// wspolne.ini without a prefix, through GLOBAL macros.
class IncludedFiles : public testing::Test {
protected:
    // Each test gets its own copy of the fixture, so a test that saves or rewrites a file leaves
    // the next one unaffected.
    void SetUp() override
    {
        SessionTest::copyFolder(SessionTest::dataFolder() + QStringLiteral("includes"), dir.path());
        mainFile = dir.filePath(QStringLiteral("main.ini"));
    }

    QTemporaryDir dir;
    QString mainFile;
};

TEST_F(IncludedFiles, OpensEveryIncludeThroughTheMacros)
{
    const TMultiIniFile ini(mainFile);
    EXPECT_TRUE(ini.problems().isEmpty()) << ini.problems().join(QLatin1Char('\n')).toStdString();
    // Include paths come back with the macro expanded and resolved against ini.folder(), which
    // ends in a separator as the plain concatenation shows; entries keep the order in which
    // main.ini names them.
    ASSERT_EQ(ini.includes().size(), 2u);
    EXPECT_EQ(ini.includes()[0].prefix, QStringLiteral("KAT"));
    EXPECT_EQ(ini.includes()[0].fileName, ini.folder() + QStringLiteral("dane/katalogi/zbiory.ini"));
    EXPECT_EQ(ini.includes()[1].prefix, QString());
    EXPECT_EQ(ini.includes()[1].fileName, ini.folder() + QStringLiteral("wspolne.ini"));
}

struct LookUpCase {
    const char *name;
    QString section;
    QString key;
    QString value;
};

// gtest finds this through argument-dependent lookup, so each instantiated case is shown by its
// name rather than its fields.
void PrintTo(const LookUpCase &c, std::ostream *out)
{
    *out << c.name;
}

class IncludedLookUps : public IncludedFiles, public testing::WithParamInterface<LookUpCase> {};

TEST_P(IncludedLookUps, TheFirstFileWithTheKeyAnswers)
{
    const TMultiIniFile ini(mainFile);
    EXPECT_EQ(ini.readString(GetParam().section, GetParam().key, QStringLiteral("(domyślna)")), GetParam().value);
}

// Lookups go to the main file first, then to each include in turn. A prefix is matched without
// regard to case and only to sections of its own file, text before an include's first section
// belongs to no section, and values are returned with macros unexpanded.
INSTANTIATE_TEST_SUITE_P(Keys, IncludedLookUps, testing::Values(
    LookUpCase{"the main file wins", QStringLiteral("KAT1"), QStringLiteral("nazwa"), QStringLiteral("Katalog główny")},
    LookUpCase{"then the prefixed include", QStringLiteral("KAT1"), QStringLiteral("ip"), QStringLiteral("10.0.0.1")},
    LookUpCase{"then the next include", QStringLiteral("KAT1"), QStringLiteral("user"), QStringLiteral("wspólny")},
    LookUpCase{"prefix ignores case", QStringLiteral("kat2"), QStringLiteral("IP"), QStringLiteral("10.0.0.2")},
    LookUpCase{"include without prefix", QStringLiteral("lista"), QStringLiteral("Wysokość"), QStringLiteral("20")},
    LookUpCase{"prefix does not apply", QStringLiteral("ZBIÓR"), QStringLiteral("klucz"), QStringLiteral("z pliku wspólnego")},
    LookUpCase{"nobody has it", QStringLiteral("KAT3"), QStringLiteral("nazwa"), QStringLiteral("(domyślna)")},
    LookUpCase{"lines before an include's first section", QStringLiteral("KAT"), QStringLiteral("This line comes before the first section and belongs to none"),
               QStringLiteral("(domyślna)")},
    LookUpCase{"main file value with macro", QStringLiteral("ścieżki"), QStringLiteral("BMP"), QStringLiteral("%DANE%obrazki")}));

// Sections of an include appear where its PLIK line stands, with the prefix added, and a name held
// by several files, such as KAT1, is listed once.
TEST_F(IncludedFiles, ListsSectionsWithIncludesInPlace)
{
    const TMultiIniFile ini(mainFile);
    EXPECT_EQ(ini.readSections(), (QStringList{QStringLiteral("GLOBAL"), QStringLiteral("KAT1"), QStringLiteral("KAT2"),
                                               QStringLiteral("LISTA"), QStringLiteral("zbiór"), QStringLiteral("ŚCIEŻKI")}));
}

// A section is taken whole from the first file that has it: KAT1 gives only the main file's key
// even though the include also has ip for it. Section names match without regard to case, while
// keys keep the spelling of the file.
TEST_F(IncludedFiles, SectionValuesComeFromOneFile)
{
    const TMultiIniFile ini(mainFile);
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("KAT1")), (QList<TIniEntry>{{QStringLiteral("nazwa"), QStringLiteral("Katalog główny")}}));
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("KAT2")),
              (QList<TIniEntry>{{QStringLiteral("nazwa"), QStringLiteral("Zbiór drugi")}, {QStringLiteral("ip"), QStringLiteral("10.0.0.2")}}));
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("Lista")), (QList<TIniEntry>{{QStringLiteral("WYSOKOŚĆ"), QStringLiteral("20")}}));
    EXPECT_TRUE(ini.readSectionValues(QStringLiteral("KAT3")).isEmpty());
}

TEST_F(IncludedFiles, NumbersAndFlagsFollowOneRuleInEveryFile)
{
    // The include is rewritten before the object is built, so its new content is what gets read.
    SessionTest::writeFile(dir.filePath(QStringLiteral("wspolne.ini")),
                           "[T]\nliczba=-12\nzla=12a\nflaga=1\nnie=2\npusta=\nskala=1,5\n");
    const TMultiIniFile ini(mainFile);
    EXPECT_EQ(ini.readInteger(QStringLiteral("T"), QStringLiteral("liczba"), 7), -12);
    // A number with trailing letters, an empty value and a missing key all fall back to the
    // default.
    EXPECT_EQ(ini.readInteger(QStringLiteral("T"), QStringLiteral("zla"), 7), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("T"), QStringLiteral("pusta"), 7), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("T"), QStringLiteral("brak"), 7), 7);
    EXPECT_TRUE(ini.readBool(QStringLiteral("T"), QStringLiteral("flaga"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("T"), QStringLiteral("nie"), true));
    // An empty value reads as false even with a default of true, and 2 is false too; the default
    // comes back only for the missing key below.
    EXPECT_FALSE(ini.readBool(QStringLiteral("T"), QStringLiteral("pusta"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("T"), QStringLiteral("brak"), true));
    // A comma is accepted as the decimal separator.
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("T"), QStringLiteral("skala"), 1.0), 1.5);
}

TEST_F(IncludedFiles, WritesGoToTheMainFileOnly)
{
    const QString included = dir.filePath(QStringLiteral("dane/katalogi/zbiory.ini"));
    const QByteArray includedBefore = SessionTest::readFile(included);
    {
        // The object lives in its own block so that it is destroyed before the files are read
        // back.
        TMultiIniFile ini(mainFile);
        ASSERT_TRUE(ini.writeString(QStringLiteral("KAT2"), QStringLiteral("port"), QStringLiteral("1234")));
        ASSERT_TRUE(ini.writeString(QStringLiteral("KAT2"), QStringLiteral("ip"), QStringLiteral("10.9.9.9")));
        // The written ip hides the include's value, while nazwa, not written, still comes from the
        // include.
        EXPECT_EQ(ini.readString(QStringLiteral("KAT2"), QStringLiteral("ip")), QStringLiteral("10.9.9.9"));
        EXPECT_EQ(ini.readString(QStringLiteral("KAT2"), QStringLiteral("nazwa")), QStringLiteral("Zbiór drugi"));
        ASSERT_TRUE(ini.updateFile()) << ini.lastError().toStdString();
    }
    // The include's bytes are compared with those read before the writes, so any change to it
    // would show.
    EXPECT_EQ(SessionTest::readFile(included), includedBefore);
    const QByteArray main = SessionTest::readFile(mainFile);
    EXPECT_TRUE(main.startsWith("; Configuration with macros and included files.\n[GLOBAL]\n"));
    // The new section is appended after a blank line, with its keys in the order they were
    // written.
    EXPECT_TRUE(main.endsWith("bmp=%DANE%obrazki\n\n[KAT2]\nport=1234\nip=10.9.9.9\n")) << main.toStdString();

    const TMultiIniFile reread(mainFile);
    EXPECT_EQ(reread.readInteger(QStringLiteral("KAT2"), QStringLiteral("port"), 0), 1234);
    // The main file now has lines for KAT2, so its section values come from there alone.
    EXPECT_EQ(reread.readSectionValues(QStringLiteral("KAT2")).size(), 2);
}

TEST(TMultiIniFile, AMissingMainFileIsEmptyAndCreatedOnSaving)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nowy.ini"));
    TMultiIniFile ini(path);
    EXPECT_TRUE(ini.problems().isEmpty());
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_TRUE(ini.updateFile());
    EXPECT_FALSE(QFileInfo::exists(path)); // nothing written, nothing created
    ini.writeBool(QStringLiteral("OKNO"), QStringLiteral("stan"), true);
    ini.writeFloat(QStringLiteral("EDYCJA"), QStringLiteral("skala"), 1.25);
    ASSERT_TRUE(ini.updateFile());
    // A file created from nothing uses LF line ends, writes true as 1 and floats with a dot, and
    // puts a blank line between sections.
    EXPECT_EQ(SessionTest::readFile(path), QByteArray("[OKNO]\nstan=1\n\n[EDYCJA]\nskala=1.25\n"));
}

TEST(TMultiIniFile, NeverOverwritesAMainFileItCouldNotRead)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("katalog.ini"));
    QDir().mkpath(folder);
    // The path names a folder, so reading it fails and is reported as a single problem.
    TMultiIniFile ini(folder);
    EXPECT_EQ(ini.problems().size(), 1);
    ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    // Having failed to read the main file, the object refuses to save over it and gives the reason
    // in lastError.
    EXPECT_FALSE(ini.updateFile());
    EXPECT_FALSE(ini.lastError().isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(TMultiIniFile, ReportsIncludesItCannotUse)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("folder.ini")));
    // One include names a missing file, one has a prefix and no file name, and one names a folder;
    // each gives one problem, and the rest of the main file still reads.
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("main.ini")),
        "[PLIK brak.ini]\n"
        "[PLIK X|]\n"
        "[PLIK folder.ini]\n"
        "[A]\nk=v\n");
    const TMultiIniFile ini(path);
    EXPECT_EQ(ini.problems().size(), 3) << ini.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(ini.readString(QStringLiteral("XA"), QStringLiteral("k"), QStringLiteral("-")), QStringLiteral("-"));
    // PLIK sections of the main file are not themselves listed as sections.
    EXPECT_EQ(ini.readSections(), QStringList{QStringLiteral("A")});
}

// Included files do not include further files, so files that name each other cannot loop.
TEST(TMultiIniFile, IncludesThatNameEachOtherDoNotLoop)
{
    QTemporaryDir dir;
    const QString main = SessionTest::writeFile(dir.filePath(QStringLiteral("main.ini")),
        "[PLIK A|%INI%main.ini]\n"
        "[PLIK B|inny.ini]\n"
        "[X]\nk=main\n");
    SessionTest::writeFile(dir.filePath(QStringLiteral("inny.ini")), "[PLIK C|main.ini]\n[X]\nk=inny\nm=inny\n");
    const TMultiIniFile ini(main);
    EXPECT_TRUE(ini.problems().isEmpty());
    // %INI% stands for the main file's folder, so the main file is read a second time under prefix
    // A.
    EXPECT_EQ(ini.readString(QStringLiteral("AX"), QStringLiteral("k")), QStringLiteral("main"));
    EXPECT_EQ(ini.readString(QStringLiteral("BX"), QStringLiteral("m")), QStringLiteral("inny"));
    EXPECT_EQ(ini.readString(QStringLiteral("BCX"), QStringLiteral("k"), QStringLiteral("-")), QStringLiteral("-"));
    // PLIK sections inside an included file count as ordinary sections: they are listed with its
    // prefix, at the place of its PLIK line in the main file.
    EXPECT_EQ(ini.readSections(), (QStringList{QStringLiteral("APLIK A|%INI%main.ini"), QStringLiteral("APLIK B|inny.ini"),
                                               QStringLiteral("AX"), QStringLiteral("BPLIK C|main.ini"), QStringLiteral("BX"),
                                               QStringLiteral("X")}));
}

struct EncodingCase {
    const char *file;
    IniEncoding encoding;
};

void PrintTo(const EncodingCase &c, std::ostream *out)
{
    *out << c.file;
}

class FileEncodings : public testing::TestWithParam<EncodingCase> {};

TEST_P(FileEncodings, ReadTheSameAndSaveInTheirOwnSet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("konf.ini"));
    QFile::copy(SessionTest::dataFolder() + QStringLiteral("encodings/") + QLatin1String(GetParam().file), path);
    const QByteArray before = SessionTest::readFile(path);
    {
        TMultiIniFile ini(path);
        EXPECT_EQ(ini.encoding(), GetParam().encoding);
        // Section and key names match without regard to case, Polish letters included.
        EXPECT_EQ(ini.readString(QStringLiteral("ścieżki"), QStringLiteral("BMP")), QStringLiteral("C:\\Obrazki\\żółć"));
        EXPECT_EQ(ini.readString(QStringLiteral("ZAŻÓŁĆ"), QStringLiteral("GĘŚLĄ")), QStringLiteral("jaźń"));
        ini.writeString(QStringLiteral("zażółć"), QStringLiteral("nowy"), QStringLiteral("źdźbło"));
        ASSERT_TRUE(ini.updateFile());
    }
    const QByteArray after = SessionTest::readFile(path);
    // The appended line is encoded in the file's own set with CRLF. Since the result must equal
    // the old bytes plus this line, nothing else in the file may change and the zażółć section
    // must be the last one of the fixture.
    const IniEncodedText added = IniText::encode(QStringLiteral("nowy=źdźbło\r\n"), GetParam().encoding);
    // For UTF-8 with BOM the encoded text starts with the three BOM bytes, which the file already
    // has, so they are cut off.
    const QByteArray addedBytes = GetParam().encoding == IniEncoding::Utf8WithBom ? added.bytes.mid(3) : added.bytes;
    EXPECT_EQ(after, before + addedBytes);
    EXPECT_EQ(TMultiIniFile(path).readString(QStringLiteral("Zażółć"), QStringLiteral("NOWY")), QStringLiteral("źdźbło"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FileEncodings, testing::Values(
    EncodingCase{"windows1250.ini", IniEncoding::Windows1250},
    EncodingCase{"utf8.ini", IniEncoding::Utf8},
    EncodingCase{"utf8-bom.ini", IniEncoding::Utf8WithBom}));

TEST(TMultiIniFile, AWindows1250FileTakesAnUnknownCharacterAsUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("konf.ini"));
    QFile::copy(SessionTest::dataFolder() + QStringLiteral("encodings/windows1250.ini"), path);
    {
        TMultiIniFile ini(path);
        // Greek letters have no place in Windows-1250, so saving switches the whole file to UTF-8
        // with BOM.
        ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("Ελληνικά"));
        ASSERT_TRUE(ini.updateFile());
        EXPECT_EQ(ini.encoding(), IniEncoding::Utf8WithBom);
    }
    const TMultiIniFile reread(path);
    EXPECT_EQ(reread.encoding(), IniEncoding::Utf8WithBom);
    EXPECT_EQ(reread.readString(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("Ελληνικά"));
    // Text that was stored as Windows-1250 before the switch still reads the same.
    EXPECT_EQ(reread.readString(QStringLiteral("Zażółć"), QStringLiteral("gęślą")), QStringLiteral("jaźń"));
}

TEST(TMultiIniFile, SavingWithoutChangesLeavesTheFileAlone)
{
    QTemporaryDir dir;
    // A rewrite would change the BOM, the comment, the blanks around the equals sign or the CRLF
    // line ends, so equal bytes afterwards show that no rewrite happened.
    const QByteArray bytes("\xEF\xBB\xBF;c\r\n[A]\r\nk = v\r\n");
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("a.ini")), bytes);
    TMultiIniFile ini(path);
    EXPECT_FALSE(ini.isModified());
    EXPECT_TRUE(ini.updateFile());
    EXPECT_EQ(SessionTest::readFile(path), bytes);
}

TEST(TMultiIniFile, DeletesKeysAndErasesSectionsOfTheMainFile)
{
    QTemporaryDir dir;
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("a.ini")), "[A]\nk=1\nm=2\n[B]\nz=3\n");
    TMultiIniFile ini(path);
    // Section and key names are matched without regard to case.
    EXPECT_TRUE(ini.deleteKey(QStringLiteral("a"), QStringLiteral("K")));
    EXPECT_TRUE(ini.eraseSection(QStringLiteral("b")));
    // Erasing a section that is not there reports false.
    EXPECT_FALSE(ini.eraseSection(QStringLiteral("C")));
    ASSERT_TRUE(ini.updateFile());
    EXPECT_EQ(SessionTest::readFile(path), QByteArray("[A]\nm=2\n"));
}

TEST(TMultiIniFile, KeepsThePermissionsOfTheFileItSaves)
{
    QTemporaryDir dir;
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("a.ini")), "[A]\n");
    const QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
    TMultiIniFile ini(path);
    ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    // The key is new, so this save really writes the file before its mode is checked.
    ASSERT_TRUE(ini.updateFile());
    // Owner, group and others; the "user" bits mirror whoever runs the test.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, permissions & 0x7077);
}

} // namespace
