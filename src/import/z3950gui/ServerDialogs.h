#pragma once

#include "import/marcrecord/MarcWriter.h"
#include "import/z3950list/ServerListEdit.h"
#include "import/z3950list/Z3950ServerList.h"
#include "import/z3950view/ServerChoice.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

// The small dialogs of the Z39.50 window: a server's fields, the server list with its commands,
// the servers ticked for a search of several, and the file chosen records are saved to.

// "Serwer Z39.50" / "Nowy serwer Z39.50": the keys of one server of the list. "Zapisz" closes it
// only when the fields are right (ServerListEdit::problem); what is wrong shows in the dialog.
class ServerDialog : public QDialog
{
    Q_OBJECT
public:
    ServerDialog(const Z3950ServerFields &fields, bool isNew, const QStringList &groups, QWidget *parent = nullptr);

    // Shows the dialog; the fields on "Zapisz", none on "Anuluj".
    static std::optional<Z3950ServerFields> ask(const Z3950ServerFields &fields, bool isNew, const QStringList &groups, QWidget *parent);

    Z3950ServerFields fields() const;
    void setFields(const Z3950ServerFields &fields);
    // "Zapisz": accepts, or shows what is wrong and gives false.
    bool tryAccept();
    QLabel *problemLabel() const { return m_problem; }

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_database = nullptr;
    QComboBox *m_group = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QComboBox *m_syntax = nullptr;
    QComboBox *m_charset = nullptr;
    QLineEdit *m_timeout = nullptr;
    QLabel *m_problem = nullptr;
};

// "Lista serwerów Z39.50": the servers of the list file, where each came from, and "Dodaj…",
// "Zmień…", "Usuń". The commands are the window's; each gives true when it changed the list, which
// is then read again.
class ServerListDialog : public QDialog
{
    Q_OBJECT
public:
    struct Commands {
        std::function<std::vector<Z3950ServerEntry>()> list;
        std::function<bool()> add;
        std::function<bool(const QString &id)> change;
        std::function<bool(const QString &id, const QString &name)> remove;
    };

    explicit ServerListDialog(Commands commands, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    // The list read again, the server of the id (if any) selected.
    void reload(const QString &selectId = {});
    // What the buttons do, on the selected server.
    void addServer();
    void changeServer();
    void removeServer();

private:
    QString selectedId() const;

    Commands m_commands;
    QTreeWidget *m_tree = nullptr;
};

// "Kilka serwerów": the servers of the list by their groups, to tick those a search asks at once.
class ServerTickDialog : public QDialog
{
    Q_OBJECT
public:
    ServerTickDialog(const std::vector<Z3950Source> &list, const QStringList &ticked, QWidget *parent = nullptr);

    // The ids ticked on "Szukaj w zaznaczonych", none on "Anuluj".
    static std::optional<QStringList> ask(const std::vector<Z3950Source> &list, const QStringList &ticked, QWidget *parent);

    QTreeWidget *tree() const { return m_tree; }
    // The ids ticked, in the list's order.
    QStringList ticked() const;

private:
    QTreeWidget *m_tree = nullptr;
};

// Where "Zapisz zaznaczone" writes: a file of ISO 2709 in UTF-8 or MARC-8, or of MARC XML.
struct RecordFileChoice {
    QString path;
    MarcFileWriter::Layout layout = MarcFileWriter::Layout::Iso2709;
    MarcEncoding encoding = MarcEncoding::Utf8;
};

namespace RecordFileDialog {

// The file types offered, in order: "MARC 21 (ISO 2709, UTF-8) (*.mrc)", "MARC 21 (ISO 2709,
// MARC-8) (*.mrc)", "MARC XML (*.xml)".
QStringList filters();
// The choice of a file name and the type chosen; a name without a suffix gets the type's.
RecordFileChoice choiceFor(const QString &path, int filter);
// The save dialog; none when cancelled.
std::optional<RecordFileChoice> ask(QWidget *parent);

} // namespace RecordFileDialog
