/*
 * Hands a labels working file to the configured program. handOver reads the file's first line for
 * an optional layout number and turns it, through layoutFile, into a label file beside the
 * configured one. It then passes both paths to the Starter it is given, a role startDetached can
 * fill.
 */
#include "reports/kinds/LabelHandOver.h"

#include "reports/kinds/ReportKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace LabelHandOver {

namespace {
const QByteArray kHeader = "NAKLEJKI ";
} // namespace

QString layoutFile(const QString &labelsFile, int number)
{
    const QFileInfo info(labelsFile);
    const QString suffix = info.suffix();
    // completeBaseName keeps everything up to the last dot, so "a.b.dat" and 3 give "a.b3.dat"; a
    // name without a suffix gets only the number.
    QString name = info.completeBaseName() + QString::number(number);
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return info.dir().filePath(name);
}

Outcome handOver(const QString &workingFile, const QString &labelsFile, const QString &program, const Starter &start)
{
    Outcome outcome;
    QFile in(workingFile);
    if (!in.open(QIODevice::ReadOnly)) {
        outcome.error = ReportKinds::missingFileMessage(ReportKinds::Kind::Labels);
        return outcome;
    }
    QByteArray first = in.readLine(4096);
    while (first.endsWith('\n') || first.endsWith('\r'))
        first.chop(1);
    in.close();
    if (first.startsWith(kHeader)) {
        const QString given = QString::fromLatin1(first.mid(kHeader.size()).trimmed());
        // Only one to six digits are taken, so toInt cannot overflow; "NAKLEJKI 003" names file
        // number 3.
        bool isNumber = !given.isEmpty() && given.size() <= 6;
        for (const QChar c : given)
            isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const QString layout = isNumber ? layoutFile(labelsFile, given.toInt()) : QString();
        QFile check(layout);
        // The layout file must exist and open for reading; the message repeats the text as the
        // file gave it.
        if (!isNumber || !QFileInfo(layout).isFile() || !check.open(QIODevice::ReadOnly)) {
            outcome.error = QStringLiteral("Błąd otwarcia pliku naklejek nr ") + given;
            return outcome;
        }
        outcome.layoutFile = QFileInfo(layout).absoluteFilePath();
        outcome.arguments << outcome.layoutFile;
    }
    outcome.arguments << QFileInfo(workingFile).absoluteFilePath();
    const QString folder = QFileInfo(program).absolutePath();
    // The program's own folder is its working folder; its arguments are the absolute layout file,
    // when one was named, then the absolute working file.
    if (program.trimmed().isEmpty() || !start || !start(program, outcome.arguments, folder))
        outcome.error = QStringLiteral("Błąd uruchomienia programu \"") + program + QLatin1Char('"');
    return outcome;
}

bool startDetached(const QString &program, const QStringList &arguments, const QString &folder)
{
    if (!QFileInfo(program).isFile())
        return false;
    return QProcess::startDetached(program, arguments, folder);
}

} // namespace LabelHandOver
