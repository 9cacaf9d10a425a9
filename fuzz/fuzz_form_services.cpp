// Feeds arbitrary text, as a form program's request, to the form program services: without a
// catalogue or an editing object, with dialogs that answer at once, and a working folder of its
// own. Whatever the request, the services must answer without a crash, must never read or change
// a file outside the working folder or a secret inside it (the configuration, the connection log,
// a certificate), and must never hand such a file's text back in a reply.
#include "FuzzSupport.h"

#include "records/services/FormServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using FuzzSupport::require;

const QByteArray kSecret = "TAJNE-7f3a";

// Dialogs that answer at once with fixed texts; the file dialogs choose nothing.
class QuietDialogs : public FormServiceDialogs
{
public:
    QString chooseFromList(const QString &description, const QString &defaultValue) override
    {
        return description.left(8) + defaultValue;
    }
    QString chooseFromTree(const QString &description, const QString &defaultValue) override
    {
        return description.right(8) + defaultValue;
    }
    std::optional<QString> chooseFont(const QString &font) override { return font; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    void textMenu(const QString &, const QString &, const QString &, const QStringList &) override {}
    QString clipboardText() override { return QStringLiteral("schowek"); }
    void setClipboardText(const QString &) override {}
    bool openDocument(const QString &, QString &) override { return true; }
};

struct Sandbox {
    QTemporaryDir root;
    QString working;
    QStringList secrets;

    Sandbox()
    {
        require(root.isValid());
        working = root.filePath(QStringLiteral("praca"));
        require(QDir().mkpath(working));
        for (const QString &name : {root.filePath(QStringLiteral("poza.txt")), working + QStringLiteral("/katalog.ini"),
                                    working + QStringLiteral("/log_tcp_2024-01-01_00-00-00-000.txt"),
                                    working + QStringLiteral("/cert.pem")}) {
            QFile file(name);
            require(file.open(QIODevice::WriteOnly));
            file.write(kSecret + "\r\n");
            secrets << name;
        }
    }

    void check() const
    {
        for (const QString &name : secrets) {
            QFile file(name);
            require(file.open(QIODevice::ReadOnly));
            require(file.readAll() == kSecret + "\r\n");
        }
        // Only files inside the working folder come and go.
        require(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                == (QStringList{QStringLiteral("poza.txt"), QStringLiteral("praca")}));
    }

    // What the last request wrote goes, so that the folder does not fill up over a long run.
    void tidy() const
    {
        QDir folder(working);
        for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (secrets.contains(entry.absoluteFilePath()))
                continue;
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceMessages();
    static Sandbox sandbox;
    static QuietDialogs dialogs;
    static FormServicePickers pickers;

    FormServices::Context context;
    context.workingFolder = sandbox.working;
    context.programVersion = QStringLiteral("1.2.3.4");
    context.dialogs = &dialogs;
    context.pickers = &pickers;
    context.extra = [](const QString &request) { return QStringLiteral("inne:") + request.left(4); };
    FormServices services(context);

    const QString request = FuzzSupport::text(data, size);
    // One request, and the same split at its line breaks, as a program may send several.
    QStringList requests{request};
    if (request.contains(u'\n'))
        requests += request.split(u'\n');
    for (const QString &one : requests) {
        const QString reply = services.handle(one);
        require(!reply.contains(QString::fromLatin1(kSecret)));
    }
    sandbox.check();
    sandbox.tidy();
    return 0;
}
