/*
 * Creates linked records and changes links, either through the record variable "DOK_IDO" or by
 * running the link program on the client. Each call takes the editing object, the client and the
 * number conversions from the shared `Context`. Failures come back as message text, with cleanup
 * messages appended.
 */
#include "records/editing/RecordLinks.h"

#include "net/TVeskClient.h"
#include "records/editing/TEdycja.h"
#include "records/model/my_record.h"

namespace {

const QString kLinkVariable = QStringLiteral("DOK_IDO");

} // namespace

QString RecordLinks::programCommand() const
{
    // The call name is "WIAZANIE|" followed by the command the program expects.
    return m_context.linkProgramCallName.mid(9);
}

RecordLinks::Result RecordLinks::createLinkedRecord(const QString &documentNumber)
{
    TEdycja &editing = *m_context.editing;
    // First generation: an empty record carrying only the link is saved with an empty identifier,
    // and its number is returned as saved.
    if (m_context.firstGeneration) {
        my_record record;
        record.set_value(kLinkVariable, documentNumber);
        const TEdycja::Saved saved = editing.save(QString(), record);
        if (!saved.ok)
            return {QString(), saved.message};
        return {saved.number, QString()};
    }
    if (m_context.linkProgramId.isEmpty())
        return {QString(), notSupported()};

    my_record record;
    // The new record is saved under the first character of the document number; only afterwards
    // does the program link it.
    const TEdycja::Saved saved = editing.save(documentNumber.left(1), record);
    if (!saved.ok)
        return {QString(), saved.message};
    const QString reply = m_context.client->RunProgram(
        m_context.linkProgramId, programCommand() + u'|' + m_context.displayForm(documentNumber) + u'|',
        saved.number + u'|');
    // A non-empty reply is a refusal; an empty reply also fails when the connection broke.
    if (!reply.isEmpty() || m_context.client->IsBroken()) {
        // A record without its link would be an orphan nobody asked for: it goes again.
        const QString error = reply.isEmpty() ? m_context.client->GetErrorText() : reply;
        const QString removal = editing.deleteRecord(saved.number);
        return {QString(), removal.isEmpty() ? error : error + QStringLiteral("\r\n") + removal};
    }
    // Only this path converts the new number to index form.
    return {m_context.indexForm(saved.number), QString()};
}

QString RecordLinks::changeRecordLink(const QString &recordNumber, const QString &linkedNumber,
                                      const std::function<void(const QString &)> &changed)
{
    TEdycja &editing = *m_context.editing;
    if (!m_context.firstGeneration) {
        if (m_context.linkProgramId.isEmpty())
            return notSupported();
        // An empty linked number sends "command||", which removes the link.
        const QString command = linkedNumber.isEmpty()
                                    ? programCommand() + QStringLiteral("||")
                                    : programCommand() + u'|' + m_context.displayForm(linkedNumber) + u'|';
        const QString shownNumber = m_context.displayForm(recordNumber);
        const QString reply = m_context.client->RunProgram(m_context.linkProgramId, command, shownNumber + u'|');
        if (!reply.isEmpty())
            return reply;
        if (m_context.client->IsBroken())
            return m_context.client->GetErrorText();
        // Here the listener hears the display form; in the first-generation branch it hears
        // `recordNumber` as given.
        if (changed)
            changed(shownNumber);
        return {};
    }
    const QString shownNumber = m_context.displayForm(recordNumber);
    TEdycja::Opened opened = editing.openRecord(shownNumber);
    if (!opened.record)
        return opened.message;
    // An empty linked number clears the variable.
    opened.record->set_value(kLinkVariable, linkedNumber);
    const TEdycja::Saved saved = editing.save(shownNumber, *opened.record);
    if (!saved.ok) {
        // A failed save releases the opened record and appends what the release reported.
        const QString release = editing.releaseRecord(shownNumber);
        return release.isEmpty() ? saved.message : saved.message + QStringLiteral("\r\n") + release;
    }
    if (changed)
        changed(recordNumber);
    return {};
}
