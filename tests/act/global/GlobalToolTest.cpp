// katalog-tool global against a development server of its own: what administrators' scripts rely on.
#include "support/DevServerProcess.h"
#include "support/ToolProcess.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The password is passed to runKatalogTool alongside the arguments, not among them.
ToolRun runTool(const QStringList &arguments, const QString &password)
{
    return runKatalogTool(arguments, password);
}

class GlobalTool : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        ASSERT_TRUE(folder.isValid());
        program = folder.filePath(QStringLiteral("uwaga.apr"));
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Windows-1250, as the program window writes it: "Sprawdzić" with its ć as 0xE6.
        file.write("begin\r\nadd 500 \"^aSprawdzi\xE6\"\r\nend\r\n");
    }

    ToolRun global(const QString &user, const QStringList &scope)
    {
        // Arguments run in this order: "global", the server address, --user and the user, the
        // program file, then the scope options. The password is the user name.
        return runTool(QStringList{QStringLiteral("global"), server.address(), QStringLiteral("--user"), user, program} + scope, user);
    }
    ToolRun record(const QString &number)
    {
        // Prints one record as the administrator, so a test can look for the note in its text.
        return runTool({QStringLiteral("record"), server.address(), QStringLiteral("--user"), QStringLiteral("admin"), number},
                       QStringLiteral("admin"));
    }

    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    QTemporaryDir folder;
    QString program;
};

} // namespace

TEST_F(GlobalTool, SendsTheProgramOverRecordsAndPrintsWhatTheServerDid)
{
    // --records takes keys separated by commas. "U1|U2" is refused below, because a bar is not a
    // separator here.
    const ToolRun run = global(QStringLiteral("admin"), {QStringLiteral("--records"), QStringLiteral("U1,U2")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Standard output holds only the server's report, ended by a newline.
    EXPECT_EQ(run.out, QStringLiteral("Zmienione rekordy: 2 z 2\n"));
    EXPECT_TRUE(record(QStringLiteral("U2")).out.contains(QStringLiteral("=^aSprawdzić"))) << record(QStringLiteral("U2")).out.toStdString();
    EXPECT_FALSE(record(QStringLiteral("U3")).out.contains(QStringLiteral("Sprawdzić")));
}

TEST_F(GlobalTool, RefusalsGoToTheErrorOutput)
{
    const struct {
        QString user;
        QStringList scope;
        int status;
        QString error; // the start of the error output
    } cases[] = {
        {QStringLiteral("katalog"), {QStringLiteral("--records"), QStringLiteral("U1")}, 1,
         QStringLiteral("Operacja dostępna jedynie dla administratora")},
        {QStringLiteral("admin"), {QStringLiteral("--records"), QStringLiteral("U1|U2")}, 1,
         QStringLiteral("„U1|U2” nie jest numerem rekordu tego katalogu")},
        {QStringLiteral("admin"), {QStringLiteral("--collection"), QStringLiteral("999")}, 1, QString()},
        {QStringLiteral("admin"), {}, 2, QStringLiteral("global: podaj --collection N albo --records")},
        {QStringLiteral("admin"), {QStringLiteral("--collection"), QStringLiteral("x")}, 2, QStringLiteral("global: --collection")},
    };
    for (const auto &c : cases) {
        const ToolRun run = global(c.user, c.scope);
        EXPECT_EQ(run.status, c.status) << c.scope.join(u' ').toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(c.error)) << run.err.toStdString();
        // Every refusal writes something to the error output and nothing to standard output.
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // None of the refused runs changed U1.
    EXPECT_FALSE(record(QStringLiteral("U1")).out.contains(QStringLiteral("Sprawdzić")));
}
