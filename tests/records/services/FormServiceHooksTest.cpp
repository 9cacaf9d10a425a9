// The hosts of form programs hand EXTERNAL to the services they are given; the edit window without
// a login is no editing object; fonts pass between the dialog and the programs' text form.
#include "act/ActCompiler.h"
#include "records/gui/FormProgramsHost.h"
#include "records/gui/FormServiceWindows.h"
#include "records/gui/ParameterProgramsHost.h"
#include "records/gui/TOknoEdycji.h"
#include "records/model/my_record.h"

#include <gtest/gtest.h>

namespace {

// Compiles script text into event sections and collects every compiler message. Any message fails
// the test without stopping it, and the sections are returned either way.
Act::Sections compiled(const char *text)
{
    QStringList messages;
    Act::Sections sections = Act::compileEventLines(Act::splitScriptLines(QString::fromUtf8(text)), QStringLiteral("ACT"),
                                                    [&](const QString &m) { messages << m; });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    return sections;
}

// One SHOW program for field 245Z.1.1.1.1 that prints two EXTERNAL replies: the scale request and
// a yes/no question. Each host therefore returns two prints, in that order.
const char *const kShow = "[SHOW 245Z.1.1.1.1]\n"
                          "BEGIN\n"
                          "  PRINT(EXTERNAL('=S'))\n"
                          "  PRINT(EXTERNAL('DQ|Dalej?'))\n"
                          "END\n";

} // namespace

TEST(FormServiceHooks, EditAndParameterProgramsReachTheServices)
{
    QStringList asked;
    // Stands in for the services. It notes each request and answers "1,240" to "=S" and "N" to
    // anything else.
    const auto services = [&asked](const QString &request) {
        asked << request;
        return request == QStringLiteral("=S") ? QStringLiteral("1,240") : QStringLiteral("N");
    };
    my_record record = my_record::parse_transfer_text(QStringLiteral("245Z.1.1.1.1=\r"));

    FormProgramsHost edit(compiled(kShow), QStringLiteral("B1"));
    // Before `external` is set, the host's EXTERNAL calls reach no service and each print is
    // empty.
    EXPECT_EQ(edit.editorEvent(EditorHost::Event::Built, record, QStringLiteral("245Z.1.1.1.1")),
              QStringList({"", ""}));
    // The services are assigned after construction, so the next event must use the hook set here.
    edit.external = services;
    EXPECT_EQ(edit.editorEvent(EditorHost::Event::Built, record, QStringLiteral("245Z.1.1.1.1")),
              QStringList({"1,240", "N"}));

    // The parameter host is built without a record number but hands EXTERNAL on in the same way.
    ParameterProgramsHost parameters(compiled(kShow));
    parameters.external = services;
    EXPECT_EQ(parameters.editorEvent(EditorHost::Event::Built, record, QStringLiteral("245Z.1.1.1.1")),
              QStringList({"1,240", "N"}));
    // Four requests, not six: the first edit event asked nothing, so only the second edit event
    // and the parameter event reached the lambda, each in program order.
    EXPECT_EQ(asked, QStringList({"=S", "DQ|Dalej?", "=S", "DQ|Dalej?"}));
}

TEST(FormServiceHooks, EditWindowWithoutALoginIsNoEditingObject)
{
    TOknoEdycji window;
    // The window is default-built and never logged in, so the editing object is not ready and
    // every value it gives is empty.
    EditWindowEditing editing(window);
    EXPECT_FALSE(editing.ready());
    EXPECT_EQ(editing.caret(), QString());
    EXPECT_TRUE(editing.openedNumbers().isEmpty());
    EXPECT_TRUE(editing.savedNumbers().isEmpty());
}

TEST(FormServiceHooks, FontsInTheProgramsForm)
{
    const QFont font = FormServiceWindows::fontOf(QStringLiteral("Arial/238/10/BI"));
    EXPECT_EQ(font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(FormServiceWindows::textOf(font, QStringLiteral("238")), QStringLiteral("Arial/238/10/BI"));
    // A negative size is written back as 14. An empty style part means a plain font.
    const QFont plain = FormServiceWindows::fontOf(QStringLiteral("Courier New/0/-14/"));
    EXPECT_EQ(FormServiceWindows::textOf(plain, QStringLiteral("0")), QStringLiteral("Courier New/0/14/"));
}

TEST(FormServiceHooks, ProgramsFiltersInTheFileDialogsForm)
{
    // Each case pairs a program's filter with the dialog form. A bar separates description from
    // patterns, ";" or "," separate patterns, and several pairs are joined with ";;". A bare
    // pattern passes through unchanged.
    const struct {
        const char *given;
        const char *dialog;
    } cases[] = {
        {"*.txt", "*.txt"},
        {"Pliki tekstowe|*.txt", "Pliki tekstowe (*.txt)"},
        {"Obrazy|*.jpg;*.png|Wszystkie pliki|*.*", "Obrazy (*.jpg *.png);;Wszystkie pliki (*.*)"},
        {"Pliki JPEG|*.jpg,*.jpeg,*.jpe", "Pliki JPEG (*.jpg *.jpeg *.jpe)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormServiceWindows::dialogFilter(QString::fromUtf8(c.given)), QString::fromUtf8(c.dialog)) << c.given;
}
