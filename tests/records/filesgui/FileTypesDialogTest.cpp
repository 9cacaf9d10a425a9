// "Modyfikuj skojarzenia plików": the file-type table in the parameter window, a program chosen
// with a program field's button, and the table rebuilt from what the window returns.
#include "records/filesgui/FileTypesDialog.h"

#include "records/files/FileTypes.h"
#include "records/gui/TOknoParametrow.h"
#include "records/model/my_record.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// FileTypesDialog::edit gets two callbacks. The first is a program chooser, called with the row's
// current program and returning the new one. The second works the parameter window as a user
// would. The table is then checked after edit has rebuilt it from the window's record.
TEST(FileTypesDialogTest, AProgramButtonChoosesTheProgramAndHalfEmptyRowsAreDropped)
{
    FileTypes table;
    table.setEntries({{QStringLiteral("*.pdf"), QStringLiteral("/usr/bin/stary")},
                      {QStringLiteral("*.doc"), QStringLiteral("/usr/bin/edytor")},
                      {QStringLiteral("*.odt"), QStringLiteral("/usr/bin/biuro")}});
    // These are filled inside the callbacks and checked only after edit returns.
    QStringList asked;
    QString caption;
    QStringList shownPrograms;
    const bool changed = FileTypesDialog::edit(
        table, nullptr,
        [&asked](const QString &current) {
            // Recording the argument shows the chooser is given the row's current program,
            // "/usr/bin/stary".
            asked << current;
            return QStringLiteral("/usr/bin/nowy");
        },
        [&](TOknoParametrow &window) {
            caption = window.windowTitle();
            const QList<QToolButton *> buttons = window.formPanel()->findChildren<QToolButton *>();
            ASSERT_FALSE(buttons.isEmpty());
            // The first tool button belongs to the "*.pdf" row, so its program field should now
            // show the chooser's answer.
            buttons.front()->click(); // the first row's program
            // Collecting the field texts shows the chosen program reached the visible field, not
            // only the record.
            for (QLineEdit *edit : window.formPanel()->findChildren<QLineEdit *>())
                if (edit->text().startsWith(QLatin1String("/usr/bin/")))
                    shownPrograms << edit->text();
            // Clearing R.2, here the second row's pattern, must drop the "*.doc" row even though
            // its program is still filled in.
            window.record()->set_value(QStringLiteral("R.2"), QString()); // a row without a pattern
            // A pattern in R.4 with no program forms a fourth row that must also be dropped, so
            // only rows with both halves survive.
            window.record()->set_value(QStringLiteral("R.4"), QStringLiteral("*.png")); // without a program
            EXPECT_EQ(window.executeButton()->text(), QStringLiteral("Wykonaj"));
            // With KATALOG_SHOTS_DIR set, a picture of the window is saved there before execution;
            // otherwise nothing is written.
            if (const QString shots = qEnvironmentVariable("KATALOG_SHOTS_DIR"); !shots.isEmpty()) {
                QDir().mkpath(shots);
                window.grab().save(QDir(shots).filePath(QStringLiteral("file-types-dialog.png")));
            }
            // Pressing execute is what lets edit report a change; the next test closes with reject
            // and gets false.
            window.executeButton()->click();
        });
    EXPECT_EQ(caption, QStringLiteral("Modyfikuj skojarzenia plików"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("/usr/bin/stary")});
    EXPECT_TRUE(shownPrograms.contains(QStringLiteral("/usr/bin/nowy")));
    ASSERT_TRUE(changed);
    // The first row gets the chosen program and the third is unchanged, both in their original
    // order.
    const std::vector<FileTypes::Entry> expected = {{QStringLiteral("*.pdf"), QStringLiteral("/usr/bin/nowy")},
                                                    {QStringLiteral("*.odt"), QStringLiteral("/usr/bin/biuro")}};
    EXPECT_EQ(table.entries(), expected);
}

// An empty chooser is passed because no program button is pressed. Rejecting returns false and
// leaves the single entry.
TEST(FileTypesDialogTest, ClosedWithoutExecutingLeavesTheTable)
{
    FileTypes table;
    table.setEntries({{QStringLiteral("*.pdf"), QStringLiteral("/usr/bin/stary")}});
    const bool changed = FileTypesDialog::edit(table, nullptr, {}, [](TOknoParametrow &window) { window.reject(); });
    EXPECT_FALSE(changed);
    EXPECT_EQ(table.entries().size(), 1u);
}

} // namespace
