/*
 * Implements the Z39.50 window's small dialogs: one server's fields, the server list, the servers
 * ticked for a search of several, and the file that chosen records are saved to. ServerDialog and
 * ServerTickDialog each have a static ask() that runs the dialog modally and returns nothing when
 * it is cancelled. ServerListDialog edits nothing itself: it calls the commands it was given and
 * reads the list again whenever one reports a change, finding rows by the entry id kept in each
 * item. RecordFileDialog turns the position of the chosen filter into a layout and an encoding.
 */
#include "import/z3950gui/ServerDialogs.h"

#include "import/z3950/TermEncoding.h"
#include "import/marcrecord/MarcRecord.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <map>

namespace {

// Editable so any value can be typed, and NoInsert so typed text is not added as an item. Callers
// read the value back through currentText().
QComboBox *editableCombo(const QStringList &items, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->addItems(items);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QString addressOf(const Z3950Server &server)
{
    if (server.isSru())
        return server.host;
    return QStringLiteral("%1:%2/%3").arg(server.host).arg(server.port).arg(server.database);
}

} // namespace

ServerDialog::ServerDialog(const Z3950ServerFields &fields, bool isNew, const QStringList &groups, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(isNew ? QStringLiteral("Nowy serwer Z39.50") : QStringLiteral("Serwer Z39.50"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // A default-constructed server gives the placeholders, so an empty field shows the value of an
    // entry that names nothing.
    const Z3950Server defaults;
    m_name = new QLineEdit(this);
    m_host = new QLineEdit(this);
    m_host->setPlaceholderText(QStringLiteral("nazwa komputera lub numer IP; SRU: http://… albo https://…"));
    m_port = new QLineEdit(this);
    m_port->setPlaceholderText(QString::number(defaults.port));
    m_database = new QLineEdit(this);
    m_database->setPlaceholderText(defaults.database);
    // The empty first item lets a server belong to no group.
    m_group = editableCombo(QStringList{QString()} + groups, this);
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    // The empty item stands for no choice, which the tooltip gives as MARC 21.
    m_syntax = editableCombo({QString(), MarcRecords::marc21Syntax(), MarcRecords::xmlSyntax()}, this);
    m_syntax->setToolTip(QStringLiteral("%1: MARC 21 (bez wyboru), %2: MARC XML").arg(MarcRecords::marc21Syntax(), MarcRecords::xmlSyntax()));
    // Here too the empty item means no choice, shown to the user as utf-8.
    m_charset = editableCombo({QString(), TermEncoding::utf8(), QStringLiteral("marc-8"), QStringLiteral("iso-8859-2"), QStringLiteral("windows-1250")}, this);
    m_charset->setToolTip(QStringLiteral("Kodowanie wysyłanych haseł; bez wyboru: utf-8"));
    m_timeout = new QLineEdit(this);
    m_timeout->setPlaceholderText(QString::number(defaults.timeoutSeconds));
    form->addRow(QStringLiteral("Nazwa:"), m_name);
    form->addRow(QStringLiteral("Adres (ip):"), m_host);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Baza:"), m_database);
    form->addRow(QStringLiteral("Grupa:"), m_group);
    form->addRow(QStringLiteral("Użytkownik:"), m_user);
    form->addRow(QStringLiteral("Hasło:"), m_password);
    form->addRow(QStringLiteral("Składnia rekordów:"), m_syntax);
    form->addRow(QStringLiteral("Kodowanie haseł:"), m_charset);
    form->addRow(QStringLiteral("Czas oczekiwania (s):"), m_timeout);
    layout->addLayout(form);
    m_problem = new QLabel(this);
    m_problem->setStyleSheet(QStringLiteral("color: darkred"));
    m_problem->setWordWrap(true);
    layout->addWidget(m_problem);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Zapisz"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    // Accept goes through tryAccept() rather than accept(), so fields with a problem keep the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &ServerDialog::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Filled last, once every widget exists.
    setFields(fields);
}

std::optional<Z3950ServerFields> ServerDialog::ask(const Z3950ServerFields &fields, bool isNew, const QStringList &groups, QWidget *parent)
{
    ServerDialog dialog(fields, isNew, groups, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read while the dialog still exists; it is destroyed when ask() returns.
    return dialog.fields();
}

// Every field is returned as the raw text typed, port and timeout included; tryAccept() checks
// them through ServerListEdit::problem.
Z3950ServerFields ServerDialog::fields() const
{
    Z3950ServerFields fields;
    fields.name = m_name->text();
    fields.host = m_host->text();
    fields.port = m_port->text();
    fields.database = m_database->text();
    fields.group = m_group->currentText();
    fields.user = m_user->text();
    fields.password = m_password->text();
    fields.syntax = m_syntax->currentText();
    fields.charset = m_charset->currentText();
    fields.timeout = m_timeout->text();
    return fields;
}

void ServerDialog::setFields(const Z3950ServerFields &fields)
{
    m_name->setText(fields.name);
    m_host->setText(fields.host);
    m_port->setText(fields.port);
    m_database->setText(fields.database);
    // On an editable combo, setCurrentText() puts the text in the edit field even when it matches
    // no item.
    m_group->setCurrentText(fields.group);
    m_user->setText(fields.user);
    m_password->setText(fields.password);
    m_syntax->setCurrentText(fields.syntax);
    m_charset->setCurrentText(fields.charset);
    m_timeout->setText(fields.timeout);
}

bool ServerDialog::tryAccept()
{
    // An empty text means the fields are accepted. The label is set in every case, so an earlier
    // message is cleared.
    const QString problem = ServerListEdit::problem(fields());
    m_problem->setText(problem);
    if (!problem.isEmpty())
        return false;
    accept();
    return true;
}

ServerListDialog::ServerListDialog(Commands commands, QWidget *parent) : QDialog(parent), m_commands(std::move(commands))
{
    setWindowTitle(QStringLiteral("Lista serwerów Z39.50"));
    resize(720, 380);
    auto *layout = new QHBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderLabels({QStringLiteral("Nazwa"), QStringLiteral("Adres"), QStringLiteral("Grupa"), QStringLiteral("Skąd")});
    m_tree->setRootIsDecorated(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A double click on a row does the same as "Zmień…".
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { changeServer(); });
    layout->addWidget(m_tree, 1);
    auto *buttons = new QVBoxLayout;
    // Makes a button, connects it to the given member function and adds it to the button column.
    const auto button = [this, buttons](const QString &caption, void (ServerListDialog::*slot)()) {
        auto *pushButton = new QPushButton(caption, this);
        connect(pushButton, &QPushButton::clicked, this, slot);
        buttons->addWidget(pushButton);
        return pushButton;
    };
    button(QStringLiteral("Dodaj…"), &ServerListDialog::addServer);
    button(QStringLiteral("Zmień…"), &ServerListDialog::changeServer);
    button(QStringLiteral("Usuń"), &ServerListDialog::removeServer);
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Called with no id, so the first row ends up selected.
    reload();
}

void ServerListDialog::reload(const QString &selectId)
{
    m_tree->clear();
    // Without a list command the tree stays empty.
    const std::vector<Z3950ServerEntry> entries = m_commands.list ? m_commands.list() : std::vector<Z3950ServerEntry>();
    for (const Z3950ServerEntry &entry : entries) {
        auto *item = new QTreeWidgetItem(m_tree, {entry.server.name, addressOf(entry.server), entry.group,
                                                  entry.fromService ? QStringLiteral("z aktualizacji") : QStringLiteral("dodany tutaj")});
        // The entry id is kept in the first column's user data; selectedId() and the selectId
        // match both read it.
        item->setData(0, Qt::UserRole, entry.id);
        if (entry.id == selectId)
            m_tree->setCurrentItem(item);
    }
    // When the id was not found, for example after a removal, the first row is selected, so the
    // buttons have a target whenever the list is not empty.
    if (!m_tree->currentItem() && m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

QString ServerListDialog::selectedId() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void ServerListDialog::addServer()
{
    // The new entry's id is not known here, so after reloading the first row is selected.
    if (m_commands.add && m_commands.add())
        reload();
}

void ServerListDialog::changeServer()
{
    const QString id = selectedId();
    // A command runs only with a row selected and when it is set. After a change, the same server
    // is selected again.
    if (!id.isEmpty() && m_commands.change && m_commands.change(id))
        reload(id);
}

void ServerListDialog::removeServer()
{
    const QString id = selectedId();
    // The command gets the name shown in the first column as well as the id.
    if (!id.isEmpty() && m_commands.remove && m_commands.remove(id, m_tree->currentItem()->text(0)))
        reload();
}

ServerTickDialog::ServerTickDialog(const std::vector<Z3950Source> &list, const QStringList &ticked, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kilka serwerów"));
    resize(520, 420);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Serwery przeszukiwane jednocześnie:"), this));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderLabels({QStringLiteral("Serwer"), QStringLiteral("Adres")});
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // One group item per group name, made the first time a server of that group comes up; servers
    // without a group stay at the top level.
    std::map<QString, QTreeWidgetItem *> groups;
    for (const Z3950Source &source : list) {
        QTreeWidgetItem *parentItem = nullptr;
        if (!source.group.isEmpty()) {
            QTreeWidgetItem *&group = groups[source.group];
            if (!group) {
                group = new QTreeWidgetItem(m_tree, {source.group});
                // With auto-tristate, ticking a group ticks all its servers, and the group shows
                // as partly ticked when only some are.
                group->setFlags(group->flags() | Qt::ItemIsAutoTristate | Qt::ItemIsUserCheckable);
                group->setExpanded(true);
            }
            parentItem = group;
        }
        auto *item = parentItem ? new QTreeWidgetItem(parentItem, {source.server.name, addressOf(source.server)})
                                : new QTreeWidgetItem(m_tree, {source.server.name, addressOf(source.server)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only server items carry an id; group items have none, and ticked() skips them by that.
        item->setData(0, Qt::UserRole, source.id);
        // Servers ticked before are ticked again, matched by id.
        item->setCheckState(0, ticked.contains(source.id) ? Qt::Checked : Qt::Unchecked);
    }
    m_tree->expandAll();
    layout->addWidget(m_tree, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Szukaj w zaznaczonych"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::optional<QStringList> ServerTickDialog::ask(const std::vector<Z3950Source> &list, const QStringList &ticked, QWidget *parent)
{
    ServerTickDialog dialog(list, ticked, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.ticked();
}

QStringList ServerTickDialog::ticked() const
{
    QStringList ids;
    // The iterator visits groups and servers in display order. Only items with an id count, so a
    // group's own check state is never returned.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QString id = (*it)->data(0, Qt::UserRole).toString();
        if (!id.isEmpty() && (*it)->checkState(0) == Qt::Checked)
            ids << id;
    }
    return ids;
}

namespace RecordFileDialog {

QStringList filters()
{
    // The order matters because choiceFor() reads the filter by its position.
    return {QStringLiteral("MARC 21 (ISO 2709, UTF-8) (*.mrc)"), QStringLiteral("MARC 21 (ISO 2709, MARC-8) (*.mrc)"),
            QStringLiteral("MARC XML (*.xml)")};
}

RecordFileChoice choiceFor(const QString &path, int filter)
{
    RecordFileChoice choice;
    choice.path = path;
    // Filter 2 gives MARC XML in UTF-8, filter 1 gives ISO 2709 in MARC-8, and 0 or any other
    // index gives ISO 2709 in UTF-8.
    choice.layout = filter == 2 ? MarcFileWriter::Layout::MarcXml : MarcFileWriter::Layout::Iso2709;
    choice.encoding = filter == 1 ? MarcEncoding::Marc8 : MarcEncoding::Utf8;
    // A name with any suffix keeps it: "rekordy" becomes "rekordy.mrc", but "rekordy.txt" stays as
    // it is.
    if (QFileInfo(path).suffix().isEmpty())
        choice.path += choice.layout == MarcFileWriter::Layout::MarcXml ? QStringLiteral(".xml") : QStringLiteral(".mrc");
    return choice;
}

std::optional<RecordFileChoice> ask(QWidget *parent)
{
    const QStringList offered = filters();
    // The first filter is preselected; the call writes the filter picked back into chosenFilter.
    QString chosenFilter = offered.front();
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Zapisz zaznaczone rekordy"), QString(),
                                                      offered.join(QStringLiteral(";;")), &chosenFilter);
    if (path.isEmpty())
        return std::nullopt;
    // indexOf() gives -1 for a filter text not in the list, and max turns that into 0, ISO 2709 in
    // UTF-8.
    return choiceFor(path, std::max<int>(int(offered.indexOf(chosenFilter)), 0));
}

} // namespace RecordFileDialog
