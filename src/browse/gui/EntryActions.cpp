/*
 * Plugs entry actions into an IndexActionRouter. A picture action downloads the file through the
 * client behind a progress window and shows it. An outside-program action looks up the server's
 * program name in the allowed list, asks the user, and starts the program detached. serverPictures
 * gives the picture cache a fetcher over the same client. The lambdas hold the client by
 * reference, so it must outlive the router and the cache.
 */
#include "browse/gui/EntryActions.h"

#include "browse/gui/Tjpg_form.h"

#include "net/TVeskClient.h"
#include "session/jobs/JobError.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

#include <QDir>
#include <QPointer>
#include <QProcess>

namespace EntryActions {

void plugPictures(IndexActionRouter &router, TVeskClient &client, const QString &workingFolder,
                  std::function<bool()> fitToScreen, QWidget *parent)
{
    // The QPointer becomes null if the parent is deleted before the action runs, and the picture
    // window then gets no parent.
    QPointer<QWidget> owner(parent);
    router.plug(IndexAction::Kind::Picture, [&client, workingFolder, fitToScreen, owner](const IndexAction &action,
                                                                                         const EntryRecord &) {
        if (!client.carriesPictures()) {
            Messages::showInformation(IndexActionRouter::unavailableText(action));
            return;
        }
        const QString target = QDir(workingFolder).filePath(QStringLiteral("tmp.jpg"));
        const bool fetched = LongOperation::instance().runWithProgress(QString(), [&](const LongOperation::Report &report) {
            const bool ok = client.GetPictureFile(action.fileName, target, [&report](qint64 done, qint64 total) {
                // Progress is reported in thousandths: 300 of 1200 bytes reports 250 of 1000, and
                // an unknown total (0) reports 0.
                report(int(total > 0 ? done * 1000 / total : 0), 1000);
            });
            if (!ok)
                throw JobError(client.GetErrorText().isEmpty() ? QStringLiteral("Brak pliku ") + action.fileName
                                                               : client.GetErrorText());
        });
        if (!fetched)
            return;
        Tjpg_form window(owner);
        // The picture fits the screen only when a callback was given and it returns true.
        window.showFile(target, fitToScreen && fitToScreen());
    });
}

QString outsideProgramQuestion(const QString &program, const QString &parameters)
{
    QString text = QStringLiteral("Uruchomić program ") + program;
    if (!parameters.isEmpty())
        text += QStringLiteral(" z parametrami ") + parameters;
    // For example, program "x" with parameters "-a" gives "Uruchomić program x z parametrami -a?".
    return text + u'?';
}

namespace {

void startOutsideProgram(const IndexAction &action, const QString &workingFolder, const OutsidePrograms &allowed)
{
    const QString named = action.program.trimmed();
    // An empty name does nothing and shows no message.
    if (named.isEmpty())
        return;
    // The name comes from the server: only what the workstation lists, and only on the user's word.
    const std::optional<QString> configured = allowed.resolve(named);
    if (!configured) {
        Messages::showError(OutsidePrograms::refusal(named));
        return;
    }
    const QString program = *configured;
    if (Messages::question(outsideProgramQuestion(program, action.parameters)) != Messages::kYes)
        return;
    // The parameters are split like a command line and the program starts in the working folder. A
    // failed start shows an error.
    if (!QProcess::startDetached(program, QProcess::splitCommand(action.parameters), workingFolder))
        Messages::showError(QStringLiteral("Nie można uruchomić programu ") + program);
}

} // namespace

void plugOutsidePrograms(IndexActionRouter &router, const QString &workingFolder)
{
    // The list as configured when the action comes, not when the window was made.
    router.plug(IndexAction::Kind::OutsideProgram, [workingFolder](const IndexAction &action, const EntryRecord &) {
        // The configured list is read each time the action fires.
        startOutsideProgram(action, workingFolder, OutsidePrograms::configured());
    });
}

void plugOutsidePrograms(IndexActionRouter &router, const QString &workingFolder, const OutsidePrograms &allowed)
{
    // A copy of `allowed` is captured, so the caller's list may go away after this call.
    router.plug(IndexAction::Kind::OutsideProgram, [workingFolder, allowed](const IndexAction &action, const EntryRecord &) {
        startOutsideProgram(action, workingFolder, allowed);
    });
}

PictureCache::Fetcher serverPictures(TVeskClient &client)
{
    return [&client](const QString &fileName, const QString &target) {
        // A broken connection or a server without pictures returns false without a request.
        if (client.IsBroken() || !client.carriesPictures())
            return false;
        const bool ok = client.GetPictureFile(fileName, target);
        // A failed download is removed so that a later call can try again.
        if (!ok)
            QFile::remove(target); // a half-written file would hide the picture for good
        return ok;
    };
}

} // namespace EntryActions
