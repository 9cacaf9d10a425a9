/*
 * Checks macro expansion twice: on a MacroExpander filled by hand and run over a table of texts,
 * and on the [GLOBAL] section of a configuration file, whose keys become macros in file order,
 * each one expanded against those before it. The cases fix the rules: names match without regard
 * to case, the first definition wins, unknown names come from the environment or else expand to
 * nothing, and substituted values are not scanned again.
 */
#include "session/MacroExpander.h"
#include "session/TMultiIniFile.h"

#include "SessionTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ExpandCase {
    const char *name;
    QString text;
    QString expanded;
};

// Lets the test runner name each case by its label instead of dumping the struct's bytes.
void PrintTo(const ExpandCase &c, std::ostream *out)
{
    *out << c.name;
}

class MacroExpansion : public testing::TestWithParam<ExpandCase> {
protected:
    // Set once before any case runs, so the environment case finds it, and removed after the
    // suite.
    static void SetUpTestSuite() { ::setenv("KATALOG_TEST_ZMIENNA", "środowisko", 1); }
    static void TearDownTestSuite() { ::unsetenv("KATALOG_TEST_ZMIENNA"); }
};

TEST_P(MacroExpansion, ReplacesNamesBetweenPercentSigns)
{
    MacroExpander macros;
    macros.define(QStringLiteral("INI"), QStringLiteral("/etc/katalog/"));
    macros.define(QStringLiteral("Dane"), QStringLiteral("/srv/dane"));
    // A value naming itself; the matching case expects it back unchanged, which shows values are
    // not rescanned.
    macros.define(QStringLiteral("SAM"), QStringLiteral("%SAM%"));
    macros.define(QStringLiteral("dane"), QStringLiteral("never: the first definition counts"));
    EXPECT_EQ(macros.expand(GetParam().text), GetParam().expanded);
}

INSTANTIATE_TEST_SUITE_P(Texts, MacroExpansion, testing::Values(
    ExpandCase{"no macro", QStringLiteral("C:\\plik.txt"), QStringLiteral("C:\\plik.txt")},
    ExpandCase{"one macro", QStringLiteral("%INI%data"), QStringLiteral("/etc/katalog/data")},
    ExpandCase{"names ignore case", QStringLiteral("%dane%/x and %DANE%"), QStringLiteral("/srv/dane/x and /srv/dane")},
    ExpandCase{"environment variable", QStringLiteral("[%KATALOG_TEST_ZMIENNA%]"), QStringLiteral("[środowisko]")},
    ExpandCase{"unset variable is empty", QStringLiteral("a%KATALOG_TEST_BRAK%b"), QStringLiteral("ab")},
    ExpandCase{"empty name", QStringLiteral("100%%"), QStringLiteral("100")},
    ExpandCase{"unpaired sign stays", QStringLiteral("a%INI%b%c"), QStringLiteral("a/etc/katalog/b%c")},
    ExpandCase{"a macro value is not expanded again", QStringLiteral("%SAM%"), QStringLiteral("%SAM%")},
    ExpandCase{"adjacent macros", QStringLiteral("%INI%%Dane%"), QStringLiteral("/etc/katalog//srv/dane")}));

TEST(GlobalMacros, BuildOnEachOtherInFileOrder)
{
    QTemporaryDir dir;
    ::setenv("KATALOG_TEST_KORZEN", "/korzen", 1);
    // INI is expected to be the folder holding the file, so the later INI= line changes nothing.
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("konf.ini")),
        "[GLOBAL]\n"
        "D=%INI%data\n"
        "E=%D%\\x\n"
        "F=%G%+\n"            // G comes later: the environment decides, and it has none
        "G=%KATALOG_TEST_KORZEN%/g\n"
        "INI=never\n"
        "[A]\n"
        "k=%E%|%F%|%G%|%PATH%\n");
    const TMultiIniFile ini(path);
    const QString folder = QDir(dir.path()).absolutePath() + QLatin1Char('/');
    EXPECT_EQ(ini.folder(), folder);
    EXPECT_EQ(ini.expand(QStringLiteral("%D%\\x")), folder + QStringLiteral("data\\x"));
    EXPECT_EQ(ini.expand(ini.readString(QStringLiteral("A"), QStringLiteral("k"))),
              folder + QStringLiteral("data\\x|+|/korzen/g|") + qEnvironmentVariable("PATH"));
    // The second INI line adds no new name.
    EXPECT_EQ(ini.macros().names(), (QStringList{QStringLiteral("INI"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G")}));
    // Reads give values as written; expanding is the reader's choice.
    EXPECT_EQ(ini.readString(QStringLiteral("GLOBAL"), QStringLiteral("D")), QStringLiteral("%INI%data"));
    ::unsetenv("KATALOG_TEST_KORZEN");
}

} // namespace
