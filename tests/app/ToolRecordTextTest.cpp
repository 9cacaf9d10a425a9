// Record files of katalog-tool: written and read back through the record model.
#include "app/tool/ToolRecordText.h"

#include <gtest/gtest.h>

namespace {

// A record as the server opens it: a read-only control field, a repeated name and a value holding
// a line break mark.
my_record openedRecord()
{
    // Each variable ends with CR; "*" before the name marks it read-only, and the two 500 lines
    // make one repeated name.
    return my_record::parse_transfer_text(QStringLiteral("*001Z.1.1.1.1=12345\r"
                                                         "245Z.1.1.1.1=^aTytuł\r"
                                                         "500Z.1.1.1.1=pierwsza\x1b/druga\r"
                                                         "500Z.1.1.1.1=powtórzona\r"));
}

QString written(const my_record &record)
{
    QString text;
    QTextStream out(&text);
    ToolRecordText::write(record, out);
    return text;
}

} // namespace

TEST(ToolRecordText, WritesOneLineAVariableWithMarksAndRepeatedNames)
{
    // One line per variable, ended by "\n" instead of CR, with the "*" and the "\x1b/" mark kept
    // and a repeated name written once per value.
    EXPECT_EQ(written(openedRecord()), QStringLiteral("*001Z.1.1.1.1=12345\n"
                                                      "245Z.1.1.1.1=^aTytuł\n"
                                                      "500Z.1.1.1.1=pierwsza\x1b/druga\n"
                                                      "500Z.1.1.1.1=powtórzona\n"));
}

TEST(ToolRecordText, AppliesTheLinesOfAFile)
{
    // An empty problem means applyChanges must succeed and changes_text must equal changes; an
    // empty changes means nothing is sent.
    struct Case {
        const char *what;
        QString file;
        QString changes;  // what a save would send
        QString problem;  // or the message that stops it
    };
    const Case cases[] = {
        {"a written record goes back unchanged, in any line ends", written(openedRecord()).replace(u'\n', QStringLiteral("\r\n")), {}, {}},
        {"a changed value", QStringLiteral("*001Z.1.1.1.1=12345\n245Z.1.1.1.1=^aNowy\n"), QStringLiteral("245Z.1.1.1.1=^aNowy\r"), {}},
        {"CR alone ends a line too", QStringLiteral("245Z.1.1.1.1=^aNowy\r650Z.1.1.1.1=^aHasło"),
         QStringLiteral("245Z.1.1.1.1=^aNowy\r650Z.1.1.1.1=^aHasło\r"), {}},
        {"a name's first line is its first variable", QStringLiteral("500Z.1.1.1.1=inna\n"), QStringLiteral("500Z.1.1.1.1=inna\r"), {}},
        {"a repeated name's lines go to its variables in order",
         QStringLiteral("500Z.1.1.1.1=pierwsza\x1b/druga\n500Z.1.1.1.1=zmieniona\n500Z.1.1.1.1=trzecia\n"),
         QStringLiteral("500Z.1.1.1.1=zmieniona\r500Z.1.1.1.1=trzecia\r"), {}},
        {"an empty new line of a name makes nothing, and the next one is still new",
         QStringLiteral("650Z.1.1.1.1=\n650Z.1.1.1.1=^aHasło\n"), QStringLiteral("650Z.1.1.1.1=^aHasło\r"), {}},
        {"a line break in a value is the record's mark", QStringLiteral("245Z.1.1.1.1=a\x1b/b\n"), QStringLiteral("245Z.1.1.1.1=a\x1b/b\r"), {}},
        {"the read-only mark of a new variable is not the user's to give", QStringLiteral("*650Z.1.1.1.1=^aHasło\n"),
         QStringLiteral("650Z.1.1.1.1=^aHasło\r"), {}},
        {"an emptied value is a change", QStringLiteral("245Z.1.1.1.1=\n"), QStringLiteral("245Z.1.1.1.1=\r"), {}},
        {"a read-only value may not change", QStringLiteral("001Z.1.1.1.1=999\n"), {}, QStringLiteral("Zmienna 001Z.1.1.1.1 jest tylko do odczytu")},
        {"a line that names no variable", QStringLiteral("245Z.1.1.1.1=x\n\nbez znaku równości\n"), {}, QStringLiteral("Błędny wiersz 3: bez znaku równości")},
        {"a line without a name", QStringLiteral("=wartość\n"), {}, QStringLiteral("Błędny wiersz 1: =wartość")},
    };
    // SCOPED_TRACE tags any failure with the case's description. The record is opened afresh for
    // each case, so changes never carry over between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        my_record record = openedRecord();
        // applyChanges returns the message that stops the change, or an empty string on success.
        EXPECT_EQ(ToolRecordText::applyChanges(c.file, record), c.problem);
        if (c.problem.isEmpty()) {
            // What would be sent is checked only when the file was accepted.
            EXPECT_EQ(record.changes_text(), c.changes);
        }
    }
}
