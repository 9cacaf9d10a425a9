#pragma once

// Circulation in the main window: the entries' "&" actions and "Kon&to" through the ordering flow
// (the ordering window asks who the reader is), the reader's account, the closed orders the form
// programs let the user choose, and "Ustawienia" → "Rezerwacje (rewersy)": whether slips are
// printed, and on which printer.
#include "app/katalog/MainWindowContext.h"
#include "app/katalog/controllers/AreaServices.h"
#include "circulation/OrderFlow.h"
#include "circulation/gui/TOknoKont.h"

#include <QObject>
#include <QPointer>

class ParameterForms;
class TOknoZamawiania;
class TVeskClient;

class CirculationController : public QObject, public AreaController, public ClosedOrders, private OrderHost
{
public:
    CirculationController(MainWindowContext &context, ParameterForms &parameters);

    // An entry's "&" action, or "&op=A" from "Kon&to": true when an operation was done.
    bool handleOrderAction(const QString &action);
    // The reader's account while it is open.
    TOknoKont *accountWindow() const { return m_accountWindow; }

    QString chooseClosedOrder(const QString &defaultText) override;

    void readSettings(const TMultiIniFile &configuration) override;

private:
    TVeskClient *client() const;
    // "Drukarka rewersów".
    void chooseSlipPrinter();

    std::optional<ReaderIdentification> askIdentification(const QString &caption) override;
    std::optional<ReaderIdentification> askIdentificationAgain(const QString &caption,
                                                                const ReaderIdentification &typed) override;
    BookingOutcome booking(const QString &request) override;
    void showError(const QString &text) override;
    void showInformation(const QString &text) override;
    void openAccount(const QString &card, const QString &name, const QString &folder, const QString &password) override;
    bool printingSlips() const override;
    void printSlip(const SlipData &slip) override;

    MainWindowContext &m_context;
    ParameterForms &m_parameters;
    // The ordering window, made when first needed.
    TOknoZamawiania *m_ordering = nullptr;
    QPointer<TOknoKont> m_accountWindow;
};
