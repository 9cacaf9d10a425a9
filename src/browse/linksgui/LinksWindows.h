#pragma once

#include "browse/LMserwer.h"
#include "browse/links/LinksRules.h"
#include "browse/links/StructureBuilder.h"

#include <QDialog>
#include <QIcon>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class LMBrowser;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class vesk_files;

// What the links windows ask of the rest of the program. Record numbers are handed over in display
// form; a missing hook is a service the program does not offer (its command does nothing).
struct LinksServices {
    // Whether the edit window has a form for the kind (the first character of a number): the
    // record commands are enabled with it. None: always.
    std::function<bool(const QString &kind)> kindAvailable;
    // The kind of a record number (empty on first-generation catalogues). None: its first character.
    std::function<QString(const QString &number)> kindOfNumber;
    // The edit window's record services: true when the record was opened / the open records shown.
    std::function<bool(const QString &kind, const QString &number)> openRecord;
    std::function<bool()> showOpenRecords;
    // A new record linked below the document: its number, or empty when none was made.
    std::function<QString(const QString &document)> createLinkedRecord;
    // True when the record was deleted (after the edit window's own confirmation).
    std::function<bool(const QString &number)> deleteRecord;
    // The record gets `linked` as its parent (empty, or "         0" on first-generation
    // catalogues: no parent); an error text, or empty.
    std::function<QString(const QString &record, const QString &linked)> changeRecordLink;
    // The record's components sorted by a sort order of the catalogue; an error text, or empty.
    std::function<QString(const QString &record, const QString &sortOrder)> sortComponents;
    // "Idź do": the record shown in the main window's current tab (or put into its history).
    std::function<void(const QString &number)> goTo;
    // The selected record became the main window's current record number.
    std::function<void(const QString &number)> currentRecordChanged;
    // The local collection: membership, a toggle (which also moves the collection's browser and
    // refreshes the check marks), and all its numbers.
    std::function<bool(qint64 number)> inLocalCollection;
    std::function<void(qint64 number)> toggleInLocalCollection;
    std::function<QList<qint64>()> localCollectionNumbers;
    // A link in the description of the selected record (the main index source's action vocabulary).
    std::function<void(const QString &action, const QString &number)> panelAction;
    // The catalogue's programs that run over one record, by name, and one of them (by its place
    // in that list) run over a record. None: the window offers no programs.
    std::function<QStringList()> recordPrograms;
    std::function<void(int program, const QString &number)> runRecordProgram;
};

// The description of the selected record as one cell of the cell markup.
class DescriptionSource : public LMserwer
{
public:
    using Action = std::function<void(const QString &action)>;
    explicit DescriptionSource(Action onAction) : m_onAction(std::move(onAction)) {}

    // Shows these lines under a new key (which the caller then shows); none: an empty panel.
    QString show(const QStringList &lines);
    const QStringList &shown() const { return m_lines; }

    std::optional<QString> first() override;
    std::optional<QString> last() override { return first(); }
    std::optional<QString> next(const QString &) override { return std::nullopt; }
    std::optional<QString> previous(const QString &) override { return std::nullopt; }
    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;

private:
    Action m_onAction;
    QStringList m_lines;
    int m_generation = 0;
    bool m_empty = true;
};

// The part both windows share: the number of the selected record with "Idź do", "Wyszukaj" with
// its edit, the structure tree with a picture per node, and the description of the selected record
// below it.
class StructureView : public QWidget
{
    Q_OBJECT
public:
    explicit StructureView(QWidget *parent = nullptr);
    ~StructureView() override;

    // The catalogue the records are read from, and the services for the pictures and the panel.
    void setCatalogue(vesk_files *catalogue, const LinksServices *services);
    // Builds the structure of the record with the format (0: by climbing) and selects its node; the
    // build's error text is given back (shown by the caller).
    QString build(const QString &record, qint32 format);
    const StructureBuild &built() const { return m_built; }

    // The node selected, and its record's number in display form and as counted.
    QTreeWidgetItem *selectedItem() const;
    QString selectedNumber() const;
    qint64 selectedValue() const;
    // The values of the nodes above the selected one.
    QList<qint64> selectedAncestors() const;
    void select(QTreeWidgetItem *item);
    // "Wyszukaj": the first node after the selected one (wrapping to the top) whose caption holds
    // the text, both in upper case; false, and the selection kept, when none does.
    bool search(const QString &text);
    // A child "Nowy rekord" below the selected node.
    void addChild(const QString &number);
    // Removes every node of the record; false when no node with a record is left.
    bool removeRecord(const QString &number);
    // The pictures of the nodes of the record (and the panel when it is selected) anew.
    void updateMembership(qint64 value);
    // The description of the selected record read again.
    void refreshDescription();
    // The description panel's place taken by another widget (the rows of a tree format).
    void replaceDescription(QWidget *widget);

    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *numberField() const { return m_number; }
    QLineEdit *searchEdit() const { return m_search; }
    QPushButton *goToButton() const { return m_goTo; }
    QPushButton *searchButton() const { return m_searchButton; }
    LMBrowser *description() const { return m_description; }
    DescriptionSource &descriptionSource() { return *m_descriptionSource; }

    static constexpr int kNodeRole = Qt::UserRole;
    static constexpr int kNumberRole = Qt::UserRole + 1;
    static constexpr int kValueRole = Qt::UserRole + 2;

signals:
    void selectionChanged();
    void goToRequested(const QString &number);
    void nodeDoubleClicked(QTreeWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QIcon pictureOf(qint64 value) const;
    void fitDescription();
    QList<QTreeWidgetItem *> items() const;

    vesk_files *m_catalogue = nullptr;
    const LinksServices *m_services = nullptr;
    StructureBuild m_built;
    QLineEdit *m_number = nullptr;
    QPushButton *m_goTo = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_searchButton = nullptr;
    QTreeWidget *m_tree = nullptr;
    QWidget *m_bottom = nullptr;
    std::unique_ptr<DescriptionSource> m_descriptionSource;
    QWidget *m_descriptionFrame = nullptr;
    LMBrowser *m_description = nullptr;
};

// "Schemat powiązań": the structure of a record for a link kind, with commands that change it.
// Not modal; the main window keeps it for the program's run.
class TSchematPowiazan : public QMainWindow
{
    Q_OBJECT
public:
    explicit TSchematPowiazan(LinksServices services, QWidget *parent = nullptr);
    ~TSchematPowiazan() override;

    // Shows the structure of the record (any form of its number) for the link kind.
    void showLinks(vesk_files &catalogue, const QString &record, const QString &linkKind);
    // After a record was saved: the structure read again when the window is shown, that record's
    // node selected.
    void refreshLinks(const QString &record);

    StructureView *view() const { return m_view; }
    QPushButton *button(const QString &caption) const;
    // A command of the menus by its caption ("Dodaj", "Dodaj powiązania", a sort order, …).
    QAction *command(const QString &caption) const;
    QMenu *sortMenu() const { return m_sortMenu; }
    // "Operacja": the catalogue's programs over the selected record; hidden when there are none.
    QMenu *programsMenu() const { return m_programsMenu; }
    const LinksKind &kind() const { return m_kind; }

private:
    void rebuild(const QString &record);
    void updateCommands();
    void goTo();
    void openRecord();
    void addRecord();
    void deleteRecord();
    void addLinks();
    void removeLink();
    void sortComponents(const QString &order);
    void toggle(QTreeWidgetItem *item);
    void fillPrograms();

    LinksServices m_services;
    vesk_files *m_catalogue = nullptr;
    LinksKind m_kind;
    StructureView *m_view = nullptr;
    QMenu *m_sortMenu = nullptr;
    QMenu *m_programsMenu = nullptr;
    QList<QAction *> m_recordCommands;
    bool m_changing = false; // a command of the window is changing the structure
};

// What the record picker gives the structure pick window: "Idź do" (and a double-click in the
// tree) hand the number field's text to `goTo`; with a tree format, the rows panel hands the chosen
// row's value to `choose`. The window closes when a hook answers true.
struct StructurePickHooks {
    std::function<bool(const QString &text)> goTo;
    std::function<bool(const QString &value)> choose;
    qint32 treeFormat = 0; // 0: the description panel instead of the rows
};

// "Powiązania rekordów VESK": the "drzewo" structure of a record, to point at one of its records.
class TPowiazaniaVesk : public QDialog
{
    Q_OBJECT
public:
    explicit TPowiazaniaVesk(LinksServices services = {}, QWidget *parent = nullptr);
    ~TPowiazaniaVesk() override;

    // Modal: the record selected when "OK" closed the window; none otherwise.
    std::optional<QString> pick(vesk_files &catalogue, const QString &record);
    // For the record picker: shown not modally, without the record commands, reporting through the
    // hooks.
    void openForPicker(vesk_files &catalogue, const QString &record, StructurePickHooks hooks);

    StructureView *view() const { return m_view; }
    QPushButton *button(const QString &caption) const;
    // The rows of the selected record in the tree format (picker with a tree format).
    QTreeWidget *rows() const { return m_rows; }
    void accept() override;

private:
    void prepare(vesk_files &catalogue, const QString &record);
    void goTo();
    void fillRows();
    void chooseRow();

    LinksServices m_services;
    vesk_files *m_catalogue = nullptr;
    StructureView *m_view = nullptr;
    QWidget *m_recordButtons = nullptr;
    QPushButton *m_ok = nullptr;
    std::optional<StructurePickHooks> m_hooks;
    QWidget *m_rowsPanel = nullptr;
    QTreeWidget *m_rows = nullptr;
    std::optional<QString> m_result;
};
