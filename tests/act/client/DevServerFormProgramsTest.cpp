// The development server's form programs, as the edit window gets them: each compiles without a
// message, and every section runs without one over every demo record of its kind, for every
// variable its pattern matches.
#include "act/ActCompiler.h"
#include "act/ActInterpreter.h"
#include "act/ActPatterns.h"
#include "act/client/ClientActCatalogue.h"
#include "records/model/my_record.h"
#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// The names a section is run for: every variable of the record its pattern matches, and the
// pattern itself for sections named after no variable (a preview, a help page).
QStringList namesFor(const Act::Section &section, const my_record &record)
{
    QStringList names;
    for (const auto &field : record.fields())
        if (ActPatterns::matchEventPattern(field->name(), section.pattern) && !names.contains(field->name()))
            names << field->name();
    QString plain = section.pattern;
    plain.remove(u'&').remove(u'*').remove(u'?');
    if (names.isEmpty())
        names << plain;
    return names;
}

} // namespace

TEST(DevServerFormPrograms, CompileAndRunOverEveryDemoRecord)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR));
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
    TVeskClient &client = *catalogue.client();
    ClientActCatalogue act(catalogue);

    QMap<QString, Act::Sections> programs;
    for (const QString &kind : {QStringLiteral("U"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("C")}) {
        TAnswer answer;
        client.GetAct(kind, answer);
        ASSERT_EQ(answer.line(1), QString()) << kind.toStdString();
        QStringList messages;
        programs[kind] = Act::compileEventLines(Act::splitScriptLines(answer.line(2)), QStringLiteral("ACT-") + kind + QStringLiteral(".TMP"),
                                                [&](const QString &m) { messages << m; });
        EXPECT_TRUE(messages.isEmpty()) << kind.toStdString() << ":\n" << messages.join(u'\n').toStdString();
        for (const Act::Section &section : programs[kind])
            EXPECT_TRUE(section.program) << kind.toStdString() << " [" << section.pattern.toStdString() << "]";
    }

    int runs = 0;
    for (int number = 1; number <= 117; ++number) {
        TAnswer answer;
        client.OpenRecord(QString::number(number), answer);
        ASSERT_EQ(answer.line(1), QString()) << number;
        my_record record = my_record::parse_transfer_text(answer.line(2));
        TAnswer left;
        client.LeaveRecord(QString::number(number), left);
        const QString key = catalogue.numbers().numberToKey(number);
        const Act::Sections &sections = programs[key.left(1)];
        for (const Act::Section &section : sections) {
            for (const QString &name : namesFor(section, record)) {
                QStringList messages;
                Act::runEventSections({section}, section.event, name, key, record, &act, {},
                                      [&](const QString &m) { messages << m; });
                ++runs;
                EXPECT_TRUE(messages.isEmpty()) << key.toStdString() << " " << name.toStdString() << " [" << section.pattern.toStdString()
                                                << "]: " << messages.join(u'\n').toStdString();
            }
        }
    }
    EXPECT_GT(runs, 117);
}
