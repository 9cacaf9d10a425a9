#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// User name and password for an automatic login.
struct LoginCredentials {
    QString user;
    QString password;

    bool operator==(const LoginCredentials &) const = default;
};

// What the program was started with. Arguments may come in any order:
//   -ip=ADDRESS        the catalogue server's address
//   -port=NUMBER       its port (1 to 65535)
//   -nazwa=BASE64      the main window's caption, Base64 of UTF-8 text
//   -login=USER/PASS   credentials for an automatic login (split at the first "/")
//   -login=USER        the same, the password kept off the command line (which every local user
//                      sees): the environment variable KATALOG_PASSWORD when it is set, else the
//                      first line of a password file (-haslo-plik=PATH, or the variable
//                      KATALOG_PASSWORD_FILE) that only its owner, the user, may read or write;
//                      without either the password is empty
//   -haslo-plik=PATH   that password file
//   -fullscreen        the main window keeps only the system menu and is shown maximised
//   anything else beginning with "-" is ignored; the first argument not beginning with "-" names
//   the configuration file (ProgramPaths::configurationFileName).
// Option names are compared ignoring case. A value that cannot be used leaves its field as if the
// option were not given, and problems() says what was wrong; a later option of the same name
// overrides an earlier one.
class CommandLine
{
public:
    // The environment variable of a name, or nothing when it is not set.
    using Environment = std::function<std::optional<QString>(const char *name)>;
    static constexpr const char *kPasswordVariable = "KATALOG_PASSWORD";
    static constexpr const char *kPasswordFileVariable = "KATALOG_PASSWORD_FILE";

    // The arguments without the program's own name; `environment` defaults to the process's.
    static CommandLine parse(const QStringList &arguments, const Environment &environment = {});

    // The password of a password file: its first line, when the file is a regular file of the user
    // that nobody else may read or write; otherwise nothing and *problem says why.
    static std::optional<QString> readPasswordFile(const QString &path, QString *problem);

    std::optional<QString> address;
    int port = 0; // 0: none given
    QString caption;
    std::optional<LoginCredentials> login;
    bool fullscreen = false;
    std::optional<QString> configurationFile;

    // The arguments that were ignored, and each value that could not be used, described for a
    // log or a message.
    QStringList ignoredArguments;
    QStringList problems;

    // With an address and a port the program opens that catalogue at once instead of one of the
    // configuration's catalogues.
    bool namesCatalogueServer() const { return address.has_value() && port > 0; }
};
