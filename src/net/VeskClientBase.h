#pragma once

#include "net/TVeskClient.h"
#include "net/VeskRequest.h"

// The operations of the server-access interface, written once over a few carrier primitives: each
// operation builds its request items, picks the answer shape and applies its own rule to the
// answer. A carrier (TCP or HTTPS) supplies the exchanges and the connection state.
class VeskClientBase : public TVeskClient
{
public:
    // --- index entries -----------------------------------------------------------------------------
    std::unique_ptr<TVeskRecord> GetEntry(int index, int selector, int mode, const QString &key) override;
    std::unique_ptr<TVeskRecord> GetFirstEntry(int index, int selector, int mode, const QString &restriction,
                                               const QString &key = QString()) override;
    std::unique_ptr<TVeskRecord> GetNextEntry(int index, int selector, int mode, const QString &currentKey,
                                              const QString &restriction) override;
    std::unique_ptr<TVeskRecord> GetLastEntry(int index, int selector, int mode, const QString &restriction) override;
    std::unique_ptr<TVeskRecord> GetPrevEntry(int index, int selector, int mode, const QString &currentKey,
                                              const QString &restriction) override;

    // --- filters and collections ---------------------------------------------------------------------
    QString SetFilters(const QString &switches) override;
    QString GetFilters(QString &switches) override;
    std::unique_ptr<TVeskRecord> GetCollection(const QString &query) override;
    std::unique_ptr<TVeskRecord> RemoveCollection(int collection) override;

    // --- reports ------------------------------------------------------------------------------------------
    QByteArray CollectionSense(int collection) override;
    bool ReportCollection(int collection, int report, const QString &targetFile,
                          const std::optional<QString> &parameters = std::nullopt) override;
    bool ReportList(int report, const QString &list, const QString &targetFile,
                    const std::optional<QString> &parameters = std::nullopt) override;
    bool ReportProcedure(int report, const QString &procedure, const QString &targetFile) override;
    QByteArray ReportCollectionText(int collection, int report,
                                    const std::optional<QString> &parameters = std::nullopt) override;
    QByteArray ReportListText(int report, const QString &list,
                              const std::optional<QString> &parameters = std::nullopt) override;
    QByteArray ReportProcedureText(int report, const QString &procedure) override;

    // --- programs and pictures ------------------------------------------------------------------------------
    QString RunProgram(const QString &program, const QString &text, const QString &recordList) override;
    QString DefaultParams(const QString &text) override;
    bool GetPictureFile(const QString &name, const QString &targetFile, const ProgressFn &progress = {}) override;
    QString PictureText(const QString &name) override;
    bool PutPictureFile(const QString &sourceFile, const QString &name, const ProgressFn &progress = {}) override;

    // --- attached files -----------------------------------------------------------------------------------
    QString BlobStructure(const QString &recordKey) override;
    QString BlobList(const QString &recordKey) override;
    bool BlobGet(const QString &recordKey, const QString &fileName, const QString &localFile,
                 const ProgressFn &progress = {}) override;
    ProtectedBlob BlobGetProtected(const QString &recordKey, const QString &fileName, const QString &parameters,
                                   const QString &localFile, const ProgressFn &progress = {}) override;
    QByteArray BlobGetText(const QString &recordKey, const QString &fileName, const ProgressFn &progress = {}) override;
    ProtectedBlob BlobGetProtectedText(const QString &recordKey, const QString &fileName, const QString &parameters,
                                       const ProgressFn &progress = {}) override;
    QString BlobAdd(const QString &recordKey, const QString &localFile, const ProgressFn &progress = {}) override;
    QString BlobAddText(const QString &recordKey, const QString &text, const QByteArray &content,
                        const ProgressFn &progress = {}) override;
    QString BlobSaveAs(const QString &recordKey, const QString &fileName, const QString &localFile,
                       const ProgressFn &progress = {}) override;
    QString BlobDelete(const QString &recordKey, const QString &fileName) override;

    // --- status, commands, withdrawal and stocktaking ----------------------------------------------------
    std::unique_ptr<TVeskRecord> StatusQuery130() override;
    std::unique_ptr<TVeskRecord> StatusQuery131() override;
    std::unique_ptr<TVeskRecord> StatusQuery132() override;
    std::unique_ptr<TVeskRecord> GetStatus() override;
    QString Command(const QString &command) override;
    QString Command136(const QString &text, QString &second) override;
    QString DeletingMark(const QString &text, QChar mark) override;
    QString DeletingSelect(const QString &text) override;
    QString DeletingCancel(const QString &text) override;
    QString DeletingProtocol(const QString &text, QString &inOut) override;
    QString DeletingCancelProtocol(const QString &text) override;
    QString DeletingDefaults1(const QString &text, QString &inOut, DeletingDefaults &defaults) override;
    QString DeletingDefaults2(const QString &text, QString &inOut, DeletingDefaults &defaults) override;
    QString DeletingDo(const QString &first, const QString &second, int third, int fourth) override;
    QString DeletingBarcode(const QString &barcode, QString &copyId) override;
    QString ScontrumMark(quint8 number, const QString &text) override;
    QString ScontrumHole(quint8 number, const QString &text) override;

    // --- the session ---------------------------------------------------------------------------------------
    QString Login(const QString &user, const QString &password, const QString &requiredRight,
                  bool reconnectMode = false) override;
    QString ChangePassword(const QString &newPassword) override;
    void Logout() override;
    QString Ping(const QString &text) override;

    // --- records -----------------------------------------------------------------------------------------
    void GetEpr(const QString &kind, TAnswer &answer) override;
    void GetAct(const QString &kind, TAnswer &answer) override;
    void NewRecord(const QString &kind, TAnswer &answer) override;
    void OpenRecord(const QString &number, TAnswer &answer) override;
    void LeaveRecord(const QString &number, TAnswer &answer) override;
    void SaveRecord(const QString &number, const QString &changes, TAnswer &answer) override;
    void CheckRecord(const QString &number, const QString &changes, TAnswer &answer) override;
    void DeleteRecord(const QString &number, TAnswer &answer) override;
    void Help(const QString &first, const QString &second, TAnswer &answer) override;
    void SaveHelp(const QString &first, const QString &second, const QString &third, TAnswer &answer) override;
    void UpdateCollection(int collection, const QString &text, TAnswer &answer) override;
    void UpdateList(const QString &first, const QString &second, TAnswer &answer) override;
    void SortComponents(const QString &number, const QString &sortKey, TAnswer &answer) override;

    // --- circulation --------------------------------------------------------------------------------------
    void GetPersonFormular(TAnswer &answer) override;
    void OpenPerson(const QString &a, TAnswer &answer) override;
    void NewPerson(const QString &a, TAnswer &answer) override;
    void LeavePerson(const QString &a, TAnswer &answer) override;
    void DeletePerson(const QString &a, TAnswer &answer) override;
    void PersonQuery31(const QString &a, const QString &b, TAnswer &answer) override;
    void PersonQuery2(const QString &a, const QString &b, TAnswer &answer) override;
    void PersonQuery19(const QString &a, const QString &b, TAnswer &answer) override;
    void PersonQuery10(const QString &a, TAnswer &answer) override;
    void PersonQuery6(const QString &a, TAnswer &answer) override;
    void PersonQuery29(const QString &a, const QString &b, TAnswer &answer) override;
    void PersonQuery26(const QString &a, const QString &b, TAnswer &answer) override;
    void PersonQuery25(const QString &a, TAnswer &answer) override;
    void Lend(const QString &a, const QString &b, const QString &c, TAnswer &answer) override;
    void OperationDate(const QString &a, const QString &b, const QString &c, TAnswer &answer) override;
    void Return(const QString &a, TAnswer &answer) override;
    void ReturnBad(const QString &a, const QString &b, const QString &c, TAnswer &answer) override;
    void Reserve(const QString &a, const QString &b, TAnswer &answer) override;
    void ChangeReservation(const QString &a, const QString &b, TAnswer &answer) override;
    void DeleteReservation(const QString &a, TAnswer &answer) override;
    void Prolong(const QString &a, const QString &b, TAnswer &answer) override;
    void SetReservationState(const QString &a, const QString &b, TAnswer &answer) override;
    void DivertReservation(const QString &a, const QString &b, const QString &c, const QString &d,
                           TAnswer &answer) override;
    void Book(const QString &a, const QString &b, const QString &c, TAnswer &answer) override;
    void ProlongBooking(const QString &a, const QString &b, TAnswer &answer) override;
    void DeleteBooking(const QString &a, TAnswer &answer) override;
    void ChangePayment(const QString &a, const QString &b, TAnswer &answer) override;
    void Money(const QString &a, const QString &b, const QString &c, const QString &d, const QString &e,
               const QString &f, TAnswer &answer) override;
    void Circulation23(TAnswer &answer) override;
    void SendMonit(const QString &a, const QString &b, TAnswer &answer) override;
    void GetOptions(TAnswer &answer) override;
    void SetOptions(const QString &a, TAnswer &answer) override;
    void Circulation32(const QString &a, const QString &b, const QString &c, const QString &d,
                       TAnswer &answer) override;
    void Registry(const QString &a, qint32 number, TAnswer &answer) override;
    void GetRegistry(const QString &a, TAnswer &answer) override;

protected:
    VeskClientBase(ClientCallbacks callbacks, QString identification);

    enum class Retry { No, Yes };
    enum class Report { Error, Message, Silent };
    struct Exchange {
        Retry retry = Retry::Yes;
        Report report = Report::Error;
        // The caller already holds the connection's idle token (reconnection and re-login, which
        // run inside a failed request): no BeginRequest/EndRequest, no repetition.
        bool tokenHeld = false;
    };
    struct Upload {
        enum class Kind { File, Bytes } kind = Kind::Bytes;
        QString path;
        QByteArray bytes;
        ProgressFn progress;
    };
    struct Download {
        enum class Kind { File, Bytes } kind = Kind::Bytes;
        QString path;      // an empty path writes to standard output
        QByteArray bytes;  // what arrived, for Kind::Bytes
        ProgressFn progress;
        bool leadingString = false; // one string comes before the blocks
        QString leading;
    };

    // --- what a carrier provides -------------------------------------------------------------------
    virtual void exchangeStandard(const VeskRequest &request, TAnswer &answer, Exchange how) = 0;
    virtual void exchangeUpload(const VeskRequest &request, const Upload &upload, TAnswer &answer, Exchange how) = 0;
    virtual std::unique_ptr<TVeskRecord> exchangeRecord(const VeskRequest &request, int number, Exchange how) = 0;
    // True when the whole content arrived and the connection is healthy.
    virtual bool exchangeDownload(const VeskRequest &request, Download &download, Exchange how) = 0;
    virtual void setTransferKey(const QByteArray &key) = 0;
    virtual void markBroken(const QString &text) = 0;

    // --- answer rules shared by many operations ----------------------------------------------------
    // Line 1 of a one-line answer; otherwise the error text, or `fallback` when the connection is
    // healthy.
    QString oneLine(const TAnswer &answer, const QString &fallback) const;
    // Line 1 of a one-line answer, line 2 of a two-line answer; otherwise as oneLine.
    QString oneOrTwoLines(const TAnswer &answer, const QString &fallback) const;
    // A standard exchange into the client's own answer, with oneLine's rule.
    QString simple(const VeskRequest &request, const QString &fallback);
    // The extension sent with a file: at most three characters after the dot.
    static QString fileExtension(const QString &path);
    // Why a local file to upload cannot be read (empty when it can): such a file is refused before
    // anything is sent, so the server never stores an empty file in its place.
    static QString unreadable(const QString &path);

    // Hands a failure's text to the callback the exchange asked for (or to none).
    void report(Report how, const QString &text) const;

    void circulation(int code, int subCode, const char *label, const QStringList &texts, Retry retry,
                     TAnswer &answer, Report report = Report::Error);

    // A write that is not repeated after a reconnection (its effect would happen twice) and whose
    // answer went with the broken connection: what the user is told instead of an answer, the
    // operation's outcome being unknown. `what` names the operation, `check` what to look at.
    static QString unknownOutcome(const QString &what, const QString &check);
    // Whether the last exchange lost its answer to a reconnection.
    bool answerLostToReconnection(const TAnswer &answer) const { return answer.count == 0 && WasReconnected(); }

    // After a reconnection: whether the session was logged in (or its logging in again failed the
    // last time), and that login made again with the remembered credentials, in reconnect mode; a
    // failure is kept, so that the next reconnection tries again. The result is an error text.
    bool shouldLogInAgain() const { return m_loggedIn || m_loginLost; }
    QString logInAgain();

    TAnswer m_answer;         // the answer of the operations that read into the client's own answer
    QString m_password;       // of the last successful login, for logging in again after a reconnect
    // The right to demand again when a reconnection logs in once more: none, so that a user
    // logged in without the right the caller wanted keeps the session after a reconnection.
    QString m_requiredRight;
    // A reconnection could not log the session in again: the next one tries.
    bool m_loginLost = false;
};
