/*
 * Decides which file names a form program may use, and converts file contents to and from the
 * texts such a program handles. permitted() resolves a name against the working folder and makes
 * it canonical through cleaned(). It accepts the result when allow() recorded it earlier, or when
 * inside() places it under the working folder and guarded() does not reject it. The static helpers
 * are independent of that state: decodeFileText, splitFileLines and encodeLines form the read path
 * from bytes to one escaped text, decodeLines undoes encodeLines for writing, and hex renders raw
 * bytes.
 */
#include "records/services/FormServiceFiles.h"

#include "net/Windows1250.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

FormServiceFiles::FormServiceFiles(QString workingFolder) : m_workingFolder(std::move(workingFolder)) {}

// An existing file gets its canonical path. A file not yet made, whose folder exists, gets the
// canonical folder plus its name, so it compares against the same folder form as existing files.
// Only when the folder is missing too does the plain absolute path come back, with links
// unresolved.
QString FormServiceFiles::cleaned(const QString &path)
{
    // Links are followed as far as the path exists, so that a link in the working folder cannot
    // lead out of it.
    QFileInfo info(QDir::cleanPath(path));
    if (info.exists())
        return info.canonicalFilePath();
    const QFileInfo folder(info.absolutePath());
    if (folder.exists())
        return QDir::cleanPath(folder.canonicalFilePath() + u'/' + info.fileName());
    return info.absoluteFilePath();
}

// The folder is cleaned the same way as the path, so both are compared in canonical form. The
// added "/" keeps "/wx/a" out of folder "/w", and the size test rejects "/w/" itself. With base
// "/w", "/w/a" passes while "/w", "/w/" and "/wx/a" do not.
bool FormServiceFiles::inside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString base = cleaned(folder);
    return path.startsWith(base + u'/') && path.size() > base.size() + 1;
}

void FormServiceFiles::allow(const QString &fileName)
{
    // Kept in the same absolute, cleaned form that permitted() produces, so its set lookup matches
    // exactly; an empty name adds nothing.
    if (!fileName.isEmpty())
        m_allowed.insert(cleaned(QFileInfo(fileName).absoluteFilePath()));
}

// The allowed set is checked before guarded(), so a file the user chose passes even with a guarded
// suffix. With working folder "/w": "notes.txt" becomes "/w/notes.txt" and is accepted, "../x.txt"
// cleans to "/x.txt" and is refused, and "run.bat" is refused unless chosen in a dialog. A
// relative name with no working folder is refused.
std::optional<QString> FormServiceFiles::permitted(const QString &fileName) const
{
    const QString name = fileName.trimmed();
    // A NUL would end the name early in the file system: no such name is a file.
    if (name.isEmpty() || name.contains(QChar(0)))
        return std::nullopt;
    QString absolute = QDir::fromNativeSeparators(name);
    if (QFileInfo(absolute).isRelative()) {
        if (m_workingFolder.isEmpty())
            return std::nullopt;
        absolute = m_workingFolder + u'/' + absolute;
    }
    const QString path = cleaned(absolute);
    if (m_allowed.contains(path))
        return path;
    if (inside(path, m_workingFolder) && !guarded(path))
        return path;
    return std::nullopt;
}

bool FormServiceFiles::guarded(const QString &path)
{
    // The working folder may be the program's own folder: its configuration (which names the
    // programs that open documents), the program and anything that runs are the workstation's,
    // not a form program's, unless the user chose the file in a dialog.
    static const QStringList kGuardedSuffixes{
        QStringLiteral("ini"), QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("ps1"), QStringLiteral("vbs"), QStringLiteral("js"), QStringLiteral("sh"), QStringLiteral("bash"),
        QStringLiteral("py"), QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("desktop"), QStringLiteral("so"),
        QStringLiteral("dll"), QStringLiteral("jar"), QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("msi"),
        QStringLiteral("lnk"), QStringLiteral("service")};
    // Secrets of the workstation: what the connection exchanged, certificates and keys, passwords.
    static const QStringList kSecretSuffixes{
        QStringLiteral("pem"), QStringLiteral("crt"), QStringLiteral("cer"), QStringLiteral("der"), QStringLiteral("key"),
        QStringLiteral("p12"), QStringLiteral("pfx"), QStringLiteral("p7b"), QStringLiteral("p7c"), QStringLiteral("csr"),
        QStringLiteral("jks"), QStringLiteral("keystore")};
    static const QStringList kSecretWords{QStringLiteral("haslo"), QStringLiteral("hasło"), QStringLiteral("password"),
                                          QStringLiteral("passwd")};
    const QFileInfo info(path);
    const QString name = info.fileName().toLower();
    // Only the last suffix is compared, lower-cased: "Report.PS1" is guarded, while "a.ps1.txt" is
    // not guarded by its suffix.
    if (kGuardedSuffixes.contains(info.suffix().toLower()) || kSecretSuffixes.contains(info.suffix().toLower()))
        return true;
    if (name.startsWith(QLatin1String("log_tcp_")))
        return true;
    if (std::any_of(kSecretWords.begin(), kSecretWords.end(), [&](const QString &word) { return name.contains(word); }))
        return true;
    // The executable test applies only to an existing regular file; a name not yet made passes
    // this line.
    return info.exists() && info.isFile() && info.isExecutable();
}

QString FormServiceFiles::tooLarge(const QString &fileName)
{
    return QStringLiteral("Plik \"") + fileName + QStringLiteral("\" jest większy niż 16 MB");
}

QString FormServiceFiles::refusal(const QString &fileName)
{
    return QStringLiteral("Program formularza nie ma dostępu do pliku \"") + fileName + u'"';
}

// Example: the lines {"a|b", "c\"} give "a\|b|c\\|". Every line, an empty one too, ends with "|",
// so an empty list gives an empty text and {""} gives "|".
QString FormServiceFiles::encodeLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        for (const QChar c : line) {
            if (c == u'\\' || c == u'|')
                text += u'\\';
            text += c;
        }
        text += u'|';
    }
    return text;
}

QStringList FormServiceFiles::decodeLines(const QString &text)
{
    QStringList lines;
    QString line;
    // `any` records whether characters followed the last "|". A text without a final "|" still
    // yields its last line, while "a|" yields only {"a"} and no empty line after it.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        any = true;
        // Only a "\" followed by "|" or "\" is an escape; "x\y" keeps its backslash, and so does a
        // "\" at the very end.
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'|' || text[i + 1] == u'\\')) {
            line += text[++i];
        } else if (c == u'|') {
            lines << line;
            line.clear();
            any = false;
        } else {
            line += c;
        }
    }
    if (any)
        lines << line;
    return lines;
}

QString FormServiceFiles::decodeFileText(const QByteArray &bytes)
{
    QByteArray body = bytes;
    // The three leading bytes are dropped when present, before either decoding.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    // When any byte sequence is not valid UTF-8, the whole body is read again one byte per
    // character through Windows1250, so the text's length equals the byte count.
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(body.size());
    for (const char byte : body)
        text += QChar(Windows1250::toUnicode(static_cast<unsigned char>(byte)));
    return text;
}

QStringList FormServiceFiles::splitFileLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Example: "a\r\nb\r\n" gives {"a", "b"}. Only one empty piece after the final newline is
    // dropped, so "a\n\n" gives {"a", ""}.
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

QString FormServiceFiles::hex(const QByteArray &bytes)
{
    // Example: the bytes 0x0A and 0xFF give "0AFF".
    return QString::fromLatin1(bytes.toHex().toUpper());
}
