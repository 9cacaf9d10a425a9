// The form program services of the main window: the dispatcher over the open catalogue, the edit
// window as its editing object, the dialogs, and the authority windows for "X" and "Y".
#include "app/katalog/TForm1.h"

#include "records/gui/FormServiceWindows.h"
#include "records/gui/TOknoEdycji.h"
#include "records/services/FormServices.h"
#include "session/catalogue/vesk_files.h"

#include <QCoreApplication>

namespace {

// The pickers of the main window: the record picker over the open catalogue (or another one for
// "CV"), the authority windows and the closed orders. The labels answer as not available.
struct MainWindowPickers : FormServicePickers {
    TForm1 *window = nullptr;
    std::function<vesk_files *()> catalogue;
    std::function<std::optional<QString>(const vesk_KHW &, HeadingResult, const QString &)> authority;
    std::function<std::optional<QString>(const QString &, const QString &)> simpleSearch;
    std::function<std::optional<QString>(const QString &, int, const QString &, const QString &)> otherCatalogue;

    std::optional<QString> pickRecord(const QString &start, bool anyKind, const QString &indexFilter) override
    {
        vesk_files *open = catalogue();
        if (!open)
            return std::nullopt;
        return window->recordPicker().pickRecord(*open, start, indexFilter, anyKind);
    }
    std::optional<QString> pickReader(const QString &start) override
    {
        vesk_files *open = catalogue();
        if (!open)
            return std::nullopt;
        return window->recordPicker().pickReader(*open, start);
    }
    std::optional<QString> pickInTree(const QString &formatType, const QString &start) override
    {
        vesk_files *open = catalogue();
        if (!open)
            return std::nullopt;
        return window->recordPicker().pickInStructureTree(*open, start, formatType);
    }
    std::optional<QString> pickFromCollection(int collection, const QString &caption, const QString &allowedKinds) override
    {
        vesk_files *open = catalogue();
        if (!open)
            return std::nullopt;
        return window->recordPicker().pickFromCollection(caption, *open, allowedKinds, QString(), collection);
    }
    std::optional<QString> pickInOtherCatalogue(const QString &address, int port, const QString &indexName,
                                                const QString &startKey, const QString &) override
    {
        return otherCatalogue ? otherCatalogue(address, port, indexName, startKey) : std::nullopt;
    }
    std::optional<QString> authorityFile(const vesk_KHW &file, HeadingResult mode, const QString &start) override
    {
        return authority ? authority(file, mode, start) : std::nullopt;
    }
    std::optional<QString> simpleAuthoritySearch(const QString &letter, const QString &start) override
    {
        return simpleSearch ? simpleSearch(letter, start) : std::nullopt;
    }
    std::optional<QString> closedOrders(const QString &text) override
    {
        if (!catalogue())
            return std::nullopt;
        return window->chooseClosedOrder(text);
    }
};

// The program's version as four numbers joined with ".".
QString fourPartVersion()
{
    QStringList parts = QCoreApplication::applicationVersion().split(u'.', Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(u'.');
}

} // namespace

struct TForm1::FormServicesState {
    FormServicesState(TForm1 &window, TOknoEdycji &editWindow)
        : dialogs(&window), editing(editWindow), services(FormServices::Context())
    {
    }
    FormServiceWindows dialogs;
    EditWindowEditing editing;
    MainWindowPickers pickers;
    FormServices services;
};

void TForm1::installFormServices()
{
    // Every request reads the catalogue open at the time.
    if (!m_formServices) {
        m_formServices = std::make_shared<FormServicesState>(*this, *m_editWindow);
        FormServicesState &state = *m_formServices;
        state.dialogs.listFont = [this]() -> std::optional<QFont> {
            if (m_settings.listFontName.isEmpty())
                return std::nullopt;
            return m_listFont;
        };
        state.dialogs.editors = [this]() -> my_editor * {
            const edit_sheet *sheet = m_editWindow->activeSheet();
            return sheet ? sheet->editors() : nullptr;
        };
        state.pickers.window = this;
        state.pickers.catalogue = [this]() -> vesk_files * {
            vesk_files *open = m_session.catalogue();
            return open && open->client() ? open : nullptr;
        };
        state.pickers.otherCatalogue = [this](const QString &address, int port, const QString &indexName,
                                              const QString &startText) {
            return recordFromOtherCatalogue(address, port, indexName, startText);
        };
        state.pickers.authority = [this](const vesk_KHW &file, HeadingResult mode, const QString &start) {
            return showAuthorityFile(file, mode, start);
        };
        state.pickers.simpleSearch = [this](const QString &letter, const QString &start) {
            return showSimpleSearch(letter, start);
        };
        FormServices::Context &context = state.services.context();
        context.scale = [this] { return m_editWindow->scale(); };
        context.programVersion = fourPartVersion();
        context.dialogs = &state.dialogs;
        context.pickers = &state.pickers;
        context.folders = &m_editWindow->folders();
        context.extra = [this](const QString &request) { return extraServices ? extraServices(request) : QString(); };
    }
    m_editWindow->setExternalHook([this](const QString &request) { return formServices(request); });
}

QString TForm1::formServices(const QString &request, my_editor *editors)
{
    if (!m_formServices)
        installFormServices();
    FormServicesState &state = *m_formServices;
    FormServices::Context &context = state.services.context();
    vesk_files *catalogue = m_session.catalogue();
    context.catalogue = catalogue && catalogue->client() ? catalogue : nullptr;
    context.editing = state.editing.ready() ? &state.editing : nullptr;
    if (context.workingFolder != m_settings.workingFolder) {
        context.workingFolder = m_settings.workingFolder;
        state.services.files().setWorkingFolder(m_settings.workingFolder);
    }
    if (!editors)
        return state.services.handle(request);
    // The parameter window's editors for as long as its request runs.
    std::function<my_editor *()> previous = std::exchange(state.dialogs.editors, [editors] { return editors; });
    const QString reply = state.services.handle(request);
    state.dialogs.editors = std::move(previous);
    return reply;
}
