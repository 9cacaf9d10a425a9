// The file-type table: the configuration's "PLIKI", the rule that opens a file, the editing
// dialog's form and values; and the scanning window's settings.
#include "records/files/FileTypes.h"
#include "records/files/ScanSettings.h"

#include "records/form/FormItems.h"
#include "session/TMultiIniFile.h"

#include "support/MessageCapture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileTypesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The first callback starts a program with arguments in a folder, and the second hands a
        // file to the desktop. The fakes log "program|arguments|folder" and the file, and the
        // start result follows startSucceeds.
        FileTypes::setLauncher({[this](const QString &program, const QStringList &arguments, const QString &folder) {
                                    started << program + u'|' + arguments.join(u'|') + u'|' + folder;
                                    return startSucceeds;
                                },
                                [this](const QString &file) {
                                    desktop << file;
                                    return true;
                                }});
    }
    // The launcher is shared by every table, so each test restores the default.
    void TearDown() override { FileTypes::setLauncher({}); }

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QString document(const QString &name)
    {
        // The PDF header makes the content check treat the file as a document, not a program.
        writeFile(path(name), "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n");
        return path(name);
    }

    QTemporaryDir dir;
    MessageCapture messages;
    QStringList started;
    QStringList desktop;
    bool startSucceeds = true;
};

TEST_F(FileTypesTest, LoadsEveryKeyWithMacrosAndReportsAMissingProgramOnceKeepingIt)
{
    writeFile(path(QStringLiteral("viewer")), "");
    // PROGRAMY expands to %INI%, which is the configuration's folder with a trailing separator, as
    // the expected path(viewer) shows. The missing /nie/ma/edytora is reported once, and its entry
    // is still kept.
    writeFile(path(QStringLiteral("katalog.ini")),
              "[GLOBAL]\nPROGRAMY=%INI%\n[PLIKI]\n*.pdf=%PROGRAMY%viewer\n*.docx=/nie/ma/edytora\n");
    const TMultiIniFile configuration(path(QStringLiteral("katalog.ini")));
    FileTypes table;
    table.load(configuration);
    const std::vector<FileTypes::Entry> expected = {{QStringLiteral("*.pdf"), path(QStringLiteral("viewer"))},
                                                    {QStringLiteral("*.docx"), QStringLiteral("/nie/ma/edytora")}};
    EXPECT_EQ(table.entries(), expected);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Brak programu /nie/ma/edytora")});
}

TEST_F(FileTypesTest, SaveErasesTheSectionAndWritesOneKeyPerEntry)
{
    // Saving drops the old "*.old" key, writes the entries in table order and leaves [INNE]
    // untouched.
    writeFile(path(QStringLiteral("katalog.ini")), "[PLIKI]\n*.old=/usr/bin/old\n[INNE]\na=1\n");
    {
        TMultiIniFile configuration(path(QStringLiteral("katalog.ini")));
        FileTypes table;
        table.setEntries({{QStringLiteral("*.pdf"), QStringLiteral("/usr/bin/pdf")}, {QStringLiteral("*.odt"), QStringLiteral("/usr/bin/odt")}});
        table.save(configuration);
        // updateFile writes to disk; the block ends the object before the file is read again.
        ASSERT_TRUE(configuration.updateFile());
    }
    const TMultiIniFile again(path(QStringLiteral("katalog.ini")));
    const QList<TIniEntry> expected = {{QStringLiteral("*.pdf"), QStringLiteral("/usr/bin/pdf")},
                                       {QStringLiteral("*.odt"), QStringLiteral("/usr/bin/odt")}};
    EXPECT_EQ(again.readSectionValues(QStringLiteral("PLIKI")), expected);
    EXPECT_EQ(again.readString(QStringLiteral("INNE"), QStringLiteral("a")), QStringLiteral("1"));
}

TEST_F(FileTypesTest, TheFirstMatchingEntryStartsItsProgramInItsFolderWithTheFile)
{
    FileTypes table;
    // Entries are tried in order, so "*tmp.pdf" wins over the later "*.pdf". The program gets the
    // file as its argument and runs in its own folder, /opt/b.
    table.setEntries({{QStringLiteral("*.doc"), QStringLiteral("/opt/a/doc")},
                      {QStringLiteral("*tmp.pdf"), QStringLiteral("/opt/b/first")},
                      {QStringLiteral("*.pdf"), QStringLiteral("/opt/c/second")}});
    const QString file = document(QStringLiteral("tmp.pdf"));
    EXPECT_TRUE(table.openFile(file));
    EXPECT_EQ(started, QStringList{QStringLiteral("/opt/b/first|") + file + QStringLiteral("|/opt/b")});
    EXPECT_TRUE(desktop.isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(FileTypesTest, PatternsAreCaseSensitiveAndWithoutAMatchTheDesktopOpensTheFile)
{
    FileTypes table;
    // "*.PDF" does not match "tmp.pdf", so with no match the desktop opens the file.
    table.setEntries({{QStringLiteral("*.PDF"), QStringLiteral("/opt/pdf")}});
    const QString file = document(QStringLiteral("tmp.pdf"));
    EXPECT_TRUE(table.openFile(file));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(desktop, QStringList{file});
}

// Only a desktop that did not open the file is a failure, and the message says where the file is.
TEST_F(FileTypesTest, ADesktopThatCannotOpenTheFileSaysWhereItWasSaved)
{
    // No entries are set, so the null start callback is never reached.
    FileTypes::setLauncher({nullptr, [](const QString &) { return false; }});
    FileTypes table;
    const QString file = document(QStringLiteral("egzemplarzeraport.csv"));
    EXPECT_FALSE(table.openFile(file));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Nie można otworzyć pliku egzemplarzeraport.csv.\nPlik zapisano w folderze ")
                                            + QFileInfo(file).absolutePath()});
}

TEST_F(FileTypesTest, AStartFailureIsReported)
{
    // The start failure message names the program in quotes.
    startSucceeds = false;
    FileTypes table;
    table.setEntries({{QStringLiteral("*.pdf"), QStringLiteral("/opt/pdf")}});
    EXPECT_FALSE(table.openFile(document(QStringLiteral("tmp.pdf"))));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Błąd uruchomienia programu \"/opt/pdf\"")});
}

TEST_F(FileTypesTest, ProgramsAndScriptsAreNeverOpenedNotEvenThroughAnEntry)
{
    FileTypes table;
    // Even a "*" entry does not help: tmp.pdf holds shell content and is refused like tmp.sh, so
    // the check goes by content. One message is produced per file.
    table.setEntries({{QStringLiteral("*"), QStringLiteral("/opt/any")}});
    writeFile(path(QStringLiteral("tmp.sh")), "#!/bin/sh\ntouch /tmp/pwned\n");
    writeFile(path(QStringLiteral("tmp.pdf")), "#!/bin/sh\ntouch /tmp/pwned\n");
    EXPECT_FALSE(table.openFile(path(QStringLiteral("tmp.sh"))));
    EXPECT_FALSE(table.openFile(path(QStringLiteral("tmp.pdf"))));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(desktop.isEmpty());
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.texts()[0], QStringLiteral("Plik ") + path(QStringLiteral("tmp.sh")) + QStringLiteral(" jest programem lub skryptem i nie zostanie otwarty."));
}

TEST_F(FileTypesTest, TheSharedTableIsWhatOpenUses)
{
    // shared is the table the static open uses. It is emptied at the end so later tests start with
    // no entries.
    FileTypes::shared().setEntries({{QStringLiteral("*.pdf"), QStringLiteral("/opt/shared/pdf")}});
    const QString file = document(QStringLiteral("x.pdf"));
    EXPECT_TRUE(FileTypes::open(file));
    EXPECT_EQ(started, QStringList{QStringLiteral("/opt/shared/pdf|") + file + QStringLiteral("|/opt/shared")});
    FileTypes::shared().setEntries({});
}

TEST(FileTypesProgram, ARealProgramGetsTheFileAsItsOneArgumentInItsOwnFolder)
{
    // Started directly: a name with blanks and quotes stays one argument, no shell reads it.
    QTemporaryDir dir;
    const QString program = QDir(dir.path()).filePath(QStringLiteral("bin/viewer"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    // The script writes its folder, its argument count and its first argument to out.tmp, then
    // moves it to out, so the poll below never reads a half-written file.
    writeFile(program, "#!/bin/sh\n{ pwd; echo \"$#\"; echo \"$1\"; } > \"$(dirname \"$0\")/../out.tmp\"\n"
                       "mv \"$(dirname \"$0\")/../out.tmp\" \"$(dirname \"$0\")/../out\"\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A name with blanks, quotes and "$(c)" that must reach the program unchanged.
    const QString file = QDir(dir.path()).filePath(QStringLiteral("a \"b\" $(c).pdf"));
    writeFile(file, "%PDF-1.4\n");
    FileTypes table;
    table.setEntries({{QStringLiteral("*.pdf"), program}});
    MessageCapture messages;
    ASSERT_TRUE(table.openFile(file)) << messages.texts().join(u'\n').toStdString();
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out"));
    // The test polls every 20 ms for up to ten seconds, since the program may still be running
    // when openFile returns.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(out) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(out));
    // Expected: the program's bin folder, a count of 1, and the full file path.
    EXPECT_EQ(QString::fromUtf8(readFile(out)), QDir(dir.path()).filePath(QStringLiteral("bin")) + QStringLiteral("\n1\n") + file + u'\n');
}

TEST(FileTypesDialog, TheFormIsBuiltAsTheTableEditorNeedsIt)
{
    const std::unique_ptr<act_formular> form = FileTypes::dialogForm();
    QStringList shape;
    for (const my_formular *item : form->items()) {
        const FormPosition at = item->position();
        // Each line reads kind, variable, left,top and widthxheight, with -1 for a width or height
        // that is not set.
        shape << item->kindName() + u' ' + item->variable() + u' ' + QString::number(at.left) + u',' + QString::number(at.top)
                     + u' ' + QString::number(at.width.value_or(-1)) + u'x' + QString::number(at.height.value_or(-1));
    }
    const QStringList expected = {
        QStringLiteral("act_formular  0,0 -1x-1"),
        QStringLiteral("my_label  2,2 -1x-1"),
        QStringLiteral("my_label  104,2 -1x-1"),
        QStringLiteral("my_list  0,16 484x120"),
        QStringLiteral("my_lineedit R.* 2,1 100x-1"),
        QStringLiteral("my_KHW P.* 104,1 380x-1"),
    };
    EXPECT_EQ(shape, expected);
    // children leaves out the form itself, so index 2 is the list while items lists it fourth.
    auto *list = dynamic_cast<const my_list *>(form->children()[2].get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->placeholder, QStringLiteral("*"));
    EXPECT_EQ(list->rows.evaluate(), 5);
    EXPECT_EQ(static_cast<const my_label *>(form->children()[0].get())->text, QStringLiteral("Typ pliku:"));
    EXPECT_EQ(static_cast<const my_label *>(form->children()[1].get())->text, QStringLiteral("Skojarzony program:"));
}

TEST(FileTypesDialog, ValuesGoInNumberedAndComeBackWithoutHalfEmptyRows)
{
    FileTypes table;
    table.setEntries({{QStringLiteral("*.pdf"), QStringLiteral("/usr/bin/evince")}, {QStringLiteral("*.a|b"), QStringLiteral("/x")}});
    // Rows are numbered from 1, R.n holding the pattern and P.n the program. The bar in "*.a|b" is
    // written as the escape character followed by "1b".
    EXPECT_EQ(table.dialogValues(), QStringLiteral("R.1|*.pdf|P.1|/usr/bin/evince|R.2|*.a\x1b" "1b|P.2|/x|"));
    EXPECT_EQ(FileTypes::entriesFromValues(table.dialogValues()), table.entries());

    // Row 2 lost its program, row 3 its pattern, row 5 is beyond the last "R." name (4).
    const QString values = QStringLiteral("R.1|*.pdf|P.1|/bin/a|R.2|*.doc|P.2||R.3||P.3|/bin/c|R.4|*.odt|P.4|/bin/d|P.5|/bin/e|R.x|*.q|");
    const std::vector<FileTypes::Entry> expected = {{QStringLiteral("*.pdf"), QStringLiteral("/bin/a")},
                                                    {QStringLiteral("*.odt"), QStringLiteral("/bin/d")}};
    // Only rows with both a pattern and a program come back; "R.x" is not a numbered name.
    EXPECT_EQ(FileTypes::entriesFromValues(values), expected);
    EXPECT_TRUE(FileTypes::entriesFromValues(QStringLiteral("||")).empty());
    // Program fields are told by their "P." prefix.
    EXPECT_TRUE(FileTypes::isProgramField(QStringLiteral("P.12")));
    EXPECT_FALSE(FileTypes::isProgramField(QStringLiteral("R.12")));
}

TEST(ScanSettingsTest, DefaultsAndWhatIsWrittenReadsBack)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("katalog.ini"));
    {
        const TMultiIniFile empty(file);
        const ScanSettings defaults = ScanSettings::read(empty);
        // A selection colour of 255 reads as red 255 and green 0, so red is the low byte.
        EXPECT_EQ(defaults.selectionColour, 255);
        EXPECT_EQ(defaults.red(), 255);
        EXPECT_EQ(defaults.green(), 0);
        EXPECT_EQ(defaults.method, ScanSettings::Method::Direct);
        EXPECT_EQ(defaults.window.height, 300);
        EXPECT_EQ(defaults.window.width, 400);
        EXPECT_FALSE(defaults.window.top);
        EXPECT_FALSE(defaults.window.left);
        EXPECT_FALSE(defaults.window.maximised);
    }
    ScanSettings settings;
    // colourOf(0, 128, 255) puts blue in the high byte, green in the middle and red in the low
    // byte: 0xff8000.
    settings.selectionColour = ScanSettings::colourOf(0, 128, 255);
    settings.method = ScanSettings::Method::DriverProgram;
    // Read back below as height 500, width 700, top 20, left 30, maximised.
    settings.window = {500, 700, 20, 30, true};
    {
        TMultiIniFile configuration(file);
        settings.write(configuration);
        ASSERT_TRUE(configuration.updateFile());
    }
    const TMultiIniFile again(file);
    EXPECT_EQ(again.readInteger(QStringLiteral("SKANOWANIE"), QStringLiteral("kolor"), 0), 0xff8000);
    // DriverProgram is written as 1.
    EXPECT_EQ(again.readInteger(QStringLiteral("SKANOWANIE"), QStringLiteral("sposob"), 0), 1);
    const ScanSettings read = ScanSettings::read(again);
    EXPECT_EQ(read.selectionColour, settings.selectionColour);
    EXPECT_EQ(read.method, settings.method);
    EXPECT_EQ(read.window.height, 500);
    EXPECT_EQ(read.window.width, 700);
    EXPECT_EQ(read.window.top, 20);
    EXPECT_EQ(read.window.left, 30);
    EXPECT_TRUE(read.window.maximised);
}

} // namespace
