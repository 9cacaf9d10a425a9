// Every demo record of the development server drawn by katalog-viewer --form in its kind's form,
// with the kind's form programs, as an administrator tries a form: showing a record changes
// nothing, so the changes the viewer prints when it closes are none. The kinds and their files
// are one table; the records are whatever the server holds.
#include "app/tool/ToolRecordText.h"
#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "records/model/my_record.h"
#include "session/catalogue/vesk_files.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace {

// The record kinds with a form, and the files the server serves for each.
struct KindFiles {
    QChar kind;
    const char *form;
    const char *programs;
};
const KindFiles kKinds[] = {
    {u'U', "EPR-U.txt", "ACT-U.txt"}, {u'N', "EPR-N.txt", "ACT-N.txt"}, {u'S', "EPR-S.txt", "ACT-S.txt"},
    {u'A', "EPR-A.txt", "ACT-A.txt"}, {u'C', "EPR-C.txt", "ACT-C.txt"},
};
// The catalogue's 117 MARC records and the 8 records of its multi-volume work.
constexpr int kDemoRecords = 125;

QString formFile(const char *name)
{
    return QDir(QStringLiteral(KATALOG_SOURCE_DIR)).filePath(QStringLiteral("devserver/forms/") + QString::fromUtf8(name));
}

struct Drawn {
    QString key;
    QString recordFile;
    std::unique_ptr<QProcess> viewer;
};

} // namespace

TEST(ViewerDemoRecords, EveryRecordDrawnInItsFormIsLeftUnchanged)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR));
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
    TVeskClient &client = *catalogue.client();
    QTemporaryDir folder;

    // Each record as katalog-tool record writes it. The numbers have gaps (the multi-volume work
    // stands at 901 to 908): every number up to 999 is tried.
    std::deque<Drawn> waiting;
    for (int number = 1; number < 1000; ++number) {
        TAnswer answer;
        client.OpenRecord(QString::number(number), answer);
        if (!answer.line(1).isEmpty())
            continue;
        const my_record record = my_record::parse_transfer_text(answer.line(2));
        TAnswer left;
        client.LeaveRecord(QString::number(number), left);
        Drawn drawn;
        drawn.key = demoRecordKey(client, number);
        ASSERT_FALSE(drawn.key.isEmpty()) << number;
        drawn.recordFile = folder.filePath(drawn.key + QStringLiteral(".txt"));
        QFile file(drawn.recordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream out(&file);
        out.setEncoding(QStringConverter::Utf8);
        ToolRecordText::write(record, out);
        waiting.push_back(std::move(drawn));
    }
    ASSERT_EQ(int(waiting.size()), kDemoRecords);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto start = [&](Drawn &drawn) {
        const KindFiles *kind = nullptr;
        for (const KindFiles &each : kKinds)
            if (each.kind == drawn.key.front())
                kind = &each;
        if (!kind)
            return false;
        drawn.viewer = std::make_unique<QProcess>();
        drawn.viewer->setProcessEnvironment(environment);
        drawn.viewer->start(QStringLiteral(KATALOG_VIEWER_PATH),
                            {QStringLiteral("--form"), formFile(kind->form), QStringLiteral("--record"), drawn.recordFile,
                             QStringLiteral("--act"), formFile(kind->programs), QStringLiteral("--kind"), drawn.key,
                             QStringLiteral("--screenshot"), folder.filePath(drawn.key + QStringLiteral(".png"))});
        return true;
    };
    // Two viewers at a time.
    std::deque<Drawn> running;
    int drawnCount = 0;
    while (!waiting.empty() || !running.empty()) {
        while (running.size() < 2 && !waiting.empty()) {
            Drawn next = std::move(waiting.front());
            waiting.pop_front();
            ASSERT_TRUE(start(next)) << "no form for " << next.key.toStdString();
            running.push_back(std::move(next));
        }
        Drawn done = std::move(running.front());
        running.pop_front();
        ASSERT_TRUE(done.viewer->waitForFinished(30000)) << done.key.toStdString();
        ++drawnCount;
        const QString changes = QString::fromUtf8(done.viewer->readAllStandardOutput());
        const QString messages = QString::fromUtf8(done.viewer->readAllStandardError());
        EXPECT_EQ(done.viewer->exitCode(), 0) << done.key.toStdString() << ": " << messages.toStdString();
        EXPECT_EQ(changes, QString()) << done.key.toStdString() << " changed without a keystroke:\n" << changes.toStdString();
    }
    EXPECT_EQ(drawnCount, kDemoRecords);
}
