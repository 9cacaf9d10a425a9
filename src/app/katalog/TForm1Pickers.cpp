// The main window's record picker: one picker for the whole run, used by the edit window's
// "Otwórz", by the form program services that let the user point at a record (also in another
// catalogue), and by the authority windows' queries.
#include "app/katalog/TForm1.h"

#include "app/katalog/controllers/QuerySending.h"

#include "browse/authority/AuthorityLookup.h"
#include "browse/query/QueryTexts.h"
#include "browse/authoritygui/AuthorityWindows.h"
#include "browse/pickergui/TSmallBrowser.h"
#include "browse/picker/PickerRules.h"
#include "records/gui/TOknoEdycji.h"
#include "session/TMultiIniFile.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"
#include "net/TVeskClient.h"
#include "session/catalogue/ServerIndexes.h"

// Made on first use, with the main window as its Qt parent, and kept for the rest of the run. The
// working folder is copied in on every call, so a folder changed in the settings after the picker
// was made still reaches it.
TSmallBrowser &TForm1::recordPicker()
{
    if (!m_picker) {
        m_picker = new TSmallBrowser(this);
        setUpPicker(*m_picker);
    }
    m_picker->workingFolder = m_settings.workingFolder;
    return *m_picker;
}

// Wires the hooks that every picker needs. It is also used on the short-lived second picker in
// showQueryInPicker, so both pickers look up headings and open structures the same way.
void TForm1::setUpPicker(TSmallBrowser &picker)
{
    picker.authoritySearch = [this](vesk_files &catalogue, const vesk_order &cursor, const QString &text) {
        return headingForCursor(catalogue, cursor, text);
    };
    picker.openStructure = [this](const TSmallBrowser::StructureRequest &request) { return openStructureForPicker(request); };
    picker.workingFolder = m_settings.workingFolder;
}

void TForm1::rebuildPickerPopup()
{
    TSmallBrowser &picker = recordPicker();
    // The commands are dropped first, so after logging out the popup is left empty instead of
    // keeping commands that need a session.
    picker.clearPopupCommands();
    if (!m_session.isLoggedIn())
        return;
    picker.addPopupCommand(QStringLiteral("Otwórz rekord"), [this](const QString &record) {
        // When the record cannot be opened, the picker and the authority window are left as they
        // are.
        if (record.isEmpty() || !m_editWindow->openRecord(kindOfNumber(record), record))
            return;
        // The record is being edited: the windows that were asking for one close without a choice.
        if (m_picker)
            m_picker->closeWithoutChoice();
        if (m_authorityWindow)
            m_authorityWindow->reject();
    });
}

void TForm1::openRecordThroughPicker()
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || !catalogue->client())
        return;
    const edit_sheet *sheet = m_editWindow->activeSheet();
    const QString start = sheet ? sheet->identifier() : QString();
    const QString chosen = recordPicker().pickRecord(*catalogue, start, QString(), true);
    // Choosing nothing, or the record the active tab already shows, opens nothing.
    if (chosen.isEmpty() || chosen == start)
        return;
    m_editWindow->openRecord(kindOfNumber(chosen), chosen);
}

void TForm1::showQueryInPicker(vesk_files &catalogue, const QString &query)
{
    const std::optional<QueryTexts::QueryAnswer> answer = QuerySending::send(catalogue, query, true);
    if (!answer)
        return;
    const QString caption = QStringLiteral("Kolekcja ") + answer->count.trimmed() + QStringLiteral(" rekordów");
    // The picker itself may be asking (an authority window opened from it): a second picker,
    // made for the occasion, shows the records.
    if (m_picker && m_picker->isVisible()) {
        // Lives only for this call and is destroyed on return. The shared picker, still visible,
        // keeps its own state.
        TSmallBrowser nested(this);
        setUpPicker(nested);
        nested.pickFromCollection(caption, catalogue, QString(), QString(), answer->collection);
        return;
    }
    recordPicker().pickFromCollection(caption, catalogue, QString(), QString(), answer->collection);
}

// Returns std::nullopt when the connection fails, when the catalogue has no export format, or when
// the record cannot be read. Returns an empty string when the user chose nothing, and otherwise
// the chosen record's exported text.
std::optional<QString> TForm1::recordFromOtherCatalogue(const QString &address, int port, const QString &indexName,
                                                        const QString &startText)
{
    vesk_files other;
    QString connectionMessage;
    vesk_files::OpenArguments arguments;
    arguments.address = address;
    arguments.port = port;
    arguments.callbacks.message = [&connectionMessage](const QString &text) { connectionMessage = text; };
    // A failure is told once, by the caller.
    arguments.callbacks.error = [](const QString &) {};
    // The result of runAndWait is not looked at; whether the connection came up is judged from the
    // catalogue itself just after.
    LongOperation::instance().runAndWait(QStringLiteral("Łączenie..."), false, [&] { other.open(arguments); });
    if (!other.ready() || !other.client())
        return std::nullopt;
    if (!connectionMessage.isEmpty())
        Messages::showInformation(connectionMessage);
    // A zero format id means the catalogue has no presentation format, and the selector is left
    // unchanged.
    if (const qint16 presentation = other.formatIdByType(QStringLiteral("prezentacja")))
        other.setSelector(presentation);
    // An index name the catalogue does not know opens the picker on its first tab.
    const int startTab = PickerRules::indexByName(other.description().indexes, indexName, other.databaseType()).value_or(0);
    const QString chosen = recordPicker().pickRecord(other, QString(), QString(), true, startText, startTab);
    std::optional<QString> record;
    if (chosen.isEmpty()) {
        record = QString(); // nothing chosen: an empty reply, not a failure
    } else if (const qint16 exportFormat = other.formatIdByType(QStringLiteral("export"))) {
        const bool firstGeneration = other.databaseType() == DatabaseType::Vesk1;
        const auto entry = other.client()->GetFirstEntry(ServerIndex::recordsIndex(firstGeneration), exportFormat, ServerIndex::kOwnEntry,
                                                          other.numbers().indexForm(chosen));
        // The entry line is taken only when at least one entry came back and the connection is not
        // broken; otherwise record stays std::nullopt.
        if (entry && entry->count > 0 && !other.client()->IsBroken())
            record = entry->line(7);
    }
    // Reached whether or not anything was chosen, so the borrowed connection ends before the
    // answer is handed back.
    other.close();
    return record;
}

void TForm1::readPickerSettings(const TMultiIniFile &configuration)
{
    recordPicker().loadSettings(configuration);
}

void TForm1::writePickerSettings(TMultiIniFile &configuration)
{
    if (m_picker)
        m_picker->saveSettings(configuration);
}
