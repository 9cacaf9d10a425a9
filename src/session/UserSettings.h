#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Credentials that a single-sign-on program leaves for this one before starting it.
struct SingleSignOnHandOver {
    QString address;
    int port = 0;
    QString user;
    // Taken once: reading the hand-over removes the password from the file, so a later start
    // finds the hand-over without it.
    std::optional<QString> password;

    bool operator==(const SingleSignOnHandOver &) const = default;
};

// The settings this program keeps for the current user, outside the configuration file shared by
// the workstation: the single-sign-on hand-over (group "Vesk": "ip", "port", "user", "pwd") and
// the date of the last update check (group "Update": "UpdateCheck", as yyyy-MM-dd).
//
// The file may hold a password, so it is kept readable by its owner only (mode 0600), and its
// folder, when this class creates it, too (0700).
class UserSettings
{
public:
    // The file under the user's configuration folder: katalog/katalog-user.ini.
    static QString defaultFileName();

    explicit UserSettings(QString fileName = defaultFileName());
    const QString &fileName() const { return m_fileName; }

    // The hand-over when there is one; its password is removed from the file as it is read.
    std::optional<SingleSignOnHandOver> takeHandOver();
    // Leaves a hand-over (what the single-sign-on program does).
    bool storeHandOver(const SingleSignOnHandOver &handOver);

    // An invalid date when there was no check yet.
    QDate lastUpdateCheck() const;
    bool setLastUpdateCheck(const QDate &day);

private:
    // Creates the file when missing and takes its permissions down to the owner's.
    bool keepPrivate() const;

    QString m_fileName;
};
