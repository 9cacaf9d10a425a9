#pragma once

// The operations of the main window: "Operacja" with the catalogue's programs run over their
// scope (also with parameters, and reading the server's settings anew after the programs that
// change them), the administrators' global modifications and global deletion, and the barcode
// search ("Wyszukaj wg kodu kreskowego") with the programs it may run on the copy's record.
#include "app/katalog/BarcodeWindow.h"
#include "app/katalog/MainWindowContext.h"
#include "app/katalog/rules/ProgramMenu.h"
#include "act/global/GlobalRequests.h"

#include <QObject>
#include <QPointer>

class LocalCollection;
class ParameterForms;
class RecordEditing;
class RecordPicking;
class TVeskClient;
struct vesk_programm;

class OperationsController : public QObject, public AreaController
{
public:
    OperationsController(MainWindowContext &context, ParameterForms &parameters, RecordEditing &editing, RecordPicking &picking,
                         LocalCollection &local);

    // "Wyszukaj wg kodu kreskowego": the barcode window, once it has been opened.
    void showBarcodeWindow();
    BarcodeWindow *barcodeWindow() const { return m_barcodeWindow; }

    void rebuild(bool afterLoginChange) override;
    void stateInputs(MainWindowInputs &inputs) const override;
    void stateDecided(const MainWindowState &state) override;

private:
    // An entry's "OPERACJA": the catalogue program of that name run with the entry's values; true
    // when it ran.
    bool runProgramNamed(const QString &name, const QString &arguments);
    // A program of "Operacja" over the records of its scope.
    void runProgram(int program, ProgramScope scope);
    // A program's parameters asked in the parameter window, and the program run with them until
    // it accepts them; false when the user cancelled.
    bool runProgramWithParameters(const vesk_programm &program, const QString &recordList);
    // A barcode read in the barcode window, and the chosen entry of its list; true when the
    // copy's record was found (and the chosen program ran).
    bool barcodeEntered(const QString &barcode, int entry);
    // The login's connection when the user may run global operations (else none, and a user
    // without the right is told so).
    TVeskClient *administratorsClient();
    // "Program (administrator)": the program window over the scope.
    void modifyGlobally(GlobalScope scope);
    // "Usuń globalnie" → "Rekordy kolekcji lokalnej".
    void deleteLocalCollectionGlobally();

    MainWindowContext &m_context;
    ParameterForms &m_parameters;
    RecordEditing &m_editing;
    RecordPicking &m_picking;
    LocalCollection &m_local;
    QPointer<BarcodeWindow> m_barcodeWindow;
};
