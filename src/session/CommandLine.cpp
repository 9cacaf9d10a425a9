#include "session/CommandLine.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {

// The value of "name=value" when the argument is that option.
std::optional<QString> optionValue(const QString &argument, QLatin1String option)
{
    if (!argument.startsWith(option, Qt::CaseInsensitive))
        return std::nullopt;
    return argument.mid(option.size());
}

std::optional<QString> decodeCaption(const QString &base64)
{
    const QString trimmed = base64.trimmed();
    for (const QChar c : trimmed)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(decoded.decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-'))) {
            if (!result.configurationFile && !argument.isEmpty())
                result.configurationFile = argument;
            else
                result.ignoredArguments.append(argument);
            continue;
        }

        if (const auto value = optionValue(argument, QLatin1String("-ip="))) {
            const QString address = value->trimmed();
            if (address.isEmpty()) {
                result.address.reset();
                result.problems.append(QStringLiteral("Pusty adres w argumencie \"%1\"").arg(argument));
            } else {
                result.address = address;
            }
        } else if (const auto portValue = optionValue(argument, QLatin1String("-port="))) {
            bool ok = false;
            const int port = portValue->trimmed().toInt(&ok);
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
                result.caption.clear();
                result.problems.append(QStringLiteral("Argument \"%1\" nie jest tekstem UTF-8 zapisanym w Base64").arg(argument));
            }
        } else if (const auto credentials = optionValue(argument, QLatin1String("-login="))) {
            // User names carry no "/", passwords may: the first "/" separates them. Without one
            // the whole text is the user name and the password is empty.
            const qsizetype slash = credentials->indexOf(QLatin1Char('/'));
            LoginCredentials login{slash < 0 ? *credentials : credentials->left(slash),
                                   slash < 0 ? QString() : credentials->mid(slash + 1)};
            if (login.user.isEmpty()) {
                result.login.reset();
                result.problems.append(QStringLiteral("Brak nazwy użytkownika w argumencie -login="));
            } else {
                result.login = login;
            }
        } else if (argument.compare(QLatin1String("-fullscreen"), Qt::CaseInsensitive) == 0) {
            result.fullscreen = true;
        } else {
            result.ignoredArguments.append(argument);
        }
    }
    return result;
}
