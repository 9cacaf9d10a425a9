#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Labels ("ETYKIETA"): the working file goes to the label-printing program named in the
// configuration ("NAKLEJKI"/"program"). The working file's first line may name the label layout
// to print with:
//   NAKLEJKI n
// n is the number of a label file on this side: the configured labels file ("NAKLEJKI"/"plik",
// NAKLEJKI.DAT in the working folder) with n before its extension (NAKLEJKI3.DAT). Only a number
// is taken: the server names a file by number, never by path, so anything else (a path, "..", a
// program) is a label file that cannot be opened. The program is always the configured one,
// started with its arguments as a list and without a shell: the label file (when named) and the
// working file.
namespace LabelHandOver {

struct Outcome {
    QString error;        // the message to show; empty when the program was started
    QString layoutFile;   // the label file named, when there was one
    QStringList arguments;

    bool ok() const { return error.isEmpty(); }
};

// start(program, arguments, folder): true when the program started.
using Starter = std::function<bool(const QString &program, const QStringList &arguments, const QString &folder)>;

// The label file of a number: "NAKLEJKI.DAT" and 3 give "NAKLEJKI3.DAT" in the same folder.
QString layoutFile(const QString &labelsFile, int number);

// Messages: "BARC_REPORT: Brak pliku roboczego zestawienia", "Błąd otwarcia pliku naklejek nr "
// + the number as the file gives it, "Błąd uruchomienia programu \"path\"".
Outcome handOver(const QString &workingFile, const QString &labelsFile, const QString &program, const Starter &start);

// Starts a program detached with QProcess (arguments as a list, no shell); false when it is not
// a file or does not start.
bool startDetached(const QString &program, const QStringList &arguments, const QString &folder);

} // namespace LabelHandOver
