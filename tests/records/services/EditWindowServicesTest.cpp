// The services kind of a development server of its own in "Otwarte rekordy": its buttons' programs
// send their requests through EXTERNAL to the services, and the replies come back into the record.
#include "net/TVeskClient.h"
#include "records/gui/FormServiceWindows.h"
#include "records/gui/TOknoEdycji.h"
#include "records/services/FormServices.h"
#include "session/catalogue/vesk_files.h"
#include "app/katalog/rules/RecordKinds.h"
#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The service finds its selector in the request variable and writes its answer to the reply
// variable, which press() reads back.
const QString kRequest = QStringLiteral("598Z.1.1.1.1");
const QString kReply = QStringLiteral("599Z.1.1.1.1");

class ServicesKind : public testing::Test
{
protected:
    // Each step needs the one before: the client exists only once the catalogue is logged in, the
    // record kinds come from its server parameters, and the services' context points at the
    // initialized window's folders before its hook is installed.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
        ASSERT_TRUE(catalogue.loadDescription()) << catalogue.errorText().toStdString();
        TVeskClient *client = catalogue.client();
        TOknoEdycji::Login login;
        login.client = client;
        login.workingFolder = folder.path();
        login.generation = 3;
        for (const RecordKind &kind : RecordKindsOf(client->serverParameter(QStringLiteral("formularze")),
                                                    client->serverParameter(QStringLiteral("rekordy"))))
            login.kinds.emplace_back(kind.kind, kind.caption);
        // Both form lookups hand each key back unchanged.
        login.displayForm = [](const QString &key) { return key; };
        login.indexForm = [](const QString &key) { return key; };
        window.initialize(login, {});
        FormServices::Context context;
        context.catalogue = &catalogue;
        context.workingFolder = folder.path();
        context.dialogs = &dialogs;
        context.editing = &editing;
        context.folders = &window.folders();
        services = std::make_unique<FormServices>(context);
        window.setExternalHook(services->hook());
    }
    // Tabs are closed while the services, dialogs and server are still alive.
    void TearDown() override { window.closeAll(); }

    // Presses a service's button on the active tab.
    QString press(const QString &selector)
    {
        edit_sheet *sheet = window.activeSheet();
        // A missing tab gives a marker text, so the comparison fails visibly instead of crashing.
        if (!sheet)
            return QStringLiteral("<no tab>");
        // The reply is read right after this call returns, so the service must answer within it.
        sheet->tcp_action(EditorHost::Event::Action, QStringLiteral("USLUGA.") + selector);
        return sheet->record().get_value(kReply);
    }

    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--services")}};
    vesk_files catalogue;
    QTemporaryDir folder;
    TOknoEdycji window;
    // Declared after the window, so these are built after it and destroyed before it.
    FormServiceWindows dialogs{&window};
    EditWindowEditing editing{window};
    // Created in SetUp, once the context it needs is filled in.
    std::unique_ptr<FormServices> services;
    // Collects any messages shown; the test ends by checking that none were.
    MessageCapture messages;
};

} // namespace

TEST_F(ServicesKind, ButtonsReachTheServicesFromTheEditWindow)
{
    ASSERT_TRUE(window.openRecord(QStringLiteral("P"), QStringLiteral("P119")));
    ASSERT_NE(window.activeSheet(), nullptr);
    EXPECT_EQ(press(QStringLiteral("=W")), QStringLiteral("VESK3"));
    EXPECT_EQ(window.activeSheet()->record().get_value(kRequest), QStringLiteral("=W"));
    // "HO" answers with the open record's identifier followed by a bar.
    EXPECT_EQ(press(QStringLiteral("HO")), QStringLiteral("P119|"));
    // An empty answer shows up as this placeholder text.
    EXPECT_EQ(press(QStringLiteral("ZZ")), QStringLiteral("(odpowiedź pusta)"));
    // A file written and read back in the working folder, a bar inside a line kept.
    EXPECT_EQ(press(QStringLiteral("FS")), QStringLiteral("(odpowiedź pusta)"));
    QFile written(folder.filePath(QStringLiteral("uslugi.txt")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("Plik zapisany usługą FS\r\nkreska |w środku linii\r\nkoniec\r\n"));
    // Lines come back joined by bars, and the bar inside a line is written as backslash-bar so it
    // is not taken for a separator.
    EXPECT_EQ(press(QStringLiteral("FO")), QStringLiteral("Plik zapisany usługą FS|kreska \\|w środku linii|koniec|"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}
