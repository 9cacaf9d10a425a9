#pragma once

#include "session/catalogue/DescriptionTypes.h"

#include "net/ConnectionLog.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class LMBrowser;
class PickListSource;
class QMenu;
class QMenuBar;
class QTabWidget;
class vesk_files;

// The reader's account ("Czytelnik: " + name): the reserved, ordered and borrowed copies in three
// tabs, each an index browser over the reader's entries, the actions in their cells, the
// catalogue's account programs ("Operacja") and "Zmień hasło". The card and the password live only
// while the window is open.
class TOknoKont : public QDialog
{
    Q_OBJECT
public:
    struct Services {
        // Sends an operation for the reader; true when the server did it (the user has been told).
        std::function<bool(const QString &card, const QString &password, const QString &action)> perform;
        // The parameter window for a program, with the initial values and the button "Wykonaj";
        // empty when cancelled.
        std::function<QString(const vesk_programm &program, const QString &values, const QString &folder)> askParameters;
    };

    enum Tab { Reserved = 0, Ordered = 1, Borrowed = 2 };

    TOknoKont(vesk_files &catalogue, Services services, QWidget *parent = nullptr);
    ~TOknoKont() override;

    // Opens the account modally; everything of the reader is forgotten when it closes.
    void open(const QString &card, const QString &name, const QString &folder, const QString &password);

    // What the cells' actions do (the text of a link, picture or check mark).
    void accountAction(const QString &text, const QString &key);
    // The account program of an "OPERACJA" action; true when it ran without an error.
    bool runAccountProgram(const QString &name, const QString &text);
    // An entry of "Operacja".
    void runMenuProgram(const vesk_programm &program);
    // What a program run that did not happen shows.
    static constexpr char16_t kNotRun[] = u"Operacja nie została wykonana";
    // "Zmień hasło".
    void changePassword();

    QTabWidget *tabs() const { return m_tabs; }
    LMBrowser *browser(Tab tab) const { return m_browsers[tab]; }
    QMenu *operationMenu() const { return m_operations; }
    QMenuBar *menuBar() const { return m_menuBar; }
    // Tests read what the window holds while it is open.
    const QString &card() const { return m_card; }
    bool holdsPassword() const { return !m_password.isEmpty(); }

    // The three cursors of an account.
    static std::array<vesk_order, 3> cursors(vesk_files &catalogue, const QString &card);

private:
    void build();
    void release();
    void refresh(Tab tab, const std::optional<QString> &key = std::nullopt);
    void refreshAll();
    // Runs the program under the waiting window: none when it ran without an error, else the text
    // to show (the program's answer, or kNotRun when the job failed or there is no connection).
    std::optional<QString> run(const vesk_programm &program, const QString &text);

    vesk_files &m_catalogue;
    Services m_services;
    QString m_card;
    QString m_name;
    QString m_folder;
    QString m_password;
    ConnectionLog::Secret m_hiddenPassword; // kept out of the connection log while held
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_operations = nullptr;
    QTabWidget *m_tabs = nullptr;
    std::array<std::unique_ptr<PickListSource>, 3> m_sources;
    std::array<LMBrowser *, 3> m_browsers{};
};
