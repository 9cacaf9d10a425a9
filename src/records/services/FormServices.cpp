/*
 * Answers the requests a form program sends as text. Each request is a one- or two-character code
 * followed by arguments, usually separated by "|". handle() dispatches on the first character, and
 * for families on the second, to methods that reach the server through the catalogue's client, the
 * record operations of the editing host, the host's dialogs and pickers, and the files
 * FormServiceFiles permits. Every answer is a string; a code not handled here goes through
 * passOn() to the context's extra handler, and the answer is empty when there is none.
 * fileDialog() shares state with the file services: a file chosen in a dialog stays allowed for
 * later reads and writes.
 */
#include "records/services/FormServices.h"

#include "net/TVeskClient.h"
#include "net/VeskTextFile.h"
#include "net/WireText.h"
#include "records/editing/RememberedFolders.h"
#include "records/editing/TEdycja.h"
#include "records/model/RecordTexts.h"
#include "records/model/my_record.h"
#include "session/catalogue/ServerIndexes.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"
#include "session/messages/PolishPlural.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool hasEntry(const std::unique_ptr<TVeskRecord> &entry)
{
    // A null result and an entry with no lines both count as nothing found.
    return entry && entry->count > 0;
}

QString lineOf(const TVeskRecord &entry, int number)
{
    // The line number comes from the program's text; outside 1..kMaxLines it gives an empty string
    // instead of reaching entry.line().
    return number >= 1 && number <= TAnswer::kMaxLines ? entry.line(number) : QString();
}

QString withoutTrailingBlanks(QString text)
{
    // Only spaces are removed, not tabs or other white space.
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// The part before the first "|" and the rest after it.
std::pair<QString, QString> splitOnce(const QString &text)
{
    const qsizetype bar = text.indexOf(u'|');
    // Example: "a|b|c" gives {"a", "b|c"}; a text without "|" gives {text, ""}.
    return bar < 0 ? std::pair{text, QString()} : std::pair{text.left(bar), text.mid(bar + 1)};
}

// The dialog services' argument after their "|".
QString afterBar(const QString &arguments)
{
    // Only one leading "|" is dropped: "||x" gives "|x".
    return arguments.startsWith(u'|') ? arguments.mid(1) : arguments;
}

// Report texts come as the report files are written, Windows-1250 with escapes, unless a server
// that speaks UTF-8 sends them so.
QString decodeReportText(const TVeskClient &client, const QByteArray &bytes)
{
    // UTF-8 is tried only when the client says the server speaks it; a text that is not valid
    // UTF-8 still falls back to EscapedAnsi.
    if (client.IsUtf8()) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    return EscapedAnsi::decode(bytes);
}

// A walk of one index never goes on for ever, even when the server keeps answering.
constexpr int kLongestWalk = 100000;

} // namespace

FormServices::FormServices(Context context) : m_context(std::move(context)), m_files(m_context.workingFolder) {}

FormServices::~FormServices() = default;

FormServices::Handler FormServices::hook()
{
    // The handler captures this object, so it must not be called after the FormServices is
    // destroyed.
    return [this](const QString &request) { return handle(request); };
}

TVeskClient *FormServices::client() const
{
    return m_context.catalogue ? m_context.catalogue->client() : nullptr;
}

bool FormServices::firstGeneration() const
{
    return m_context.catalogue && m_context.catalogue->databaseType() == DatabaseType::Vesk1;
}

QString FormServices::passOn(const QString &request)
{
    return m_context.extra ? m_context.extra(request) : QString();
}

QString FormServices::handle(const QString &request)
{
    if (request.isEmpty())
        return passOn(request);
    // For a one-character request `second` is the null character and rest2 is empty. Example:
    // "DQ|Save?" gives second "Q", rest1 "Q|Save?" and rest2 "|Save?", and the dialog family gets
    // "Save?" after afterBar.
    const QChar second = request.size() > 1 ? request[1] : QChar();
    const QString rest1 = request.mid(1);
    const QString rest2 = request.mid(2);
    FormServiceEditing *editing = m_context.editing;
    switch (request[0].unicode()) {
    case u'!':
        return openDocument(rest1);
    case u'-':
        return deleteRecord(rest1);
    case u'<':
        return valueByRecordAndField(rest1);
    case u'=':
    {
        const std::optional<QString> reply = equalsFamily(second, rest2);
        return reply ? *reply : passOn(request);
    }
    case u'?':
        return editing ? editing->caret() : QString();
    case u'A':
        return addRecord(rest1);
    case u'B':
        return printLabel(rest1);
    case u'C':
        return second == u'V' ? otherCatalogue(rest2) : passOn(request);
    case u'D': {
        const std::optional<QString> reply = dialogFamily(second, afterBar(rest2));
        return reply ? *reply : passOn(request);
    }
    case u'E':
        if (second == u'D')
            return entryNearText(rest2);
        if (second == u'L')
            return lastEntry(rest2);
        return passOn(request);
    case u'F': {
        const std::optional<QString> reply = fileFamily(second, request, rest2);
        return reply ? *reply : passOn(request);
    }
    case u'G':
        return procedure(rest1);
    case u'H':
        // "HO" lists the opened numbers and "HZ" the saved ones, each followed by "|", for example
        // "12|15|"; without an editing host the answer is empty.
        if (second == u'O' || second == u'Z') {
            if (!editing)
                return {};
            QString list;
            for (const QString &number : second == u'O' ? editing->openedNumbers() : editing->savedNumbers())
                list += number + u'|';
            return list;
        }
        return passOn(request);
    case u'I':
        return exactHeading(rest1);
    case u'J': {
        const std::optional<QString> reply = blobFamily(second, rest2);
        return reply ? *reply : passOn(request);
    }
    case u'K':
        if (second == u'G')
            return m_context.dialogs ? m_context.dialogs->clipboardText() : QString();
        if (second == u'S') {
            if (m_context.dialogs)
                m_context.dialogs->setClipboardText(rest2);
            // The answer is empty whether or not a host offers dialogs.
            return QStringLiteral("");
        }
        return passOn(request);
    case u'L':
        return lastHeading(rest1);
    case u'M':
    case u'P': {
        const std::optional<QString> reply = recordFamily(request[0], request.mid(1));
        return reply ? *reply : passOn(request);
    }
    case u'N':
        return storeNewRecord(rest1);
    case u'O':
        // Without an editing host the message is both shown and returned as the answer.
        if (!editing) {
            Messages::showError(unavailableText());
            return unavailableText();
        }
        if (!rest1.isEmpty())
            editing->openRecord(rest1);
        return QStringLiteral("");
    case u'Q': {
        const std::optional<QString> reply = queryFamily(second, rest2);
        return reply ? *reply : passOn(request);
    }
    case u'R':
        return pickRecord(rest1);
    case u'S':
        return listKeys(rest1);
    case u'U': {
        TVeskClient *connection = client();
        // "UN" gives the user name, "UP" the second login line and "UR" the rights; any other "U"
        // request is passed on, and without a logged-in connection the answer is empty.
        if (second != u'N' && second != u'P' && second != u'R')
            return passOn(request);
        if (!connection || !connection->isLoggedIn())
            return QStringLiteral("");
        return second == u'N' ? connection->userName()
               : second == u'P' ? connection->loginLine2()
                                : connection->rights();
    }
    case u'V':
        return presentation(rest1);
    case u'W':
        return pickInTree(rest1);
    case u'X':
        return authority(rest1, HeadingResult::Key);
    case u'Y':
        return authority(rest1, HeadingResult::Full);
    case u'Z':
        return closedOrders(request, rest1);
    case u'c':
        if (second == u'R') {
            // The reader picker starts at the part before "|". Without pickers, or when the picker
            // gives none, the start comes back unchanged, so the field keeps its value.
            const QString start = splitOnce(rest2).first;
            if (m_context.pickers)
                if (const auto chosen = m_context.pickers->pickReader(start))
                    return *chosen;
            return start;
        }
        if (second == u'V')
            return readerEntry(rest2);
        return passOn(request);
    default:
        return passOn(request);
    }
}

// --- "=": the session's values ---------------------------------------------------------------------

std::optional<QString> FormServices::equalsFamily(QChar second, const QString &arguments)
{
    TVeskClient *connection = client();
    switch (second.unicode()) {
    case u'O':
        // The parameter name is trimmed first; without a connection the answer is empty.
        return connection ? connection->serverParameter(arguments.trimmed()) : QStringLiteral("");
    case u'S': {
        const double scale = m_context.scale ? m_context.scale() : 1.0;
        // Three decimals with a comma: a scale of 1.25 gives "1,250", and a context without a
        // scale function gives "1,000".
        return QString::number(scale, 'f', 3).replace(u'.', u',');
    }
    case u'V':
        return m_context.programVersion;
    case u'W':
        return connection ? connection->databaseType() : QStringLiteral("");
    default:
        return std::nullopt; // not a service of the family
    }
}

// --- "D": messages, questions and dialogs ----------------------------------------------------------

std::optional<QString> FormServices::dialogFamily(QChar second, const QString &argument)
{
    FormServiceDialogs *dialogs = m_context.dialogs;
    switch (second.unicode()) {
    case u'E':
        Messages::showError(argument);
        return QStringLiteral("");
    case u'W':
        Messages::showWarning(argument);
        return QStringLiteral("");
    case u'M':
        Messages::showInformation(argument);
        return QStringLiteral("");
    case u'Q':
        // The question defaults to No. Yes gives the empty answer and any other answer gives "N".
        return Messages::question(argument, Messages::kNo, Messages::Icon::Question) == Messages::kYes
                   ? QStringLiteral("")
                   : QStringLiteral("N");
    case u'L':
        return dialogs ? dialogs->chooseFromList(argument, QString()) : QStringLiteral("");
    case u'T':
        return dialogs ? dialogs->chooseFromTree(argument, QString()) : QStringLiteral("");
    case u'F': {
        if (!dialogs)
            return QStringLiteral("");
        const auto font = dialogs->chooseFont(argument);
        return font ? *font : QStringLiteral("");
    }
    case u'O':
        return fileDialog(false, argument);
    case u'S':
        return fileDialog(true, argument);
    case u'P': {
        // The argument is variable|prefix|suffix|item|item…; at least one item is needed for the
        // menu to show, and items cannot themselves contain "|".
        const QStringList parts = argument.split(u'|');
        if (dialogs && parts.size() >= 4)
            dialogs->textMenu(parts[0], parts[1], parts[2], parts.mid(3));
        return QStringLiteral("");
    }
    default:
        return std::nullopt;
    }
}

QString FormServices::fileDialog(bool save, const QString &argument)
{
    if (!m_context.dialogs)
        return QStringLiteral("");
    // The argument is "name|filter". The starting folder is the one remembered for the name, or
    // the working folder when no remembered folders exist.
    const auto [fileName, filter] = splitOnce(argument);
    const QString folder = m_context.folders ? m_context.folders->folderFor(fileName) : m_context.workingFolder;
    const QString chosen = save ? m_context.dialogs->saveFileName(folder, fileName, filter)
                                : m_context.dialogs->openFileName(folder, fileName, filter);
    if (chosen.isEmpty())
        return QStringLiteral("");
    // A cancelled dialog returns before this point, so only a chosen file is remembered and
    // allowed.
    if (m_context.folders)
        m_context.folders->remember(chosen);
    // The user named this file: the program may read and write it from now on.
    m_files.allow(chosen);
    return chosen;
}

// --- "F": files ------------------------------------------------------------------------------------

std::optional<QString> FormServices::fileFamily(QChar second, const QString &request, const QString &arguments)
{
    switch (second.unicode()) {
    case u'W':
        // A request that contains "|" anywhere, its code included, is not this service and is
        // passed on.
        if (request.contains(u'|'))
            return std::nullopt;
        return m_context.workingFolder;
    case u'O':
        return readTextFile(afterBar(arguments), true);
    case u'T':
        return readTextFile(afterBar(arguments), false);
    case u'H': {
        const QString name = afterBar(arguments);
        // "FH" refuses like the text reads, but answers with the file's bytes in hexadecimal
        // instead of lines.
        const auto path = m_files.permitted(name);
        if (!path) {
            Messages::showError(FormServiceFiles::refusal(name));
            return QStringLiteral("");
        }
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) {
            Messages::showError(QStringLiteral("HEXFILE: ") + file.errorString());
            return QStringLiteral("");
        }
        // Twice the bytes travel as text inside the program: a file past 16 MB is no reply.
        const QByteArray bytes = file.isSequential() ? QByteArray() : file.read(FormServiceFiles::kLargestFile + 1);
        // Reading one byte past the limit tells a file over the limit from one exactly at it. A
        // sequential device reads nothing and is refused as too large.
        if (file.isSequential() || bytes.size() > FormServiceFiles::kLargestFile) {
            Messages::showError(QStringLiteral("HEXFILE: plik jest większy niż 16 MB"));
            return QStringLiteral("");
        }
        return FormServiceFiles::hex(bytes);
    }
    case u'S':
        return writeTextFile(afterBar(arguments), false);
    case u'A':
        return writeTextFile(afterBar(arguments), true);
    default:
        return std::nullopt;
    }
}

QString FormServices::readTextFile(const QString &fileName, bool complain)
{
    // A refused name always shows a message; `complain` only governs the messages for a missing or
    // an oversized file.
    const auto path = m_files.permitted(fileName);
    if (!path) {
        Messages::showError(FormServiceFiles::refusal(fileName));
        return QStringLiteral("");
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (complain)
            Messages::showError(QStringLiteral("Brak pliku \"") + fileName + u'"');
        return QStringLiteral("");
    }
    // Only what was asked for, and no more than the limit: a device or a growing file has no end.
    const QByteArray bytes = file.isSequential() ? QByteArray() : file.read(FormServiceFiles::kLargestFile + 1);
    // A file of exactly 16 MB passes; one of 16 MB and one byte reads limit plus one bytes and is
    // refused.
    if (file.isSequential() || bytes.size() > FormServiceFiles::kLargestFile) {
        if (complain)
            Messages::showError(FormServiceFiles::tooLarge(fileName));
        return QStringLiteral("");
    }
    // The answer is the file's lines joined as encodeLines writes them, for example "a|b|" for a
    // two-line file.
    return FormServiceFiles::encodeLines(FormServiceFiles::splitFileLines(FormServiceFiles::decodeFileText(bytes)));
}

QString FormServices::writeTextFile(const QString &arguments, bool escapedAnsi)
{
    // The argument is "name|text", with the text in encodeLines form. Each decoded line is written
    // as UTF-8, or as EscapedAnsi for "FA", and ends with CR LF: "a|b|" writes "a\r\nb\r\n".
    const auto [fileName, text] = splitOnce(arguments);
    const auto path = m_files.permitted(fileName);
    if (!path) {
        const QString refusal = FormServiceFiles::refusal(fileName);
        Messages::showError(refusal);
        return refusal;
    }
    QByteArray bytes;
    for (const QString &line : FormServiceFiles::decodeLines(text))
        bytes += (escapedAnsi ? EscapedAnsi::encode(line) : line.toUtf8()) + "\r\n";
    QSaveFile file(*path);
    // QSaveFile writes to a temporary file and commit() replaces the target only after every byte
    // was written, so a failed write leaves the old file in place.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (written)
        return QStringLiteral("");
    // The empty answer means success; on failure the message is shown and also returned, with the
    // file name for "FA" and the system's error text for "FS".
    const QString error = escapedAnsi ? QStringLiteral("Błąd zapisu do pliku \"") + fileName + u'"'
                                      : QStringLiteral("Błąd zapisu \"") + file.errorString() + u'"';
    Messages::showError(error);
    return error;
}

QString FormServices::openDocument(const QString &fileName)
{
    const QString name = fileName.trimmed();
    // The answer is always empty; a refusal or a failure to open is only shown as a message.
    const auto path = m_files.permitted(name);
    if (!path) {
        Messages::showError(FormServiceFiles::refusal(name));
        return QStringLiteral("");
    }
    QString message;
    if (!m_context.dialogs)
        message = QStringLiteral("Nie można otworzyć pliku \"") + name + u'"';
    else
        m_context.dialogs->openDocument(*path, message);
    if (!message.isEmpty())
        Messages::showError(message);
    return QStringLiteral("");
}

// --- records ---------------------------------------------------------------------------------------

QString FormServices::deleteRecord(const QString &number)
{
    // The answer is empty when the record was deleted; otherwise it is the message text.
    if (!m_context.editing)
        return deleteUnavailableText();
    if (m_context.editing->deleteRecord(number))
        return QStringLiteral("");
    return QStringLiteral("Rekord ") + number + QStringLiteral(" nie został usuniety");
}

QString FormServices::addRecord(const QString &arguments)
{
    FormServiceEditing *editing = m_context.editing;
    if (!editing) {
        Messages::showError(unavailableText());
        return unavailableText();
    }
    // The argument is "kind|transfer text". An unavailable kind answers empty without a message.
    const auto [kind, text] = splitOnce(arguments);
    if (!editing->kindAvailable(kind))
        return QStringLiteral("");
    TEdycja::Opened made = editing->records().newRecord(kind);
    if (!made.message.isEmpty() || !made.record) {
        const QString message = made.message;
        Messages::showError(message);
        return message;
    }
    // The server's new record takes the program's values before it goes unsaved into a new tab.
    made.record->apply_text(text);
    editing->openNewRecord(kind, std::move(*made.record));
    return QStringLiteral("");
}

// Unlike "A", the new record is saved at once and its number becomes the answer; every failure
// shows a message and answers empty.
QString FormServices::storeNewRecord(const QString &arguments)
{
    FormServiceEditing *editing = m_context.editing;
    if (!editing) {
        Messages::showError(unavailableText());
        return QStringLiteral("");
    }
    const auto [kind, text] = splitOnce(arguments);
    TEdycja::Opened made = editing->records().newRecord(kind);
    if (!made.message.isEmpty() || !made.record) {
        Messages::showError(made.message);
        return QStringLiteral("");
    }
    made.record->apply_text(text);
    const TEdycja::Saved saved = editing->records().save(kind, *made.record);
    if (!saved.ok) {
        QStringList lines{saved.message};
        for (const my_error &error : made.record->errors())
            if (error.message != saved.message)
                lines << error.shown_message();
        Messages::showError(lines.join(u'\n'));
        return QStringLiteral("");
    }
    // Every tab is told of the number, but `false` keeps it out of the saved numbers.
    editing->recordStored(saved.number, false);
    return saved.number;
}

std::optional<QString> FormServices::recordFamily(QChar family, const QString &request)
{
    const QChar second = request.isEmpty() ? QChar() : request[0];
    const QString arguments = request.mid(1);
    // The request here starts after the family character. The known codes are "MO", "MC", "MS",
    // "PO" and "PS"; anything else is passed on.
    const bool known = family == u'M' ? (second == u'O' || second == u'C' || second == u'S')
                                      : (second == u'O' || second == u'S');
    if (!known)
        return std::nullopt;
    FormServiceEditing *editing = m_context.editing;
    if (!editing)
        return QStringLiteral("");
    TEdycja &records = editing->records();
    if (family == u'P') {
        if (second == u'O') {
            // The kind character and the variable's name, with or without a "|" between them.
            const qsizetype bar = arguments.indexOf(u'|');
            // Example: "Kname" gives kind "K" and variable "name", while "KK|name" gives kind
            // "KK".
            const QString kind = bar < 0 ? arguments.left(1) : arguments.left(bar);
            const QString variable = bar < 0 ? arguments.mid(1) : arguments.mid(bar + 1);
            return records.help(kind, variable);
        }
        TVeskClient *connection = client();
        if (!connection)
            return QStringLiteral("");
        const auto [identifier, text] = splitOnce(arguments);
        TAnswer answer;
        // The identifier's first character and its rest go to the server separately. A broken
        // connection answers with the error text; otherwise the answer is the first answer line,
        // or empty.
        connection->SaveHelp(identifier.left(1), identifier.mid(1), text, answer);
        if (connection->IsBroken())
            return connection->GetErrorText();
        return answer.count >= 1 ? answer.line(1) : QStringLiteral("");
    }
    switch (second.unicode()) {
    case u'O': {
        const TEdycja::Opened opened = records.openRecord(arguments);
        // Any message from opening gives an empty answer rather than the message.
        return opened.message.isEmpty() && opened.record ? opened.record->full_text() : QStringLiteral("");
    }
    case u'C': {
        const QString message = records.releaseRecord(arguments);
        if (!message.isEmpty())
            Messages::showError(message);
        return QStringLiteral("");
    }
    default:
        break;
    }
    // "MS": every line of the text is sent, a line "name=" too, so that it clears the field.
    const auto [number, text] = splitOnce(arguments);
    // The record is built locally under the given number and is not opened from the server.
    my_record record(number);
    // Each variable starts from an initial value other than its new one, so that it counts as
    // changed, an empty one included.
    for (const RecordTexts::TransferLine &line : RecordTexts::readTransferText(text))
        if (!record.find_field(line.name.toString()))
            record.add_field(line.name.toString(), line.value.isEmpty() ? QStringLiteral("\x01") : QString());
    // apply_text then sets each line's value on the variable made above, so changes_text() sends
    // every line; a repeated name sets only its first variable.
    record.apply_text(text);
    const TEdycja::Saved saved = records.save(number, record);
    if (saved.ok) {
        // `true` also adds the number to the saved numbers and calls the change notification.
        editing->recordStored(number, true);
        return QStringLiteral("");
    }
    QStringList messages;
    // Errors reported against the record come first. The save message is used only when there are
    // none, and the texts are joined with ". ".
    for (const my_error &error : record.errors())
        messages << error.shown_message();
    if (messages.isEmpty())
        messages << saved.message;
    return messages.join(QStringLiteral(". "));
}

// --- index look-ups ----------------------------------------------------------------------------------

QString FormServices::valueByRecordAndField(const QString &arguments)
{
    if (!m_context.catalogue || !client())
        return QStringLiteral("");
    const auto [record, field] = splitOnce(arguments);
    // Without a catalogue or a connection the answer is empty.
    return m_context.catalogue->valueByRecordAndField(record, field);
}

QString FormServices::entryNearText(const QString &arguments)
{
    TVeskClient *connection = client();
    if (!connection)
        return QStringLiteral("");
    const auto [prefix, text] = splitOnce(arguments);
    using namespace ServerIndex;
    std::unique_ptr<TVeskRecord> entry = connection->GetFirstEntry(kCopies, 0, kCopyById, prefix, text);
    if (hasEntry(entry)) {
        if (entry->line(3) != prefix + text)
            entry = connection->GetPrevEntry(kCopies, 0, kCopyById, entry->line(1), prefix);
    } else {
        entry = connection->GetLastEntry(kCopies, 0, kCopyById, prefix);
    }
    return hasEntry(entry) ? entry->line(3) + u'|' + entry->line(6) : QStringLiteral("");
}

QString FormServices::lastEntry(const QString &arguments)
{
    TVeskClient *connection = client();
    if (!connection)
        return QStringLiteral("");
    // For a first-generation database the whole argument is the restriction of the last copy
    // entry.
    if (firstGeneration()) {
        const auto entry = connection->GetLastEntry(ServerIndex::kCopies, 0, ServerIndex::kCopyById, arguments);
        return hasEntry(entry) ? entry->line(3) + u'|' + entry->line(6) : QStringLiteral("");
    }
    const auto [record, field] = splitOnce(arguments);
    // Otherwise the argument is "record|field", and only characters 2 to 16 of the record part
    // restrict the search.
    const auto entry = connection->GetLastEntry(ServerIndex::kRecords, 0, ServerIndex::kRecordsOfIndex, record.mid(2, 15));
    if (!hasEntry(entry))
        return QStringLiteral("");
    // The entry's record number is its line 2 followed by its line 3.
    const RecordNumbers &numbers = m_context.catalogue->numbers();
    const QString number = numbers.displayForm(entry->line(2) + entry->line(3));
    if (field.isEmpty())
        return number + u'|' + entry->line(4);
    const auto value =
        connection->GetFirstEntry(ServerIndex::kRecords, 0, ServerIndex::kFieldValue, numbers.fieldRestriction(number, field));
    return hasEntry(value) ? value->line(6) : QStringLiteral("");
}

QString FormServices::lastHeading(const QString &arguments)
{
    TVeskClient *connection = client();
    if (!connection)
        return QStringLiteral("");
    const QStringList parts = arguments.split(u'|');
    if (!firstGeneration()) {
        const auto entry =
            connection->GetLastEntry(ServerIndex::kHeadings, 0, ServerIndex::kHeadingMode, parts.value(0) + parts.value(1));
        return hasEntry(entry) ? entry->line(4) : QStringLiteral("");
    }
    bool indexOk = false, modeOk = false, lineOk = false;
    const int index = parts.value(0).trimmed().toInt(&indexOk);
    const int mode = parts.value(1).trimmed().toInt(&modeOk);
    const int line = parts.value(3).trimmed().toInt(&lineOk);
    if (!indexOk || !modeOk || !lineOk)
        return QStringLiteral("");
    const auto entry = connection->GetLastEntry(index, 0, mode, parts.value(2));
    return hasEntry(entry) ? lineOf(*entry, line) : QStringLiteral("");
}

QString FormServices::exactHeading(const QString &arguments)
{
    TVeskClient *connection = client();
    if (!connection)
        return QStringLiteral("");
    const QStringList parts = arguments.split(u'|');
    // The argument is "type|prefix|heading"; the heading may itself contain "|", so the rest is
    // joined again.
    const QString heading = parts.mid(2).join(u'|');
    const qint16 format = m_context.catalogue->formatIdByType(parts.value(0));
    // Format 0 means the catalogue does not know the type, and the answer is empty.
    if (format == 0)
        return QStringLiteral("");
    const bool first = firstGeneration();
    const int index = first ? ServerIndex::kOldHeadings : ServerIndex::kHeadings;
    const auto entry = connection->GetFirstEntry(index, format, ServerIndex::kHeadingMode, parts.value(1) + heading);
    if (!hasEntry(entry))
        return QStringLiteral("");
    // Only an entry that carries exactly the heading counts. The lines compared and returned
    // depend on the generation: 3 and 4 in the first, 4 and 5 in the newer one.
    if (entry->line(first ? 3 : 4) != heading)
        return QStringLiteral("");
    return entry->line(first ? 4 : 5);
}

QString FormServices::listKeys(const QString &key)
{
    TVeskClient *connection = client();
    if (!connection)
        return QStringLiteral("");
    QString list;
    auto entry = connection->GetFirstEntry(ServerIndex::kHeadingLists, 0, ServerIndex::kOwnEntry, key);
    QString previous;
    for (int walked = 0; hasEntry(entry) && walked < kLongestWalk; ++walked) {
        list += withoutTrailingBlanks(entry->line(2)) + u'|' + withoutTrailingBlanks(entry->line(3)) + u'|';
        const QString current = entry->line(1);
        if (walked > 0 && current == previous)
            break; // the server gave the same entry again
        previous = current;
        entry = connection->GetNextEntry(ServerIndex::kHeadingLists, 0, ServerIndex::kOwnEntry, current, key);
    }
    return list;
}

QString FormServices::presentation(const QString &arguments)
{
    TVeskClient *connection = client();
    if (!connection)
        return QStringLiteral("");
    const auto [number, typeGiven] = splitOnce(arguments);
    // The type defaults to "referencja". An unknown type answers "** number **" instead of
    // querying.
    const QString type = typeGiven.isEmpty() ? QStringLiteral("referencja") : typeGiven;
    const qint16 format = m_context.catalogue->formatIdByType(type);
    if (format == 0)
        return QStringLiteral("** ") + number + QStringLiteral(" **");
    const QString restriction = m_context.catalogue->numbers().indexForm(number);
    const int index = ServerIndex::recordsIndex(firstGeneration());
    const auto entry = connection->GetFirstEntry(index, format, ServerIndex::kOwnEntry, restriction);
    return hasEntry(entry) ? entry->line(7) : QStringLiteral("");
}

QString FormServices::readerEntry(const QString &arguments)
{
    TVeskClient *connection = client();
    if (!connection)
        return QStringLiteral("");
    const QString number = splitOnce(arguments).first;
    // Only the part before any "|" is the reader number.
    const auto entry = connection->GetFirstEntry(ServerIndex::kReaders, 2, ServerIndex::kOwnEntry,
                                                 m_context.catalogue->numbers().indexForm(number));
    return hasEntry(entry) ? entry->line(6) : QStringLiteral("");
}

QString FormServices::procedure(const QString &arguments)
{
    TVeskClient *connection = client();
    if (!connection)
        return QStringLiteral("");
    const auto [name, procedureArguments] = splitOnce(arguments);
    // An unknown report name answers empty; otherwise the server's procedure text is decoded like
    // a report.
    const vesk_report *report = m_context.catalogue->reportByName(name);
    if (!report)
        return QStringLiteral("");
    return decodeReportText(*connection, connection->ReportProcedureText(report->id, procedureArguments));
}

// --- queries and collections --------------------------------------------------------------------------

FormServices::Found FormServices::runQuery(const QString &query)
{
    Found found;
    TVeskClient *connection = client();
    if (!connection) {
        found.error = QStringLiteral("Brak połączenia z serwerem");
        return found;
    }
    std::unique_ptr<TVeskRecord> answer;
    // The search runs while the long-operation message is shown, and this call returns only when
    // it has finished.
    LongOperation::instance().runAndWait(QStringLiteral("Trwa wyszukiwanie"), false,
                                         [&] { answer = connection->GetCollection(query); });
    if (connection->IsBroken()) {
        found.error = connection->GetErrorText();
    } else if (!answer || answer->count < 2) {
        found.error = answer && answer->count == 1 ? answer->line(1) : QStringLiteral("Brak odpowiedzi serwera");
    } else {
        found.collection = answer->line(1).trimmed().toInt();
        found.count = answer->line(2).trimmed().toInt();
        found.remark = answer->count >= 3 ? answer->line(3) : QString();
    }
    return found;
}

std::optional<QString> FormServices::queryFamily(QChar second, const QString &arguments)
{
    if (second != u'L' && second != u'R' && second != u'V')
        return std::nullopt;
    TVeskClient *connection = client();
    if (!connection)
        return QStringLiteral("");
    if (second == u'R')
        return decodeReportText(*connection, connection->ReportCollectionText(arguments.trimmed().toInt(), 0));
    if (second == u'L') {
        // "QL" stays silent: an error or an empty collection answers empty without a message.
        const Found found = runQuery(arguments);
        if (!found.error.isEmpty() || found.count <= 0)
            return QStringLiteral("");
        return decodeReportText(*connection, connection->ReportCollectionText(found.collection, 0));
    }
    // "QV" takes "kinds|query". It shows errors and the remark, then offers the collection in the
    // picker with its count in the caption.
    const auto [kinds, query] = splitOnce(arguments);
    const Found found = runQuery(query);
    if (!found.error.isEmpty()) {
        Messages::showError(found.error);
        return QStringLiteral("");
    }
    if (!found.remark.isEmpty())
        Messages::showWarning(found.remark);
    if (!m_context.pickers)
        return QStringLiteral("");
    const auto chosen = m_context.pickers->pickFromCollection(
        found.collection, QStringLiteral("Kolekcja ") + PolishPlural::records(found.count), kinds);
    return chosen ? *chosen : QStringLiteral("");
}

// --- files attached to records ----------------------------------------------------------------------------

std::optional<QString> FormServices::blobFamily(QChar second, const QString &arguments)
{
    if (second != u'A' && second != u'D' && second != u'L')
        return std::nullopt;
    TVeskClient *connection = client();
    if (!connection)
        return QStringLiteral("");
    // "JL" and "JD" answer with whatever the client returns.
    if (second == u'L')
        return connection->BlobList(arguments);
    if (second == u'D') {
        const auto [record, name] = splitOnce(arguments);
        return connection->BlobDelete(record, name);
    }
    // The argument is "record|name|local file", and the file name may contain "|". An empty name
    // adds the file; otherwise it is saved under that name.
    const QStringList parts = arguments.trimmed().split(u'|');
    const QString record = parts.value(0);
    const QString name = parts.value(1);
    const QString localFile = parts.mid(2).join(u'|');
    // The program sends only a file of the working folder, or one the user chose.
    const auto path = m_files.permitted(localFile);
    if (!path) {
        const QString refusal = FormServiceFiles::refusal(localFile);
        Messages::showError(refusal);
        return refusal;
    }
    QString message;
    LongOperation::instance().runWithProgress(QString(), [&](const LongOperation::Report &report) {
        const TVeskClient::ProgressFn progress = [&report](qint64 done, qint64 all) {
            // Progress is scaled to 0..1000: 3 MB sent of 12 MB reports 250, and an unknown total
            // reports 0.
            report(all > 0 ? int(done * 1000 / all) : 0, 1000);
        };
        message = name.isEmpty() ? connection->BlobAdd(record, *path, progress)
                                 : connection->BlobSaveAs(record, name, *path, progress);
    });
    return message;
}

// --- pickers and other windows -------------------------------------------------------------------------------

QString FormServices::pickRecord(const QString &arguments)
{
    // The argument is "start|*|index filter"; a "*" as the second part lets any kind be chosen.
    // Without a choice the start comes back.
    const QStringList parts = arguments.split(u'|');
    const QString start = parts.value(0);
    if (m_context.pickers)
        if (const auto chosen = m_context.pickers->pickRecord(start, parts.value(1) == QStringLiteral("*"), parts.value(2)))
            return *chosen;
    return start;
}

QString FormServices::pickInTree(const QString &arguments)
{
    const auto [type, start] = splitOnce(arguments);
    if (m_context.pickers)
        if (const auto chosen = m_context.pickers->pickInTree(type, start))
            return *chosen;
    // Unlike the record picker, no choice gives an empty answer rather than the start.
    return QStringLiteral("");
}

QString FormServices::otherCatalogue(const QString &arguments)
{
    // Part 0 is "address:port", split at the last ":", so an address with colons keeps them; parts
    // 2 to 4 are the index, the start key and the catalogue.
    const QStringList parts = arguments.split(u'|');
    const QString where = parts.value(0);
    const qsizetype colon = where.lastIndexOf(u':');
    bool portOk = false;
    const int port = colon < 0 ? 0 : where.mid(colon + 1).trimmed().toInt(&portOk);
    std::optional<QString> record;
    if (m_context.pickers && portOk)
        record = m_context.pickers->pickInOtherCatalogue(where.left(colon).trimmed(), port, parts.value(2),
                                                         parts.value(3), parts.value(4));
    // No colon, a port that is not a number, a host without pickers and a failed pick all show the
    // same message and answer empty.
    if (!record) {
        Messages::showError(QStringLiteral("Błąd połączenia z ZODI"));
        return QStringLiteral("");
    }
    return *record;
}

QString FormServices::printLabel(const QString &arguments)
{
    const auto [identifier, rest] = splitOnce(arguments);
    // The rest after the identifier goes to the label printer as it stands; an empty identifier
    // shows a message and prints nothing.
    if (identifier.isEmpty()) {
        Messages::showError(QStringLiteral("Przed wydrukiem naklejki trzeba wypełnić identyfikator!"));
        return QStringLiteral("");
    }
    if (m_context.pickers)
        m_context.pickers->printLabel(identifier, rest);
    return QStringLiteral("");
}

QString FormServices::authority(const QString &arguments, HeadingResult mode)
{
    // The argument is "name|start". A lookup the catalogue's description names opens its authority
    // file. Otherwise the Key mode uses the simple search, and the Full mode builds a one-index
    // value list over the name.
    const auto [name, start] = splitOnce(arguments);
    FormServicePickers *pickers = m_context.pickers;
    if (!pickers)
        return QStringLiteral("");
    if (m_context.catalogue)
        if (const vesk_KHW *file = AuthorityLookup::fileOfLookUp(m_context.catalogue->description(), name))
            return pickers->authorityFile(*file, mode, start).value_or(QStringLiteral(""));
    if (mode == HeadingResult::Key)
        return pickers->simpleAuthoritySearch(name, start).value_or(QStringLiteral(""));
    // A list of the values the server keeps under the name.
    vesk_KHW list;
    list.name = QStringLiteral("Lista wartości");
    vesk_KHW_index index;
    index.name = QStringLiteral("indeks ") + name;
    index.indexCode = 22;
    index.mode = 2;
    index.restriction = name;
    list.indexes << index;
    return pickers->authorityFile(list, mode, start).value_or(QStringLiteral(""));
}

QString FormServices::closedOrders(const QString &request, const QString &text)
{
    // The closed-orders window belongs to the main window; a host without it hands the request
    // on as one it does not know.
    if (m_context.pickers)
        if (const auto chosen = m_context.pickers->closedOrders(text))
            return *chosen;
    return passOn(request);
}
