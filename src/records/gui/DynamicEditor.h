#pragma once

#include "records/gui/my_editor.h"

#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

class my_dynamic;
class my_formular;

// DYNAMIC: a scroll box showing a stack of groups, one an entry of the element's variable. The
// variable lists entries of three items each followed by "|": the case value (which group), the
// occurrence (what the group's placeholder stands for) and a mark ("U": the entry may be deleted,
// with a button on its last line that sends Action "HELP." variable "." case "." occurrence).
// A rebuild keeps the leading entries that did not change and builds the rest from the first
// that did; a refresh naming the variable schedules one for when the current event is over, so
// that rebuilds never overlap and never pull the ground from under a running event.
class ed_dynamic : public my_editor
{
    Q_OBJECT
public:
    struct Entry {
        QString caseValue;
        QString occurrence;
        QString mark;
        int y = 0;      // form units from the top of the stack
        int height = 0; // form units
        bool operator==(const Entry &other) const
        {
            return caseValue == other.caseValue && occurrence == other.occurrence && mark == other.mark;
        }
    };

    ed_dynamic(const my_dynamic &item, QWidget *container, my_record &record, EditorHost &host, const QRect &rect,
               QString name, QString substitutions);
    ~ed_dynamic() override;

    QScrollArea *box() const { return m_box; }
    const std::vector<Entry> &entries() const { return m_entries; }
    // The delete button of an entry, or none.
    QToolButton *deleteButton(std::size_t entry) const;
    // How often the stack was built (for seeing that a rebuild waited and kept entries).
    int builtEntries() const { return m_builtEntries; }
    static std::vector<Entry> readEntries(const QString &value);

    void rebuild();
    void refresh(const QString &name) override;
    bool wheel(int notches) override;
    // The box's corner for the part's own variable, so that a page holding it is found.
    std::optional<QPoint> screenPosition(const QString &name) const override;

private:
    const my_formular *groupOf(const QString &caseValue) const;

    const my_dynamic &m_item;
    QString m_name;
    QString m_substitutions;
    QPointer<QScrollArea> m_box;
    QPointer<QWidget> m_content;
    std::vector<Entry> m_entries;
    std::vector<QPointer<QToolButton>> m_buttons;
    bool m_rebuildPending = false;
    int m_builtEntries = 0;
};
