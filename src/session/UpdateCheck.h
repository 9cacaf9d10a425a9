#pragma once

#include "session/VersionNumber.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class UserSettings;

// The GET request for the update service's version document.
struct VersionDocumentRequest {
    static constexpr const char *kPath = "/release/client/version.json";

    QString serviceAddress; // the update service, e.g. "https://host"
    QString path = QString::fromLatin1(kPath);
    int connectTimeoutMs = 1000;
    QList<QPair<QByteArray, QByteArray>> headers; // "Accept-Encoding: identity", "X-Vesk-Auth-Key: <key>"
};

// The service's answer: the HTTP status and the body, already decompressed when it was sent
// with the content encoding "gzip".
struct VersionDocumentAnswer {
    int status = 0;
    QByteArray body;
};

// Fetches the version document; nothing when the service cannot be reached.
class VersionDocumentFetcher
{
public:
    virtual ~VersionDocumentFetcher() = default;
    virtual std::optional<VersionDocumentAnswer> fetch(const VersionDocumentRequest &request) = 0;
};

// Starts another program, with no shell in between, and does not wait for it.
class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;
    virtual bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder) = 0;
};

// Starts programs with QProcess.
class QProcessStarter : public ProgramStarter
{
public:
    bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder) override;
};

// Once a day, whether the update service offers a newer version than the installed one, and if
// the user wants it, the updater "vesk_upd" from the program folder started in the program's
// place. Start-up runs it when "UPDATE"/"check" is on; the day of the last check is kept in the
// user's settings, so a second start on the same day asks nothing.
class UpdateCheck
{
public:
    enum class Outcome {
        CheckedToday,       // the day's check was done before
        NoInstalledVersion, // "version.inf" gives no version to compare with
        NoUpdater,          // no updater in the program folder: nothing could be offered
        NoService,          // no update service is configured
        NoAnswer,           // the service could not be reached, or answered with something else
        UpToDate,
        Declined,
        UpdaterStarted,     // the program should end now
        UpdaterNotStarted,
    };

    struct Service {
        QString address;
        QString authorisationKey;
    };

    static const QString kQuestion;
    static const QString kCaption;
    static const QString kUpdaterName;

    // ask gets the question and the caption and answers yes (true) or no.
    UpdateCheck(UserSettings &userSettings, VersionDocumentFetcher &fetcher, ProgramStarter &starter,
                std::function<bool(const QString &question, const QString &caption)> ask,
                std::function<QDate()> today = &QDate::currentDate);

    Outcome CheckForUpdate(const QString &programPath, const Service &service);

    // "ver" of section "VERSION" of "version.inf" in the program folder.
    static std::optional<VersionNumber> installedVersion(const QString &programFolder);
    // The string at "version" -> "ver" of the version document.
    static std::optional<VersionNumber> availableVersion(const QByteArray &document);
    static VersionDocumentRequest request(const Service &service);

private:
    UserSettings &m_userSettings;
    VersionDocumentFetcher &m_fetcher;
    ProgramStarter &m_starter;
    std::function<bool(const QString &, const QString &)> m_ask;
    std::function<QDate()> m_today;
};
