#pragma once

#include "act/ActProgram.h"
#include "records/form/FormItems.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TEdycja;

// A record kind the edit window can open: its form and its form programs, fetched once after
// each login.
struct EditKind {
    QString code;
    QString caption;
    std::shared_ptr<const my_formular> form;
    std::shared_ptr<const Act::Sections> programs;
};

// The editors' settings, chosen by the server's generation.
struct EditSettings {
    int listEditorLimit = 999;
    QChar decimalCharacter = u',';
    QString lineEditFont = QStringLiteral("Courier New/-14/B");
    bool usesLinkProgram = true;

    // `generation` 1, 2 or 3; `version` is the login parameter "wersja", `base` the parameter "base".
    static EditSettings of(int generation, const QString &version, const QString &base);
};

// The kinds listed by the server (pairs of code and caption) that a form came for, in order.
class EditKinds
{
public:
    // Messages of the forms and the programs go to `complain`.
    void load(TEdycja &editing, const std::vector<std::pair<QString, QString>> &listed,
              const std::function<void(const QString &)> &complain = {});
    void clear() { m_kinds.clear(); }

    const std::vector<EditKind> &kinds() const { return m_kinds; }
    const EditKind *find(const QString &code) const;
    bool available(const QString &code) const { return find(code) != nullptr; }

private:
    std::vector<EditKind> m_kinds;
};
