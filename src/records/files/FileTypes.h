#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TMultiIniFile;
class act_formular;

// The file-type table: which outside program opens which files. Each entry is a wildcard pattern
// (the general kind, matched case-sensitively against the whole file name, "*.pdf" say) and the
// program's full path. It is kept in the configuration's section "PLIKI", one key per entry
// (key = pattern, value = program, macros allowed).
//
// Opening a file first settles its type (OpenRule): programs and scripts, and files whose type
// cannot be told, are refused with a message. Otherwise the first entry whose pattern matches
// starts its program with the file as its one argument, in the program's folder; with no
// matching entry the desktop's own association opens it. Nothing is started through a shell.
class FileTypes
{
public:
    struct Entry {
        QString pattern;
        QString program;
        bool operator==(const Entry &) const = default;
    };

    // How programs are started and the desktop's association is asked; replaced by tests and by
    // the program (which asks the desktop through its window toolkit).
    struct Launcher {
        std::function<bool(const QString &program, const QStringList &arguments, const QString &folder)> start;
        std::function<bool(const QString &file)> openWithDesktop;
    };

    static constexpr const char *kSection = "PLIKI";

    // The program's one table, which "!" of the form programs and the attached files use.
    static FileTypes &shared();
    // Opens a file with the shared table; false when it was refused or could not be opened (the
    // user has been told why).
    static bool open(const QString &fileName);
    // What a file that neither a program of the table nor the desktop opened shows: "Nie można
    // otworzyć pliku" with its name, and the folder where it was saved.
    static QString cannotOpenMessage(const QString &fileName);

    // Starts programs with QProcess::startDetached and asks the desktop through xdg-open, unless
    // set otherwise.
    static void setLauncher(Launcher launcher);
    static const Launcher &launcher();

    const std::vector<Entry> &entries() const { return m_entries; }
    void setEntries(std::vector<Entry> entries) { m_entries = std::move(entries); }

    // Every key of "PLIKI", values with the configuration's macros expanded. A program that does
    // not exist is reported once ("Brak programu " + path) and its entry kept.
    void load(const TMultiIniFile &configuration);
    // Erases "PLIKI" and writes one key per entry.
    void save(TMultiIniFile &configuration) const;

    // The first entry whose pattern matches the file name.
    std::optional<Entry> entryFor(const QString &fileName) const;
    // See the class comment.
    bool openFile(const QString &fileName) const;

    // --- the editing dialog ("Modyfikuj skojarzenia plików" in the parameter window) ---------------
    static QString dialogCaption();   // "Modyfikuj skojarzenia plików"
    static QString executeCaption();  // "Wykonaj"
    // The form: the two column labels and a list of 5 rows of "R.*" (pattern) and "P.*" (program,
    // a dictionary field whose button chooses a program file).
    static std::unique_ptr<act_formular> dialogForm();
    // "R." + i = pattern and "P." + i = program for entry i (from 1), as a values text.
    QString dialogValues() const;
    // The table from the values the window gave: n is the largest number of an "R." + number
    // name; for j = 1 to n an entry when both "R." + j and "P." + j are not empty.
    static std::vector<Entry> entriesFromValues(const QString &values);
    // Whether an editor event names a program field ("P.*") whose button was pressed.
    static bool isProgramField(const QString &variable);

private:
    std::vector<Entry> m_entries;
};
