/*
 * Decides whether a file may be opened, judging by its first bytes, its name's extension and its
 * executable bit. inspect reads up to 4096 bytes and asks the MIME database about them and about
 * the name's sanitised extension. It refuses on any sign of a program or script; otherwise it
 * settles the suffix the file is known by, the name's own or else the content type's preferred
 * one. safeExtension and temporaryName give the local names that fetched files take, so no other
 * character of a remote name reaches the file system.
 */
#include "records/files/OpenRule.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>

namespace OpenRule {

namespace {

// Longer extensions are cut to this many characters.
constexpr qsizetype kMaxExtension = 10;

const QSet<QString> &programExtensions()
{
    // isProgramExtension compares in lower case against this set, and safeExtension already yields
    // lower case.
    static const QSet<QString> extensions = {
        QStringLiteral("exe"),  QStringLiteral("com"),      QStringLiteral("bat"),    QStringLiteral("cmd"),
        QStringLiteral("sh"),   QStringLiteral("bash"),     QStringLiteral("csh"),    QStringLiteral("ksh"),
        QStringLiteral("zsh"),  QStringLiteral("fish"),     QStringLiteral("py"),     QStringLiteral("pyw"),
        QStringLiteral("pyc"),  QStringLiteral("pl"),       QStringLiteral("pm"),     QStringLiteral("rb"),
        QStringLiteral("php"),  QStringLiteral("js"),       QStringLiteral("jse"),    QStringLiteral("mjs"),
        QStringLiteral("vbs"),  QStringLiteral("vbe"),      QStringLiteral("wsf"),    QStringLiteral("wsh"),
        QStringLiteral("ps1"),  QStringLiteral("psm1"),     QStringLiteral("msi"),    QStringLiteral("msp"),
        QStringLiteral("jar"),  QStringLiteral("jnlp"),     QStringLiteral("desktop"), QStringLiteral("appimage"),
        QStringLiteral("run"),  QStringLiteral("bin"),      QStringLiteral("scr"),    QStringLiteral("pif"),
        QStringLiteral("lnk"),  QStringLiteral("cpl"),      QStringLiteral("hta"),    QStringLiteral("reg"),
        QStringLiteral("app"),  QStringLiteral("so"),       QStringLiteral("dll"),    QStringLiteral("elf"),
        QStringLiteral("out"),  QStringLiteral("command"),  QStringLiteral("tcl"),    QStringLiteral("awk"),
        QStringLiteral("url"),  QStringLiteral("inf"),      QStringLiteral("sys"),    QStringLiteral("gadget"),
        QStringLiteral("apk"),  QStringLiteral("deb"),      QStringLiteral("rpm"),    QStringLiteral("ws"),
        QStringLiteral("msc"),  QStringLiteral("lua"),      QStringLiteral("applescript"),
    };
    return extensions;
}

const QStringList &programTypes()
{
    // isProgramType matches these by exact name and by inheritance, so a type derived from any of
    // them counts as well.
    static const QStringList types = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-core"),
        QStringLiteral("application/x-object"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-ms-ne-executable"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-php"),
        QStringLiteral("application/javascript"),
        QStringLiteral("text/javascript"),
        QStringLiteral("text/x-msdos-batch"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("text/vbscript"),
        QStringLiteral("application/x-powershell"),
        QStringLiteral("text/x-tcl"),
        QStringLiteral("application/x-awk"),
        QStringLiteral("text/x-lua"),
        QStringLiteral("application/x-csh"),
        QStringLiteral("application/x-deb"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/vnd.android.package-archive"),
    };
    return types;
}

// The first bytes of programs and scripts, whatever their name.
bool looksLikeProgram(const QByteArray &head)
{
    // A fixed set of leading-byte prefixes, checked whatever the name or the MIME answer says.
    return head.startsWith("#!") || head.startsWith("\x7f" "ELF") || head.startsWith("MZ")
        || head.startsWith("\xca\xfe\xba\xbe") || head.startsWith("\xcf\xfa\xed\xfe")
        || head.startsWith("\xce\xfa\xed\xfe");
}

QString refusedText(const QString &name)
{
    return QStringLiteral("Plik ") + name + QStringLiteral(" jest programem lub skryptem i nie zostanie otwarty.");
}

} // namespace

QString safeExtension(const QString &name)
{
    // fileName() drops any directories first: "../a.b/c" gives "c", which has no dot and so no
    // extension.
    const QString base = QFileInfo(name).fileName();
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    QString extension;
    // Characters outside ASCII letters and digits are dropped: "Report.P-D f!" gives "pdf", and a
    // name ending in "." gives an empty extension.
    for (const QChar c : base.mid(dot + 1))
        if (c.unicode() < 128 && c.isLetterOrNumber())
            extension += c.toLower();
    return extension.left(kMaxExtension);
}

QString temporaryName(const QString &name)
{
    const QString extension = safeExtension(name);
    // Without an extension the name is the bare "tmp", which fetchAndShow later renames to carry
    // the suffix of the content.
    return extension.isEmpty() ? QStringLiteral("tmp") : QStringLiteral("tmp.") + extension;
}

bool isProgramExtension(const QString &extension)
{
    return programExtensions().contains(extension.toLower());
}

bool isProgramType(const QString &mimeType)
{
    // The database is created once and reused across calls.
    static const QMimeDatabase database;
    // An unknown name gives an invalid type, and then only an exact match in the list can refuse
    // it.
    const QMimeType type = database.mimeTypeForName(mimeType);
    for (const QString &program : programTypes()) {
        if (mimeType == program || (type.isValid() && type.inherits(program)))
            return true;
    }
    return false;
}

Verdict inspect(const QString &path, const QString &name)
{
    Verdict verdict;
    QFile file(path);
    // A file that cannot be opened for reading is reported as missing, and the verdict stays not
    // allowed.
    if (!file.open(QIODevice::ReadOnly)) {
        verdict.message = QStringLiteral("Brak pliku ") + name;
        return verdict;
    }
    // Only the head is examined; a file shorter than 4096 bytes is read whole.
    const QByteArray head = file.read(4096);
    file.close();

    const QMimeDatabase database;
    const QMimeType byContent = database.mimeTypeForData(head);
    verdict.mimeType = byContent.name();
    const QString extension = safeExtension(name);
    // The placeholder name "x." plus the extension asks the database by extension alone; with no
    // extension the invalid type skips this test.
    const QMimeType byName = extension.isEmpty() ? QMimeType() : database.mimeTypeForFile(QStringLiteral("x.") + extension,
                                                                                            QMimeDatabase::MatchExtension);
    if (looksLikeProgram(head) || isProgramExtension(extension) || isProgramType(byContent.name())
        || (byName.isValid() && isProgramType(byName.name())) || QFileInfo(path).isExecutable()) {
        verdict.message = refusedText(name);
        return verdict;
    }
    verdict.suffix = extension;
    // isDefault marks content that the database could not tell apart from generic bytes, and such
    // content supplies no suffix.
    if (verdict.suffix.isEmpty() && !byContent.isDefault())
        verdict.suffix = byContent.preferredSuffix().toLower();
    // A suffix taken from content may itself be a program extension; it is refused like an empty
    // one, and suffix is cleared so callers never see it.
    if (verdict.suffix.isEmpty() || isProgramExtension(verdict.suffix)) {
        verdict.suffix.clear();
        verdict.message = QStringLiteral("Nie można ustalić typu pliku ") + name + QStringLiteral(", więc nie zostanie otwarty.");
        return verdict;
    }
    // The file is allowed only once every test above has passed.
    verdict.allowed = true;
    return verdict;
}

} // namespace OpenRule
