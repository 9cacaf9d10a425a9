/*
 * Decides at most once a calendar day whether a newer program version is available and, when the
 * user agrees, starts the updater from the program folder. CheckForUpdate records today's date in
 * UserSettings, reads the installed version from version.inf, asks the update service for its
 * version document through the fetcher, and compares the two versions. The question, the clock,
 * the fetching and the starting of processes are passed in, so each step can be replaced.
 */
#include "session/UpdateCheck.h"

#include "net/JsonValue.h"
#include "session/ProgramPaths.h"
#include "session/TLongIniFile.h"
#include "session/UserSettings.h"

#include <QFileInfo>
#include <QProcess>

const QString UpdateCheck::kQuestion =
    QStringLiteral("Dostępna jest nowa wersja oprogramowania VESK. Czy chcesz uruchomić program aktualizujący?");
const QString UpdateCheck::kCaption = QStringLiteral("Aktualizacja programu");
const QString UpdateCheck::kUpdaterName = QStringLiteral("vesk_upd");

// Starts the program with the given arguments in the given working folder without waiting for it
// to finish.
bool QProcessStarter::startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

UpdateCheck::UpdateCheck(UserSettings &userSettings, VersionDocumentFetcher &fetcher, ProgramStarter &starter,
                         std::function<bool(const QString &, const QString &)> ask, std::function<QDate()> today)
    : m_userSettings(userSettings)
    , m_fetcher(fetcher)
    , m_starter(starter)
    , m_ask(std::move(ask))
    , m_today(std::move(today))
{
}

// The version is key "ver" of section "VERSION" in version.inf in the program folder, parsed by
// VersionNumber::parse; nullopt means no usable version.
std::optional<VersionNumber> UpdateCheck::installedVersion(const QString &programFolder)
{
    const TLongIniFile versionFile(ProgramPaths::withTrailingSeparator(programFolder) + QStringLiteral("version.inf"));
    return VersionNumber::parse(versionFile.readString(QStringLiteral("VERSION"), QStringLiteral("ver")));
}

// Expects a document shaped like {"version": {"ver": "..."}}; any other shape, a ver that is not a
// string, or text that does not parse as JSON (TJSONError) gives nullopt instead of an exception.
std::optional<VersionNumber> UpdateCheck::availableVersion(const QByteArray &document)
{
    try {
        const std::unique_ptr<TJSONValue> root = TJSONValue::fromText(QString::fromUtf8(document));
        if (root->kind() != TJSONKind::Object)
            return std::nullopt;
        const TJSONMember *version = root->asObject().member(QStringLiteral("version"));
        if (!version || version->value().kind() != TJSONKind::Object)
            return std::nullopt;
        const TJSONMember *ver = version->value().asObject().member(QStringLiteral("ver"));
        if (!ver || ver->value().kind() != TJSONKind::String)
            return std::nullopt;
        return VersionNumber::parse(ver->value().asString());
    } catch (const TJSONError &) {
        return std::nullopt;
    }
}

// Asks for an uncompressed answer ("identity") and sends the installation's key as UTF-8 bytes in
// the X-Vesk-Auth-Key header.
VersionDocumentRequest UpdateCheck::request(const Service &service)
{
    VersionDocumentRequest request;
    request.serviceAddress = service.address;
    request.headers = {
        {QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity")},
        {QByteArrayLiteral("X-Vesk-Auth-Key"), service.authorisationKey.toUtf8()},
    };
    return request;
}

UpdateCheck::Outcome UpdateCheck::CheckForUpdate(const QString &programPath, const Service &service)
{
    // The day counts as checked as soon as the check begins, so that a service that does not
    // answer is not asked again at every start.
    const QDate today = m_today();
    if (m_userSettings.lastUpdateCheck() == today)
        return Outcome::CheckedToday;
    m_userSettings.setLastUpdateCheck(today);

    const QString programFolder = ProgramPaths::programFolder(programPath);
    const std::optional<VersionNumber> installed = installedVersion(programFolder);
    // Without an installed version there is nothing to compare, so the service is not asked.
    if (!installed)
        return Outcome::NoInstalledVersion;
    // Without the updater nothing could be offered, so the service is not asked at all.
    const QString updater = programFolder + kUpdaterName;
    if (!QFileInfo(updater).isFile())
        return Outcome::NoUpdater;
    if (service.address.isEmpty())
        return Outcome::NoService;

    const std::optional<VersionDocumentAnswer> answer = m_fetcher.fetch(request(service));
    // No answer at all or any status other than 200 counts as NoAnswer, the same as a document
    // without a usable version.
    if (!answer || answer->status != 200)
        return Outcome::NoAnswer;
    const std::optional<VersionNumber> available = availableVersion(answer->body);
    if (!available)
        return Outcome::NoAnswer;
    // Only a strictly newer available version is offered; an equal or older one gives UpToDate.
    if (!(*installed < *available))
        return Outcome::UpToDate;

    // Without a question callback the offer counts as declined, so the updater is never started
    // unasked.
    if (!m_ask || !m_ask(kQuestion, kCaption))
        return Outcome::Declined;
    // No shell parses the arguments, so the path goes as it is, blanks and all.
    const QStringList arguments{QStringLiteral("/invoker=") + QFileInfo(programPath).absoluteFilePath()};
    // The updater runs with the program folder as its working folder and gets the calling
    // program's absolute path in "/invoker="; whether it started decides the outcome.
    return m_starter.startDetached(updater, arguments, programFolder) ? Outcome::UpdaterStarted : Outcome::UpdaterNotStarted;
}
