// The main window's look-ups in the authority files: the search bar's button and the criteria
// window's index items.
#include "app/katalog/TForm1.h"

#include "browse/IndexAction.h"

#include "browse/IndexSource.h"
#include "browse/authority/AuthorityLookup.h"
#include "browse/authority/KHWserwer.h"
#include "browse/authoritygui/AuthorityWindows.h"
#include "records/gui/TOknoEdycji.h"
#include "session/catalogue/vesk_files.h"
#include "session/messages/Messages.h"
#include "net/TVeskClient.h"

#include <QLineEdit>
#include <QTabWidget>

std::optional<QString> TForm1::headingForCursor(vesk_files &catalogue, const vesk_order &cursor, const QString &text)
{
    if (cursor.indexCode == 99) // a remote collection has no headings of its own
        return std::nullopt;
    if (const vesk_KHW *file = AuthorityLookup::fileNamed(catalogue.description(), cursor.authorityFile))
        return showAuthorityFile(*file, HeadingResult::Key, text, &catalogue);
    TVeskClient *client = catalogue.client();
    const QString letter = AuthorityLookup::letterOf(
        cursor, client->serverParameter(QStringLiteral("CFG_HELP_N")), client->serverParameter(QStringLiteral("CFG_HELP_W")),
        [client](const QString &candidate) { return AuthorityLookup::hasHeadingList(*client, candidate); });
    if (letter.isEmpty()) {
        Messages::showError(QStringLiteral("Brak kartoteki wzorcowej"));
        return std::nullopt;
    }
    return showSimpleSearch(letter, text, &catalogue);
}

std::optional<QString> TForm1::lookUpHeading(const QString &authorityFile, const QString &text, HeadingResult mode)
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || !catalogue->client())
        return std::nullopt;
    if (const vesk_KHW *file = AuthorityLookup::fileNamed(catalogue->description(), authorityFile))
        return showAuthorityFile(*file, mode, text);
    // A name the catalogue does not define as a file is an authority letter.
    return showSimpleSearch(authorityFile, text);
}

std::optional<QString> TForm1::showSimpleSearch(const QString &letter, const QString &text, vesk_files *in)
{
    vesk_files *catalogue = in ? in : m_session.catalogue();
    TOknoSzukaj window(KHWserwer::simpleSearchCursor(catalogue->client(), catalogue->databaseType(), letter,
                                                     KHWserwer::headingFormat(*catalogue)),
                       text, this);
    window.exec();
    return window.result();
}

std::optional<QString> TForm1::showAuthorityFile(const vesk_KHW &file, HeadingResult mode, const QString &text,
                                                 vesk_files *in)
{
    vesk_files *catalogue = in ? in : m_session.catalogue();
    AuthorityServices services;
    // The record services work on the catalogue the edit window is logged in to: an authority
    // file of another catalogue (the record picker's, for "CV") only offers its headings.
    const bool ours = catalogue == m_session.catalogue();
    if (ours) {
        services.kindAvailable = [this](const QString &kind) { return m_editWindow->kindAvailable(kind); };
        services.openRecord = [this](const QString &kind, const QString &record) {
            const QString ofNumber = kindOfNumber(record);
            return m_editWindow->openRecord(ofNumber.isEmpty() ? kind : ofNumber, record);
        };
        services.deleteRecord = [this](const QString &record) { return m_editWindow->deleteRecordByNumber(record); };
        services.showOpenRecords = [this] {
            if (m_editWindow->tabCount() == 0)
                return false;
            m_editWindow->showWindow();
            return true;
        };
        services.addRecord = [this](const QString &kind) {
            const int before = m_editWindow->tabCount();
            m_editWindow->newRecord(kind);
            return m_editWindow->tabCount() > before;
        };
    }
    // A heading's "RAPORT" runs the named report as an index entry's does.
    services.runReport = [this](const QString &action, const QString &) {
        const IndexAction parsed = IndexAction::parse(action);
        if (parsed.kind == IndexAction::Kind::Report)
            m_router.perform(parsed, EntryRecord());
    };
    // The records a heading's query finds are offered in the record picker.
    services.runQuery = [this, catalogue](const QString &query) { showQueryInPicker(*catalogue, query.trimmed()); };
    TOknoKHW window(catalogue->client(), KHWserwer::headingFormat(*catalogue), file, mode, text, std::move(services), this);
    m_authorityWindow = &window;
    window.exec();
    return window.result();
}
