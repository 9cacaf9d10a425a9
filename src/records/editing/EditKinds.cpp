/*
 * Builds the editors' settings from the server's generation and loads the record kinds the server
 * lists. For each listed code, `load` fetches a form and then the form programs through `TEdycja`
 * and keeps the kinds, in listed order, in `m_kinds`. `find` and `available` search that list, so
 * they only answer after a `load`.
 */
#include "records/editing/EditKinds.h"

#include "records/editing/TEdycja.h"
#include "records/form/FormDescription.h"

EditSettings EditSettings::of(int generation, const QString &version, const QString &base)
{
    EditSettings settings;
    switch (generation) {
    case 1:
        settings.listEditorLimit = 999;
        settings.decimalCharacter = u'.';
        // Servers before this version have no fixed font for masked fields.
        if (version < QLatin1String("2003.10.15"))
            settings.lineEditFont.clear();
        settings.usesLinkProgram = false;
        break;
    case 2:
        // Only the second generation makes the limit depend on the "base" login parameter.
        settings.listEditorLimit = base == QLatin1String("ID10") ? 2000 : 200;
        break;
    default:
        settings.listEditorLimit = 999;
        break;
    }
    return settings;
}

void EditKinds::load(TEdycja &editing, const std::vector<std::pair<QString, QString>> &listed,
                     const std::function<void(const QString &)> &complain)
{
    // A new load replaces what an earlier one found.
    m_kinds.clear();
    for (const auto &[code, caption] : listed) {
        // Only kinds already stored count here: a code whose form failed earlier is fetched again
        // when it is listed again.
        if (find(code))
            continue; // each kind once
        std::vector<FormMessage> messages;
        std::unique_ptr<my_formular> form = editing.fetchForm(code, &messages);
        // Form messages are reported even when no form comes back.
        if (complain && !messages.empty())
            complain(FormDescription::renderMessages(messages).trimmed());
        // A kind without a form is dropped before its programs are fetched.
        if (!form)
            continue;
        auto programs = std::make_shared<Act::Sections>(editing.fetchPrograms(code, [&](const QString &message) {
            if (complain)
                complain(message);
        }));
        m_kinds.push_back({code, caption, std::shared_ptr<const my_formular>(std::move(form)), std::move(programs)});
    }
}

const EditKind *EditKinds::find(const QString &code) const
{
    for (const EditKind &kind : m_kinds)
        if (kind.code == code)
            return &kind;
    return nullptr;
}
