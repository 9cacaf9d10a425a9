// Circulation in the main window: the entries' "&" actions and "Kon&to" through the ordering
// flow, the reader's account, the closed orders for the form programs, and the slip printer.
#include "app/katalog/TForm1.h"

#include "app/katalog/controllers/ParameterForms.h"
#include "circulation/OrderFlow.h"
#include "circulation/gui/SlipPrinter.h"
#include "circulation/gui/TOknoKont.h"
#include "circulation/gui/TOknoListyZamowien.h"
#include "circulation/gui/TOknoZamawiania.h"

#include "session/TMultiIniFile.h"
#include "session/catalogue/vesk_files.h"
#include "session/messages/Messages.h"

#include <QComboBox>
#include <QPointer>

// Answers the ordering flow's questions for the main window: identification through the ordering
// window, bookings through the open catalogue's client, messages, the reader's account and slip
// printing. circulation() creates it on first use, and it then lasts as long as the window keeps
// it.
struct TForm1::CirculationState : OrderHost {
    // The ordering window is made once per state, with the main window as its parent, and is
    // reused for every identification question.
    explicit CirculationState(TForm1 &owner) : window(owner), ordering(new TOknoZamawiania(&owner)) {}

    // Looked up on each call, so it follows whatever catalogue is open at that moment; null when
    // none is open or the open one has no client.
    TVeskClient *client() const
    {
        vesk_files *catalogue = window.m_session.catalogue();
        return catalogue ? catalogue->client() : nullptr;
    }

    std::optional<ReaderIdentification> askIdentification(const QString &caption) override { return ordering->ask(caption); }
    BookingOutcome booking(const QString &request) override
    {
        TVeskClient *open = client();
        // With no open catalogue or no client, the booking fails with a message and no request is
        // sent.
        if (!open)
            return BookingOutcome::failure(QStringLiteral("Brak połączenia z serwerem"));
        return BookingOutcome::exchange(*open, request);
    }
    void showError(const QString &text) override { Messages::showError(text); }
    void showInformation(const QString &text) override { Messages::showInformation(text); }
    void openAccount(const QString &card, const QString &name, const QString &folder, const QString &password) override
    {
        vesk_files *catalogue = window.m_session.catalogue();
        if (!catalogue)
            return;
        TOknoKont::Services services;
        // Each account action builds a new OrderFlow over this same host, so it books and reports
        // exactly as the entries' actions do.
        services.perform = [this](const QString &c, const QString &p, const QString &action) {
            return OrderFlow(*this).performOperation(c, p, action);
        };
        // The program's parameters are asked through the window's parameter forms, with "Wykonaj"
        // on the button and the given values filled in. The third argument is not used.
        services.askParameters = [this](const vesk_programm &program, const QString &values, const QString &) {
            return window.m_parameters->ask(program.name, program.parameters, program.action, program.name,
                                            QStringLiteral("Wykonaj"), values);
        };
        TOknoKont account(*catalogue, std::move(services), &window);
        // Set only while open() runs, and a QPointer also clears itself if the window is
        // destroyed, so accountWindow() is null outside this call.
        accountWindow = &account;
        account.open(card, name, folder, password);
        accountWindow = nullptr;
    }
    bool printingSlips() const override { return window.m_settings.printReservationSlips; }
    void printSlip(const SlipData &slip) override
    {
        vesk_files *catalogue = window.m_session.catalogue();
        if (!catalogue)
            return;
        SlipPrinter::Settings settings;
        settings.description = window.m_settings.reservationSlip;
        settings.printer = window.m_settings.reservationPrinter;
        settings.settingsFile = window.m_settings.reservationSettingsFile;
        settings.reportFont = window.m_settings.reportFont;
        // The library's two label lines are kept beside the slip's other settings.
        const TMultiIniFile configuration(window.m_configurationFile);
        settings.labels.first = configuration.readString(QStringLiteral("REZERWACJA"), QStringLiteral("nalepka1"));
        settings.labels.second = configuration.readString(QStringLiteral("REZERWACJA"), QStringLiteral("nalepka2"));
        SlipPrinter::print(*catalogue, slip, settings, &window);
        // Whatever printer the settings hold after printing is kept for the next slip.
        window.m_settings.reservationPrinter = settings.printer;
    }

    TForm1 &window;
    TOknoZamawiania *ordering;
    QPointer<TOknoKont> accountWindow;
};

TForm1::CirculationState &TForm1::circulation()
{
    if (!m_circulation)
        m_circulation = std::make_shared<CirculationState>(*this);
    return *m_circulation;
}

TOknoZamawiania *TForm1::orderingWindow()
{
    return circulation().ordering;
}

TOknoKont *TForm1::accountWindow()
{
    return circulation().accountWindow;
}

void TForm1::plugOrderActions()
{
    m_router.plug(IndexAction::Kind::Order, [this](const IndexAction &action, const EntryRecord &record) {
        // When the action is not handled, for example with no connected catalogue, the tabs are
        // neither refreshed nor moved.
        if (!handleOrderAction(action.action))
            return;
        // What the operation changed shows in the tabs, at the entry's record.
        refreshTabs();
        // An entry whose number is blank or only spaces refreshes the tabs without moving to a
        // record.
        if (!record.displayNumber.trimmed().isEmpty())
            showRecord(record.displayNumber.trimmed());
    });
}

bool TForm1::handleOrderAction(const QString &action)
{
    if (!m_session.catalogue() || !m_session.catalogue()->client())
        return false;
    // The flow works through the shared CirculationState, so the ordering window and account
    // window are the ones orderingWindow() and accountWindow() return.
    return OrderFlow(circulation()).handleOrderAction(action, m_settings.workingFolder);
}

QString TForm1::chooseClosedOrder(const QString &defaultText)
{
    vesk_files *catalogue = m_session.catalogue();
    // With no connected catalogue the caller's text comes back unchanged.
    if (!catalogue || !catalogue->client())
        return defaultText;
    TOknoListyZamowien window(this);
    return window.choose(*catalogue, defaultText);
}

void TForm1::chooseSlipPrinter()
{
    const QString chosen =
        SlipPrinter::route().choose(m_settings.reservationPrinter, m_settings.reservationSettingsFile, this);
    // An empty choice, such as a cancelled dialog, keeps the printer already set.
    if (!chosen.isEmpty())
        m_settings.reservationPrinter = chosen;
}
