/*
 * Turns the program's arguments into a CommandLine. parse walks them once, lets each option
 * overwrite what an earlier one of the same name set, and collects every unusable value into
 * problems. The password for a "-login=" that carried none is filled in only after the walk: from
 * the password variable first, then from a password file named by "-haslo-plik=" or by the file
 * variable. Because of this, the order of the options does not change which source wins.
 * readPasswordFile checks the opened file's type, owner, permissions and size before it reads the
 * first line.
 */
#include "session/CommandLine.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The value of "name=value" when the argument is that option.
std::optional<QString> optionValue(const QString &argument, QLatin1String option)
{
    // Case is ignored only in the option name. The value keeps its case and its blanks, and each
    // caller trims it where it needs to.
    if (!argument.startsWith(option, Qt::CaseInsensitive))
        return std::nullopt;
    return argument.mid(option.size());
}

std::optional<QString> decodeCaption(const QString &base64)
{
    // Only ASCII may reach toLatin1 below, so each character becomes exactly the byte it reads as.
    const QString trimmed = base64.trimmed();
    for (const QChar c : trimmed)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    // With AbortOnBase64DecodingErrors a stray character fails the whole decode instead of being
    // skipped.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // A separate decoder is used so that invalid UTF-8 shows up in hasError instead of passing as
    // replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(decoded.decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// An unset variable gives nothing, and a variable set to empty text gives an empty QString, so
// parse can tell the two apart.
std::optional<QString> processEnvironment(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

} // namespace

std::optional<QString> CommandLine::readPasswordFile(const QString &path, QString *problem)
{
    // Every refusal fills *problem only when the caller passed one, and yields no password.
    const auto refuse = [&](const QString &why) {
        if (problem)
            *problem = QStringLiteral("Plik hasła \"%1\": %2").arg(path, why);
        return std::nullopt;
    };
    QFile file(path);
    struct stat status {};
    // Opened first and then looked at, so that what is checked is what is read.
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // The checks run on the handle already opened, so a path replaced after open cannot change
    // what was checked.
    if (::fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode))
        return refuse(QStringLiteral("to nie jest zwykły plik"));
    if (status.st_uid != ::getuid())
        return refuse(QStringLiteral("należy do innego użytkownika"));
    // Any group or other permission bit refuses the file: modes 0600 and 0400 pass, 0640 does not.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return refuse(QStringLiteral("mogą go czytać lub zmieniać inni użytkownicy (potrzebne uprawnienia 600)"));
    constexpr qint64 kLongest = 4096;
    if (status.st_size > kLongest)
        return refuse(QStringLiteral("jest za duży"));
    // The size check above bounds this read, so a file of exactly 4096 bytes is read whole.
    QByteArray line = file.read(kLongest);
    // Only the first line counts: "secret\r\nmore" gives "secret" once the "\r" is chopped below.
    if (const qsizetype end = line.indexOf('\n'); end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

CommandLine CommandLine::parse(const QStringList &arguments, const Environment &givenEnvironment)
{
    // A null Environment falls back to the process's own variables, so a caller can supply a fixed
    // one instead.
    const Environment environment = givenEnvironment ? givenEnvironment : Environment(processEnvironment);
    CommandLine result;
    bool passwordFromElsewhere = false; // "-login=" without "/"
    std::optional<QString> passwordFile;
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-'))) {
            // The first non-empty argument without "-" names the configuration file; later ones,
            // and any empty one, are only recorded as ignored.
            if (!result.configurationFile && !argument.isEmpty())
                result.configurationFile = argument;
            else
                result.ignoredArguments.append(argument);
            continue;
        }

        if (const auto value = optionValue(argument, QLatin1String("-ip="))) {
            const QString address = value->trimmed();
            if (address.isEmpty()) {
                // An empty address also clears one given earlier, so namesCatalogueServer turns
                // false again.
                result.address.reset();
                result.problems.append(QStringLiteral("Pusty adres w argumencie \"%1\"").arg(argument));
            } else {
                result.address = address;
            }
        } else if (const auto portValue = optionValue(argument, QLatin1String("-port="))) {
            bool ok = false;
            const int port = portValue->trimmed().toInt(&ok);
            // "-port=0", "-port=70000" and "-port=x" all end up as problems.
            if (ok && port > 0 && port <= 65535) {
                result.port = port;
            } else {
                // Ignored: a port given before still holds.
                result.problems.append(QStringLiteral("Nieprawidłowy numer portu w argumencie \"%1\"").arg(argument));
            }
        } else if (const auto base64 = optionValue(argument, QLatin1String("-nazwa="))) {
            if (const std::optional<QString> caption = decodeCaption(*base64)) {
                result.caption = *caption;
            } else {
                // A bad caption also clears one given earlier.
                result.caption.clear();
                result.problems.append(QStringLiteral("Argument \"%1\" nie jest tekstem UTF-8 zapisanym w Base64").arg(argument));
            }
        } else if (const auto credentials = optionValue(argument, QLatin1String("-login="))) {
            // User names carry no "/", passwords may: the first "/" separates them. Without one
            // the whole text is the user name and the password is empty.
            const qsizetype slash = credentials->indexOf(QLatin1Char('/'));
            // Example: "-login=u1/p/q" gives user "u1" and password "p/q"; "-login=u1" gives user
            // "u1" with an empty password, to be looked up after the loop.
            LoginCredentials login{slash < 0 ? *credentials : credentials->left(slash),
                                   slash < 0 ? QString() : credentials->mid(slash + 1)};
            if (login.user.isEmpty()) {
                result.login.reset();
                result.problems.append(QStringLiteral("Brak nazwy użytkownika w argumencie -login="));
            } else {
                result.login = login;
                // This follows the last usable "-login=": a final "-login=u/p" turns the later
                // lookup off again.
                passwordFromElsewhere = slash < 0;
            }
        } else if (const auto file = optionValue(argument, QLatin1String("-haslo-plik="))) {
            // The path is only kept here and read after the loop, and only when the login needs
            // it, so it may come before or after "-login=".
            passwordFile = file->trimmed();
        } else if (argument.compare(QLatin1String("-fullscreen"), Qt::CaseInsensitive) == 0) {
            result.fullscreen = true;
        } else {
            result.ignoredArguments.append(argument);
        }
    }
    if (result.login && passwordFromElsewhere) {
        // The password variable wins over any password file, even one named on the command line.
        if (const std::optional<QString> password = environment(kPasswordVariable)) {
            result.login->password = *password;
        } else {
            // A file named by option takes precedence over the file variable.
            if (!passwordFile)
                passwordFile = environment(kPasswordFileVariable);
            // An empty path reads nothing and leaves the password empty without adding a problem.
            if (passwordFile && !passwordFile->isEmpty()) {
                QString problem;
                if (const std::optional<QString> password = readPasswordFile(*passwordFile, &problem))
                    result.login->password = *password;
                else
                    result.problems.append(problem);
            }
        }
    }
    return result;
}
