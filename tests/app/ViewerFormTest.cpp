// katalog-viewer --form as administrators use it: a form over a record file, its programs
// answering the events, the record's changes printed when the window ends.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The result of one viewer run. The status stays -1 and both texts stay empty when the process did
// not finish in time.
struct ViewerRun {
    int status = -1;
    QString out;
    QString err;
};

// Starts the viewer at KATALOG_VIEWER_PATH and waits up to 30 seconds. Standard output and
// standard error are read only after it has ended, each decoded as UTF-8.
ViewerRun runViewer(const QStringList &arguments)
{
    QProcess viewer;
    // Off screen even where a display is at hand, as every window test runs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    viewer.setProcessEnvironment(environment);
    viewer.start(QStringLiteral(KATALOG_VIEWER_PATH), arguments);
    ViewerRun run;
    if (!viewer.waitForFinished(30000))
        return run;
    run.status = viewer.exitCode();
    run.out = QString::fromUtf8(viewer.readAllStandardOutput());
    run.err = QString::fromUtf8(viewer.readAllStandardError());
    return run;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT_TRUE in this void helper returns from the helper only; the test that called it goes
    // on after the failure is recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ViewerForm, ShowsTheFormRunsItsProgramsAndPrintsTheChanges)
{
    QTemporaryDir folder;
    const QString form = folder.filePath(QStringLiteral("EPR-U.txt"));
    const QString record = folder.filePath(QStringLiteral("rekord.txt"));
    const QString programs = folder.filePath(QStringLiteral("ACT-U.txt"));
    const QString picture = folder.filePath(QStringLiteral("formularz.png"));
    write(form, "BEGIN\n"
                "  LABEL 'Tytuł:' ON 5, 7\n"
                "  MARKERS '245Z.1.1.1.1' MASK '^|a|Tytuł|b|Dalszy ciąg|' ON 80, 5, 300, 0\n"
                "  COMBO '245A.1.1.1.1' MASK '1|z hasłem|0|bez hasła|' ON 80, 30, 150\n"
                "  TEXT 'PODGLAD' ON 5, 60, 375, 40\n"
                "END\n");
    write(record, "245Z.1.1.1.1=^aPan Tadeusz\n*001Z.1.1.1.1=fol1\n");
    write(programs, "[SHOW PODGLAD]\nBEGIN\n  PRINT('Rekord ' + REKORD)\nEND\n");

    // --act names the program file, whose section [SHOW PODGLAD] names the form's TEXT field;
    // --screenshot names the image file read back below.
    const ViewerRun run = runViewer({QStringLiteral("--form"), form, QStringLiteral("--record"), record, QStringLiteral("--act"),
                                     programs, QStringLiteral("--kind"), QStringLiteral("U7"), QStringLiteral("--screenshot"), picture});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The combo's value is not in its list: it is shown as it is and stays; nothing changed.
    EXPECT_EQ(run.out, QString());
    const QImage image(picture);
    EXPECT_FALSE(image.isNull());
    // 380 is the right edge of the widest fields, 5 + 375 for TEXT and 80 + 300 for MARKERS, so
    // the image must hold the whole form.
    EXPECT_GE(image.width(), 380);
}

TEST(ViewerForm, SaysWhatItCouldNotRead)
{
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("rekord.txt"));
    write(record, "245Z.1.1.1.1=x\n");
    // The form path does not exist: the status must be 1 and the error output must name the
    // missing file.
    const ViewerRun missing = runViewer({QStringLiteral("--form"), folder.filePath(QStringLiteral("brak.txt")),
                                         QStringLiteral("--record"), record});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Brak pliku"))) << missing.err.toStdString();

    const QString form = folder.filePath(QStringLiteral("EPR.txt"));
    write(form, "BEGIN\n  FIELD '245Z.1.1.1.1' ON 5, 5, 200\nEND\n");
    const QString programs = folder.filePath(QStringLiteral("ACT.txt"));
    // PRINT( is never closed, so the program file cannot be read. With a readable form and record,
    // the viewer must still fail with status 1 and say why.
    write(programs, "[SHOW X]\nBEGIN\n  PRINT(\nEND\n");
    const ViewerRun broken = runViewer({QStringLiteral("--form"), form, QStringLiteral("--record"), record, QStringLiteral("--act"),
                                        programs, QStringLiteral("--screenshot"), folder.filePath(QStringLiteral("x.png"))});
    EXPECT_EQ(broken.status, 1);
    EXPECT_FALSE(broken.err.isEmpty());
    // Without --record the command line itself is refused, with status 2 rather than the 1 given
    // for files it could not read.
    EXPECT_EQ(runViewer({QStringLiteral("--form"), form}).status, 2);
}
