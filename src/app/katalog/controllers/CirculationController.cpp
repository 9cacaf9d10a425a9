// Circulation in the main window: see CirculationController.h.
#include "app/katalog/controllers/CirculationController.h"

#include "app/katalog/MainWindowActions.h"
#include "app/katalog/controllers/ParameterForms.h"
#include "browse/IndexActionRouter.h"
#include "browse/IndexSource.h"
#include "circulation/gui/SlipPrinter.h"
#include "circulation/gui/TOknoKont.h"
#include "circulation/gui/TOknoListyZamowien.h"
#include "circulation/gui/TOknoZamawiania.h"
#include "session/CatalogueSession.h"
#include "session/ProgramSettings.h"
#include "session/TMultiIniFile.h"
#include "session/messages/Messages.h"

#include <QAction>

namespace {

using A = MainWindowAction;

} // namespace

// Wires the circulation controls: "Kon&to" and the entries' order actions both go through
// handleOrderAction, while the slip toggle and the printer choice only touch the program settings.
CirculationController::CirculationController(MainWindowContext &context, ParameterForms &parameters)
    : m_context(context), m_parameters(parameters)
{
    const MainWindowActions &controls = context.windowActions();
    // "&op=A" takes the same route as an entry's "&" action, but the result is dropped here, so an
    // operation started from "Kon&to" refreshes no tabs.
    controls.onTriggered(A::Account, this, [this] { handleOrderAction(QStringLiteral("&op=A")); });
    // Connected to toggled, not triggered, so the setChecked in readSettings also passes through
    // here and writes the setting back before the state is updated.
    connect(controls.action(A::PrintSlips), &QAction::toggled, this, [this](bool on) {
        m_context.programSettings().printReservationSlips = on;
        m_context.updateState(); // "Drukarka rewersów" is offered only while slips are printed
    });
    controls.onTriggered(A::SlipPrinter, this, [this] { chooseSlipPrinter(); });
    // Order actions of the index entries arrive here through the router; a false result (no
    // connection, or nothing done) leaves the tabs as they were.
    context.router().plug(IndexAction::Kind::Order, [this](const IndexAction &action, const EntryRecord &record) {
        if (!handleOrderAction(action.action))
            return;
        // What the operation changed shows in the tabs, at the entry's record.
        m_context.refreshIndexes();
        // A blank or whitespace-only display number skips the jump; the indexes are still
        // refreshed.
        if (!record.displayNumber.trimmed().isEmpty())
            m_context.showRecord(record.displayNumber.trimmed());
    });
}

void CirculationController::readSettings(const TMultiIniFile &)
{
    // Changing the check mark emits toggled, so the setting goes through the handler wired in the
    // constructor.
    m_context.windowActions().action(A::PrintSlips)->setChecked(m_context.programSettings().printReservationSlips);
}

// Null when no catalogue is open or the open one has no client; every caller below checks for it.
TVeskClient *CirculationController::client() const
{
    vesk_files *catalogue = m_context.session().catalogue();
    return catalogue ? catalogue->client() : nullptr;
}

bool CirculationController::handleOrderAction(const QString &action)
{
    // Without a connection no flow is built and the caller sees false.
    if (!client())
        return false;
    // A fresh OrderFlow per action over this host: it calls back through the OrderHost overrides
    // below to ask who the reader is, book, report, open the account and print slips.
    return OrderFlow(*this).handleOrderAction(action, m_context.programSettings().workingFolder);
}

QString CirculationController::chooseClosedOrder(const QString &defaultText)
{
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue || !catalogue->client())
        return defaultText;
    // The list window lives only for this choice; without a connected catalogue the default text
    // comes back unchanged and no window is shown.
    TOknoListyZamowien window(m_context.dialogParent());
    return window.choose(*catalogue, defaultText);
}

void CirculationController::chooseSlipPrinter()
{
    ProgramSettings &settings = m_context.programSettings();
    const QString chosen =
        SlipPrinter::route().choose(settings.reservationPrinter, settings.reservationSettingsFile, m_context.dialogParent());
    // An empty answer (nothing chosen) keeps the printer already set.
    if (!chosen.isEmpty())
        settings.reservationPrinter = chosen;
}

// --- what the ordering flow asks of the window ----------------------------------------------------

std::optional<ReaderIdentification> CirculationController::askIdentification(const QString &caption)
{
    // The ordering window is built on first use and then kept, so later identifications reuse it.
    if (!m_ordering)
        m_ordering = new TOknoZamawiania(m_context.dialogParent());
    return m_ordering->ask(caption);
}

std::optional<ReaderIdentification> CirculationController::askIdentificationAgain(const QString &caption,
                                                                                  const ReaderIdentification &typed)
{
    // The server refused the reader: the same window, with what was typed, for a correction.
    if (!m_ordering)
        m_ordering = new TOknoZamawiania(m_context.dialogParent());
    // Passing what was typed lets the reader correct it instead of typing it all again.
    return m_ordering->askAgain(caption, typed);
}

BookingOutcome CirculationController::booking(const QString &request)
{
    TVeskClient *open = client();
    if (!open)
        return BookingOutcome::failure(QStringLiteral("Brak połączenia z serwerem"));
    // The request is exchanged over the client open at this moment, not one held from earlier.
    return BookingOutcome::exchange(*open, request);
}

void CirculationController::showError(const QString &text)
{
    Messages::showError(text);
}

void CirculationController::showInformation(const QString &text)
{
    Messages::showInformation(text);
}

void CirculationController::openAccount(const QString &card, const QString &name, const QString &folder, const QString &password)
{
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue)
        return;
    // The account window gets its operations back through a new OrderFlow, and its program
    // parameters through the parameter forms, captioned with the program's name and confirmed with
    // "Wykonaj"; the third argument is ignored.
    TOknoKont::Services services;
    services.perform = [this](const QString &c, const QString &p, const QString &action) {
        return OrderFlow(*this).performOperation(c, p, action);
    };
    services.askParameters = [this](const vesk_programm &program, const QString &values, const QString &) {
        return m_parameters.ask(program.name, program.parameters, program.action, program.name, QStringLiteral("Wykonaj"), values);
    };
    // The window lives on the stack, so m_accountWindow is set only while open runs; before and
    // after, accountWindow() returns null.
    TOknoKont account(*catalogue, std::move(services), m_context.dialogParent());
    m_accountWindow = &account;
    account.open(card, name, folder, password);
    m_accountWindow = nullptr;
}

bool CirculationController::printingSlips() const
{
    return m_context.programSettings().printReservationSlips;
}

void CirculationController::printSlip(const SlipData &slip)
{
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue)
        return;
    ProgramSettings &programSettings = m_context.programSettings();
    // The slip settings are gathered anew from the program settings for each print.
    SlipPrinter::Settings settings;
    settings.description = programSettings.reservationSlip;
    settings.printer = programSettings.reservationPrinter;
    settings.settingsFile = programSettings.reservationSettingsFile;
    settings.reportFont = programSettings.reportFont;
    // The library's two label lines are kept beside the slip's other settings.
    const TMultiIniFile configuration(m_context.configurationFile());
    settings.labels.first = configuration.readString(QStringLiteral("REZERWACJA"), QStringLiteral("nalepka1"));
    settings.labels.second = configuration.readString(QStringLiteral("REZERWACJA"), QStringLiteral("nalepka2"));
    SlipPrinter::print(*catalogue, slip, settings, m_context.dialogParent());
    // The printer may be changed during printing; it is kept as the one used next time.
    programSettings.reservationPrinter = settings.printer;
}
