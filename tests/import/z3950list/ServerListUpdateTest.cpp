#include "import/z3950list/ServerListUpdate.h"

#include "import/z3950list/Z3950ServerList.h"
#include "support/DevServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// list_server.py for the length of a test.
class ListServer
{
public:
    ListServer()
    {
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral(KATALOG_SOURCE_DIR "/tests/import/z3950list/list_server.py")});
        QDeadlineTimer deadline(20000);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() && m_process.waitForReadyRead(int(deadline.remainingTime())))
            out += m_process.readAllStandardOutput();
        if (out.startsWith("PORT "))
            m_port = out.mid(5).trimmed().toInt();
    }
    ~ListServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    int port() const { return m_port; }
    QString address(const char *folder) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2/z3950.ini").arg(m_port).arg(QString::fromUtf8(folder));
    }

private:
    QProcess m_process;
    int m_port = 0;
};

const QByteArray kOldList = "[STARY]\r\nnazwa=Stary serwer\r\n";

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nie ma)");
}

TEST(ServerListUpdate, DefaultAddressIsTheUpdateServicePlusTheListPath)
{
    EXPECT_EQ(ServerListUpdate::defaultAddress(QStringLiteral("https://aktualizacje.example.org")),
              u"https://aktualizacje.example.org/configuration/z3950.ini");
    EXPECT_EQ(ServerListUpdate::defaultAddress(QStringLiteral(" http://host:8080/vesk// ")),
              u"http://host:8080/vesk/configuration/z3950.ini");
    EXPECT_TRUE(ServerListUpdate::defaultAddress(QString()).isEmpty());
}

TEST(ServerListUpdate, AgainstAnHttpServer)
{
    ListServer server;
    ASSERT_GT(server.port(), 0);
    struct Case {
        const char *name;
        const char *folder;
        bool updated;
        const char *message; // the reason after the connection error's first line, or empty
        QStringList dropped;
    };
    const Case cases[] = {
        {"a list", "configuration", true, "", {}},
        {"converters dropped", "konwerter", true, "", {QStringLiteral("KONWERTER_OBCY"), QStringLiteral("konwerter2")}},
        {"404", "brak", false, "Odpowiedź serwisu: HTTP 404", {}},
        // A body shorter than its Content-Length, in Polish with libcurl's words as the detail.
        {"a short body", "krotki", false, "błąd odbierania danych; szczegóły: Transferred a partial file", {}},
        {"not a list", "html", false, "Odpowiedź serwisu nie jest listą serwerów Z39.50", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString listFile = dir.filePath(QStringLiteral("z3950.ini"));
        QFile old(listFile);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(kOldList);
        old.close();

        const ServerListUpdateResult result = ServerListUpdate::run({server.address(c.folder), listFile, {}, 5000, {}});
        EXPECT_EQ(result.updated, c.updated) << result.message.toStdString();
        EXPECT_EQ(result.dropped, c.dropped);
        if (c.updated) {
            EXPECT_TRUE(result.message.isEmpty());
            EXPECT_EQ(result.servers, 2);
            const QByteArray written = contents(listFile);
            // Windows-1250 and CR LF as sent, the converter sections gone.
            EXPECT_TRUE(written.startsWith("; Lista serwer\xF3w Z39.50\r\n[SERWER1]\r\nnazwa=Ksi\xB9\xBFnica\r\n"))
                << written.toStdString();
            EXPECT_FALSE(written.contains("KONWERTER")) << written.toStdString();
            EXPECT_FALSE(written.toLower().contains("dll")) << written.toStdString();
            // The server added here stays, after the service's.
            EXPECT_EQ(result.keptHere, QStringList{QStringLiteral("STARY")});
            const Z3950ServerList list = Z3950ServerList::fromFile(listFile);
            ASSERT_EQ(list.entries().size(), 3u);
            EXPECT_EQ(list.entries()[0].server.name, u"Książnica");
            EXPECT_EQ(list.entries()[1].server.port, 2100);
            EXPECT_EQ(list.entries()[2].server.name, u"Stary serwer");
        } else {
            EXPECT_TRUE(result.message.startsWith(u"Błąd połączenia z serwisem Z39.50\r\n")) << result.message.toStdString();
            EXPECT_EQ(result.message.mid(result.message.indexOf(u'\n') + 1), QString::fromUtf8(c.message));
            EXPECT_EQ(contents(listFile), kOldList);
        }
        // Nothing else left in the folder: no temporary file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("z3950.ini")});
    }
}

TEST(ServerListUpdate, UserAgentIsVeskClient)
{
    ListServer server;
    ASSERT_GT(server.port(), 0);
    QTemporaryDir dir;
    // The server refuses other agents: a header of our own cannot replace the program's.
    const ServerListUpdateResult result = ServerListUpdate::run(
        {server.address("configuration"), dir.filePath(QStringLiteral("z3950.ini")), {}, 5000, {}});
    EXPECT_TRUE(result.updated) << result.message.toStdString();
}

TEST(ServerListUpdate, NoServiceAtTheAddress)
{
    QTemporaryDir dir;
    // A port nobody listens on: bind and close at once is not guaranteed free, port 9 (discard)
    // on loopback is refused where no discard service runs.
    const ServerListUpdateResult result =
        ServerListUpdate::run({QStringLiteral("http://127.0.0.1:9/configuration/z3950.ini"),
                               dir.filePath(QStringLiteral("z3950.ini")), {}, 2000, {}});
    EXPECT_FALSE(result.updated);
    EXPECT_TRUE(result.message.startsWith(u"Błąd połączenia z serwisem Z39.50\r\n")) << result.message.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("z3950.ini"))));
}

TEST(ServerListUpdate, WriteFailures)
{
    QTemporaryDir dir;
    const QByteArray list = "[NOWY]\r\nnazwa=Nowy\r\n";
    // The folder does not exist: the temporary file cannot be made.
    const QString inMissingFolder = dir.filePath(QStringLiteral("nie-ma/z3950.ini"));
    EXPECT_EQ(ServerListUpdate::replaceFile(inMissingFolder, list),
              QStringLiteral("Wystąpił błąd przy zapisie pliku \"%1\"").arg(inMissingFolder));

    // Written, but the rename fails: the name has become a folder with something in it.
    const QString listFile = dir.filePath(QStringLiteral("z3950.ini"));
    const auto result = ServerListUpdate::replaceFile(listFile, list, [&] {
        QDir(dir.path()).mkpath(QStringLiteral("z3950.ini/zajete"));
    });
    EXPECT_EQ(result, QStringLiteral("Nie można zmienić zawartości pliku \"%1\"").arg(listFile));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // And through run(), with the answer given by a stand-in for the HTTP request.
    const auto answer = [&](const HttpGetRequest &request, QString *) -> std::optional<HttpGetAnswer> {
        EXPECT_TRUE(request.headers.contains(qMakePair(QByteArrayLiteral("User-Agent"), QByteArrayLiteral("VESK client"))));
        return HttpGetAnswer{200, list};
    };
    const ServerListUpdateResult failed =
        ServerListUpdate::run({QStringLiteral("http://x/configuration/z3950.ini"), inMissingFolder, {}, 1000, {}}, answer);
    EXPECT_FALSE(failed.updated);
    EXPECT_EQ(failed.message, QStringLiteral("Wystąpił błąd przy zapisie pliku \"%1\"").arg(inMissingFolder));
}

TEST(ServerListUpdate, AcceptedListNeedsAServerSection)
{
    struct Case {
        QByteArray body;
        bool accepted;
    };
    const Case cases[] = {
        {"[A]\nip=1.2.3.4\n", true},
        {"", false},
        {"nazwa=bez sekcji\n", false},
        {"[KONWERTER]\ndll=/x.so\n", false},
        {QByteArray("[A]\nip=1\0\n", 10), false},
        {QByteArray(ServerListUpdate::kMaximumSize + 1, '\n').prepend("[A]\n"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.left(30).toStdString());
        QString reason;
        EXPECT_EQ(ServerListUpdate::acceptedList(c.body, &reason).has_value(), c.accepted) << reason.toStdString();
    }
}

} // namespace

namespace {

// "Aktualizacja" of a list in the folder from the development server's update service.
ServerListUpdateRequest requestTo(const DevServerProcess &server, const QTemporaryDir &dir)
{
    ServerListUpdateRequest request;
    request.address = ServerListUpdate::defaultAddress(QStringLiteral("http://127.0.0.1:%1/").arg(server.updatePort()));
    request.listFile = dir.filePath(QStringLiteral("z3950.ini"));
    return request;
}

// The development server's update service, over plain HTTP with its key, as "Aktualizacja" asks.
TEST(ServerListUpdate, FromTheDevelopmentServersUpdateService)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR),
                            {QStringLiteral("--update-port"), QStringLiteral("0"), QStringLiteral("--update-key"),
                             QStringLiteral("klucz-testowy")});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    QTemporaryDir dir;
    ServerListUpdateRequest request = requestTo(server, dir);

    // Without the key the service says no, and nothing is written.
    ServerListUpdateResult result = ServerListUpdate::run(request);
    EXPECT_FALSE(result.updated);
    EXPECT_TRUE(result.message.startsWith(u"Błąd połączenia z serwisem Z39.50\r\nOdpowiedź serwisu: HTTP 4"))
        << result.message.toStdString();
    EXPECT_FALSE(QFile::exists(request.listFile));

    request.headers = {{QByteArrayLiteral("X-Vesk-Auth-Key"), QByteArrayLiteral("klucz-testowy")}};
    result = ServerListUpdate::run(request);
    ASSERT_TRUE(result.updated) << result.message.toStdString();
    EXPECT_EQ(result.servers, 3);
    const Z3950ServerList list = Z3950ServerList::fromFile(request.listFile);
    ASSERT_EQ(list.entries().size(), 3u);
    EXPECT_TRUE(list.warnings().isEmpty());
    EXPECT_EQ(list.entries()[0].server.name, u"Katalog przykładowy (example.org)");
    EXPECT_EQ(list.entries()[2].server.user, u"gosc");
    EXPECT_EQ(list.entries()[2].server.syntax, u"1.2.840.10003.5.109.10");
}

} // namespace

namespace {

// "Aktualizacja" keeps what was set up here: the credentials typed into a server's section and
// the servers added here; a server an earlier update brought and the service has since dropped
// goes. Literal lists, Windows-1250 and CR LF as the service sends them.
TEST(ServerListUpdate, MergedListKeepsWhatWasSetUpHere)
{
    const QByteArray fromService = "[SERWER1]\r\nnazwa=Ksi\xB9\xBFnica\r\nip=z3950.example.org\r\nuser=\r\n"
                                   "[SERWER2]\r\nnazwa=Drugi\r\nuser=gosc\r\npassword=gosc\r\n";
    const QByteArray here = "[serwer1]\r\nnazwa=Stara nazwa\r\nuser=jan\r\npassword=tajne\r\n"
                            "[SERWER2]\r\nuser=\r\n"
                            "[MOJ]\r\nnazwa=Mój serwer\r\nip=10.0.0.5\r\nport=2100\r\nport=9999\r\n"
                            "[USUNIETY]\r\nnazwa=Z dawnej aktualizacji\r\nz_serwisu=1\r\n"
                            "[KONWERTER_TUTAJ]\r\ndll=/opt/x.so\r\n";
    QStringList kept;
    const QByteArray merged = ServerListUpdate::mergedList(fromService, here, &kept);
    EXPECT_EQ(kept, QStringList{QStringLiteral("MOJ")});
    EXPECT_EQ(merged,
              QByteArray("[SERWER1]\r\nnazwa=Ksi\xB9\xBFnica\r\nip=z3950.example.org\r\nuser=jan\r\n"
                         "z_serwisu=1\r\npassword=tajne\r\n"
                         "[SERWER2]\r\nnazwa=Drugi\r\nuser=gosc\r\npassword=gosc\r\nz_serwisu=1\r\n"
                         "\r\n[MOJ]\r\nnazwa=M\xF3j serwer\r\nip=10.0.0.5\r\nport=2100\r\n"
                         "\r\n[KONWERTER_TUTAJ]\r\ndll=/opt/x.so\r\n"));
    // As the program reads it: the service's name, the credentials typed here.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("z3950.ini"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(merged);
    out.close();
    const Z3950ServerList list = Z3950ServerList::fromFile(file);
    ASSERT_EQ(list.entries().size(), 3u);
    EXPECT_EQ(list.entries()[0].server.name, u"Książnica");
    EXPECT_EQ(list.entries()[0].server.user, u"jan");
    EXPECT_EQ(list.entries()[0].server.password, u"tajne");
    EXPECT_EQ(list.entries()[1].server.user, u"gosc");
    EXPECT_EQ(list.entries()[2].server.port, 2100);
}

// A list that grows without end is cut off while it arrives, at the list's limit, and the list
// here stays as it was.
TEST(ServerListUpdate, AHugeListIsRefusedWhileItArrives)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR),
                            {QStringLiteral("--update-port"), QStringLiteral("0"), QStringLiteral("--https-fault"),
                             QStringLiteral("huge-list")});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    QTemporaryDir dir;
    const ServerListUpdateRequest request = requestTo(server, dir);
    QFile old(request.listFile);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(kOldList);
    old.close();
    const ServerListUpdateResult result = ServerListUpdate::run(request);
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.message, QStringLiteral("Błąd połączenia z serwisem Z39.50\r\nOdpowiedź jest za duża (ponad 1048576 bajtów)"));
    EXPECT_EQ(contents(request.listFile), kOldList);
}

} // namespace
