#pragma once

#include "import/duplicates/DuplicateFinder.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QTableWidget;

// What the cataloguer does with a record that is already in the catalogue: the answers the file
// import offers for its duplicates.
enum class DuplicateAction {
    Show,        // "Pokaż": the incoming record in the edit window, as without the check
    Replace,     // "Zastąp": the existing record becomes the incoming one, keeping its holdings
    AddHoldings, // "Dodaj 949": the incoming holdings added to the existing record
    AddAsNew,    // "Dodaj jako nowy": taken as a new record under a new control number
    Skip,        // "Pomiń", or the dialog closed
};

struct DuplicateAnswer {
    DuplicateAction action = DuplicateAction::Skip;
    int duplicate = 0; // which of the records found
};

// "Rekord jest już w katalogu": the incoming record and the catalogue's record side by side, field
// by field, the fields that differ marked, and the five answers. With more than one record found
// the cataloguer picks the one to compare with (and to replace).
class DuplicateDialog : public QDialog
{
    Q_OBJECT
public:
    DuplicateDialog(const my_record &incoming, const std::vector<FoundDuplicate> &found, QWidget *parent = nullptr);

    DuplicateAnswer answer() const { return m_answer; }
    QTableWidget *table() const { return m_table; }
    QLabel *heading() const { return m_heading; }
    // Chooses one of the records found to compare with.
    void showDuplicate(int index);
    // As the button of that caption does.
    void choose(DuplicateAction action);

    static QString actionCaption(DuplicateAction action);

private:
    const my_record &m_incoming;
    const std::vector<FoundDuplicate> &m_found;
    DuplicateAnswer m_answer;
    QLabel *m_heading = nullptr;
    QComboBox *m_which = nullptr;
    QTableWidget *m_table = nullptr;
};
