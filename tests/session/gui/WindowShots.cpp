// katalog-window-shots: pictures of the session's windows, to look at when their look changes — a
// yes/no question with a long text, a button grid, a warning question with an extra button, an
// error, and the progress window with its gauge and abort button and with a text. Not a test: it
// only draws. Usage: katalog-window-shots FOLDER (with QT_QPA_PLATFORM=offscreen where there is no
// display); it names each picture it wrote and fails when one could not be written.
#include "session/gui/MessageWindow.h"
#include "session/gui/ProgressWindow.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

namespace {

bool save(QWidget &window, const QDir &folder, const QString &name)
{
    window.show();
    const QString path = folder.filePath(name);
    const bool saved = window.grab().save(path);
    window.hide();
    std::fprintf(saved ? stdout : stderr, "%s%s\n", saved ? "" : "not written: ", qPrintable(path));
    return saved;
}

bool messageWindows(const QDir &folder)
{
    MessageRequest question;
    question.kind = MessageRequest::Kind::Question;
    question.text = QStringLiteral(
        "Rekord został zmieniony przez innego użytkownika w czasie, gdy był otwarty do edycji. Zapisanie go teraz "
        "zastąpi zmiany wprowadzone przez tamtego użytkownika, a tej operacji nie można cofnąć.\r\n"
        "Czy mimo to zapisać rekord?");
    question.defaultAnswer = Messages::kNo;
    MessageWindow questionWindow(question);

    MessageRequest grid;
    grid.kind = MessageRequest::Kind::ButtonGrid;
    grid.text = QStringLiteral("Import rekordu|W katalogu są już rekordy podobne do importowanego.\r\nCo zrobić z rekordem?");
    grid.buttons = {{QStringLiteral("Zastąp pierwszy"), QStringLiteral("Zastąp drugi"), QStringLiteral("*Dodaj jako nowy")},
                    {QStringLiteral("Pomiń"), QStringLiteral("Zakończ import")}};
    grid.buttonWidth = 150;
    MessageWindow gridWindow(grid);

    MessageRequest warning;
    warning.kind = MessageRequest::Kind::WarningQuestion;
    warning.text = QStringLiteral("Rekord zmieniono. Zapisać zmiany?");
    warning.extraButton = QStringLiteral("Zrezygnuj");
    MessageWindow warningWindow(warning);

    MessageRequest error;
    error.kind = MessageRequest::Kind::Error;
    error.text = QStringLiteral("Najpierw należy zamknąć otwarte rekordy!");
    MessageWindow errorWindow(error);

    bool all = save(questionWindow, folder, QStringLiteral("message-question.png"));
    all = save(gridWindow, folder, QStringLiteral("message-grid.png")) && all;
    all = save(warningWindow, folder, QStringLiteral("message-warning-question.png")) && all;
    return save(errorWindow, folder, QStringLiteral("message-error.png")) && all;
}

bool progressWindows(const QDir &folder)
{
    ProgressWindow window;
    ProgressView::Setup setup;
    setup.caption = QStringLiteral("Operacja globalna");
    setup.gaugeShown = true;
    setup.abortShown = true;
    window.configure(setup);
    window.setGauge(420, 1000);
    const bool gauge = save(window, folder, QStringLiteral("progress-abort.png"));

    ProgressView::Setup wait;
    wait.caption = QStringLiteral("Proszę czekać...");
    wait.text = QStringLiteral("Pobieranie kolekcji");
    window.configure(wait);
    return save(window, folder, QStringLiteral("progress-wait.png")) && gauge;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: katalog-window-shots FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make the folder %s\n", argv[1]);
        return 1;
    }
    const bool messages = messageWindows(folder);
    const bool progress = progressWindows(folder);
    return messages && progress ? 0 : 1;
}
