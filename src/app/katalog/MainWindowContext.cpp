// What the areas reach of the open catalogue's desk through the main window.
#include "app/katalog/MainWindowContext.h"

#include "app/katalog/CatalogueDesk.h"

QString MainWindowContext::currentRecord() const
{
    const CatalogueDesk *open = desk();
    return open ? open->currentRecord() : QString();
}

void MainWindowContext::showRecord(const QString &record)
{
    CatalogueDesk *open = desk();
    if (!open)
        return;
    open->setCurrentRecord(record);
    open->goToRecord();
}

void MainWindowContext::refreshIndexes()
{
    // The active tab reads its entries anew; the others make their browsers again when shown.
    if (CatalogueDesk *open = desk())
        open->refresh();
}
