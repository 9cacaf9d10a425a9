// The pickers the form program services of the main window use: the record picker, the authority
// windows for "X" and "Y", and the closed orders.
#include "app/katalog/TForm1.h"

#include "records/services/FormServiceHosts.h"
#include "session/catalogue/vesk_files.h"

namespace {

// The pickers of the main window: the record picker over the open catalogue (or another one for
// "CV"), the authority windows and the closed orders. The labels answer as not available.
struct MainWindowPickers : FormServicePickers {
    // window supplies the record picker for the four catalogue picks and orders answers
    // closedOrders; installPickers sets both to the form and to the orders it is given.
    TForm1 *window = nullptr;
    ClosedOrders *orders = nullptr;
    // Gives the open catalogue only while it has a client, otherwise null, and every catalogue
    // pick below then answers std::nullopt without showing anything.
    std::function<vesk_files *()> catalogue;
    // These three callbacks may be left empty, and the matching pick then answers std::nullopt.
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
        // The caption goes first and the collection number last, with an empty string between
        // them.
        return window->recordPicker().pickFromCollection(caption, *open, allowedKinds, QString(), collection);
    }
    // The unnamed last argument is not used; the other four go to otherCatalogue unchanged.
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
        // Needs the same open catalogue with a client as the record picks, even though the orders
        // are not given it.
        if (!catalogue())
            return std::nullopt;
        return orders->chooseClosedOrder(text);
    }
};

} // namespace

void TForm1::installPickers(ClosedOrders &orders)
{
    auto pickers = std::make_unique<MainWindowPickers>();
    pickers->window = this;
    pickers->orders = &orders;
    // The catalogue is looked up at each pick rather than stored, so pickers installed earlier see
    // a catalogue opened or closed later.
    pickers->catalogue = [this]() -> vesk_files * {
        vesk_files *open = m_session.catalogue();
        return open && open->client() ? open : nullptr;
    };
    pickers->otherCatalogue = [this](const QString &address, int port, const QString &indexName, const QString &startText) {
        return recordFromOtherCatalogue(address, port, indexName, startText);
    };
    pickers->authority = [this](const vesk_KHW &file, HeadingResult mode, const QString &start) {
        return showAuthorityFile(file, mode, start);
    };
    pickers->simpleSearch = [this](const QString &letter, const QString &start) { return showSimpleSearch(letter, start); };
    // The form owns the pickers from here on, and a second call replaces the earlier set; the
    // lambdas capture this, so they work only while the form lives.
    m_pickers = std::move(pickers);
}
