#pragma once

#include "records/gui/EditorHost.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QPushButton;
class my_editor;
class my_formular;
class my_record;

// The parameter window: a few values asked for through a form over a scratch record, for
// reports, query criteria, the Z39.50 query and the actions that need parameters. The form's
// editors report to the caller's receiver (or to none); the execute button checks the values
// through it ("FORMULARZ" left, then "WYKONAJ") and the window comes back, with the errors shown,
// until none is left. The values come back as a values text (see ParameterValues): empty when the
// window was closed otherwise, "||" when there are none.
class TOknoParametrow : public QDialog
{
    Q_OBJECT
public:
    explicit TOknoParametrow(QWidget *owner = nullptr);
    ~TOknoParametrow() override;

    QString runWithForm(const QString &caption, const my_formular &form, const QString &buttonCaption,
                        const QString &initialValues, EditorHost *receiver);
    // A description that cannot be read gives an empty result.
    QString runWithFile(const QString &caption, const QString &fileName, const QString &buttonCaption,
                        const QString &initialValues, EditorHost *receiver);
    // Runs from `values` and leaves the whole result there for the next run; gives the values
    // of the variables the form binds ("||" when none is left).
    QString runFiltered(const QString &caption, const QString &fileName, const QString &buttonCaption, QString &values,
                        EditorHost *receiver);
    // Shows "Sortowanie wyniku" for the next run: "bez sortowania" and these keys, with one chosen
    // (an index out of range chooses "bez sortowania").
    void showSortChoice(const QStringList &keys, int index);
    // The sort chosen in the last run: 0 for none, otherwise 1 + the key's index.
    int sortChoice() const;

    // While a run is on: its record, its editors and the execute button.
    my_record *record() const { return m_record.get(); }
    my_editor *editors() const { return m_root.get(); }
    QPushButton *executeButton() const { return m_execute; }
    QWidget *formPanel() const;

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void execute();

    QFrame *m_panel;
    QWidget *m_bottom;
    QPushButton *m_execute;
    QGroupBox *m_sortGroup;
    QComboBox *m_sort;
    std::unique_ptr<my_record> m_record;
    std::unique_ptr<my_editor> m_root;
};
