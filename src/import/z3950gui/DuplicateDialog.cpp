/*
 * Shows an incoming record beside one of the catalogue records found to match it and lets the
 * cataloguer choose one of five actions. The constructor builds a heading and a three-column
 * table. It adds a record picker only when more than one record was found, one button per action,
 * and then fills the view through showDuplicate(0). showDuplicate() stores which record is
 * compared and rebuilds the heading and the table from compareRecords(); choose() stores the
 * action and closes the dialog. The dialog holds references to the incoming record and the found
 * list, so both must outlive it.
 */
#include "import/z3950gui/DuplicateDialog.h"

#include "import/duplicates/RecordComparison.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

QString DuplicateDialog::actionCaption(DuplicateAction action)
{
    switch (action) {
    case DuplicateAction::Show: return QStringLiteral("Pokaż");
    case DuplicateAction::Replace: return QStringLiteral("Zastąp");
    case DuplicateAction::AddHoldings: return QStringLiteral("Dodaj 949");
    case DuplicateAction::AddAsNew: return QStringLiteral("Dodaj jako nowy");
    case DuplicateAction::Skip: return QStringLiteral("Pomiń");
    }
    // Reached only for a value outside the five named actions.
    return {};
}

DuplicateDialog::DuplicateDialog(const my_record &incoming, const std::vector<FoundDuplicate> &found, QWidget *parent)
    : QDialog(parent), m_incoming(incoming), m_found(found)
{
    setWindowTitle(QStringLiteral("Rekord jest już w katalogu"));
    resize(900, 520);
    auto *layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);
    // With a single record found there is no picker, so m_which stays null and the answer's
    // duplicate stays 0.
    if (found.size() > 1) {
        m_which = new QComboBox(this);
        for (const FoundDuplicate &each : found)
            m_which->addItem(QStringLiteral("%1 (zgodne pola: %2)").arg(each.number, each.matchedBy.join(QStringLiteral(", "))));
        // Items were added in the order of found, so the picker's index is the index into m_found.
        connect(m_which, &QComboBox::currentIndexChanged, this, &DuplicateDialog::showDuplicate);
        layout->addWidget(m_which);
    }
    m_table = new QTableWidget(this);
    m_table->setColumnCount(3);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(true);
    m_table->verticalHeader()->hide();
    // Each row as high as its texts need at the width the columns have.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The tag column fits its labels; the two record columns share the remaining width equally.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    auto *legend = new QLabel(QStringLiteral("Pola oznaczone „≠” różnią się."), this);
    layout->addWidget(legend);

    auto *buttons = new QDialogButtonBox(this);
    // This order is the order of the buttons. Skip is the default button, so Enter chooses it.
    for (const DuplicateAction action : {DuplicateAction::Show, DuplicateAction::Replace, DuplicateAction::AddHoldings,
                                         DuplicateAction::AddAsNew, DuplicateAction::Skip}) {
        QPushButton *button = buttons->addButton(actionCaption(action), QDialogButtonBox::ActionRole);
        connect(button, &QPushButton::clicked, this, [this, action] { choose(action); });
        if (action == DuplicateAction::Skip)
            button->setDefault(true);
    }
    layout->addWidget(buttons);
    // With an empty found list, showDuplicate() returns at once and the heading and table stay
    // empty.
    showDuplicate(0);
}

void DuplicateDialog::showDuplicate(int index)
{
    // An index out of range, such as -1 from a cleared combo, leaves the view and the answer
    // unchanged.
    if (index < 0 || index >= int(m_found.size()))
        return;
    // The record shown is stored in the answer here, so a later button press refers to it.
    m_answer.duplicate = index;
    const FoundDuplicate &existing = m_found[std::size_t(index)];
    m_heading->setText(QStringLiteral("Pobierany rekord jest już w katalogu jako %1 (zgodne pola: %2). Co zrobić z pobieranym rekordem?")
                           .arg(existing.number, existing.matchedBy.join(QStringLiteral(", "))));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Pole"), QStringLiteral("Rekord pobierany"), QStringLiteral("Rekord w katalogu (") + existing.number + u')'});
    const std::vector<ComparedField> rows = compareRecords(m_incoming, existing.record);
    // Setting the row count drops rows left over from a record shown before; setItem() then
    // replaces every cell that remains.
    m_table->setRowCount(int(rows.size()));
    const QColor marked(255, 236, 179);
    for (int row = 0; row < int(rows.size()); ++row) {
        const ComparedField &field = rows[std::size_t(row)];
        QString label = field.tag;
        // Repeated fields are numbered from the second occurrence on. The first 650 shows as "650"
        // and the second as "650 (2)".
        if (field.occurrence > 1)
            label += QStringLiteral(" (%1)").arg(field.occurrence);
        if (field.differs)
            label = QStringLiteral("≠ ") + label;
        const QString texts[] = {label, field.incoming, field.existing};
        for (int column = 0; column < 3; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            // All three cells of a differing row get the colour and the bold font, not only the
            // label.
            if (field.differs) {
                item->setBackground(marked);
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            m_table->setItem(row, column, item);
        }
    }
}

void DuplicateDialog::choose(DuplicateAction action)
{
    m_answer.action = action;
    // Skip rejects and every other action accepts, so the result of exec() alone tells Skip from
    // the rest. Closing the window also rejects, leaving the default Skip in the answer.
    if (action == DuplicateAction::Skip)
        reject();
    else
        accept();
}
