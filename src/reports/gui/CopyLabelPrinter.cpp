/*
 * Prints one copy's label through one object shared by the whole process. print() builds a one-row
 * table report from CopyLabel's description and collects its messages. It then hands the report to
 * the current route with the last chosen printer preselected. Afterwards it keeps the printer that
 * was chosen and shows the collected messages.
 */
#include "reports/gui/CopyLabelPrinter.h"

#include "reports/gui/ReportPrinters.h"
#include "reports/kinds/CopyLabel.h"
#include "reports/table/ReportDescription.h"
#include "reports/table/tbl_report.h"
#include "session/messages/Messages.h"

CopyLabelPrinter::CopyLabelPrinter() : m_route(dialogRoute()) {}

CopyLabelPrinter &CopyLabelPrinter::shared()
{
    static CopyLabelPrinter printer;
    return printer;
}

CopyLabelPrinter::Route CopyLabelPrinter::dialogRoute()
{
    return [](tbl_report &label, QWidget *parent, const QString &preselected, QString *chosen) {
        return ReportPrinters::instance().printWithDialog(label, parent, preselected, QString(), chosen);
    };
}

void CopyLabelPrinter::setRoute(Route route)
{
    // An empty route brings back the dialog route, so m_route is never empty when print() calls
    // it.
    m_route = route ? std::move(route) : dialogRoute();
}

bool CopyLabelPrinter::print(const QString &identifier, const QString &data, QWidget *parent)
{
    tbl_report label(ReportDescription::parse(CopyLabel::description()), {CopyLabel::row(identifier, data)});
    label.title = CopyLabel::title();
    QStringList messages;
    label.onMessage = [&messages](const QString &text) { messages << text; };
    QString chosen;
    const bool printed = m_route(label, parent, m_printer, &chosen);
    // An empty choice keeps the earlier printer. This happens when the user cancelled, or when the
    // route reported no printer.
    if (!chosen.isEmpty())
        m_printer = chosen;
    // The messages are shown only after the route returns, so none of them opens while the print
    // dialog is up.
    for (const QString &text : messages)
        Messages::showError(text);
    return printed;
}
