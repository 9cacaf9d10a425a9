#pragma once

// Record picking in the main window: the record picker (made once for the whole run, section of
// its own in the configuration), which the edit window's "Otwórz", the form programs and the
// authority windows' queries use, also in another catalogue ("CV"); the authority windows of the
// search bar, the criteria window and the form programs; and the links windows ("Schemat
// powiązań" and the structure the picker opens beside itself) with the entries' actions that open
// them and "Modyfikuj powiązania". It is the pickers the form programs reach.
#include "app/katalog/CatalogueDesk.h"
#include "app/katalog/MainWindowContext.h"
#include "app/katalog/controllers/AreaServices.h"
#include "browse/pickergui/TSmallBrowser.h"
#include "records/services/FormServiceHosts.h"

#include <QObject>
#include <QPointer>

class TOknoKHW;
class TSchematPowiazan;
struct LinksServices;
struct vesk_KHW;

class RecordPickingController : public QObject,
                                public AreaController,
                                public RecordPicking,
                                public HeadingLookUp,
                                public FormServicePickers
{
public:
    RecordPickingController(MainWindowContext &context, RecordEditing &editing, LocalCollection &local, ClosedOrders &orders);

    // The links window, once it has been opened.
    TSchematPowiazan *linksWindow() const { return m_linksWindow; }

    TSmallBrowser &recordPicker() override;
    std::optional<QString> lookUpHeading(const QString &authorityFile, const QString &text, HeadingResult mode) override;
    void openRecordThroughPicker() override;
    void refreshLinks(const QString &record) override;
    std::optional<QString> headingForCursor(vesk_files &catalogue, const vesk_order &cursor, const QString &text) override;

    std::optional<QString> pickRecord(const QString &start, bool anyKind, const QString &indexFilter) override;
    std::optional<QString> pickReader(const QString &start) override;
    std::optional<QString> pickInTree(const QString &formatType, const QString &start) override;
    std::optional<QString> pickFromCollection(int collection, const QString &caption, const QString &allowedKinds) override;
    std::optional<QString> pickInOtherCatalogue(const QString &address, int port, const QString &indexName, const QString &startKey,
                                                const QString &catalogue) override;
    std::optional<QString> authorityFile(const vesk_KHW &file, HeadingResult mode, const QString &start) override;
    std::optional<QString> simpleAuthoritySearch(const QString &letter, const QString &start) override;
    std::optional<QString> closedOrders(const QString &text) override;
    void printLabel(const QString &identifier, const QString &data) override;

    void readSettings(const TMultiIniFile &configuration) override;
    void writeSettings(TMultiIniFile &configuration) override;
    void catalogueClosing() override { closeLinksWindow(); }
    void rebuild(bool afterLoginChange) override;
    void recordChanged(const QString &oldName, const QString &newNumber) override;

private:
    // The open catalogue when it is connected; else none.
    vesk_files *connectedCatalogue();
    void setUpPicker(TSmallBrowser &picker);
    // The records of a query in the record picker (a second one when the picker itself asked).
    void showQueryInPicker(vesk_files &catalogue, const QString &query);
    QWidget *openStructureForPicker(const TSmallBrowser::StructureRequest &request);
    // "CV": a record picked in another catalogue, in its export format; none when the catalogue
    // could not be reached, empty when nothing was picked.
    std::optional<QString> recordFromOtherCatalogue(const QString &address, int port, const QString &indexName,
                                                    const QString &startText);
    // The authority windows over a catalogue (the current one when none is given).
    std::optional<QString> showSimpleSearch(const QString &letter, const QString &text, vesk_files *catalogue = nullptr);
    std::optional<QString> showAuthorityFile(const vesk_KHW &file, HeadingResult mode, const QString &text,
                                             vesk_files *catalogue = nullptr);

    // The links windows: "Schemat powiązań" for a record and link kind, its services, and its end
    // with the catalogue it reads.
    LinksServices linksServices();
    void showLinks(const QString &record, const QString &linkKind);
    void modifyLinks();
    void closeLinksWindow();
    // A program of "Operacja" that runs over one record (the links window's `which`-th) run over
    // the record.
    void runProgramOverRecord(int which, const QString &number);

    MainWindowContext &m_context;
    RecordEditing &m_editing;
    LocalCollection &m_local;
    ClosedOrders &m_orders;
    TSmallBrowser *m_picker = nullptr;
    TSchematPowiazan *m_linksWindow = nullptr;
    // The authority-file window while it is shown (the picker's "Otwórz rekord" closes it).
    QPointer<TOknoKHW> m_authorityWindow;
};
