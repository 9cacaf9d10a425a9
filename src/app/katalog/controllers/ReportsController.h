#pragma once

// The reports of the main window: "Zestawienie" and the reports panel beside the tabs, built from
// the catalogue's reports; every report run over its scope (the remote collection, the local
// collection, the record of "Idź do", or its own procedure), the entries' "RAPORT" actions, and
// the working file the server writes shown by the report's kind; "Czcionka" → "Zestawienia".
#include "app/katalog/MainWindowContext.h"
#include "app/katalog/rules/ReportMenu.h"
#include "reports/kinds/ReportKinds.h"
#include "reports/kinds/ReportParameters.h"

#include <QObject>

#include <functional>
#include <optional>

class LocalCollection;
class ParameterForms;
class QVBoxLayout;
class TVeskClient;
struct vesk_report;

class ReportsController : public QObject, public AreaController
{
public:
    ReportsController(MainWindowContext &context, ParameterForms &parameters, LocalCollection &local);

    // The panel of the reports' buttons, which the window shows beside the tabs.
    QWidget *panel() const { return m_panel; }

    void rebuild(bool afterLoginChange) override;
    // Section "ZESTAWIENIA": each report's parameter values, one key per report, and the folder
    // reports were saved into last.
    void readSettings(const TMultiIniFile &configuration) override;
    void writeSettings(TMultiIniFile &configuration) override;

    // The values each report was last run with.
    const ReportParameters &reportParameters() const { return m_reportParameters; }

private:
    // A report of the catalogue over a scope (none: a report with a window of its own, run as its
    // procedure): the parameters, the working file written by the server under "Tworzenie
    // zestawienia", then the file shown by the report's kind.
    void runReport(int report, std::optional<ReportScope> scope);
    // "RAPORT" in an entry: the report of that name with the values the entry gives, as a procedure.
    void runReportNamed(const QString &name, const QString &given);
    // The server writes a report's working file (through the report server's client, under
    // "Tworzenie zestawienia") and it is shown by the report's kind.
    void produceAndShowReport(const vesk_report &entry, ReportKinds::Kind kind,
                              const std::function<bool(TVeskClient &, const QString &)> &produce);
    // "Czcionka" / "Zestawienia": the family (and size) reports use unless an element names one.
    void chooseReportFont();
    void rebuildPanel(const ReportMenu &built);

    MainWindowContext &m_context;
    ParameterForms &m_parameters;
    LocalCollection &m_local;
    QWidget *m_panel;
    QVBoxLayout *m_panelLayout;
    ReportParameters m_reportParameters;
};
