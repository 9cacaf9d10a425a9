// Printing through a real CUPS server: the test starts a cupsd of its own on a private socket with
// a PDF printer queue, selects the queue by name through the Qt printer system, prints a page and
// reads its text back out of the PDF the queue wrote.
//
// The queue has the generic PDF printer's PPD (printer-driver-cups-pdf) and a file: device in the
// test's folder. The PPD is given one more line, a filter that takes the PDF as the printer's own
// language: the cups-pdf backend itself would pass the page through PostScript and Ghostscript,
// which keeps the drawing but loses the text's Unicode, so no text could be read back.
#include "reports/printers/QtPrinterSystem.h"
#include "reports/printers/VeskDefaultPrinter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString kQueue = QStringLiteral("KatalogPDF");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
// A cupsd of the test's own: configuration, spool, cache, state, logs and the printed file in a
// temporary folder, listening on a socket there only.
class PrivateCups
{
public:
    ~PrivateCups() { stop(); }

    QString socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    QString output() const { return m_dir.filePath(QStringLiteral("out/printed.pdf")); }
    QString log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("log/error_log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000)) : QString();
    }

    // Empty when the server is up with the queue; otherwise what went wrong.
    QString start()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString root = m_dir.path();
        // The filters run as the unprivileged lp user and must reach the spool.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                        | QFileDevice::ExeOther);
        for (const char *sub : {"spool", "cache", "state", "log", "out"})
            QDir(root).mkdir(QString::fromLatin1(sub));

        const QByteArray r = root.toLocal8Bit();
        const QByteArray cupsd = "Listen " + socket().toLocal8Bit() + "\n"
                                 "LogLevel debug\n"
                                 "Browsing No\n"
                                 "WebInterface No\n"
                                 "DefaultAuthType None\n"
                                 "<Location />\n"
                                 "  Order allow,deny\n"
                                 "  Allow all\n"
                                 "</Location>\n";
        const QByteArray files = "ServerRoot " + r + "\n"
                                 "RequestRoot " + r + "/spool\n"
                                 "TempDir " + r + "/spool\n"
                                 "CacheDir " + r + "/cache\n"
                                 "StateDir " + r + "/state\n"
                                 "ErrorLog " + r + "/log/error_log\n"
                                 "AccessLog " + r + "/log/access_log\n"
                                 "PageLog " + r + "/log/page_log\n"
                                 "FileDevice Yes\n";
        QFile ppd(kPpd);
        if (!ppd.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + kPpd;
        QByteArray ppdText = ppd.readAll();
        const qsizetype model = ppdText.indexOf("\n*ModelName:");
        if (model < 0)
            return QStringLiteral("no *ModelName in ") + kPpd;
        ppdText.insert(model + 1, "*cupsFilter: \"application/vnd.cups-pdf 0 -\"\n");
        const QString queuePpd = m_dir.filePath(QStringLiteral("queue.ppd"));
        if (!writeFile(m_dir.filePath(QStringLiteral("cupsd.conf")), cupsd)
            || !writeFile(m_dir.filePath(QStringLiteral("cups-files.conf")), files) || !writeFile(queuePpd, ppdText))
            return QStringLiteral("cannot write the configuration");

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(kCupsd, {QStringLiteral("-f"), QStringLiteral("-c"), m_dir.filePath(QStringLiteral("cupsd.conf")),
                               QStringLiteral("-s"), m_dir.filePath(QStringLiteral("cups-files.conf"))});
        if (!m_cupsd.waitForStarted(10000))
            return QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
        const QDeadlineTimer deadline(15000);
        while (!QFileInfo::exists(socket())) {
            if (m_cupsd.state() != QProcess::Running || deadline.hasExpired())
                return QStringLiteral("cupsd is not listening: ") + QString::fromLocal8Bit(m_cupsd.readAll()) + log();
            QThread::msleep(50);
        }

        QProcess lpadmin;
        lpadmin.setProcessChannelMode(QProcess::MergedChannels);
        lpadmin.start(QStringLiteral("lpadmin"),
                      {QStringLiteral("-h"), socket(), QStringLiteral("-p"), kQueue, QStringLiteral("-E"),
                       QStringLiteral("-v"), QStringLiteral("file://") + output(), QStringLiteral("-P"), queuePpd});
        if (!lpadmin.waitForFinished(20000) || lpadmin.exitStatus() != QProcess::NormalExit || lpadmin.exitCode() != 0)
            return QStringLiteral("lpadmin failed: ") + QString::fromLocal8Bit(lpadmin.readAll()) + log();
        return QString();
    }

    void stop()
    {
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
};

// The output of a poppler tool on the file; empty when it fails.
QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(5000);
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(CupsPrint, PrintsAPageOnAQueueSelectedByName)
{
    for (const QString &needed : {kCupsd, kPpd}) {
        if (!QFileInfo::exists(needed))
            GTEST_SKIP() << "CUPS or its PDF printer driver is not installed: no " << needed.toStdString();
    }
    if (QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "lpadmin (cups-client) or pdftotext (poppler-utils) is not installed";
    if (geteuid() != 0)
        GTEST_SKIP() << "a cupsd of the test's own needs root to run its filters as the lp user";

    PrivateCups cups;
    const QString failure = cups.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // Nothing in this program has talked to CUPS yet, so the client library takes the server
    // from here.
    qputenv("CUPS_SERVER", cups.socket().toLocal8Bit());

    QPrinter printer(QPrinter::HighResolution);
    QtPrinterSystem system(&printer);
    ASSERT_TRUE(system.printerNames().contains(kQueue)) << system.printerNames().join(u',').toStdString();
    EXPECT_EQ(system.driverSignature(kQueue), QStringLiteral("Generic CUPS-PDF Printer (w/ options)"));

    VeskDefaultPrinter printers(system);
    ASSERT_EQ(printers.selectByName(kQueue, QString()).result, PrinterSelection::Result::Current);
    EXPECT_EQ(printer.printerName(), kQueue);
    EXPECT_EQ(printer.outputFormat(), QPrinter::NativeFormat);

    // The queue's own A5 paper, in landscape.
    PrinterSettings settings = *system.currentSettings(kQueue);
    settings.pageKey = QStringLiteral("A5");
    settings.orientation = PrinterSettings::Orientation::Landscape;
    ASSERT_TRUE(printers.remember(kQueue, settings));
    ASSERT_EQ(printers.selectByName(kQueue, QString()).result, PrinterSelection::Result::Remembered);
    const PrinterSettings applied = QtPrinterSystem::settingsOf(printer);
    EXPECT_EQ(applied.pageKey, QStringLiteral("A5"));
    EXPECT_EQ(applied.orientation, PrinterSettings::Orientation::Landscape);

    const QString title = QStringLiteral("katalog-test-%1-%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QDateTime::currentMSecsSinceEpoch());
    printer.setDocName(title);
    {
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer));
        QFont font = painter.font();
        font.setPointSize(24);
        painter.setFont(font);
        painter.drawText(QRectF(printer.pageLayout().paintRectPixels(printer.resolution())), Qt::AlignCenter,
                         QStringLiteral("Katalog test"));
        ASSERT_TRUE(painter.end());
    }

    // The job runs on after painting ends; the file is whole once poppler reads the text.
    QString text;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (QFileInfo(cups.output()).size() > 0) {
            text = popplerOutput(QStringLiteral("pdftotext"), {cups.output(), QStringLiteral("-")});
            if (text.contains(QStringLiteral("Katalog test")))
                break;
        }
        QThread::msleep(200);
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Katalog test"))) << text.toStdString() << "\n" << cups.log().toStdString();

    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {cups.output()});
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           ") + title)) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A5)"))) << info.toStdString();
}
