#pragma once

#include "reports/kinds/FormattedText.h"
#include "reports/kinds/LabelHandOver.h"
#include "reports/kinds/ReportKinds.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ProgramSettings;
class QDialog;
class QWidget;

// A report's working file shown by the report's kind: "TEXT" and "FORMAT" in the report window,
// "KARTA" in the catalogue card window, "ETYKIETA" handed to the label program, "TABELA" as a
// table report with the page note, "PLIK" saved where the user says (it came into the program's
// private folder) and opened by its file type. Problems go to the messages.
namespace ReportKindWindows {

struct Report {
    QString title;
    QString language;  // the kind as the catalogue writes it
    QString workingFile;
};

struct Settings {
    QString reportFont;    // "ZESTAWIENIA"/"font"
    QString pageNote;      // the catalogue's "stopka"
    QString workingFolder;
    QString labelsFile;    // "NAKLEJKI"/"plik"
    QString labelsProgram; // "NAKLEJKI"/"program"
    ProgramSettings *programSettings = nullptr; // for the table report's window
};

// The working file's lines read as an escaped text file (Windows-1250 with its escapes); none
// when the file cannot be opened.
std::optional<QStringList> readLines(const QString &file);
// A "FORMAT" working file read straight into the formatted text, line by line.
std::optional<FormattedText::Document> readFormatted(const QString &file);

// How a modal window is shown (exec, then deleted); tests take the windows instead.
void setPresenter(std::function<void(QDialog *)> present);
// How the label program is started (LabelHandOver::startDetached unless set).
void setLabelStarter(LabelHandOver::Starter start);
// How a "PLIK" file is opened (FileTypes::open unless set).
void setFileOpener(std::function<bool(const QString &)> open);
// Where a "PLIK" report is saved: asked with the suggested path (the folder used last, else the
// working folder, and the report's file name); empty when the user does not save it. A save
// dialog unless set (an empty chooser sets the dialog back).
using SaveChooser = std::function<QString(const QString &suggested, QWidget *parent)>;
void setSaveChooser(SaveChooser choose);

// Shows the working file; false when there was nothing to show (the user has been told why).
bool show(const Report &report, const Settings &settings, QWidget *parent);

} // namespace ReportKindWindows
