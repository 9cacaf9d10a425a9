// The lines of form programs, read as the edit window reads them: a name refreshes its editor,
// "|" and a name raises HELP for it (a chain that never ends is cut), a message with a field spec
// adds that error.
#include "act/ActCompiler.h"
#include "records/form/FormDescription.h"
#include "records/gui/EditorBuilder.h"
#include "records/gui/FieldEditors.h"
#include "records/gui/FormProgramsHost.h"
#include "records/model/my_record.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

const char *const kPrograms = "[EXIT 245Z.1.1.1.1]\n"
                              "BEGIN\n"
                              "  GRUPA('245Z')\n"
                              "  POZYCJA = '.1.1.1.1'\n"
                              "  IF POLE = ''\n"
                              "    PRINT('Brak tytułu|245Z.1.1.1.1')\n"
                              "  ENDIF\n"
                              "  BACK\n"
                              "END\n"
                              "[CHANGE 100Z.1.1.1.1]\n"
                              "BEGIN\n"
                              "  GRUPA('245Z')\n"
                              "  POZYCJA = '.1.1.1.1'\n"
                              "  POLE = '^aZ autorem'\n"
                              "  BACK\n"
                              "  PRINT('245Z.1.1.1.1')\n"
                              "  PRINT('|PETLA')\n"
                              "END\n"
                              "[HELP PETLA]\n"
                              "BEGIN\n"
                              "  PRINT('|PETLA')\n"
                              "END\n";

} // namespace

TEST(FormProgramsHost, ReadsTheLinesAsTheEditWindowDoes)
{
    const ParsedForm form = FormDescription::parseText(QStringLiteral("BEGIN\n  FIELD '245Z.1.1.1.1' ON 5, 5, 200\n"
                                                                      "  FIELD '100Z.1.1.1.1' ON 5, 30, 200\nEND\n"));
    my_record record = my_record::parse_transfer_text(QStringLiteral("245Z.1.1.1.1=\r100Z.1.1.1.1=\r"));
    QStringList messages;
    FormProgramsHost host(Act::compileEventLines(Act::splitScriptLines(QString::fromUtf8(kPrograms)), QStringLiteral("ACT"),
                                                 [&](const QString &m) { messages << m; }),
                          QStringLiteral("U1"));
    host.onMessage = [&](const QString &m) { messages << m; };
    int errorReports = 0;
    host.onErrors = [&](const my_record &) { ++errorReports; };
    QWidget window;
    const auto root = EditorBuilder::buildRoot(*form.root, &window, record, host);
    host.setRoot(root.get());
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // Leaving the empty title: the program ties its error to the field.
    host.editorEvent(EditorHost::Event::Left, record, QStringLiteral("245Z.1.1.1.1"));
    ASSERT_EQ(record.errors().size(), 1u);
    EXPECT_EQ(record.errors()[0].message, QStringLiteral("Brak tytułu"));
    EXPECT_EQ(record.errors()[0].field_spec, QStringLiteral("245Z.1.1.1.1"));
    EXPECT_EQ(errorReports, 1);

    // A change elsewhere sets the title and names it: its editor shows it; its HELP line raises
    // HELP that raises itself again, a chain cut with a message.
    host.editorEvent(EditorHost::Event::Changed, record, QStringLiteral("100Z.1.1.1.1"));
    const auto *title = dynamic_cast<ed_lineedit *>(root->children()[0].get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->edit()->text(), QStringLiteral("^aZ autorem"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Zbyt wiele zagnieżdżonych zdarzeń HELP"))) << messages[0].toStdString();

    host.editorEvent(EditorHost::Event::Entered, record, QStringLiteral("100Z.1.1.1.1"));
    EXPECT_EQ(host.focusedVariable(), QStringLiteral("100Z.1.1.1.1"));
}
