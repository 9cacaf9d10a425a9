#include "records/editing/TEdycja.h"

#include "act/ActCompiler.h"
#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "net/WireText.h"
#include "records/editing/EditRules.h"
#include "records/form/FormDescription.h"

#include <QDir>
#include <QSaveFile>

namespace {

// Given when an answer has no lines while the connection does not count as broken, and by
// takeAnswer whenever the connection's error text is empty.
const QString kCommunicationError = QStringLiteral("Błąd komunikacji");

} // namespace

TEdycja::TEdycja(TVeskClient &client, QString workingFolder) : m_client(client), m_workingFolder(std::move(workingFolder)) {}

bool TEdycja::isUsableKind(const QString &kind)
{
    // The empty kind (books on a first-generation server) is the file "EPR-.TMP".
    return !kind.contains(u'/') && !kind.contains(u'\\') && !kind.contains(QStringLiteral(".."))
           && !kind.contains(u':');
}

QString TEdycja::workingFile(const QString &prefix, const QString &kind) const
{
    // For prefix "EPR-" and kind "K" this is the working folder's "EPR-K.TMP".
    return QDir(m_workingFolder).filePath(prefix + kind + QStringLiteral(".TMP"));
}

bool TEdycja::writeWorkingFile(const QString &fileName, const QString &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The data separates lines with CR. Each line is encoded on its own and written with CRLF, so
    // "a\rb" becomes two lines of the file. Commit replaces the target only when the writes
    // succeeded.
    for (const QString &line : data.split(u'\r'))
        file.write(EscapedAnsi::encode(line) + "\r\n");
    return file.commit();
}

QString TEdycja::fetchWorkingFile(const QString &prefix, const QString &kind,
                                  void (TVeskClient::*request)(const QString &, TAnswer &))
{
    // A refused kind sends nothing to the server and gives the empty path, as does any failure
    // below.
    if (!isUsableKind(kind))
        return {};
    TAnswer answer;
    (m_client.*request)(kind, answer);
    const QString file = workingFile(prefix, kind);
    // Short-circuits, so the file is written only for an answer of two or more lines with an empty
    // message on a connection that is not broken.
    if (m_client.IsBroken() || answer.count < 2 || !answer.line(1).isEmpty() || !writeWorkingFile(file, answer.line(2)))
        return {};
    return file;
}

std::unique_ptr<my_formular> TEdycja::fetchForm(const QString &kind, std::vector<FormMessage> *messages)
{
    const QString file = fetchWorkingFile(QStringLiteral("EPR-"), kind, &TVeskClient::GetEpr);
    if (file.isEmpty())
        return nullptr;
    ParsedForm parsed = FormDescription::parseFile(file, FormDescription::FileText::EscapedAnsi);
    // Messages are handed over only when the caller asked for them; the root is returned as
    // parsed.
    if (messages)
        *messages = std::move(parsed.messages);
    return std::move(parsed.root);
}

Act::Sections TEdycja::fetchPrograms(const QString &kind, const std::function<void(const QString &)> &sink)
{
    const QString file = fetchWorkingFile(QStringLiteral("ACT-"), kind, &TVeskClient::GetAct);
    if (file.isEmpty())
        return {};
    return Act::compileEventFile(file, sink);
}

TEdycja::Opened TEdycja::newRecord(const QString &kind)
{
    TAnswer answer;
    m_client.NewRecord(kind, answer);
    if (m_client.IsBroken())
        return {m_client.GetErrorText(), std::nullopt};
    if (answer.count == 0)
        return {kCommunicationError, std::nullopt};
    Opened opened{answer.line(1), std::nullopt};
    // Only an answer of two or more lines with an empty message is parsed. Otherwise the record
    // starts empty and the message travels with it.
    opened.record = answer.count >= 2 && answer.line(1).isEmpty() ? my_record::parse_transfer_text(answer.line(2)) : my_record();
    opened.record->set_identifier(kind);
    return opened;
}

TEdycja::Opened TEdycja::openRecord(const QString &number)
{
    TAnswer answer;
    m_client.OpenRecord(number, answer);
    if (m_client.IsBroken())
        return {m_client.GetErrorText(), std::nullopt};
    if (answer.count == 0)
        return {kCommunicationError, std::nullopt};
    if (!answer.line(1).isEmpty())
        return {answer.line(1), std::nullopt};
    // A success with one line parses an empty transfer text.
    Opened opened{QString(), my_record::parse_transfer_text(answer.count >= 2 ? answer.line(2) : QString())};
    opened.record->set_identifier(number);
    return opened;
}

QString TEdycja::releaseRecord(const QString &number)
{
    TAnswer answer;
    m_client.LeaveRecord(number, answer);
    // An empty answer gives the connection's error text whether or not it counts as broken;
    // deleteRecord gives the communication error instead.
    return answer.count == 0 ? m_client.GetErrorText() : answer.line(1);
}

TEdycja::Saved TEdycja::takeAnswer(const TAnswer &answer, my_record &record)
{
    // Every path clears the record's errors, so errors from an earlier save or check never outlive
    // the next answer.
    if (m_client.IsBroken() || answer.count == 0) {
        const QString error = m_client.GetErrorText().isEmpty() ? kCommunicationError : m_client.GetErrorText();
        record.clear_errors();
        record.add_error(error, QStringLiteral("*"));
        return {false, QString(), error};
    }
    if (!answer.line(1).isEmpty()) {
        record.clear_errors();
        // Field errors are read only from an answer of exactly two lines. When they yield none,
        // the message itself becomes the one error, tied to "*".
        if (answer.count == 2)
            record.take_errors(answer.line(2));
        if (record.errors().empty())
            record.add_error(answer.line(1), QStringLiteral("*"));
        return {false, QString(), answer.line(1)};
    }
    record.clear_errors();
    return {true, answer.count >= 2 ? answer.line(2) : QString(), QString()};
}

bool TEdycja::answerLost(bool brokenBefore, const TAnswer &answer) const
{
    // Only a connection that was healthy before the call counts. An exchange on an already broken
    // one is a plain failure and goes to takeAnswer.
    return !brokenBefore && answer.count == 0 && (m_client.IsBroken() || m_client.WasReconnected());
}

TEdycja::Saved TEdycja::save(const QString &identifier, my_record &record, const QString &named, std::optional<bool> isNew)
{
    const bool brokenBefore = m_client.IsBroken();
    TAnswer answer;
    // A save is never sent twice behind the cataloguer's back: the connection sends it once.
    m_client.SaveRecord(identifier, record.changes_text(), answer);
    if (answerLost(brokenBefore, answer)) {
        // Without isNew, an identifier of at most one character after trimming counts as new: " K"
        // is new, "123" is not.
        const bool created = isNew.value_or(identifier.trimmed().size() <= 1);
        const QString message = EditRules::unknownSaveResult(
            named.isEmpty() ? EditRules::recordNamed(identifier, created, record) : named, created);
        record.clear_errors();
        record.add_error(message, QStringLiteral("*"));
        Saved lost{false, QString(), message};
        lost.unknown = true;
        return lost;
    }
    return takeAnswer(answer, record);
}

TEdycja::Saved TEdycja::verify(const QString &identifier, my_record &record)
{
    TAnswer answer;
    m_client.CheckRecord(identifier, record.changes_text(), answer);
    Saved checked = takeAnswer(answer, record);
    checked.number.clear();
    return checked;
}

QString TEdycja::deleteRecord(const QString &number)
{
    TAnswer answer;
    m_client.DeleteRecord(number, answer);
    if (m_client.IsBroken())
        return m_client.GetErrorText();
    return answer.count == 0 ? kCommunicationError : answer.line(1);
}

QString TEdycja::help(const QString &kindCharacter, const QString &variable)
{
    TAnswer answer;
    m_client.Help(kindCharacter, variable, answer);
    if (answer.count == 0)
        return {};
    return answer.line(1).isEmpty() ? answer.line(2) : answer.line(1);
}

QString TEdycja::sortComponents(const QString &number, const QString &sortKey)
{
    TAnswer answer;
    m_client.SortComponents(number, sortKey, answer);
    if (m_client.IsBroken())
        return m_client.GetErrorText();
    // An empty answer on a healthy connection gives the empty text, the same as an empty success
    // message.
    return answer.count == 0 ? QString() : answer.line(1);
}
