#include "import/z3950/YazZtest.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

ToolRun tool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(KATALOG_TOOL_PATH), QStringList{QStringLiteral("z3950")} + arguments);
    ToolRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(3000);
        return run;
    }
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class Z3950Tool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!YazZtest::available())
            GTEST_SKIP() << "yaz-ztest is not installed";
        ASSERT_TRUE(m_ztest.start());
    }

    YazZtest m_ztest;
};

TEST_F(Z3950Tool, SearchPrintsTheCountAndTheRecords)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.mrc"));
    const ToolRun run = tool({QStringLiteral("search"), m_ztest.address(), QStringLiteral("--author"), QStringLiteral("12"),
                          QStringLiteral("--title"), QStringLiteral("komputer"), QStringLiteral("--expression"), QStringLiteral("1+2"),
                          QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("--start"), QStringLiteral("2"),
                          QStringLiteral("--output"), output});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_GT(lines.first().toInt(), 0);
    // Five records in the marc-dump layout, each ending with an empty line.
    EXPECT_EQ(run.out.count(QStringLiteral("\nL.1=")), 5) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("245Z.1.1.1.1=")));
    // The file holds the records as yaz-client receives them (positions 2 to 6 of the same search).
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    const QByteArray all = m_ztest.yazClientRecords(QStringLiteral("24"), 6);
    ASSERT_FALSE(all.isEmpty());
    const int first = all.left(5).toInt();
    EXPECT_TRUE(written == all.mid(first)) << written.size() << " " << all.size() - first;
}

TEST_F(Z3950Tool, DefaultCountAndAllCriteria)
{
    const ToolRun run = tool({QStringLiteral("search"), m_ztest.address(), QStringLiteral("--isbn"), QStringLiteral("24"),
                          QStringLiteral("--issn"), QStringLiteral("24"), QStringLiteral("--subject"), QStringLiteral("24"),
                          QStringLiteral("--publisher"), QStringLiteral("24")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count(QStringLiteral("\nL.1=")), 10);
}

TEST_F(Z3950Tool, Scan)
{
    const ToolRun run = tool({QStringLiteral("scan"), m_ztest.address(), QStringLiteral("--subject"), QStringLiteral("b"),
                          QStringLiteral("--count"), QStringLiteral("3")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The term asked for comes second, after the one before it.
    EXPECT_EQ(run.out, QStringLiteral("ALFA\t5\nBETA\t7\nDELTA\t11\n"));
}

TEST_F(Z3950Tool, ServerErrors)
{
    const ToolRun closed = tool({QStringLiteral("search"), QStringLiteral("127.0.0.1:%1/Default").arg(YazZtest::freePort()),
                             QStringLiteral("--title"), QStringLiteral("x")});
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err.trimmed(), QStringLiteral("Nie można nawiązać połączenia"));
    const ToolRun bad = tool({QStringLiteral("search"), m_ztest.address(), QStringLiteral("--title"), QStringLiteral("x"),
                          QStringLiteral("--expression"), QStringLiteral("1+")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.trimmed(), QStringLiteral("Niekompletne wyrażenie wyszukiwawcze"));
}

TEST(Z3950ToolUsage, CommandLinesItCannotRead)
{
    const QList<QStringList> cases{
        {},
        {QStringLiteral("find"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x")},
        {QStringLiteral("search"), QStringLiteral("--title"), QStringLiteral("x")},
        {QStringLiteral("search"), QStringLiteral("host/db"), QStringLiteral("--title"), QStringLiteral("x")},
        {QStringLiteral("search"), QStringLiteral("h:1/db")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--count"), QStringLiteral("many")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--syntax"), QStringLiteral("marc")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--charset"), QStringLiteral("klingon")},
        {QStringLiteral("scan"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--author"), QStringLiteral("y")},
        {QStringLiteral("scan"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--output"), QStringLiteral("f")},
    };
    for (const QStringList &arguments : cases) {
        const ToolRun run = tool(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("katalog-tool z3950 search"))) << run.err.toStdString();
    }
}

} // namespace
