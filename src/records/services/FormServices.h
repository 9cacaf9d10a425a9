#pragma once

#include "records/services/FormServiceFiles.h"
#include "records/services/FormServiceHosts.h"

#include <QString>

#include <functional>
#include <memory>

class vesk_files;
class TVeskClient;
class RememberedFolders;
struct TVeskRecord;

// The services that form programs ask of the client through EXTERNAL: one request text in, one
// reply text out. The first character selects the service, and for the families "=", "C", "D",
// "E", "F", "H", "J", "K", "M", "P", "Q", "U" and "c" the second one too; the arguments follow,
// mostly separated by "|". A request no service takes goes to the extra handler that the main
// window may install, with the same reply; without one the reply is empty.
class FormServices
{
public:
    using Handler = std::function<QString(const QString &)>;

    struct Context {
        vesk_files *catalogue = nullptr;   // the open catalogue; none: the server services answer empty
        QString workingFolder;
        std::function<double()> scale;     // the form scale (1.0 when not given)
        QString programVersion;            // four numbers joined with "."
        FormServiceDialogs *dialogs = nullptr;
        FormServiceEditing *editing = nullptr; // none: the record services refuse
        FormServicePickers *pickers = nullptr;
        RememberedFolders *folders = nullptr;  // where the file dialogs start
        Handler extra;                     // the main window's handler of other requests
    };

    explicit FormServices(Context context);
    ~FormServices();

    QString handle(const QString &request);
    // The handler as the ACT interpreter's external hook; it refers to this object.
    Handler hook();

    Context &context() { return m_context; }
    FormServiceFiles &files() { return m_files; }

    // The texts the record services refuse with when there is no editing object.
    static QString unavailableText() { return QStringLiteral("Operacja niedostępna z tego programu"); }
    static QString deleteUnavailableText() { return QStringLiteral("Operacja usunięcia jest niedostępna"); }

private:
    TVeskClient *client() const;
    bool firstGeneration() const;
    QString passOn(const QString &request);

    std::optional<QString> equalsFamily(QChar second, const QString &arguments);
    std::optional<QString> dialogFamily(QChar second, const QString &arguments);
    std::optional<QString> fileFamily(QChar second, const QString &request, const QString &arguments);
    std::optional<QString> recordFamily(QChar second, const QString &arguments);
    std::optional<QString> queryFamily(QChar second, const QString &arguments);
    std::optional<QString> blobFamily(QChar second, const QString &arguments);

    QString openDocument(const QString &fileName);
    QString deleteRecord(const QString &number);
    QString valueByRecordAndField(const QString &arguments);
    QString addRecord(const QString &arguments);
    QString storeNewRecord(const QString &arguments);
    QString printLabel(const QString &arguments);
    QString otherCatalogue(const QString &arguments);
    QString entryNearText(const QString &arguments);
    QString lastEntry(const QString &arguments);
    QString lastHeading(const QString &arguments);
    QString exactHeading(const QString &arguments);
    QString listKeys(const QString &arguments);
    QString presentation(const QString &arguments);
    QString readerEntry(const QString &arguments);
    QString procedure(const QString &arguments);
    QString pickRecord(const QString &arguments);
    QString pickInTree(const QString &arguments);
    QString authority(const QString &arguments, HeadingResult mode);
    QString closedOrders(const QString &request, const QString &arguments);
    // Runs a query as a long operation; the collection and its count, or an error text.
    struct Found {
        int collection = 0;
        int count = 0;
        QString remark;
        QString error;
    };
    Found runQuery(const QString &query);
    QString fileDialog(bool save, const QString &arguments);
    QString readTextFile(const QString &fileName, bool complain);
    QString writeTextFile(const QString &arguments, bool escapedAnsi);

    Context m_context;
    FormServiceFiles m_files;
};
