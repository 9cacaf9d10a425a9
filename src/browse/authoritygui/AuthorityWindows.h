#pragma once

#include "browse/authority/AuthorityLookup.h"
#include "browse/authority/KHWserwer.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class LMBrowser;
class QLineEdit;
class QPushButton;
class QTabBar;
class QVBoxLayout;

// "Szukaj": the headings of one authority letter, searched as the user types. OK gives the text
// of the edit; an entry's heading goes into the edit when it is selected.
class TOknoSzukaj : public QDialog
{
    Q_OBJECT
public:
    TOknoSzukaj(vesk_order cursor, const QString &startText, QWidget *parent = nullptr);
    ~TOknoSzukaj() override;

    // The heading after OK; none when the window was closed otherwise.
    std::optional<QString> result() const { return m_result; }

    QLineEdit *edit() const { return m_edit; }
    LMBrowser *browser() const { return m_browser; }
    KHWserwer &source() { return *m_source; }
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void entryAction(const QString &key, const QString &action);
    void searchFor(const QString &text);

    std::unique_ptr<KHWserwer> m_source;
    LMBrowser *m_browser = nullptr;
    QLineEdit *m_edit = nullptr;
    QString m_startText;
    bool m_typing = false;
    std::optional<QString> m_result;
};

// What the authority-file window asks of the program: the record services for its authority
// records, a report for an entry, and a query shown as a list of records. A record service
// answers true when the edit window took the record over: the window then closes without a
// choice, so that the record can be edited at once.
struct AuthorityServices {
    std::function<bool(const QString &kind)> kindAvailable;
    std::function<bool(const QString &kind, const QString &record)> openRecord;
    std::function<bool(const QString &record)> deleteRecord; // true when it was deleted
    std::function<bool()> showOpenRecords;
    std::function<bool(const QString &kind)> addRecord;
    std::function<void(const QString &action, const QString &heading)> runReport;
    std::function<void(const QString &query)> runQuery;
};

// "Kartoteka wzorcowa": the indexes of one authority file, one tab each, searched 800 ms after
// the user stops typing. OK gives the found heading: its key or its full form, as the caller
// asked.
class TOknoKHW : public QDialog
{
    Q_OBJECT
public:
    TOknoKHW(TVeskClient *client, qint32 headingFormat, const vesk_KHW &file, HeadingResult mode,
             const QString &startText, AuthorityServices services, QWidget *parent = nullptr);
    ~TOknoKHW() override;

    std::optional<QString> result() const { return m_result; }

    QTabBar *tabs() const { return m_tabs; }
    QLineEdit *searchEdit() const { return m_search; }
    QLineEdit *foundEdit() const { return m_found; }
    LMBrowser *browser() const { return m_browser; }
    KHWserwer &source() { return *m_source; }
    QTimer &searchTimer() { return m_timer; }
    QPushButton *button(const QString &caption) const;
    const QString &recordToOpen() const { return m_recordToOpen; }
    void accept() override;

    // The window's own cell height, kept for the program's run.
    static int cellHeight() { return s_cellHeight; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showIndex(int tab, const std::optional<QString> &startText);
    void entryAction(const QString &key, const QString &action);
    void selectEntry(const QString &key);
    void runSearch();
    void zoom(double factor);
    void withRecord(const std::function<bool(const QString &)> &use);
    void handedOver(bool taken);
    void deleteRecord(const QString &record);

    TVeskClient *m_client;
    qint32 m_headingFormat;
    vesk_KHW m_file;
    HeadingResult m_mode;
    AuthorityServices m_services;
    QString m_startText;
    std::unique_ptr<KHWserwer> m_source;
    QTabBar *m_tabs = nullptr;
    QVBoxLayout *m_browserPlace = nullptr;
    LMBrowser *m_browser = nullptr;
    QLineEdit *m_search = nullptr;
    QLineEdit *m_found = nullptr;
    QTimer m_timer;
    QString m_recordToOpen;
    bool m_searching = false;
    bool m_shown = false;
    std::optional<QString> m_result;
    static int s_cellHeight;
};
