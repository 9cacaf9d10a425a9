// Plain text reports laid out in columns, empty reports, and where report save dialogs start.
#include "reports/kinds/ReportSaveFolder.h"
#include "reports/kinds/TextReport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TextReport, ColumnsLinedUpWithBlanksNeedAFixedPitch)
{
    // Lines with runs of blanks inside them, tab-separated lines, and a single such row under a
    // rule of dashes count as columns. A rule over prose, one gapped line followed by prose,
    // blanks only at line ends, and no lines at all do not.
    const struct {
        QStringList lines;
        bool columns;
    } cases[] = {
        // the demo's "Wykaz egzemplarzy" and "Lista tytułów"
        {{QStringLiteral("Wykaz egzemplarzy"), QStringLiteral("20000001   QA76.73.P22 M37 2000       Czytelnia      ActivePerl"),
          QStringLiteral("20000008   QA76.73.P22 W35 2000       Magazyn        Programming Perl")},
         true},
        {{QStringLiteral("   1. U1     Pan Tadeusz"), QStringLiteral("   2. U12    Lalka")}, true},
        {{QStringLiteral("Nr\tTytuł"), QStringLiteral("1\tLalka")}, true},
        // one row under the heading's rule
        {{QStringLiteral("Wykaz egzemplarzy"), QStringLiteral("Liczba rekordów: 1"), QStringLiteral("------------"),
          QStringLiteral("20000008   QA76.73.P22 W35 2000     Wypożyczalnia  Programming Perl")},
         true},
        {{QStringLiteral("------------"), QStringLiteral("jeden wiersz prozy")}, false},
        // prose, one aligned line, blanks only at the ends
        {{QStringLiteral("Lista tytułów"), QStringLiteral("Liczba rekordów: 2"), QStringLiteral("Pan Tadeusz / Mickiewicz")}, false},
        {{QStringLiteral("Egzemplarz   Sygnatura"), QStringLiteral("jeden wiersz prozy")}, false},
        {{QStringLiteral("    wcięty akapit   "), QStringLiteral("  drugi  ")}, false},
        {{}, false},
    };
    // Each case prints its lines joined by "|" on failure.
    for (const auto &c : cases)
        EXPECT_EQ(TextReport::linesUpColumns(c.lines), c.columns) << c.lines.join(u'|').toStdString();
}

TEST(TextReport, OnlyBlankLinesAreEmpty)
{
    EXPECT_TRUE(TextReport::isEmpty({}));
    // Lines of only blanks or tabs count as empty; one visible character makes the report
    // non-empty.
    EXPECT_TRUE(TextReport::isEmpty({QString(), QStringLiteral("   "), QStringLiteral("\t")}));
    EXPECT_FALSE(TextReport::isEmpty({QString(), QStringLiteral("x")}));
}

TEST(ReportSaveFolder, StartsInTheWorkingFolderThenWhereTheLastReportWasSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("praca"));
    QDir(dir.path()).mkpath(QStringLiteral("wydruki"));
    ReportSaveFolder folder;
    // Before any folder is known there is no start folder, and the start path is just the file
    // name.
    EXPECT_EQ(folder.startFolder(), QString());
    EXPECT_EQ(folder.startPath(QStringLiteral("raport")), QStringLiteral("raport"));
    folder.setWorkingFolder(dir.filePath(QStringLiteral("praca")));
    EXPECT_EQ(folder.startFolder(), dir.filePath(QStringLiteral("praca")));
    EXPECT_EQ(folder.startPath(QStringLiteral("raport")), dir.filePath(QStringLiteral("praca/raport")));
    // remember takes the folder of the saved file, and that folder then wins over the working
    // folder.
    folder.remember(dir.filePath(QStringLiteral("wydruki/tabela.csv")));
    EXPECT_EQ(folder.startFolder(), dir.filePath(QStringLiteral("wydruki")));
    EXPECT_EQ(folder.lastFolder(), dir.filePath(QStringLiteral("wydruki")));
    // A remembered folder that has gone gives way to the working folder again.
    folder.setLastFolder(dir.filePath(QStringLiteral("nie-ma")));
    EXPECT_EQ(folder.startFolder(), dir.filePath(QStringLiteral("praca")));
    // An empty path is ignored: the last folder stays, even one that no longer exists.
    folder.remember(QString());
    EXPECT_EQ(folder.lastFolder(), dir.filePath(QStringLiteral("nie-ma")));
}
