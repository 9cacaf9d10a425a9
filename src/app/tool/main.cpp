// katalog-tool: the catalogue client's logic on the command line, for administrators' batch work
// and scripts. See `katalog-tool` without arguments for its commands.
#include "app/tool/ToolCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <memory>

#include <cstdio>
#include <string>

#include <cerrno>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads the password from the terminal without echoing it; empty when there is no terminal.
QString askPassword()
{
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return {};
    std::fputs("Hasło: ", tty);
    std::fflush(tty);
    termios saved{};
    const int fd = fileno(tty);
    const bool hasTermios = tcgetattr(fd, &saved) == 0;
    if (hasTermios) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &silent);
    }
    std::string line;
    for (int c = std::fgetc(tty); c != EOF && c != '\n'; c = std::fgetc(tty))
        line.push_back(char(c));
    if (hasTermios)
        tcsetattr(fd, TCSAFLUSH, &saved);
    std::fputs("\n", tty);
    std::fclose(tty);
    return QString::fromLocal8Bit(line.c_str());
}

} // namespace

// Commands that draw (bar codes, report pages and PDF files) need fonts and pictures: a
// graphical application on the off-screen platform, so that they run without a display.
static bool drawingCommand(int argc, char **argv)
{
    // run-report lays out a table report as PDF when asked to.
    return argc > 1 && (qstrcmp(argv[1], "report") == 0 || qstrcmp(argv[1], "barcode") == 0 || qstrcmp(argv[1], "run-report") == 0);
}

int main(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> application;
    if (drawingCommand(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Without a session (cron, ssh) the platform asks for a runtime folder and warns on the
        // error output when there is none; give it a private one as it would make itself.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/katalog-runtime-" + QByteArray::number(getuid());
            if (mkdir(runtime.constData(), 0700) == 0 || errno == EEXIST)
                qputenv("XDG_RUNTIME_DIR", runtime);
        }
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    in.setEncoding(QStringConverter::Utf8);
    ToolIo io{out, err, in, askPassword};
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    const int status = runKatalogTool(arguments, io);
    out.flush();
    err.flush();
    return status;
}
