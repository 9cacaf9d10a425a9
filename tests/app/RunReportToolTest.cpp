// katalog-tool run-report against a development server of its own: a report's working file over
// each scope, and a table report laid out as PDF.
#include "support/DevServerProcess.h"
#include "support/ToolProcess.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixes the other arguments of runKatalogTool, so each test passes only the tool's own command
// line.
ToolRun runTool(const QStringList &arguments)
{
    return runKatalogTool(arguments, QStringLiteral("katalog"), {}, 60000);
}

// Yields an empty array when the file cannot be opened, so a missing output shows up as a failed
// startsWith or contains check.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RunReportTool : public testing::Test
{
protected:
    // An ASSERT in SetUp ends the test before its body; the server log is printed to show why the
    // server did not start. Every output path is built in the temporary folder, so it must exist
    // too.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        ASSERT_TRUE(dir.isValid());
    }
    // Builds "run-report <address> --user katalog <report>" followed by the test's own options, so
    // each call names only the report and what varies.
    ToolRun run(const QString &report, const QStringList &more)
    {
        return runTool(QStringList{QStringLiteral("run-report"), server.address(), QStringLiteral("--user"), QStringLiteral("katalog"),
                                   report}
                       + more);
    }
    // Outputs go into the fixture's temporary folder, which QTemporaryDir removes with the
    // fixture, so runs never share files.
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    QTemporaryDir dir;
};

} // namespace

TEST_F(RunReportTool, EachScopeWritesTheWorkingFile)
{
    // A list of records, by name; the parameters as the parameter window gives them.
    ToolRun r = run(QStringLiteral("Lista tytułów"), {QStringLiteral("--records"), QStringLiteral("U2,U8"), QStringLiteral("--params"),
                                                      QStringLiteral("NAGLOWEK|Nowości|"), QStringLiteral("--output"), file("lista.txt")});
    // ASSERT rather than EXPECT, because every later check reads the file this run was to write.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray list = contents(file("lista.txt"));
    // Compared as raw bytes: the title line, then the NAGLOWEK value from --params, each ended by
    // CR LF.
    EXPECT_TRUE(list.startsWith("Lista tytu\xb3\xf3w\r\nNowo\x9c\x63i\r\n")) << list.constData();
    // The spaces around each number keep U1 from matching inside U10 and similar numbers; only U2
    // and U8 were asked for.
    EXPECT_TRUE(list.contains(" U2 ") && list.contains(" U8 ")) << list.constData();
    EXPECT_FALSE(list.contains(" U1 ")) << list.constData();

    // The report's own procedure, by number.
    r = run(QStringLiteral("5"), {QStringLiteral("--procedure"), QStringLiteral("--output"), file("statystyka.txt")});
    // Report 5 is chosen by number and run over its own procedure, so no --records is given.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(contents(file("statystyka.txt")).startsWith("[CZCIONKA +B 14\r\n"));

    // A typed "|" cannot add records to the list.
    r = run(QStringLiteral("Lista tytułów"), {QStringLiteral("--records"), QStringLiteral("U2|U3"), QStringLiteral("--output"), file("x.txt")});
    // Status 1 is a refused value, and the message quotes the whole argument as it was typed.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Niepoprawny numer rekordu: U2|U3"))) << r.err.toStdString();
    r = run(QStringLiteral("Nie ma takiego"), {QStringLiteral("--procedure"), QStringLiteral("--output"), file("x.txt")});
    EXPECT_EQ(r.status, 1);
    // Status 2 follows when no --records or --procedure is given, and when --output is missing.
    EXPECT_EQ(run(QStringLiteral("Lista tytułów"), {QStringLiteral("--output"), file("x.txt")}).status, 2);
    EXPECT_EQ(run(QStringLiteral("Lista tytułów"), {QStringLiteral("--procedure")}).status, 2);
}

TEST_F(RunReportTool, ATableReportLaidOutAsPdf)
{
    // Ten records, U1 to U10, feed the table.
    const QString records = QStringLiteral("U1,U2,U3,U4,U5,U6,U7,U8,U9,U10");
    const ToolRun r = run(QStringLiteral("Tabela egzemplarzy"), {QStringLiteral("--records"), records, QStringLiteral("--output"),
                                                                file("tabela.srp"), QStringLiteral("--pdf"), file("tabela.pdf")});
    // Both streams are printed on failure, since the PDF step may report on either one.
    ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
    // "[END]" in the working file shows it was written through to its end.
    EXPECT_TRUE(contents(file("tabela.srp")).contains("[END]"));
    EXPECT_TRUE(contents(file("tabela.pdf")).startsWith("%PDF-"));
    // The text check runs only when pdftotext is on PATH; otherwise the "%PDF-" header is the only
    // check on the PDF.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        QProcess text;
        // "-" as the output makes pdftotext write the text to standard output.
        text.start(pdftotext, {file("tabela.pdf"), QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(shown.contains(QStringLiteral("Razem egzemplarzy"))) << shown.toStdString();
    }

    // --pdf is for table reports only.
    EXPECT_EQ(run(QStringLiteral("Lista tytułów"), {QStringLiteral("--records"), records, QStringLiteral("--output"), file("l.txt"),
                                                    QStringLiteral("--pdf"), file("l.pdf")})
                  .status,
              1);
}
