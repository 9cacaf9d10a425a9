// How a fetched file's local name is made and its type settled before anything opens it.
#include "records/files/OpenRule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each case pairs a fetched file's name with the name OpenRule::temporaryName should give. The
// stem is "tmp" in every case, and only the last extension is kept, lowercased, reduced to ASCII
// letters and digits and cut to ten characters. So "archiwum.tar.gz" keeps "gz", the non-ASCII
// character in "ab…cd" is dropped to give "abcd", "x.abcdefghijklmnop" keeps "abcdefghij", and the
// trailing dot of "kropka." leaves no extension.
TEST(OpenRule, TemporaryNamesKeepTheRealExtensionSanitised)
{
    const struct {
        const char *name;
        const char *expected;
    } cases[] = {
        {"okładka.jpeg", "tmp.jpeg"},   // not "tmp.peg"
        {"umowa.docx", "tmp.docx"},     // not "tmp.ocx"
        {"skan.JPG", "tmp.jpg"},
        {"spis treści", "tmp"},         // no extension: the content will tell
        {"archiwum.tar.gz", "tmp.gz"},
        {"x.p;d f", "tmp.pdf"},         // only letters and digits stay
        {"../../etc/x.pdf", "tmp.pdf"}, // a path in the name counts for nothing
        {"a.ab\xc4\x85" "cd", "tmp.abcd"},
        {"kropka.", "tmp"},
        {"x.abcdefghijklmnop", "tmp.abcdefghij"},
    };
    // Both sides go through fromUtf8 because several names hold Polish letters, and the raw name
    // is streamed so a failing case can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(OpenRule::temporaryName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

// Each test gets a temporary folder of its own that is removed with the fixture, so files written
// by write() never outlive the test.
class Inspect : public testing::Test
{
protected:
    // Writes the bytes to a file of the given name in the fixture folder and returns its full
    // path. A failed open is only a non-fatal expectation, so the test goes on and inspect then
    // meets a missing file.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes as write() returns, so the bytes are on disk before the path reaches
        // inspect.
        return path;
    }
    QTemporaryDir dir;
};

const QByteArray kJpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffdb0043") + QByteArray(64, '\x10');
const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");
const QByteArray kPdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";

// Every file is written under the bare name "f", so inspect sees the content and the display name
// separately. A name without an extension takes the suffix of its content (kJpeg gives "jpg"),
// while an allowed extension is kept as written ("okładka.jpeg" stays "jpeg").
TEST_F(Inspect, DocumentsAreAllowedWithTheirExtensionOrTheOneOfTheirContent)
{
    const struct {
        const char *name;
        QByteArray bytes;
        const char *suffix;
    } cases[] = {
        {"okładka", kJpeg, "jpg"},
        {"obraz", kPng, "png"},
        {"spis treści", kPdf, "pdf"},
        {"okładka.jpeg", kJpeg, "jpeg"},
        {"opis.pdf", kPdf, "pdf"},
        {"uwagi.txt", "zwykły tekst\n", "txt"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const OpenRule::Verdict verdict = OpenRule::inspect(write(QStringLiteral("f"), c.bytes), name);
        // The verdict's message is printed on failure to show why a document was refused.
        EXPECT_TRUE(verdict.allowed) << c.name << " " << verdict.message.toStdString();
        EXPECT_EQ(verdict.suffix, QString::fromLatin1(c.suffix)) << c.name;
    }
}

// Refusal follows content as well as name. A script named "opis.pdf" and the two padded byte
// headers named as an image and as text are refused by their bytes, and script or program
// extensions are refused even with harmless content ("makro.JS" shows case is ignored). Every
// refusal carries one message built from the display name.
TEST_F(Inspect, ProgramsAndScriptsAreRefusedWhateverTheirName)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"opis.pdf", "#!/bin/sh\necho hello\n"},          // a script dressed as a document
        {"okładka.jpg", QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0')},
        {"raport.txt", QByteArray("MZ\x90\0", 4) + QByteArray(64, '\0')},
        {"uruchom.sh", "echo hello\n"},
        {"skrot.desktop", "[Desktop Entry]\nExec=xterm\n"},
        {"program.exe", "whatever"},
        {"skrypt.py", "print(1)\n"},
        {"makro.JS", "alert(1)\n"},
        {"bez nazwy", "#!/usr/bin/env python3\nprint(1)\n"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const OpenRule::Verdict verdict = OpenRule::inspect(write(QStringLiteral("f"), c.bytes), name);
        EXPECT_FALSE(verdict.allowed) << c.name;
        EXPECT_EQ(verdict.message, QStringLiteral("Plik ") + name + QStringLiteral(" jest programem lub skryptem i nie zostanie otwarty."))
            << c.name;
    }
}

// Content of no recognised type is refused with its own message, and so is a path where no file
// exists ("brak" is never written).
TEST_F(Inspect, AFileOfNoKnownTypeIsNotOpened)
{
    const OpenRule::Verdict verdict = OpenRule::inspect(write(QStringLiteral("f"), QByteArray::fromHex("00010203fffefd")), QStringLiteral("dane"));
    EXPECT_FALSE(verdict.allowed);
    EXPECT_EQ(verdict.message, QStringLiteral("Nie można ustalić typu pliku dane, więc nie zostanie otwarty."));
    EXPECT_FALSE(OpenRule::inspect(QDir(dir.path()).filePath(QStringLiteral("brak")), QStringLiteral("brak")).allowed);
}

// kPdf under a ".pdf" name is accepted elsewhere, but here it is refused once the file carries the
// owner's execute permission, so inspect looks at the file's mode as well as its bytes.
TEST_F(Inspect, AnExecutableFileIsRefused)
{
    const QString path = write(QStringLiteral("f.pdf"), kPdf);
    // The test stops if the mode cannot be set, since the refusal below would then say nothing
    // about permissions.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_FALSE(OpenRule::inspect(path, QStringLiteral("f.pdf")).allowed);
}

} // namespace
