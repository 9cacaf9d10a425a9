// The keyboard page of "Pomoc".
#include "app/katalog/KeyboardPage.h"

#include "app/katalog/MainWindowActions.h"
#include "app/katalog/rules/KeyboardKeys.h"
#include "app/katalog/rules/MainWindowAction.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The path of a control through its menus: "Rekord → Otwórz".
QString pathOf(const MainWindowActionDefinition &control)
{
    // The ampersands mark mnemonic letters in a caption, so they are removed for display:
    // "&Otwórz" shows as "Otwórz".
    QString path = control.text.toString().remove(u'&');
    // Walks up the chain of parents, putting each menu's caption in front; a control without a
    // parent yields just its own caption.
    for (std::optional<MainWindowAction> parent = control.parent; parent;) {
        const MainWindowActionDefinition *menu = MainWindowActionDefinitionOf(*parent);
        // A parent id without a definition ends the walk, keeping the path built so far.
        if (!menu)
            break;
        path = menu->text.toString().remove(u'&') + QStringLiteral(" → ") + path;
        parent = menu->parent;
    }
    return path;
}

} // namespace

KeyboardPage::KeyboardPage(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Klawiatura"));
    resize(760, 560);
    m_table = new QTableWidget(0, 2, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Klawisze"), QStringLiteral("Działanie")});
    m_table->setAccessibleName(QStringLiteral("Klawisze programu"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(true);
    // Appends one row at the end; a heading row has both cells bold and, with its second text
    // empty, stands as a section title.
    const auto addRow = [this](const QString &keys, const QString &what, bool heading = false) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        auto *keysItem = new QTableWidgetItem(keys);
        auto *whatItem = new QTableWidgetItem(what);
        if (heading) {
            QFont bold = keysItem->font();
            bold.setBold(true);
            keysItem->setFont(bold);
            whatItem->setFont(bold);
        }
        m_table->setItem(row, 0, keysItem);
        m_table->setItem(row, 1, whatItem);
    };
    addRow(QStringLiteral("Menu"), QString(), true);
    // Commands follow the table's order; only those with at least one key get a row, so a control
    // without a shortcut is not listed.
    for (const MainWindowActionDefinition &control : MainWindowActionTable()) {
        QStringList keys;
        for (const QKeySequence &key : MainWindowActions::keysOf(control.shortcut))
            keys << key.toString(QKeySequence::NativeText);
        if (!keys.isEmpty())
            addRow(keys.join(QStringLiteral(", ")), pathOf(control));
    }
    for (const KeyboardKeyGroup &group : KeyboardKeysBesideMenus()) {
        addRow(group.caption.toString(), QString(), true);
        for (const KeyboardKey &key : group.keys)
            addRow(key.keys.toString(), key.what.toString());
    }
    // Sized after every row is in, so the keys column fits its longest text and wrapped rows get
    // their full height.
    m_table->resizeColumnToContents(0);
    m_table->resizeRowsToContents();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setText(QStringLiteral("&Zamknij"));
    close->setDefault(true);
    // Esc (rejected) and the Close button both end the dialog with reject; the button is the
    // default, so Enter clicks it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    m_table->setFocus();
}
