// Every form of the development server, built over every demo record of its kind with the kind's
// form programs answering the events, as a cataloguer would open them: no message from the form
// description, the programs or the editors, and no change to the record. Pictures of the first
// record of each kind go to $KATALOG_SHOTS_DIR when it is set.
#include "act/ActCompiler.h"
#include "act/client/ClientActCatalogue.h"
#include "records/form/FormDescription.h"
#include "records/gui/EditorBuilder.h"
#include "records/gui/FormProgramsHost.h"
#include "records/model/my_record.h"
#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <map>

TEST(DevServerForms, EveryFormShowsEveryDemoRecordOfItsKind)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR));
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
    TVeskClient &client = *catalogue.client();
    ClientActCatalogue act(catalogue);

    struct Kind {
        ParsedForm form;
        Act::Sections programs;
        bool pictured = false;
    };
    std::map<QString, Kind> kinds;
    for (const QString &code : {QStringLiteral("U"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("C")}) {
        TAnswer form;
        client.GetEpr(code, form);
        ASSERT_EQ(form.line(1), QString()) << code.toStdString();
        Kind &kind = kinds[code];
        kind.form = FormDescription::parseText(form.line(2));
        ASSERT_TRUE(kind.form.root) << code.toStdString();
        EXPECT_TRUE(kind.form.messages.empty()) << code.toStdString() << ": "
                                                << FormDescription::renderMessages(kind.form.messages).toStdString();
        TAnswer programs;
        client.GetAct(code, programs);
        kind.programs = Act::compileEventLines(Act::splitScriptLines(programs.line(2)), QStringLiteral("ACT-") + code,
                                               [](const QString &) {});
    }

    const QString shots = qEnvironmentVariable("KATALOG_SHOTS_DIR");
    int built = 0;
    for (int number = 1; number <= 117; ++number) {
        TAnswer answer;
        client.OpenRecord(QString::number(number), answer);
        ASSERT_EQ(answer.line(1), QString()) << number;
        my_record record = my_record::parse_transfer_text(answer.line(2));
        TAnswer left;
        client.LeaveRecord(QString::number(number), left);
        // The server's own key: its numbers are not the client's numbers of keys.
        const QString key = demoRecordKey(client, number);
        ASSERT_FALSE(key.isEmpty()) << number;
        Kind &kind = kinds[key.left(1)];

        QStringList messages;
        FormProgramsHost host(kind.programs, key, &act);
        host.onMessage = [&](const QString &message) { messages << message; };
        QScrollArea area;
        auto *page = new QWidget;
        page->resize(560, 469);
        area.setWidget(page);
        area.resize(580, 489);
        const auto root = EditorBuilder::buildRoot(*kind.form.root, page, record, host);
        host.setRoot(root.get());
        area.show();
        root->focusFirst();
        QApplication::processEvents();
        ++built;
        EXPECT_TRUE(messages.isEmpty()) << key.toStdString() << ": " << messages.join(u'\n').toStdString();
        // Shown, the record is as the server sent it.
        EXPECT_FALSE(record.is_modified()) << key.toStdString();
        EXPECT_FALSE(root->children().empty()) << key.toStdString();
        if (!shots.isEmpty() && !kind.pictured) {
            kind.pictured = true;
            QDir().mkpath(shots);
            area.grab().save(QDir(shots).filePath(QStringLiteral("form-%1.png").arg(key.left(1))));
        }
    }
    EXPECT_EQ(built, 117);
}
