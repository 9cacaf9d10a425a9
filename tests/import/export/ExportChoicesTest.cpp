// The choices of the main window's export and the summary it ends with, without windows.
#include "import/export/ExportChoices.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A path without an extension gets its layout's own (.mrc or .xml); blanks around it are trimmed;
// an extension already given is kept even when it does not match the layout, and a dot in a folder
// name such as "a.b" is not taken for one.
TEST(ExportChoices, TheTargetTakesTheLayoutsExtensionAndXmlIsAlwaysUtf8)
{
    using L = MarcFileWriter::Layout;
    const struct {
        L layout;
        MarcEncoding encoding;
        const char *path;
        MarcEncoding written;
        const char *writtenPath;
    } cases[] = {
        {L::Iso2709, MarcEncoding::Marc8, "/tmp/eksport", MarcEncoding::Marc8, "/tmp/eksport.mrc"},
        {L::Iso2709, MarcEncoding::Utf8, " /tmp/eksport.iso ", MarcEncoding::Utf8, "/tmp/eksport.iso"},
        {L::MarcXml, MarcEncoding::Marc8, "/tmp/eksport", MarcEncoding::Utf8, "/tmp/eksport.xml"},
        {L::MarcXml, MarcEncoding::Utf8, "/tmp/a.b/eksport.txt", MarcEncoding::Utf8, "/tmp/a.b/eksport.txt"},
    };
    // Each row sets the three choices on a fresh ExportChoices, so nothing carries over between
    // rows.
    for (const auto &c : cases) {
        ExportChoices choices;
        choices.layout = c.layout;
        choices.encoding = c.encoding;
        choices.path = QString::fromUtf8(c.path);
        const CatalogueExport::Target target = choices.target();
        EXPECT_EQ(target.layout, c.layout) << c.path;
        // Only the third row changes the encoding: MarcXml with MARC-8 chosen still writes UTF-8.
        EXPECT_EQ(target.encoding, c.written) << c.path;
        EXPECT_EQ(target.path, QString::fromUtf8(c.writtenPath));
        // The encoding can be chosen only for ISO 2709, in line with XML ignoring the choice.
        EXPECT_EQ(choices.encodingChoosable(), c.layout == L::Iso2709);
    }
}

// problem gives an empty string when an export may start and otherwise the text the user is shown.
TEST(ExportChoices, WhatKeepsAnExportFromStarting)
{
    QTemporaryDir folder;
    using S = ExportChoices::Source;
    // local is the number of records in the local collection and remote whether a remote
    // collection exists; a local source ignores the remote flag and a remote source ignores the
    // local count, so only the source that was chosen is checked.
    const struct {
        S source;
        QString path;
        int local;
        bool remote;
        QString problem;
    } cases[] = {
        {S::LocalCollection, folder.filePath(QStringLiteral("a.mrc")), 3, false, QString()},
        {S::LocalCollection, folder.filePath(QStringLiteral("a.mrc")), 0, true, QStringLiteral("Kolekcja lokalna jest pusta")},
        {S::RemoteCollection, folder.filePath(QStringLiteral("a.mrc")), 0, true, QString()},
        {S::RemoteCollection, folder.filePath(QStringLiteral("a.mrc")), 5, false, QStringLiteral("Brak kolekcji zdalnej")},
        {S::LocalCollection, QStringLiteral("  "), 3, true, QStringLiteral("Nie wskazano pliku eksportu")},
        {S::LocalCollection, folder.path(), 3, true, QStringLiteral("Wskazano folder zamiast pliku: ") + folder.path()},
    };
    for (const auto &c : cases) {
        ExportChoices choices;
        choices.source = c.source;
        choices.path = c.path;
        // A path of blanks counts as none, and an existing folder is refused with its path
        // appended to the message.
        EXPECT_EQ(choices.problem(c.local, c.remote), c.problem) << c.path.toStdString();
    }
}

TEST(ExportChoices, TheSummaryCountsWithTheRightPluralAndNamesTheFailures)
{
    CatalogueExport::Outcome all;
    all.written = 4;
    // The noun after the count takes the form its number needs: 4 and 2 share one form here and 1
    // takes another.
    EXPECT_EQ(exportSummary(all, QStringLiteral("/x/e.mrc")), QStringLiteral("Zapisano 4 rekordy w pliku /x/e.mrc."));

    CatalogueExport::Outcome some;
    some.written = 1;
    some.failed = 2;
    some.messages = QStringList{QStringLiteral("Rekord U2: Rekord nie istnieje"), QStringLiteral("Rekord U3: Rekord nie istnieje")};
    // Lines end with "\r\n"; once records have failed, a blank line separates the counts from the
    // messages, which follow in the order given.
    EXPECT_EQ(exportSummary(some, QStringLiteral("e.mrc")),
              QStringLiteral("Zapisano 1 rekord w pliku e.mrc.\r\nNie wyeksportowano: 2 rekordy.\r\n\r\n"
                             "Rekord U2: Rekord nie istnieje\r\nRekord U3: Rekord nie istnieje"));

    CatalogueExport::Outcome broken;
    broken.error = QStringLiteral("Rekord U9: Błąd komunikacji");
    // With error set the summary gives no counts, only that the file was not written, followed by
    // the error itself.
    EXPECT_EQ(exportSummary(broken, QStringLiteral("e.mrc")),
              QStringLiteral("Eksport nie powiódł się; plik e.mrc nie został zapisany.\r\nRekord U9: Błąd komunikacji"));

    CatalogueExport::Outcome stopped;
    stopped.stopped = true;
    // A stopped outcome gives a single line saying the file was not written.
    EXPECT_EQ(exportSummary(stopped, QStringLiteral("e.mrc")), QStringLiteral("Eksport przerwano; plik e.mrc nie został zapisany."));

    // A long list of notes is cut.
    CatalogueExport::Outcome many;
    // Notes are listed even though failed stays 0, so messages are shown whatever the failure
    // count.
    many.written = 30;
    for (int i = 1; i <= 25; ++i)
        many.messages << QStringLiteral("Rekord U%1: uwaga").arg(i);
    const QString text = exportSummary(many, QStringLiteral("e.mrc"));
    EXPECT_TRUE(text.contains(QStringLiteral("Rekord U20: uwaga")));
    EXPECT_FALSE(text.contains(QStringLiteral("Rekord U21: uwaga")));
    // Of 25 notes the first 20 are listed and the last line counts the 5 left over (25 − 20).
    EXPECT_TRUE(text.endsWith(QStringLiteral("… i 5 dalszych uwag.")));
}
