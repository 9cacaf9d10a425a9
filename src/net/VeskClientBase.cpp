/*
 * Builds and sends the client's requests and reads the server's answers. Each public method builds
 * a VeskRequest: a label, then numeric codes, then integers and strings in a fixed order. It
 * passes the request to one of the inherited exchange helpers (standard, record, download or
 * upload) and turns the answer's line count into a result. Many methods share the member m_answer,
 * so each call overwrites the answer left by the previous one. Login stores the seed, rights,
 * password and transfer key, which ChangePassword and logInAgain read later. Some calls pass
 * Retry::No; several of those detect a lost answer and return a message saying the outcome is
 * unknown.
 */
#include "net/VeskClientBase.h"

#include "net/Windows1250.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Fallback texts, returned when an answer has an unexpected number of lines and the connection is
// not broken. Each method picks one, so callers get a specific message rather than an empty
// string.
const QString kServerAnswerError = QStringLiteral("Błąd odpowiedzi serwera");
const QString kWrongServerAnswer = QStringLiteral("Błędna odpowiedź serwera");
const QString kAnswerError = QStringLiteral("Bład odpowiedzi");
const QString kDownloadError = QStringLiteral("Błąd pobierania pliku");
// Prefix of the message for an operation that was not repeated after a reconnection. RunProgram
// returns it alone, and unknownOutcome starts its longer text with it.
const QString kUnreliable = QStringLiteral("Wynik operacji nie jest wiarygodny");

// The transfer key arrives as text; on the wire it is the Windows-1250 bytes of that text.
QByteArray singleByte(const QString &text)
{
    // One output byte per UTF-16 unit, so the reserved size is exact. A character with no
    // Windows-1250 form becomes '?', which keeps the byte count equal to the text length. For
    // example, a three-character key gives three bytes.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text)
        bytes.append(char(Windows1250::fromUnicode(ch.unicode()).value_or('?')));
    return bytes;
}

// Shared head of the five index-entry requests: the label, the command code, then index, selector
// and mode as integers in that order. Callers append their strings after these.
VeskRequest entryRequest(const char *label, int command, int index, int selector, int mode)
{
    VeskRequest request(QString::fromUtf8(label));
    request.code(command).integer(index).integer(selector).integer(mode);
    return request;
}

} // namespace

VeskClientBase::VeskClientBase(ClientCallbacks callbacks, QString identification)
    : TVeskClient(std::move(callbacks), std::move(identification))
{
}

// --- answer rules ----------------------------------------------------------------------------------

QString VeskClientBase::oneLine(const TAnswer &answer, const QString &fallback) const
{
    // Answer lines are numbered from 1. Only an answer of exactly one line is taken as the result.
    // No lines, or two or more, fall through to the connection error if the link is broken,
    // otherwise to the caller's fallback.
    if (answer.count == 1)
        return answer.line(1);
    return IsBroken() ? GetErrorText() : fallback;
}

QString VeskClientBase::oneOrTwoLines(const TAnswer &answer, const QString &fallback) const
{
    // A two-line answer yields its second line. Any other count goes through the one-line rule, so
    // a single line is still returned as it is.
    if (answer.count == 2)
        return answer.line(2);
    return oneLine(answer, fallback);
}

void VeskClientBase::report(Report how, const QString &text) const
{
    // Routes a text to the error or message callback. Report::Silent drops it, for exchanges whose
    // caller reports on its own.
    switch (how) {
    case Report::Error:
        m_callbacks.error(text);
        break;
    case Report::Message:
        m_callbacks.message(text);
        break;
    case Report::Silent:
        break;
    }
}

QString VeskClientBase::simple(const VeskRequest &request, const QString &fallback)
{
    // Uses the default exchange options and the shared m_answer. The answer stays in m_answer
    // until the next call replaces it.
    exchangeStandard(request, m_answer, {});
    return oneLine(m_answer, fallback);
}

QString VeskClientBase::fileExtension(const QString &path)
{
    // The dot is searched only in the file name, so a dot in a directory name is ignored. At most
    // three characters follow the dot: "out/report.docx" gives "doc", "notes" gives an empty
    // string, and "file." also gives an empty string.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    return name.mid(dot + 1, 3);
}

QString VeskClientBase::unreadable(const QString &path)
{
    // The file is opened only to test that it can be read; it is closed again when the QFile goes
    // out of scope. An empty result means readable, otherwise the text names the path and the
    // system's reason.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return {};
    return QStringLiteral("Nie można otworzyć pliku ") + path + QStringLiteral(": ") + file.errorString();
}

// --- index entries -----------------------------------------------------------------------------

std::unique_ptr<TVeskRecord> VeskClientBase::GetEntry(int index, int selector, int mode, const QString &key)
{
    // Code 50 is followed by the key as the only string. The index is also passed to
    // exchangeRecord along with the request.
    VeskRequest request = entryRequest("Get Entry", 50, index, selector, mode);
    request.string(key);
    return exchangeRecord(request, index, {});
}

std::unique_ptr<TVeskRecord> VeskClientBase::GetFirstEntry(int index, int selector, int mode, const QString &restriction,
                                                          const QString &key)
{
    // The restriction comes before the key here. GetNextEntry and GetPrevEntry send the current
    // key first, then the restriction.
    VeskRequest request = entryRequest("Get First Entry", 55, index, selector, mode);
    request.string(restriction).string(key);
    return exchangeRecord(request, index, {});
}

std::unique_ptr<TVeskRecord> VeskClientBase::GetNextEntry(int index, int selector, int mode, const QString &currentKey,
                                                          const QString &restriction)
{
    VeskRequest request = entryRequest("Get Next Entry", 56, index, selector, mode);
    request.string(currentKey).string(restriction);
    return exchangeRecord(request, index, {});
}

std::unique_ptr<TVeskRecord> VeskClientBase::GetLastEntry(int index, int selector, int mode, const QString &restriction)
{
    VeskRequest request = entryRequest("Get Last Entry", 57, index, selector, mode);
    // An empty second string is sent, so this request has the same layout as GetFirstEntry with no
    // key.
    request.string(restriction).string(QString());
    return exchangeRecord(request, index, {});
}

std::unique_ptr<TVeskRecord> VeskClientBase::GetPrevEntry(int index, int selector, int mode, const QString &currentKey,
                                                          const QString &restriction)
{
    VeskRequest request = entryRequest("Get Prev Entry", 58, index, selector, mode);
    request.string(currentKey).string(restriction);
    return exchangeRecord(request, index, {});
}

// --- filters and collections ------------------------------------------------------------------------

QString VeskClientBase::SetFilters(const QString &switches)
{
    // Code 202 with sub-code 'S' sets the switches; 'G' in GetFilters reads them back.
    return simple(VeskRequest().code(202).code('S').string(switches), kServerAnswerError);
}

QString VeskClientBase::GetFilters(QString &switches)
{
    // Cleared first, so a one-line answer or a failed exchange leaves the caller with empty
    // switches, never with their old value.
    switches.clear();
    exchangeStandard(VeskRequest().code(202).code('G'), m_answer, {});
    if (m_answer.count == 2)
        switches = m_answer.line(2);
    if (m_answer.count == 1 || m_answer.count == 2)
        return m_answer.line(1);
    return IsBroken() ? GetErrorText() : kServerAnswerError;
}

std::unique_ptr<TVeskRecord> VeskClientBase::GetCollection(const QString &query)
{
    // Passes 0 as the record number. RemoveCollection passes the collection number itself.
    return exchangeRecord(VeskRequest(QStringLiteral("Get Collection")).code(15).string(query), 0, {});
}

std::unique_ptr<TVeskRecord> VeskClientBase::RemoveCollection(int collection)
{
    return exchangeRecord(VeskRequest(QStringLiteral("Remove Collection")).code(6).integer(collection), collection, {});
}

// --- reports ------------------------------------------------------------------------------------------

namespace {

// Without parameters the request uses sub-code 1 and ends with the report number. With parameters
// it uses sub-code 6 and appends the parameter string, so only an empty optional selects the plain
// form.
VeskRequest collectionReport(const char *plainLabel, const char *parametersLabel, int collection, int report,
                             const std::optional<QString> &parameters)
{
    if (!parameters) {
        VeskRequest request(QString::fromUtf8(plainLabel));
        request.code(100).code(1).integer(collection).integer(report);
        return request;
    }
    VeskRequest request(QString::fromUtf8(parametersLabel));
    request.code(100).code(6).integer(collection).integer(report).string(*parameters);
    return request;
}

// Sub-code 2 without parameters, 7 with them. In the second form the parameters come before the
// list, not after it.
VeskRequest listReport(const char *plainLabel, const char *parametersLabel, int report, const QString &list,
                       const std::optional<QString> &parameters)
{
    if (!parameters) {
        VeskRequest request(QString::fromUtf8(plainLabel));
        request.code(100).code(2).integer(report).string(list);
        return request;
    }
    VeskRequest request(QString::fromUtf8(parametersLabel));
    request.code(100).code(7).integer(report).string(*parameters).string(list);
    return request;
}

// Procedure reports have one form only, sub-code 3, whether or not the caller has parameters.
VeskRequest procedureReport(const char *label, int report, const QString &procedure)
{
    VeskRequest request(QString::fromUtf8(label));
    request.code(100).code(3).integer(report).string(procedure);
    return request;
}

} // namespace

QByteArray VeskClientBase::CollectionSense(int collection)
{
    Download download;
    // The same request as a plain collection report, with report number 0. The answer is kept in
    // memory, and only the downloaded bytes are returned; the success flag is dropped.
    exchangeDownload(VeskRequest(QStringLiteral("Collection Sense")).code(100).code(1).integer(collection).integer(0),
                     download, {});
    return download.bytes;
}

bool VeskClientBase::ReportCollection(int collection, int report, const QString &targetFile,
                                      const std::optional<QString> &parameters)
{
    // Writes the report into targetFile with no progress callback. The exchange is not retried,
    // and failures go to the error callback.
    Download download{Download::Kind::File, targetFile, {}, {}, false, {}};
    return exchangeDownload(collectionReport("Report Collection", "Report Collection Params", collection, report, parameters),
                            download, {Retry::No, Report::Error, false});
}

bool VeskClientBase::ReportList(int report, const QString &list, const QString &targetFile,
                                const std::optional<QString> &parameters)
{
    // Same download settings as ReportCollection; only the request differs.
    Download download{Download::Kind::File, targetFile, {}, {}, false, {}};
    return exchangeDownload(listReport("Report List", "Report List Param", report, list, parameters), download,
                            {Retry::No, Report::Error, false});
}

bool VeskClientBase::ReportProcedure(int report, const QString &procedure, const QString &targetFile)
{
    // Same download settings as ReportCollection, built with the single procedure form.
    Download download{Download::Kind::File, targetFile, {}, {}, false, {}};
    return exchangeDownload(procedureReport("Report Procedure", report, procedure), download,
                            {Retry::No, Report::Error, false});
}

QByteArray VeskClientBase::ReportCollectionText(int collection, int report, const std::optional<QString> &parameters)
{
    // The text variants keep the answer in memory and return its bytes. The exchange's success
    // flag is not returned, so a caller cannot tell a failure from an empty report by this result
    // alone.
    Download download;
    exchangeDownload(collectionReport("Report Collection (string)", "Report Collection Param (string)", collection,
                                      report, parameters),
                     download, {Retry::No, Report::Error, false});
    return download.bytes;
}

QByteArray VeskClientBase::ReportListText(int report, const QString &list, const std::optional<QString> &parameters)
{
    // The list form is chosen by parameters the same way as in ReportList, with its own labels.
    Download download;
    exchangeDownload(listReport("Report List (string)", "Report List param (string)", report, list, parameters),
                     download, {Retry::No, Report::Error, false});
    return download.bytes;
}

QByteArray VeskClientBase::ReportProcedureText(int report, const QString &procedure)
{
    // Same as ReportProcedure, with the answer kept in memory instead of written to a file.
    Download download;
    exchangeDownload(procedureReport("Report Procedure (string)", report, procedure), download,
                     {Retry::No, Report::Error, false});
    return download.bytes;
}

// --- programs and pictures ------------------------------------------------------------------------------

QString VeskClientBase::RunProgram(const QString &program, const QString &text, const QString &recordList)
{
    // Nothing is sent on a broken link; the stored error is returned at once.
    if (IsBroken())
        return GetErrorText();
    // Not retried. If the link was re-established during the exchange, the result is replaced by
    // the unreliable-outcome text instead of whatever the answer holds.
    exchangeStandard(VeskRequest(QStringLiteral("Programm")).code(201).code('X').string(program).string(text).string(recordList),
                     m_answer, {Retry::No, Report::Error, false});
    if (WasReconnected())
        return kUnreliable;
    if (m_answer.count == 1 || m_answer.count == 2)
        return m_answer.line(m_answer.count);
    // No line, or more lines than a program answers with: either way there is no result to show.
    return IsBroken() ? GetErrorText() : kAnswerError;
}

QString VeskClientBase::DefaultParams(const QString &text)
{
    // Code 201 with 'D'; RunProgram uses 'X' with the same code.
    exchangeStandard(VeskRequest(QStringLiteral("Default Params")).code(201).code('D').string(text), m_answer, {});
    return oneOrTwoLines(m_answer, kServerAnswerError);
}

bool VeskClientBase::GetPictureFile(const QString &name, const QString &targetFile, const ProgressFn &progress)
{
    // The caller's progress callback is passed through to the file download. Default exchange
    // options apply.
    Download download{Download::Kind::File, targetFile, {}, progress, false, {}};
    return exchangeDownload(VeskRequest().code(120).code(1).string(name), download, {});
}

QString VeskClientBase::PictureText(const QString &name)
{
    exchangeStandard(VeskRequest().code(120).code(2).string(name), m_answer, {});
    // Only a one-line answer counts, and its line is returned as is. Any failure, like an empty
    // text, gives an empty string.
    return m_answer.count == 1 ? m_answer.line(1) : QString();
}

bool VeskClientBase::PutPictureFile(const QString &sourceFile, const QString &name, const ProgressFn &progress)
{
    // A broken link or an unreadable source file is refused before anything is sent.
    if (IsBroken())
        return false;
    if (const QString error = unreadable(sourceFile); !error.isEmpty()) {
        m_callbacks.message(error); // the result is only a yes or no
        return false;
    }
    exchangeUpload(VeskRequest().code(120).code(3).string(name), {Upload::Kind::File, sourceFile, {}, progress},
                   m_answer, {});
    // Success means exactly one answer line and that line empty. Any text in it is treated as the
    // server's error.
    return m_answer.count == 1 && m_answer.line(1).isEmpty();
}

// --- attached files ---------------------------------------------------------------------------------

QString VeskClientBase::BlobStructure(const QString &recordKey)
{
    // Blob requests share code 220; the letter after it selects the operation.
    return simple(VeskRequest(QStringLiteral("Blob Structure")).code(220).code('F').string(recordKey), kAnswerError);
}

QString VeskClientBase::BlobList(const QString &recordKey)
{
    return simple(VeskRequest(QStringLiteral("Blob List")).code(220).code('L').string(recordKey), kAnswerError);
}

bool VeskClientBase::BlobGet(const QString &recordKey, const QString &fileName, const QString &localFile,
                             const ProgressFn &progress)
{
    // Downloads the named attached file into localFile with default exchange options.
    Download download{Download::Kind::File, localFile, {}, progress, false, {}};
    return exchangeDownload(VeskRequest(QStringLiteral("Blob Get")).code(220).code('G').string(recordKey).string(fileName),
                            download, {});
}

TVeskClient::ProtectedBlob VeskClientBase::BlobGetProtected(const QString &recordKey, const QString &fileName,
                                                            const QString &parameters, const QString &localFile,
                                                            const ProgressFn &progress)
{
    // The fifth Download field is true only in the two protected variants. After the exchange,
    // download.leading holds a text that is returned alongside the result.
    Download download{Download::Kind::File, localFile, {}, progress, true, {}};
    ProtectedBlob blob;
    blob.ok = exchangeDownload(VeskRequest(QStringLiteral("Blob Get Protected")).code(220).code('P').string(recordKey)
                                   .string(fileName).string(parameters),
                               download, {Retry::Yes, Report::Silent, false});
    // Reporting is silenced in the exchange, so the generic download error is shown here only when
    // there is no leading text and the download failed. A returned text is left for the caller to
    // show.
    blob.text = download.leading;
    if (blob.text.isEmpty() && !blob.ok)
        m_callbacks.error(kDownloadError);
    return blob;
}

QByteArray VeskClientBase::BlobGetText(const QString &recordKey, const QString &fileName, const ProgressFn &progress)
{
    // Keeps the file in memory. The exchange is retried and silenced, so this callback is the only
    // report of a failure.
    Download download{Download::Kind::Bytes, {}, {}, progress, false, {}};
    if (!exchangeDownload(VeskRequest(QStringLiteral("Blob Get (string)")).code(220).code('G').string(recordKey)
                              .string(fileName),
                          download, {Retry::Yes, Report::Silent, false}))
        m_callbacks.error(kDownloadError);
    return download.bytes;
}

TVeskClient::ProtectedBlob VeskClientBase::BlobGetProtectedText(const QString &recordKey, const QString &fileName,
                                                                const QString &parameters, const ProgressFn &progress)
{
    Download download{Download::Kind::Bytes, {}, {}, progress, true, {}};
    ProtectedBlob blob;
    blob.ok = exchangeDownload(VeskRequest(QStringLiteral("Blob Get Protected (string)")).code(220).code('P')
                                   .string(recordKey).string(fileName).string(parameters),
                               download, {Retry::Yes, Report::Silent, false});
    // Unlike BlobGetProtected, the error is reported on every failure, even when a leading text
    // came back.
    if (!blob.ok)
        m_callbacks.error(kDownloadError);
    blob.text = download.leading;
    blob.bytes = download.bytes;
    return blob;
}

// Adding and replacing a file are not repeated after a reconnection: a file added twice would
// stand twice on the record.
QString VeskClientBase::BlobAdd(const QString &recordKey, const QString &localFile, const ProgressFn &progress)
{
    // Checked before sending, so an unreadable file never starts an upload. The returned text is
    // then the file error itself.
    if (IsBroken())
        return GetErrorText();
    if (const QString error = unreadable(localFile); !error.isEmpty())
        return error;
    // The second string is the local file's extension, as fileExtension gives it, possibly empty.
    exchangeUpload(VeskRequest(QStringLiteral("Blob Add")).code(220).code('A').string(recordKey).string(fileExtension(localFile)),
                   {Upload::Kind::File, localFile, {}, progress}, m_answer, {Retry::No, Report::Error, false});
    // The unknown-outcome message names the file and the trimmed record key, and points the user
    // to the record's file list.
    if (answerLostToReconnection(m_answer))
        return unknownOutcome(QStringLiteral("dodawania pliku ") + QFileInfo(localFile).fileName() + QStringLiteral(" do rekordu ")
                                  + recordKey.trimmed(),
                              QStringLiteral("listę plików rekordu ") + recordKey.trimmed());
    return oneLine(m_answer, kServerAnswerError);
}

QString VeskClientBase::BlobAddText(const QString &recordKey, const QString &text, const QByteArray &content,
                                    const ProgressFn &progress)
{
    // The caller's text takes the place of the extension sent by BlobAdd. Unlike BlobAdd, there is
    // no broken-link check before sending.
    exchangeUpload(VeskRequest(QStringLiteral("Blob Add (string)")).code(220).code('A').string(recordKey).string(text),
                   {Upload::Kind::Bytes, {}, content, progress}, m_answer, {Retry::No, Report::Error, false});
    if (answerLostToReconnection(m_answer))
        return unknownOutcome(QStringLiteral("dodawania pliku ") + text + QStringLiteral(" do rekordu ") + recordKey.trimmed(),
                              QStringLiteral("listę plików rekordu ") + recordKey.trimmed());
    return oneLine(m_answer, kAnswerError);
}

QString VeskClientBase::BlobSaveAs(const QString &recordKey, const QString &fileName, const QString &localFile,
                                   const ProgressFn &progress)
{
    if (IsBroken())
        return GetErrorText();
    if (const QString error = unreadable(localFile); !error.isEmpty())
        return error;
    // The target file name comes first, then the extension of the local file that replaces it.
    exchangeUpload(VeskRequest(QStringLiteral("Blob Save As")).code(220).code('S').string(recordKey).string(fileName)
                       .string(fileExtension(localFile)),
                   {Upload::Kind::File, localFile, {}, progress}, m_answer, {Retry::No, Report::Error, false});
    // The message tells the user to check that file of the record before repeating the
    // replacement.
    if (answerLostToReconnection(m_answer))
        return unknownOutcome(QStringLiteral("zastępowania pliku ") + fileName + QStringLiteral(" rekordu ") + recordKey.trimmed(),
                              QStringLiteral("plik ") + fileName + QStringLiteral(" rekordu ") + recordKey.trimmed());
    return oneLine(m_answer, kAnswerError);
}

QString VeskClientBase::BlobDelete(const QString &recordKey, const QString &fileName)
{
    // Deletion uses the default exchange options, unlike adding and replacing.
    return simple(VeskRequest(QStringLiteral("Blob Delete")).code(220).code('D').string(recordKey).string(fileName),
                  kAnswerError);
}

// --- status, commands, withdrawal and stocktaking -------------------------------------------------

std::unique_ptr<TVeskRecord> VeskClientBase::StatusQuery130()
{
    // The three status queries send only their code and pass record number 0.
    return exchangeRecord(VeskRequest().code(130), 0, {});
}

std::unique_ptr<TVeskRecord> VeskClientBase::StatusQuery131()
{
    return exchangeRecord(VeskRequest().code(131), 0, {});
}

std::unique_ptr<TVeskRecord> VeskClientBase::StatusQuery132()
{
    return exchangeRecord(VeskRequest().code(132), 0, {});
}

std::unique_ptr<TVeskRecord> VeskClientBase::GetStatus()
{
    // Same form as the status queries, with a label.
    return exchangeRecord(VeskRequest(QStringLiteral("Get Status")).code(133), 0, {});
}

QString VeskClientBase::Command(const QString &command)
{
    exchangeStandard(VeskRequest(QStringLiteral("Command")).code(135).string(command), m_answer, {});
    return oneOrTwoLines(m_answer, kWrongServerAnswer);
}

QString VeskClientBase::Command136(const QString &text, QString &second)
{
    // Cleared first, so second stays empty unless the answer has exactly two lines.
    second.clear();
    exchangeStandard(VeskRequest().code(136).string(text), m_answer, {});
    if (m_answer.count == 2)
        second = m_answer.line(2);
    if (m_answer.count == 1 || m_answer.count == 2)
        return m_answer.line(1);
    return IsBroken() ? GetErrorText() : kWrongServerAnswer;
}

QString VeskClientBase::DeletingMark(const QString &text, QChar mark)
{
    // The mark is sent as a one-character string after the text.
    return simple(VeskRequest(QStringLiteral("Deleting Mark")).code(140).code(1).string(text).string(QString(mark)),
                  kWrongServerAnswer);
}

QString VeskClientBase::DeletingSelect(const QString &text)
{
    return simple(VeskRequest(QStringLiteral("Deleting Select")).code(140).code(3).string(text), kWrongServerAnswer);
}

QString VeskClientBase::DeletingCancel(const QString &text)
{
    return simple(VeskRequest(QStringLiteral("Deleting Cancel")).code(140).code(2).string(text), kWrongServerAnswer);
}

QString VeskClientBase::DeletingProtocol(const QString &text, QString &inOut)
{
    exchangeStandard(VeskRequest(QStringLiteral("Deleting Protocol")).code(140).code(4).string(text).string(inOut),
                     m_answer, {});
    if (m_answer.count == 2)
        inOut = m_answer.line(2);
    if (m_answer.count == 1 || m_answer.count == 2)
        return m_answer.line(1);
    return IsBroken() ? GetErrorText() : kWrongServerAnswer;
}

QString VeskClientBase::DeletingCancelProtocol(const QString &text)
{
    return simple(VeskRequest(QStringLiteral("Deleting Cancel Protocol")).code(140).code(5).string(text),
                  kWrongServerAnswer);
}

namespace {
// The two forms of the withdrawal defaults differ only in how many lines a full answer has.
QString readDefaults(const TAnswer &answer, int fullLines, QString &inOut, TVeskClient::DeletingDefaults &defaults,
                     const TVeskClient &client)
{
    // A single line is the server's error text. Only an answer of exactly fullLines lines fills
    // the defaults, and then the result is empty.
    if (answer.count == 1)
        return answer.line(1);
    if (answer.count == fullLines) {
        defaults.flag = answer.line(2) == QStringLiteral("A");
        defaults.text = answer.line(3);
        inOut = answer.line(4);
        if (fullLines == 6) {
            // toInt gives 0 for a line that is not a number, so a malformed line reads as zero
            // rather than as an error.
            defaults.first = answer.line(5).toInt();
            defaults.second = answer.line(6).toInt();
        }
        return {};
    }
    // Any other count, for example three lines or a four-line answer when six are expected, leaves
    // the outputs unchanged.
    return client.IsBroken() ? client.GetErrorText() : kWrongServerAnswer;
}
} // namespace

QString VeskClientBase::DeletingDefaults1(const QString &text, QString &inOut, DeletingDefaults &defaults)
{
    // The two forms send the same request. They differ only in whether a full answer is read as
    // four or six lines.
    exchangeStandard(VeskRequest(QStringLiteral("Deleting Defaults (1)")).code(140).code(7).string(text).string(inOut),
                     m_answer, {});
    return readDefaults(m_answer, 4, inOut, defaults, *this);
}

QString VeskClientBase::DeletingDefaults2(const QString &text, QString &inOut, DeletingDefaults &defaults)
{
    exchangeStandard(VeskRequest(QStringLiteral("Deleting Defaults (2)")).code(140).code(7).string(text).string(inOut),
                     m_answer, {});
    return readDefaults(m_answer, 6, inOut, defaults, *this);
}

QString VeskClientBase::DeletingDo(const QString &first, const QString &second, int third, int fourth)
{
    // The two strings come first, then the two integers.
    return simple(VeskRequest(QStringLiteral("Deleting Do")).code(140).code(6).string(first).string(second)
                      .integer(third).integer(fourth),
                  kWrongServerAnswer);
}

QString VeskClientBase::DeletingBarcode(const QString &barcode, QString &copyId)
{
    exchangeStandard(VeskRequest(QStringLiteral("Deleting Barcode")).code(140).code(8).string(barcode), m_answer, {});
    if (m_answer.count == 1)
        return m_answer.line(1);
    if (m_answer.count == 4) {
        copyId = m_answer.line(4);
        return {};
    }
    return IsBroken() ? GetErrorText() : kWrongServerAnswer;
}

QString VeskClientBase::ScontrumMark(quint8 number, const QString &text)
{
    // The number goes as a code, not as an integer, so it is limited to the quint8 range.
    return simple(VeskRequest(QStringLiteral("Scontrum Mark")).code(141).code(2).code(number).string(text),
                  kWrongServerAnswer);
}

QString VeskClientBase::ScontrumHole(quint8 number, const QString &text)
{
    return simple(VeskRequest(QStringLiteral("Scontrum Hole")).code(141).code(3).code(number).string(text),
                  kWrongServerAnswer);
}

QString VeskClientBase::unknownOutcome(const QString &what, const QString &check)
{
    // what names the interrupted operation and check names what the user should inspect before
    // repeating it. Both are placed into a fixed sentence after the unreliable-outcome prefix.
    return kUnreliable + QStringLiteral(": połączenie z serwerem zostało przerwane w trakcie ") + what
           + QStringLiteral(" i nawiązane na nowo. Operacji nie powtórzono, żeby nie wykonać jej dwa razy; nie wiadomo, "
                            "czy serwer ją wykonał. Sprawdź ")
           + check + QStringLiteral(", zanim ją powtórzysz.");
}

// --- the session -------------------------------------------------------------------------------

QString VeskClientBase::Login(const QString &user, const QString &password, const QString &requiredRight,
                              bool reconnectMode)
{
    // Nothing is sent on a broken link. m_loggedIn is then cleared, so a failure at any later step
    // leaves the client logged out.
    if (IsBroken())
        return GetErrorText();
    m_loggedIn = false;
    if (!reconnectMode)
        m_loginLost = false; // the user logs in anew: nothing is left to log in again
    // The name step is retried. Reconnect mode silences reporting and passes true as the third
    // field.
    const Exchange how{Retry::Yes, reconnectMode ? Report::Silent : Report::Error, reconnectMode};
    QString error;
    for (;;) {
        // The name step: the answer's line 1 is the seed for the password.
        TAnswer answer;
        exchangeStandard(VeskRequest(QStringLiteral("Login Name")).code(128).string(user), answer, how);
        // The transfer key is dropped after the name step, so the password step and any failed
        // login run without the previous session's key.
        setTransferKey({});
        if (IsBroken())
            return GetErrorText();
        if (answer.count < 1) {
            error = QStringLiteral("Błędna nazwa użytkownika");
        } else {
            // The seed is stored in m_seed because ChangePassword encodes the new password with
            // it. A non-numeric line gives seed 0.
            m_seed = answer.line(1).toInt();
            exchangeStandard(VeskRequest(QStringLiteral("Login Password")).code(129).string(EncodePassword(password, m_seed)),
                             answer, {Retry::No, Report::Error, reconnectMode});
            if (IsBroken()) {
                error = GetErrorText();
            } else if (answer.count < 1) {
                error = QStringLiteral("Błędne hasło");
            } else {
                m_rights = answer.line(1);
                error = !requiredRight.isEmpty() && !m_rights.contains(requiredRight) ? QStringLiteral("Brak uprawnień")
                                                                                        : QString();
                m_loggedIn = true;
                m_userName = user;
                m_loginLine2 = answer.count >= 2 ? answer.line(2) : QString();
                if (answer.count >= 3)
                    setTransferKey(singleByte(answer.line(3)));
                m_loginLine4 = answer.count >= 4 ? answer.line(4) : QString();
            }
        }
        // A reconnection during the password step starts the whole login again on the new line.
        if (!reconnectMode && WasReconnected() && !IsBroken()) {
            // Only an interactive login restarts. In reconnect mode the caller, logInAgain, sees
            // the result through m_loggedIn.
            m_loggedIn = false;
            continue;
        }
        break;
    }
    // The password is kept only after a successful password step, so logInAgain can repeat the
    // login.
    if (m_loggedIn)
        m_password = password;
    // Handshake runs after both successful and failed logins as long as the link is not broken.
    if (!IsBroken())
        Handshake(reconnectMode, false);
    return error;
}

QString VeskClientBase::ChangePassword(const QString &newPassword)
{
    // Encoded with the seed from the last login's name step; before any login m_seed is whatever
    // it was last set to.
    exchangeStandard(VeskRequest(QStringLiteral("Change Password")).code(134).string(EncodePassword(newPassword, m_seed)),
                     m_answer, {});
    if (m_answer.count == 1) {
        if (m_answer.line(1).isEmpty()) {
            m_loginLine4.clear();
            m_password = newPassword;
        }
        return m_answer.line(1);
    }
    return IsBroken() ? GetErrorText() : kWrongServerAnswer;
}

QString VeskClientBase::logInAgain()
{
    // Repeats the login in reconnect mode with the stored name and password. Afterwards
    // m_loginLost records whether it failed.
    const QString error = Login(m_userName, m_password, m_requiredRight, true);
    m_loginLost = !m_loggedIn;
    return error;
}

void VeskClientBase::Logout()
{
    // Logout is the name step with an empty user name. The local state below is reset whatever the
    // answer is.
    exchangeStandard(VeskRequest(QStringLiteral("Logout")).code(128).string(QString()), m_answer, {});
    m_loggedIn = false;
    m_loginLost = false;
    m_seed = 0;
    m_loginLine2.clear();
    setTransferKey({});
    if (!IsBroken())
        Handshake(false, false);
}

QString VeskClientBase::Ping(const QString &text)
{
    exchangeStandard(VeskRequest(QStringLiteral("Ping")).code(254).string(text), m_answer, {});
    // The server must echo the text unchanged; any difference, or a line count other than one, is
    // reported.
    if (m_answer.count == 1)
        return m_answer.line(1) == text ? QString() : QStringLiteral("Błąd komunikacji");
    return IsBroken() ? GetErrorText() : QStringLiteral("Zła wielkość odpowiedzi");
}

// --- records -----------------------------------------------------------------------------------

namespace {
// All record requests send code 200 followed by a one-letter sub-code.
VeskRequest recordRequest(const char *label, char subCode)
{
    VeskRequest request(QString::fromUtf8(label));
    request.code(200).code(subCode);
    return request;
}
} // namespace

void VeskClientBase::GetEpr(const QString &kind, TAnswer &answer)
{
    // These record methods pass the raw answer to the caller without reading it.
    exchangeStandard(recordRequest("GET_EPR", 'F').string(kind), answer, {});
}

void VeskClientBase::GetAct(const QString &kind, TAnswer &answer)
{
    exchangeStandard(recordRequest("GET_ACT", 'A').string(kind), answer, {});
}

void VeskClientBase::NewRecord(const QString &kind, TAnswer &answer)
{
    exchangeStandard(recordRequest("NEW_RECORD", 'N').string(kind), answer, {});
}

void VeskClientBase::OpenRecord(const QString &number, TAnswer &answer)
{
    exchangeStandard(recordRequest("OPEN_RECORD", 'O').string(number), answer, {});
}

void VeskClientBase::LeaveRecord(const QString &number, TAnswer &answer)
{
    exchangeStandard(recordRequest("LEAVE_RECORD", 'X').string(number), answer, {});
}

void VeskClientBase::SaveRecord(const QString &number, const QString &changes, TAnswer &answer)
{
    // Not repeated after a reconnection: the server may have stored it before the connection
    // broke, and a new record sent again would be stored twice. The caller finds the answer
    // empty and WasReconnected() set, and tells the user that the outcome is unknown.
    exchangeStandard(recordRequest("SAVE_RECORD", 'U').string(number).string(changes), answer,
                     {Retry::No, Report::Error, false});
}

void VeskClientBase::CheckRecord(const QString &number, const QString &changes, TAnswer &answer)
{
    // Default options, so checking may be retried; only saving is excluded.
    exchangeStandard(recordRequest("CHECK_RECORD", 'T').string(number).string(changes), answer, {});
}

void VeskClientBase::DeleteRecord(const QString &number, TAnswer &answer)
{
    // The servers know this label for both checking and deleting; the sub-code tells them apart.
    exchangeStandard(recordRequest("CHECK_RECORD", 'D').string(number), answer, {});
}

void VeskClientBase::Help(const QString &first, const QString &second, TAnswer &answer)
{
    exchangeStandard(recordRequest("HELP", 'H').string(first).string(second), answer, {});
}

void VeskClientBase::SaveHelp(const QString &first, const QString &second, const QString &third, TAnswer &answer)
{
    exchangeStandard(recordRequest("SAVE_HELP", 'I').string(first).string(second).string(third), answer, {});
}

void VeskClientBase::UpdateCollection(int collection, const QString &text, TAnswer &answer)
{
    // Not retried, like SaveRecord. Unlike circulation, the lost answer is not replaced here; the
    // caller gets it as it came.
    exchangeStandard(recordRequest("UPDATE_COLLECTION", 'G').integer(collection).string(text), answer,
                     {Retry::No, Report::Error, false});
}

void VeskClientBase::UpdateList(const QString &first, const QString &second, TAnswer &answer)
{
    exchangeStandard(recordRequest("UPDATE_LIST", 'L').string(first).string(second), answer,
                     {Retry::No, Report::Error, false});
}

void VeskClientBase::SortComponents(const QString &number, const QString &sortKey, TAnswer &answer)
{
    // No label is sent. Failures go to the message callback rather than the error callback.
    exchangeStandard(VeskRequest().code(200).code('S').string(number).string(sortKey), answer,
                     {Retry::No, Report::Message, false});
}

// --- circulation ----------------------------------------------------------------------------------

void VeskClientBase::circulation(int code, int subCode, const char *label, const QStringList &texts, Retry retry,
                                 TAnswer &answer, Report report)
{
    // Strings are appended in the order the caller listed them, after the code and sub-code.
    VeskRequest request(QString::fromUtf8(label));
    request.code(code).code(subCode);
    for (const QString &text : texts)
        request.string(text);
    exchangeStandard(request, answer, {retry, report, false});
    // Only non-repeated operations are checked. A retried operation keeps whatever answer the
    // repeated exchange produced.
    if (retry == Retry::No && answerLostToReconnection(answer)) {
        // The operation is not repeated: its outcome is unknown, and the answer says so.
        answer.clear();
        answer.count = 1;
        // The description names the label, or the sub-code number when the label is empty. The
        // texts are added in parentheses, joined by commas. For example, Circulation23 gives
        // "operacji 23", and Return("X") gives "operacji RETURN (X)".
        answer.lines[0] = unknownOutcome(QStringLiteral("operacji ") + (*label ? QString::fromUtf8(label) : QString::number(subCode))
                                             + (texts.isEmpty() ? QString() : QStringLiteral(" (") + texts.join(QStringLiteral(", ")) + u')'),
                                         QStringLiteral("w katalogu stan egzemplarza i konto czytelnika, których dotyczyła"));
    }
}

// Each circulation wrapper sends code 150 with its own sub-code. Several sub-codes reuse the
// OPEN_PERSON label and differ only by number and texts.
void VeskClientBase::GetPersonFormular(TAnswer &answer) { circulation(150, 11, "GET_PERSON_FORMULAR", {}, Retry::Yes, answer); }
void VeskClientBase::OpenPerson(const QString &a, TAnswer &answer) { circulation(150, 1, "OPEN_PERSON", {a}, Retry::Yes, answer); }
// Operations that change loans, reservations, bookings, payments or people are marked Retry::No. A
// lost answer for them becomes the unknown-outcome line.
void VeskClientBase::NewPerson(const QString &a, TAnswer &answer) { circulation(150, 3, "NEW_PERSON", {a}, Retry::No, answer); }
void VeskClientBase::LeavePerson(const QString &a, TAnswer &answer) { circulation(150, 12, "LEAVE_PERSON", {a}, Retry::Yes, answer); }
void VeskClientBase::DeletePerson(const QString &a, TAnswer &answer) { circulation(150, 4, "DELETE_PERSON", {a}, Retry::Yes, answer); }
void VeskClientBase::PersonQuery31(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 31, "OPEN_PERSON", {a, b}, Retry::Yes, answer); }
void VeskClientBase::PersonQuery2(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 2, "OPEN_PERSON", {a, b}, Retry::Yes, answer); }
void VeskClientBase::PersonQuery19(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 19, "OPEN_PERSON", {a, b}, Retry::Yes, answer); }
void VeskClientBase::PersonQuery10(const QString &a, TAnswer &answer) { circulation(150, 10, "OPEN_PERSON", {a}, Retry::Yes, answer); }
void VeskClientBase::PersonQuery6(const QString &a, TAnswer &answer) { circulation(150, 6, "OPEN_PERSON", {a}, Retry::Yes, answer); }
void VeskClientBase::PersonQuery29(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 29, "OPEN_PERSON", {a, b}, Retry::Yes, answer); }
void VeskClientBase::PersonQuery26(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 26, "OPEN_PERSON", {a, b}, Retry::Yes, answer); }
void VeskClientBase::PersonQuery25(const QString &a, TAnswer &answer) { circulation(150, 25, "OPEN_PERSON", {a}, Retry::Yes, answer); }
// Lend is not retried: repeating it after a reconnection could record the loan twice.
void VeskClientBase::Lend(const QString &a, const QString &b, const QString &c, TAnswer &answer) { circulation(150, 7, "LEND", {a, b, c}, Retry::No, answer); }
void VeskClientBase::OperationDate(const QString &a, const QString &b, const QString &c, TAnswer &answer) { circulation(150, 22, "OPERATION_DATE", {a, b, c}, Retry::Yes, answer); }
void VeskClientBase::Return(const QString &a, TAnswer &answer) { circulation(150, 8, "RETURN", {a}, Retry::No, answer); }
void VeskClientBase::ReturnBad(const QString &a, const QString &b, const QString &c, TAnswer &answer) { circulation(150, 21, "RETURN_BAD", {a, b, c}, Retry::No, answer); }
void VeskClientBase::Reserve(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 9, "RESERVE", {a, b}, Retry::No, answer); }
void VeskClientBase::ChangeReservation(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 30, "CHANGE_RESERVATION", {a, b}, Retry::Yes, answer); }
void VeskClientBase::DeleteReservation(const QString &a, TAnswer &answer) { circulation(150, 14, "DELETE_RESERVATION", {a}, Retry::Yes, answer); }
void VeskClientBase::Prolong(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 13, "PROLONG", {a, b}, Retry::No, answer); }
void VeskClientBase::SetReservationState(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 15, "SET_RESERVATION_STATE", {a, b}, Retry::Yes, answer); }
void VeskClientBase::DivertReservation(const QString &a, const QString &b, const QString &c, const QString &d, TAnswer &answer) { circulation(150, 34, "DIVERT_RESERVATION", {a, b, c, d}, Retry::Yes, answer); }
void VeskClientBase::Book(const QString &a, const QString &b, const QString &c, TAnswer &answer) { circulation(150, 20, "BOOK", {a, b, c}, Retry::No, answer); }
void VeskClientBase::ProlongBooking(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 33, "PROLONG_BOOKING", {a, b}, Retry::No, answer); }
void VeskClientBase::DeleteBooking(const QString &a, TAnswer &answer) { circulation(150, 16, "DELETE_BOOKING", {a}, Retry::Yes, answer); }
void VeskClientBase::ChangePayment(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 17, "CHANGE_PAYMENT", {a, b}, Retry::No, answer); }

// The money operation sends three texts or six, depending on the server.
void VeskClientBase::Money(const QString &a, const QString &b, const QString &c, const QString &d, const QString &e,
                           const QString &f, TAnswer &answer)
{
    // Newer servers take three more texts.
    const bool sixTexts = databaseType() == QStringLiteral("VESK3") && serverParameter(QStringLiteral("wersja")) >= QStringLiteral("20171113");
    circulation(150, 18, "Money", sixTexts ? QStringList{a, b, c, d, e, f} : QStringList{a, b, c}, Retry::No, answer);
}

// Empty label, so the unknown-outcome text uses the sub-code. Failures go to the message callback.
void VeskClientBase::Circulation23(TAnswer &answer) { circulation(150, 23, "", {}, Retry::No, answer, Report::Message); }
void VeskClientBase::SendMonit(const QString &a, const QString &b, TAnswer &answer) { circulation(150, 24, "SEND_MONIT", {a, b}, Retry::No, answer); }
void VeskClientBase::GetOptions(TAnswer &answer) { circulation(150, 27, "GET_OPTIONS", {}, Retry::Yes, answer); }
void VeskClientBase::SetOptions(const QString &a, TAnswer &answer) { circulation(150, 28, "SET_OPTIONS", {a}, Retry::Yes, answer); }
// Also unlabelled, but retried, so the lost-answer replacement does not apply.
void VeskClientBase::Circulation32(const QString &a, const QString &b, const QString &c, const QString &d, TAnswer &answer) { circulation(150, 32, "", {a, b, c, d}, Retry::Yes, answer); }

void VeskClientBase::Registry(const QString &a, qint32 number, TAnswer &answer)
{
    // Code 151 with sub-code 73, sent directly rather than through circulation. It is not retried,
    // and a lost answer is not replaced.
    exchangeStandard(VeskRequest(QStringLiteral("REGISTRY")).code(151).code(73).string(a).integer(number), answer,
                     {Retry::No, Report::Error, false});
}

void VeskClientBase::GetRegistry(const QString &a, TAnswer &answer)
{
    // Same code 151 as Registry, but through circulation and retried.
    circulation(151, 86, "GET_REGISTRY", {a}, Retry::Yes, answer);
}
