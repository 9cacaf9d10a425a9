#pragma once

// "Rekord" → "Eksportuj": the local or the remote collection written out as a MARC 21 file (ISO
// 2709 or MARC XML, UTF-8 or MARC-8), chosen in "Eksport rekordów", written under the long-operation
// window, then a summary of what was written and what was not.
#include "app/katalog/MainWindowContext.h"
#include "import/export/ExportChoices.h"

#include <QObject>

class LocalCollection;

class ExportController : public QObject, public AreaController
{
public:
    ExportController(MainWindowContext &context, LocalCollection &local);

private:
    void exportRecords();

    MainWindowContext &m_context;
    LocalCollection &m_local;
    // The choices of the last export start the next one.
    ExportChoices m_last;
};
