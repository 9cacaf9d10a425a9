// katalog: the cataloguing and searching client.
#include "app/katalog/TForm1.h"

#include "browse/gui/LMBrowser.h"
#include "session/gui/SessionGui.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>

namespace {

// The resident memory of this process, in kilobytes (0 when it cannot be read).
qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return 0;
}

// For the start-up benchmark (bench/startup.sh): once the first tab shows entries, writes the
// time (milliseconds since the epoch) and the resident memory to the file and ends the program.
void probeStartUp(TForm1 &window, const QString &probeFile)
{
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, probeFile, poll] {
        LMBrowser *browser = window.desk() ? window.desk()->activeBrowser() : nullptr;
        if (!browser || browser->cells().empty() || !browser->cells().front())
            return;
        poll->stop();
        QFile out(probeFile);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' + QByteArray::number(residentKilobytes()) + '\n');
        QApplication::exit(0);
    });
    poll->start(1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("katalog"));
    QApplication::setApplicationVersion(QStringLiteral(KATALOG_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/katalog/katalog.svg")));
    SessionGui::installPolishTexts();
    SessionGui::installMessageWindows();

    TForm1 window(QApplication::applicationFilePath());
    SessionGui::installProgressWindow(&window);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    window.startUp(arguments);
    if (window.endsNow())
        return 0;
    window.show();
    if (const QString probe = qEnvironmentVariable("KATALOG_STARTUP_PROBE"); !probe.isEmpty())
        probeStartUp(window, probe);
    return QApplication::exec();
}
