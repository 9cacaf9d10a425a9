#pragma once

#include "act/global/GlobalRequests.h"

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class RememberedFolders;
class TVeskClient;

// "Program globalnej modyfikacji": the administrator writes or loads a program in a plain text
// editor and has the server run it over the scope the menu chose. The client neither compiles nor
// runs the program: "Wykonaj" sends it unchanged, with the scope, in one request. A refused or
// unreliable run keeps the window open with the program, so that it can be put right; a run the
// server carried out closes it and shows what the server says it did ("Zmienione rekordy: N z M").
//
// The program text is remembered from one opening to the next, for the whole run of the program
// and for every scope, however the window closes.
class TOknoGlobalne : public QDialog
{
    Q_OBJECT
public:
    // Who picks the program file: (save, start folder) → the file, empty when cancelled. A file
    // dialog unless set (tests).
    using FileChooser = std::function<QString(bool save, const QString &folder)>;

    struct Setup {
        TVeskClient *client = nullptr;
        GlobalScope scope = GlobalScope::LocalCollection;
        qint32 collection = 0; // the remote collection's number (RemoteCollection)
        QString records;       // the record list (LocalCollection, OneRecord)
        // The folders program files were last opened from and saved to (by extension).
        RememberedFolders *folders = nullptr;
        // After a run the server carried out, under the busy cursor, before the window closes.
        std::function<void()> succeeded;
        FileChooser chooseFile;
    };

    explicit TOknoGlobalne(Setup setup, QWidget *parent = nullptr);

    // Opens the window modally with the remembered program; afterwards the editor's text is the
    // remembered program. Returns the dialog's result (Accepted after a run the server carried out).
    static int showFor(Setup setup, QWidget *parent = nullptr);

    // The remembered program text ("begin" CR LF "end" until the window first closes).
    static QString rememberedProgram();
    static void setRememberedProgram(const QString &text);

    QPlainTextEdit *editor() const { return m_editor; }
    // What the last run produced: empty after a run the server carried out.
    const QString &resultText() const { return m_result; }
    GlobalScope scope() const { return m_setup.scope; }

    // The buttons' commands.
    void openProgram();
    void saveProgram();
    void execute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString chooseFile(bool save);

    Setup m_setup;
    QPlainTextEdit *m_editor = nullptr;
    QString m_result;
};
