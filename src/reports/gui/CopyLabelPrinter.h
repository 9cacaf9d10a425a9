#pragma once

#include <QString>

#include <functional>

class QWidget;
class tbl_report;

// Prints the bar code label of a copy (the form program service "B") through the report engine:
// the label's row laid out by CopyLabel's description, printed on the printer the user chooses in
// the print dialog (a PDF queue as well as a label printer), the one chosen last preselected.
class CopyLabelPrinter
{
public:
    static CopyLabelPrinter &shared();

    // Prints the label; false when the user cancelled the print dialog or printing failed (the
    // message shown). Messages about the label (a code the symbology refuses) are shown too.
    bool print(const QString &identifier, const QString &data, QWidget *parent);

    // The printer chosen for the last label; the next dialog starts on it.
    QString printer() const { return m_printer; }
    void setPrinter(const QString &printer) { m_printer = printer; }

    // How a label reaches the printer: the print dialog over the report with `preselected`
    // chosen, giving the printer chosen in `chosen`. Tests put their own in.
    using Route = std::function<bool(tbl_report &label, QWidget *parent, const QString &preselected, QString *chosen)>;
    void setRoute(Route route);
    static Route dialogRoute();

private:
    CopyLabelPrinter();
    QString m_printer;
    Route m_route;
};
