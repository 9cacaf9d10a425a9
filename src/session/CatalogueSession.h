#pragma once

#include "session/catalogue/vesk_files.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct KatalogItem;

// The one catalogue the main window works in, and who is logged in to it: opening it (asking
// whether to try again while the server cannot be reached), closing it, the answer to a broken
// connection (reconnect when the user agrees), the login state and the mode the window shows.
class CatalogueSession
{
public:
    // Where a catalogue is and what its configuration allows.
    struct Target {
        QString caption;          // the window's caption while it is open
        QString address;
        int port = 0;
        QString caFile;
        bool verifyPeer = true;
        int answerWaitSeconds = 0;  // 0: the carriers' own hour
        QStringList reportHosts;    // report servers the configuration names for it
        bool editingAllowed = true; // a user text beginning with "-" opens it for reading only
        bool accountAllowed = true; // a "-" as the user text's second character hides "Kon&to"
        QString offeredUser;      // what the login window offers
        QString sectionName;      // remembered as the last catalogue
    };
    static Target targetOf(const KatalogItem &item);

    // Asks a yes/no question and says whether the answer was "Tak".
    using Ask = std::function<bool(const QString &question)>;
    using Show = std::function<void(const QString &text)>;

    // `identification` goes to the server at connection ("version=K" + the program's version).
    explicit CatalogueSession(QString identification, Ask ask = {}, Show showMessage = {});
    ~CatalogueSession();
    CatalogueSession(const CatalogueSession &) = delete;
    CatalogueSession &operator=(const CatalogueSession &) = delete;

    // Opens the catalogue; while it cannot be, asks its error text followed by "Czy nawiązać
    // połączenie na nowo?" and tries again on "Tak". True when it is open.
    bool open(const Target &target);
    // Sends the closing command and forgets the catalogue.
    void close();

    bool isOpen() const { return m_catalogue && m_catalogue->ready(); }
    vesk_files *catalogue() { return isOpen() ? m_catalogue.get() : nullptr; }
    const Target &target() const { return m_target; }

    // Editing needs an open catalogue of an edition other than 0 whose configuration allows it.
    bool editingEnabled() const;
    // "Kon&to": the server takes orders ("zamawianie") and the configuration allows the menu.
    bool accountMenuShown() const;

    // The login window or a silent login succeeded.
    void loggedIn(const QString &user);
    // Logged out, or a login failed: back to anonymous.
    void loggedOut();
    bool isLoggedIn() const { return !m_user.isEmpty(); }
    const QString &user() const { return m_user; }
    const QString &profile() const { return m_profile; }

    // How many records are open for editing; none until an edit window says otherwise.
    void setOpenRecordCount(std::function<int()> count) { m_openRecords = std::move(count); }
    // Logs the user out, unless records are open ("Najpierw należy zamknąć otwarte rekordy!").
    bool releaseLogin();

    // What the client reports a failure through: asks whether to reconnect, again while the
    // reconnection fails too.
    void connectionFailed(const QString &errorText);

    static QString reconnectQuestion(const QString &errorText);

private:
    ClientCallbacks callbacks();

    QString m_identification;
    Ask m_ask;
    Show m_show;
    Target m_target;
    std::unique_ptr<vesk_files> m_catalogue;
    QString m_user;
    QString m_profile;
    std::function<int()> m_openRecords;
    bool m_reconnecting = false;
    bool m_opening = false;
};
