/*
 * Tests handing a label report to an outside program. layoutFile() derives a numbered layout file
 * name from the labels file, and handOver() reads the working file's optional "NAKLEJKI n" first
 * line, checks that the layout file exists, and calls a starter with the program and its
 * arguments, putting any failure into Outcome.error. The first handOver test swaps the starter for
 * a recorder; the second runs a real shell script through startDetached and waits for the files it
 * writes.
 */
#include "reports/kinds/LabelHandOver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE here leaves only this helper on failure; the calling test goes on after a recorded
// failure.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An absent or unreadable file reads as empty, so it fails any comparison with the expected bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(LabelHandOver, TheLabelFileOfANumber)
{
    // The number goes before the extension, or at the end when the name has none.
    EXPECT_EQ(LabelHandOver::layoutFile(QStringLiteral("/w/NAKLEJKI.DAT"), 3), QStringLiteral("/w/NAKLEJKI3.DAT"));
    EXPECT_EQ(LabelHandOver::layoutFile(QStringLiteral("/w/naklejki"), 12), QStringLiteral("/w/naklejki12"));
}

TEST(LabelHandOver, WhatTheProgramGetsAndTheMessages)
{
    QTemporaryDir dir;
    const QString work = dir.path();
    const QString labels = work + QStringLiteral("/NAKLEJKI.DAT");
    write(work + QStringLiteral("/NAKLEJKI2.DAT"), "uklad 2\r\n");
    // A folder with a layout file's name must still be refused, as the "NAKLEJKI 5" case checks.
    QDir(work).mkpath(QStringLiteral("NAKLEJKI5.DAT")); // a folder, not a file
    const QString working = work + QStringLiteral("/report.tmp");
    // Only a number after "NAKLEJKI" names a layout; a path, a command or a separator is refused
    // with the value echoed in the message. A starter returning false gives the start-failure
    // message with the program quoted, and an empty program name gives it too.
    const struct {
        const char *working; // empty: no working file
        const char *program;
        bool starts;
        const char *error;
        bool withLayout;
    } cases[] = {
        {"", "/p", true, "BARC_REPORT: Brak pliku roboczego zestawienia", false},
        {"NAKLEJKI 2\r\nE1|SYG-1\r\n", "/p", true, "", true},
        {"E1|SYG-1\r\n", "/p", true, "", false},
        {"NAKLEJKI 3\r\nE1\r\n", "/p", true, "Błąd otwarcia pliku naklejek nr 3", false},
        {"NAKLEJKI 5\r\nE1\r\n", "/p", true, "Błąd otwarcia pliku naklejek nr 5", false},
        {"NAKLEJKI ../NAKLEJKI2.DAT\r\n", "/p", true, "Błąd otwarcia pliku naklejek nr ../NAKLEJKI2.DAT", false},
        {"NAKLEJKI /bin/sh -c reboot\r\n", "/p", true, "Błąd otwarcia pliku naklejek nr /bin/sh -c reboot", false},
        {"NAKLEJKI 2;rm -rf /\r\n", "/p", true, "Błąd otwarcia pliku naklejek nr 2;rm -rf /", false},
        {"NAKLEJKI 2\r\n", "/opt/brak programu", false, "Błąd uruchomienia programu \"/opt/brak programu\"", true},
        {"E1\r\n", "", true, "Błąd uruchomienia programu \"\"", false},
    };
    for (const auto &c : cases) {
        // Removing the file first makes each case see only its own working file, and the first
        // case see none.
        QFile::remove(working);
        if (*c.working)
            write(working, c.working);
        QStringList started;
        const LabelHandOver::Outcome o = LabelHandOver::handOver(
            working, labels, QString::fromUtf8(c.program), [&](const QString &program, const QStringList &arguments, const QString &) {
                started << program << arguments;
                return c.starts;
            });
        EXPECT_EQ(o.error, QString::fromUtf8(c.error)) << c.working;
        // Arguments are compared only on success: the program, then the layout file when the first
        // line named one, then the working file.
        if (o.ok()) {
            QStringList expected{QString::fromUtf8(c.program)};
            if (c.withLayout)
                expected << work + QStringLiteral("/NAKLEJKI2.DAT");
            expected << working;
            EXPECT_EQ(started, expected) << c.working;
        }
    }
}

TEST(LabelHandOver, AStandInLabelProgramGetsItsFiles)
{
    QTemporaryDir dir;
    const QString work = dir.path();
    const QString program = work + QStringLiteral("/druk naklejek");
    // The script lists its arguments one per line in args.tmp and copies its second argument, the
    // working file, to got.tmp, then renames it to got.txt so that got.txt appears only when
    // complete.
    write(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                   "cat \"$2\" > \"$(dirname \"$0\")/got.tmp\"\nmv \"$(dirname \"$0\")/got.tmp\" \"$(dirname \"$0\")/got.txt\"\n");
    // Owner execute permission is needed for the script to start; its path holds a space, so it
    // has to reach the starter as one program name.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    write(work + QStringLiteral("/NAKLEJKI1.DAT"), "uklad\r\n");
    // Shell characters in the label line must reach the program byte for byte.
    write(work + QStringLiteral("/report.tmp"), "NAKLEJKI 1\r\nE001|SYG-1; rm -rf /|$(reboot)\r\n");
    const LabelHandOver::Outcome o = LabelHandOver::handOver(work + QStringLiteral("/report.tmp"), work + QStringLiteral("/NAKLEJKI.DAT"),
                                                             program, LabelHandOver::startDetached);
    ASSERT_TRUE(o.ok()) << o.error.toStdString();
    // startDetached does not wait for the program, so the test polls for got.txt every 20 ms for
    // up to 10 seconds before reading both files.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(work + QStringLiteral("/got.txt")) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(readAll(work + QStringLiteral("/args.tmp")),
              (work + QStringLiteral("/NAKLEJKI1.DAT\n") + work + QStringLiteral("/report.tmp\n")).toUtf8());
    EXPECT_EQ(readAll(work + QStringLiteral("/got.txt")), QByteArray("NAKLEJKI 1\r\nE001|SYG-1; rm -rf /|$(reboot)\r\n"));

    const LabelHandOver::Outcome missing = LabelHandOver::handOver(
        work + QStringLiteral("/report.tmp"), work + QStringLiteral("/NAKLEJKI.DAT"), work + QStringLiteral("/brak"), LabelHandOver::startDetached);
    EXPECT_EQ(missing.error, QStringLiteral("Błąd uruchomienia programu \"") + work + QStringLiteral("/brak\""));
}
