#pragma once

#include "net/Answers.h"
#include "net/ClientCallback.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The catalogue server as every other part of the program sees it: 111 operations in a fixed
// order, implemented once over the framed TCP connection and once over HTTPS.
//
// Operations never throw. A transport failure leaves the connection broken with an error text and
// reaches the error callback (which may reconnect); callers check IsBroken and GetErrorText after
// an operation to tell such a failure from a message of the server. While broken, every
// operation returns at once: texts give the error text, records none, counts 0, booleans false.
class TVeskClient
{
public:
    // (bytes done, bytes in all) of a file or block transfer.
    using ProgressFn = std::function<void(qint64, qint64)>;

    // What the withdrawal defaults return besides their result text.
    struct DeletingDefaults {
        bool flag = false; // line 2 equals "A"
        QString text;      // line 3
        int first = 0;     // line 5 (the second form only)
        int second = 0;    // line 6 (the second form only)
    };

    // A protected attached file: the text the server sends before the file, and the file.
    struct ProtectedBlob {
        QString text;
        bool ok = false;
        QByteArray bytes; // the content, for the text forms
    };

    virtual ~TVeskClient() = default;

    // --- slots 0-4: connection ------------------------------------------------------------------
    // Slots 0 and 1, the constructors, belong to the implementations (a connection is made, then
    // the handshake runs).
    virtual void CloseConnection() = 0;                                   // 2
    virtual void Reconnect() = 0;                                         // 3
    virtual void Handshake(bool reconnectMode, bool silent) = 0;          // 4

    // --- slots 5-9: index entries -----------------------------------------------------------------
    virtual std::unique_ptr<TVeskRecord> GetEntry(int index, int selector, int mode, const QString &key) = 0;
    // The key, empty as a rule, asks for the first entry at or after it.
    virtual std::unique_ptr<TVeskRecord> GetFirstEntry(int index, int selector, int mode, const QString &restriction,
                                                       const QString &key = QString()) = 0;
    virtual std::unique_ptr<TVeskRecord> GetNextEntry(int index, int selector, int mode, const QString &currentKey,
                                                      const QString &restriction) = 0;
    virtual std::unique_ptr<TVeskRecord> GetLastEntry(int index, int selector, int mode, const QString &restriction) = 0;
    virtual std::unique_ptr<TVeskRecord> GetPrevEntry(int index, int selector, int mode, const QString &currentKey,
                                                      const QString &restriction) = 0;

    // --- slots 10-13: filters and collections ---------------------------------------------------------
    virtual QString SetFilters(const QString &switches) = 0;              // 10
    virtual QString GetFilters(QString &switches) = 0;                    // 11
    virtual std::unique_ptr<TVeskRecord> GetCollection(const QString &query) = 0;     // 12
    virtual std::unique_ptr<TVeskRecord> RemoveCollection(int collection) = 0;        // 13

    // --- slots 14-20: reports; no parameters selects the plain form of the request -------------
    virtual QByteArray CollectionSense(int collection) = 0;              // 14
    virtual bool ReportCollection(int collection, int report, const QString &targetFile,
                                  const std::optional<QString> &parameters = std::nullopt) = 0;
    virtual bool ReportList(int report, const QString &list, const QString &targetFile,
                            const std::optional<QString> &parameters = std::nullopt) = 0;
    virtual bool ReportProcedure(int report, const QString &procedure, const QString &targetFile) = 0;
    virtual QByteArray ReportCollectionText(int collection, int report,
                                            const std::optional<QString> &parameters = std::nullopt) = 0;
    virtual QByteArray ReportListText(int report, const QString &list,
                                      const std::optional<QString> &parameters = std::nullopt) = 0;
    virtual QByteArray ReportProcedureText(int report, const QString &procedure) = 0;      // 20

    // --- slots 21-22: programs --------------------------------------------------------------------------
    virtual QString RunProgram(const QString &program, const QString &text, const QString &recordList) = 0;
    virtual QString DefaultParams(const QString &text) = 0;

    // --- slots 23-25: pictures --------------------------------------------------------------------------
    // Whether the carrier has a form for the server's pictures at all (HTTPS has none): where it
    // has not, nothing asks it for them.
    virtual bool carriesPictures() const { return true; }
    virtual bool GetPictureFile(const QString &name, const QString &targetFile, const ProgressFn &progress = {}) = 0;
    virtual QString PictureText(const QString &name) = 0;
    virtual bool PutPictureFile(const QString &sourceFile, const QString &name, const ProgressFn &progress = {}) = 0;

    // --- slots 26-35: files attached to records ---------------------------------------------------------
    virtual QString BlobStructure(const QString &recordKey) = 0;
    virtual QString BlobList(const QString &recordKey) = 0;
    virtual bool BlobGet(const QString &recordKey, const QString &fileName, const QString &localFile,
                         const ProgressFn &progress = {}) = 0;
    virtual ProtectedBlob BlobGetProtected(const QString &recordKey, const QString &fileName, const QString &parameters,
                                           const QString &localFile, const ProgressFn &progress = {}) = 0;
    virtual QByteArray BlobGetText(const QString &recordKey, const QString &fileName, const ProgressFn &progress = {}) = 0;
    virtual ProtectedBlob BlobGetProtectedText(const QString &recordKey, const QString &fileName,
                                               const QString &parameters, const ProgressFn &progress = {}) = 0;
    virtual QString BlobAdd(const QString &recordKey, const QString &localFile, const ProgressFn &progress = {}) = 0;
    virtual QString BlobAddText(const QString &recordKey, const QString &text, const QByteArray &content,
                                const ProgressFn &progress = {}) = 0;
    virtual QString BlobSaveAs(const QString &recordKey, const QString &fileName, const QString &localFile,
                               const ProgressFn &progress = {}) = 0;
    virtual QString BlobDelete(const QString &recordKey, const QString &fileName) = 0;          // 35

    // --- slots 36-41: status and commands ---------------------------------------------------------------
    virtual std::unique_ptr<TVeskRecord> StatusQuery130() = 0;
    virtual std::unique_ptr<TVeskRecord> StatusQuery131() = 0;
    virtual std::unique_ptr<TVeskRecord> StatusQuery132() = 0;
    virtual std::unique_ptr<TVeskRecord> GetStatus() = 0;
    virtual QString Command(const QString &command) = 0;
    virtual QString Command136(const QString &text, QString &second) = 0;                       // 41

    // --- slots 42-52: withdrawal of copies and stocktaking ----------------------------------------------
    virtual QString DeletingMark(const QString &text, QChar mark) = 0;
    virtual QString DeletingSelect(const QString &text) = 0;
    virtual QString DeletingCancel(const QString &text) = 0;
    virtual QString DeletingProtocol(const QString &text, QString &inOut) = 0;
    virtual QString DeletingCancelProtocol(const QString &text) = 0;
    virtual QString DeletingDefaults1(const QString &text, QString &inOut, DeletingDefaults &defaults) = 0;
    virtual QString DeletingDefaults2(const QString &text, QString &inOut, DeletingDefaults &defaults) = 0;
    virtual QString DeletingDo(const QString &first, const QString &second, int third, int fourth) = 0;
    virtual QString DeletingBarcode(const QString &barcode, QString &copyId) = 0;
    virtual QString ScontrumMark(quint8 number, const QString &text) = 0;
    virtual QString ScontrumHole(quint8 number, const QString &text) = 0;                       // 52

    // --- slots 53-57: the session -----------------------------------------------------------------------
    // The result texts are empty on success.
    virtual QString Login(const QString &user, const QString &password, const QString &requiredRight,
                          bool reconnectMode = false) = 0;
    virtual QString ChangePassword(const QString &newPassword) = 0;
    virtual void Logout() = 0;
    virtual QString Ping(const QString &text) = 0;
    virtual std::unique_ptr<TVeskClient> CloneConnection(const QString &address, int port) = 0;  // 57

    // --- slots 58-70: records; line 1 of the answer is a message (empty on success), line 2 data ---
    virtual void GetEpr(const QString &kind, TAnswer &answer) = 0;
    virtual void GetAct(const QString &kind, TAnswer &answer) = 0;
    virtual void NewRecord(const QString &kind, TAnswer &answer) = 0;
    virtual void OpenRecord(const QString &number, TAnswer &answer) = 0;
    virtual void LeaveRecord(const QString &number, TAnswer &answer) = 0;
    virtual void SaveRecord(const QString &number, const QString &changes, TAnswer &answer) = 0;
    virtual void CheckRecord(const QString &number, const QString &changes, TAnswer &answer) = 0;
    virtual void DeleteRecord(const QString &number, TAnswer &answer) = 0;
    virtual void Help(const QString &first, const QString &second, TAnswer &answer) = 0;
    virtual void SaveHelp(const QString &first, const QString &second, const QString &third, TAnswer &answer) = 0;
    virtual void UpdateCollection(int collection, const QString &text, TAnswer &answer) = 0;
    virtual void UpdateList(const QString &first, const QString &second, TAnswer &answer) = 0;
    virtual void SortComponents(const QString &number, const QString &sortKey, TAnswer &answer) = 0;   // 70

    // --- slot 71: booking ---------------------------------------------------------------------------------
    virtual QString Booking(const QString &query) = 0;

    // --- slots 72-106: circulation; the texts are the server's, passed through unchanged ---------
    virtual void GetPersonFormular(TAnswer &answer) = 0;                                                   // 72
    virtual void OpenPerson(const QString &a, TAnswer &answer) = 0;                                        // 73
    virtual void NewPerson(const QString &a, TAnswer &answer) = 0;                                         // 74
    virtual void LeavePerson(const QString &a, TAnswer &answer) = 0;                                       // 75
    virtual void DeletePerson(const QString &a, TAnswer &answer) = 0;                                      // 76
    virtual void PersonQuery31(const QString &a, const QString &b, TAnswer &answer) = 0;                   // 77
    virtual void PersonQuery2(const QString &a, const QString &b, TAnswer &answer) = 0;                    // 78
    virtual void PersonQuery19(const QString &a, const QString &b, TAnswer &answer) = 0;                   // 79
    virtual void PersonQuery10(const QString &a, TAnswer &answer) = 0;                                     // 80
    virtual void PersonQuery6(const QString &a, TAnswer &answer) = 0;                                      // 81
    virtual void PersonQuery29(const QString &a, const QString &b, TAnswer &answer) = 0;                   // 82
    virtual void PersonQuery26(const QString &a, const QString &b, TAnswer &answer) = 0;                   // 83
    virtual void PersonQuery25(const QString &a, TAnswer &answer) = 0;                                     // 84
    virtual void Lend(const QString &a, const QString &b, const QString &c, TAnswer &answer) = 0;          // 85
    virtual void OperationDate(const QString &a, const QString &b, const QString &c, TAnswer &answer) = 0; // 86
    virtual void Return(const QString &a, TAnswer &answer) = 0;                                            // 87
    virtual void ReturnBad(const QString &a, const QString &b, const QString &c, TAnswer &answer) = 0;     // 88
    virtual void Reserve(const QString &a, const QString &b, TAnswer &answer) = 0;                         // 89
    virtual void ChangeReservation(const QString &a, const QString &b, TAnswer &answer) = 0;               // 90
    virtual void DeleteReservation(const QString &a, TAnswer &answer) = 0;                                 // 91
    virtual void Prolong(const QString &a, const QString &b, TAnswer &answer) = 0;                         // 92
    virtual void SetReservationState(const QString &a, const QString &b, TAnswer &answer) = 0;             // 93
    virtual void DivertReservation(const QString &a, const QString &b, const QString &c, const QString &d,
                                   TAnswer &answer) = 0;                                                   // 94
    virtual void Book(const QString &a, const QString &b, const QString &c, TAnswer &answer) = 0;          // 95
    virtual void ProlongBooking(const QString &a, const QString &b, TAnswer &answer) = 0;                  // 96
    virtual void DeleteBooking(const QString &a, TAnswer &answer) = 0;                                     // 97
    virtual void ChangePayment(const QString &a, const QString &b, TAnswer &answer) = 0;                   // 98
    // The last three texts go only to "VESK3" servers of "wersja" 20171113 or later.
    virtual void Money(const QString &a, const QString &b, const QString &c, const QString &d, const QString &e,
                       const QString &f, TAnswer &answer) = 0;                                             // 99
    virtual void Circulation23(TAnswer &answer) = 0;                                                       // 100
    virtual void SendMonit(const QString &a, const QString &b, TAnswer &answer) = 0;                       // 101
    virtual void GetOptions(TAnswer &answer) = 0;                                                          // 102
    virtual void SetOptions(const QString &a, TAnswer &answer) = 0;                                        // 103
    virtual void Circulation32(const QString &a, const QString &b, const QString &c, const QString &d,
                               TAnswer &answer) = 0;                                                       // 104
    virtual void Registry(const QString &a, qint32 number, TAnswer &answer) = 0;                           // 105
    virtual void GetRegistry(const QString &a, TAnswer &answer) = 0;                                       // 106

    // --- slots 107-110: state -------------------------------------------------------------------------
    virtual bool IsBroken() const = 0;
    virtual QString GetErrorText() const = 0;
    virtual bool WasReconnected() const = 0;
    virtual bool IsUtf8() const = 0;

    // --- what both implementations keep --------------------------------------------------------------
    bool isLoggedIn() const { return m_loggedIn; }
    const QString &rights() const { return m_rights; }
    bool hasRight(const QString &right) const { return m_rights.contains(right); }
    const QString &loginLine2() const { return m_loginLine2; }
    const QString &loginLine4() const { return m_loginLine4; }
    const QString &userName() const { return m_userName; }
    const QString &clientIdentification() const { return m_identification; }
    qint32 passwordSeed() const { return m_seed; }
    const ClientCallbacks &callbacks() const { return m_callbacks; }

    // The parameter string read at connection time: the database type, then "&name=value" pairs.
    const QString &serverParameters() const { return m_serverParameters; }
    // The value after the first "&" + name + "=", up to the next "&"; empty when missing.
    QString serverParameter(const QString &name) const;
    // "VESK1", "VESK2" or "VESK3": the first five characters of the parameter string.
    QString databaseType() const { return m_serverParameters.left(5); }

protected:
    TVeskClient(ClientCallbacks callbacks, QString identification);

    ClientCallbacks m_callbacks;
    QString m_identification;
    bool m_loggedIn = false;
    QString m_rights;
    QString m_loginLine2;
    QString m_loginLine4;
    QString m_serverParameters;
    QString m_userName;
    qint32 m_seed = 0;
};

// The password as the login and the password change send it, mixed with the seed the server gave
// at the name step. Seed 0 sends it unchanged.
QString EncodePassword(const QString &password, qint32 seed);
