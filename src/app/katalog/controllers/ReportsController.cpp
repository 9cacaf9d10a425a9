// The main window's reports ("Zestawienie" and the reports panel): see ReportsController.h.
#include "app/katalog/controllers/ReportsController.h"

#include "app/katalog/MainWindowActions.h"
#include "app/katalog/controllers/AreaServices.h"
#include "app/katalog/controllers/ParameterForms.h"
#include "app/katalog/rules/NamedRuns.h"
#include "browse/IndexActionRouter.h"
#include "browse/collections/LMcollection.h"
#include "browse/gui/PictureCache.h"
#include "reports/gui/CopyLabelPrinter.h"
#include "reports/kinds/ReportSaveFolder.h"
#include "reports/kindsgui/ReportKindWindows.h"
#include "session/TMultiIniFile.h"
#include "session/CatalogueSession.h"
#include "session/ProgramSettings.h"
#include "session/catalogue/RecordNumbers.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"
#include "session/widgets/BusyCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

ReportKinds::Scope kindsScope(std::optional<ReportScope> scope)
{
    if (!scope)
        return ReportKinds::Scope::Procedure;
    switch (*scope) {
    case ReportScope::RemoteCollection:
        return ReportKinds::Scope::RemoteCollection;
    case ReportScope::LocalCollection:
        return ReportKinds::Scope::LocalCollection;
    case ReportScope::HighlightedRecord:
        break;
    }
    return ReportKinds::Scope::MarkedRecord;
}

} // namespace

ReportsController::ReportsController(MainWindowContext &context, ParameterForms &parameters, LocalCollection &local)
    : m_context(context), m_parameters(parameters), m_local(local), m_panel(new QWidget(context.dialogParent())),
      m_panelLayout(new QVBoxLayout(m_panel))
{
    m_panelLayout->setContentsMargins(2, 2, 2, 2);
    m_panelLayout->setSpacing(2);
    m_panelLayout->addStretch();
    m_panel->hide();
    // The report font is chosen through the main window's action, not through any report's own
    // window.
    context.windowActions().onTriggered(MainWindowAction::ReportFont, this, [this] { chooseReportFont(); });
    // "BAR": each pair of the entry (label, value) printed as a copy's bar code label.
    context.router().plug(IndexAction::Kind::Barcodes, [this](const IndexAction &action, const EntryRecord &) {
        // The entry's pairs alternate label and value, and the loop stops while a full pair
        // remains. With five pairs, i takes 0 and 2, so two labels print and the unpaired fifth
        // item is ignored. The trimmed value goes first and the label second.
        for (qsizetype i = 0; i + 1 < action.pairs.size(); i += 2)
            if (!CopyLabelPrinter::shared().print(action.pairs[i + 1].trimmed(), action.pairs[i], m_context.dialogParent()))
                break; // cancelled (or failed, which was said): the rest are not asked for
    });
    // A "report" entry action runs the report whose name it gives and passes the entry's remaining
    // text as given parameter values.
    context.router().plug(IndexAction::Kind::Report,
                          [this](const IndexAction &action, const EntryRecord &) { runReportNamed(action.name, action.rest); });
}

namespace {

const QString kReportsSection = QStringLiteral("ZESTAWIENIA");
const QString kSaveFolderKey = QStringLiteral("folder");
// One key per report: this prefix and the report's id.
const QString kValuesKeyPrefix = QStringLiteral("wartości_");

} // namespace

// Remembered parameter values are read back per report id. The save folder is also read from the
// configuration, while the working folder is taken from the program settings.
void ReportsController::readSettings(const TMultiIniFile &configuration)
{
    QMap<QString, QString> values;
    // A key must be the prefix plus at least one character. "wartości_12" yields id "12", and a
    // bare "wartości_" is skipped.
    for (const TIniEntry &entry : configuration.readSectionValues(kReportsSection))
        if (entry.key.startsWith(kValuesKeyPrefix) && entry.key.size() > kValuesKeyPrefix.size())
            values.insert(entry.key.mid(kValuesKeyPrefix.size()), entry.value);
    // setAll replaces every remembered value with what this section holds.
    m_reportParameters.setAll(values);
    ReportSaveFolder::shared().setLastFolder(configuration.readString(kReportsSection, kSaveFolderKey));
    ReportSaveFolder::shared().setWorkingFolder(m_context.programSettings().workingFolder);
}

void ReportsController::writeSettings(TMultiIniFile &configuration)
{
    const QMap<QString, QString> &all = m_reportParameters.all();
    // Every remembered report's values are written, each pruned by the program settings first.
    // Keys already stored for ids no longer remembered are not touched here.
    for (auto each = all.begin(); each != all.end(); ++each)
        configuration.writeString(kReportsSection, kValuesKeyPrefix + each.key(), ProgramSettings::prunedReportValues(each.value()));
    // An empty last folder is not written, so the value stored earlier stays in the configuration.
    if (const QString last = ReportSaveFolder::shared().lastFolder(); !last.isEmpty())
        configuration.writeString(kReportsSection, kSaveFolderKey, last);
}

// The menu and the panel are rebuilt from the open catalogue's report list whatever the argument.
// With no catalogue, an empty ReportMenu leaves both the menu and the panel empty.
void ReportsController::rebuild(bool)
{
    QMenu *reports = m_context.windowActions().menu(MainWindowAction::ReportMenu);
    MainWindowActions::dropItems(*reports, reports->actions());
    vesk_files *catalogue = m_context.session().catalogue();
    const ReportMenu built =
        catalogue ? ReportMenu::build(catalogue->description().reports, m_context.programSettings().buttonPicturesFolder) : ReportMenu();
    // A report with a window of its own is a single item that runs with no scope. Any other report
    // gets a submenu with one item per scope it offers.
    auto addReport = [this](QMenu *into, const ReportMenu::Report &report) {
        const int index = report.report;
        if (report.hasWindow) {
            into->addAction(report.caption, this, [this, index] { runReport(index, std::nullopt); });
            return;
        }
        QMenu *scopes = into->addMenu(report.caption);
        for (const ReportScope scope : report.scopes)
            scopes->addAction(ReportScopeCaption(scope), this, [this, index, scope] { runReport(index, scope); });
    };
    // Entries that are not groups put their reports straight into the report menu, while a group
    // becomes a submenu holding its reports.
    for (const ReportMenu::Entry &entry : built.entries()) {
        if (!entry.isGroup) {
            for (const ReportMenu::Report &report : entry.reports)
                addReport(reports, report);
            continue;
        }
        QMenu *group = reports->addMenu(entry.caption);
        for (const ReportMenu::Report &report : entry.reports)
            addReport(group, report);
    }
    rebuildPanel(built);
}

void ReportsController::rebuildPanel(const ReportMenu &built)
{
    // takeAt(0) empties the layout, including the stretch, whose widget is null. Each button is
    // deleted and then its layout item, and the stretch is added back afterwards.
    while (QLayoutItem *item = m_panelLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_panelLayout->addStretch();
    int position = 0;
    vesk_files *catalogue = m_context.session().catalogue();
    // Buttons exist only when rebuild built the menu from an open catalogue, so the catalogue is
    // there when an icon has to be fetched.
    for (const ReportMenu::Button &button : built.buttons()) {
        auto *b = new QToolButton(m_panel);
        b->setFixedSize(26, 26);
        b->setToolTip(button.hint);
        // The button shows only its icon: a screen reader announces the report's name.
        b->setAccessibleName(button.hint);
        // A missing icon comes from the report server when the catalogue offers it.
        const QString fileName = QFileInfo(button.picturePath).fileName();
        // A fetch is asked for only when the icon file is missing and its name is a plain file
        // name.
        if (!QFileInfo::exists(button.picturePath) && PictureCache::isPlainFileName(fileName))
            catalogue->fetchIcon(button.picturePath);
        // The icon is looked up in the picture cache by file name. A null image leaves the button
        // without an icon.
        const QImage icon = PictureCache::instance().file(fileName);
        if (!icon.isNull())
            b->setIcon(QPixmap::fromImage(icon));
        const int index = button.report;
        if (button.runsDirectly) {
            connect(b, &QToolButton::clicked, this, [this, index] { runReport(index, std::nullopt); });
        } else {
            // A report without a window of its own pops up its scopes.
            auto *scopes = new QMenu(b);
            for (const ReportScope scope : button.scopes)
                scopes->addAction(ReportScopeCaption(scope), this, [this, index, scope] { runReport(index, scope); });
            // The scope menu pops up at the button's top-right corner.
            connect(b, &QToolButton::clicked, b, [b, scopes] { scopes->popup(b->mapToGlobal(QPoint(b->width(), 0))); });
        }
        // Inserting at the running position keeps the buttons in the menu's order, above the
        // trailing stretch.
        m_panelLayout->insertWidget(position++, b);
    }
    // The panel is shown only when at least one button was built.
    m_panel->setVisible(!built.buttons().isEmpty());
}

void ReportsController::runReport(int report, std::optional<ReportScope> scope)
{
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    // Nothing runs without a client on the open catalogue or with an index outside the catalogue's
    // report list.
    if (!client || report < 0 || report >= catalogue->description().reports.size())
        return;
    const vesk_report entry = catalogue->description().reports[report];
    const RecordNumbers &numbers = catalogue->numbers();

    // What it runs over, refused before anything is asked when there is nothing.
    QStringList localKeys;
    // An empty optional compares unequal here, so only the local-collection scope reads the store.
    if (scope == ReportScope::LocalCollection) {
        LMcollection *store = m_local.store();
        if (!store) {
            Messages::showError(QStringLiteral("Brak kolekcji lokalnej"));
            return;
        }
        // The store is walked from first() until next() returns 0, and each record number is
        // turned into its key.
        for (std::uint32_t n = store->first(); n != 0; n = store->next(n))
            localKeys << numbers.numberToKey(n);
    }
    const QString typed = m_context.currentRecord();
    // The record of "Idź do" only when it is one of the catalogue's record numbers: its key is
    // the whole list sent, so anything else ("|" above all) would name other records.
    const auto isRecordKey = [&numbers](const QString &key) {
        // A key passes only if it maps to a number above 0 and that number maps back to the same
        // key. "|", or a key written differently from the catalogue's form, fails this check.
        const qint64 number = numbers.keyToNumber(key);
        return number > 0 && numbers.numberToKey(number) == key;
    };
    // When no record is typed, the marked key stays empty and ReportKinds decides what that means
    // for the scope.
    const QString markedKey = typed.isEmpty() ? QString() : numbers.indexForm(typed);
    ReportKinds::Request request =
        ReportKinds::request(kindsScope(scope), catalogue->remoteCollectionMode(), localKeys, markedKey, isRecordKey, QString());
    if (!request.ok()) {
        Messages::showError(request.error);
        return;
    }

    const ReportKinds::Kind kind = ReportKinds::kindOf(entry.language);
    if (kind == ReportKinds::Kind::Unknown) {
        Messages::showError(ReportKinds::unknownKindMessage(entry.language));
        return;
    }

    // The parameters, starting from the values this report was run with last.
    std::optional<QString> parameters;
    // Parameters are asked for only when the report declares a form or window. An empty answer
    // means cancelled: nothing is remembered and nothing runs.
    if (!entry.parametersOrWindow.isEmpty()) {
        const QString id = QString::number(entry.id);
        const QString values = m_parameters.ask(entry.name, entry.parametersOrWindow, entry.action, entry.name,
                                                 QStringLiteral("Wykonaj"), m_reportParameters.initialValues(id));
        if (values.isEmpty())
            return;
        // Values are remembered before the report is produced, so they survive a failed run.
        m_reportParameters.remember(id, values);
        parameters = values;
    }

    // The lambda captures the request and parameters by reference. It is safe to do so only
    // because produceAndShowReport calls it before returning.
    produceAndShowReport(entry, kind, [&](TVeskClient &reporter, const QString &path) {
        switch (request.scope) {
        case ReportKinds::Scope::RemoteCollection:
            return reporter.ReportCollection(request.collection, entry.id, path, parameters);
        case ReportKinds::Scope::LocalCollection:
        case ReportKinds::Scope::MarkedRecord:
            return reporter.ReportList(entry.id, request.list, path, parameters);
        case ReportKinds::Scope::Procedure:
            break;
        }
        // A procedure report is sent its parameters, or an empty string when it has none.
        return reporter.ReportProcedure(entry.id, parameters.value_or(QString()), path);
    });
}

void ReportsController::produceAndShowReport(const vesk_report &entry, ReportKinds::Kind kind,
                                             const std::function<bool(TVeskClient &, const QString &)> &produce)
{
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue)
        return;
    ProgramSettings &settings = m_context.programSettings();
    // "PLIK" reports name their file in the options ("opt"): a pattern whose "*" becomes "raport".
    const ReportKinds::WorkingFile working = ReportKinds::workingFile(settings.workingFolder, kind, entry.options);
    // An error from the working file is shown before any connection to the report server is taken.
    if (!working.ok()) {
        Messages::showError(working.error);
        return;
    }
    // The old file stays until the new one has come whole (downloads replace it at the end): a
    // request that fails loses nothing.
    // The report server may be another server than the catalogue's: then a connection of its own,
    // closed again when the file has come.
    TVeskClient *reporter = catalogue->reportClient();
    // A missing or broken report client is still released, and the error text comes from the
    // client when there is one, else from the catalogue.
    if (!reporter || reporter->IsBroken()) {
        Messages::showError(reporter ? reporter->GetErrorText() : catalogue->errorText());
        catalogue->releaseReportClient(reporter);
        return;
    }
    bool written = false;
    // The busy cursor lives only inside this lambda, so it is gone before the client is released
    // and the window opens.
    const bool ran = [&] {
        BusyCursor busy;
        return LongOperation::instance().runAndWait(QStringLiteral("Tworzenie zestawienia"), false,
                                                    [&] { written = produce(*reporter, working.path); });
    }();
    catalogue->releaseReportClient(reporter);
    // The window opens only when the long operation finished and produce reported that the file
    // was written.
    if (!ran || !written)
        return;
    // The report window gets the font, the catalogue's footer as page note, the working folder and
    // the label settings.
    ReportKindWindows::Settings shown;
    shown.reportFont = settings.reportFont;
    shown.pageNote = catalogue->footer();
    shown.workingFolder = settings.workingFolder;
    shown.labelsFile = settings.labelsFile;
    shown.labelsProgram = settings.labelsProgram;
    shown.programSettings = &settings;
    ReportKindWindows::show({entry.name, entry.language, working.path}, shown, m_context.dialogParent());
}

// Unlike runReport, this always opens the parameter window, even when the report declares no form.
void ReportsController::runReportNamed(const QString &name, const QString &given)
{
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue || !catalogue->client())
        return;
    const vesk_report *found = NamedRuns::reportNamed(catalogue->description().reports, name);
    if (!found)
        return;
    const vesk_report entry = *found;
    const ReportKinds::Kind kind = ReportKinds::kindOf(entry.language);
    if (kind == ReportKinds::Kind::Unknown) {
        Messages::showError(ReportKinds::unknownKindMessage(entry.language));
        return;
    }
    // The values the entry gives, merged into those remembered for this report, start the window;
    // what the window's form does not bind (the entry's record list "#.1") is still sent.
    const QString id = QString::number(entry.id);
    // The given values, merged into those remembered for this report, start the window.
    const QString values = m_parameters.ask(entry.name, entry.parametersOrWindow, entry.action, entry.name,
                                            QStringLiteral("Wykonaj"), m_reportParameters.initialValues(id, given));
    // Cancelling the window (an empty answer) stops the run, and nothing is remembered.
    if (values.isEmpty())
        return;
    m_reportParameters.remember(id, values);
    // toSend combines the window's values with the given ones, so parts the form does not bind
    // still reach the server.
    const QString sent = ReportParameters::toSend(values, given);
    produceAndShowReport(entry, kind, [&](TVeskClient &reporter, const QString &path) {
        return reporter.ReportProcedure(entry.id, sent, path);
    });
}

// The setting is kept as "family,size". "Arial,10" sets family Arial at 10 points, while a missing
// or non-positive size leaves the default point size.
void ReportsController::chooseReportFont()
{
    ProgramSettings &settings = m_context.programSettings();
    bool chosen = false;
    QFont current;
    if (!settings.reportFont.isEmpty()) {
        current.setFamily(settings.reportFont.section(QLatin1Char(','), 0, 0));
        const int size = settings.reportFont.section(QLatin1Char(','), 1, 1).toInt();
        if (size > 0)
            current.setPointSize(size);
    }
    const QFont font = QFontDialog::getFont(&chosen, current, m_context.dialogParent(), QStringLiteral("Czcionka zestawień"));
    // A cancelled dialog leaves the stored font unchanged.
    if (chosen)
        settings.reportFont = font.family() + QLatin1Char(',') + QString::number(font.pointSize());
}
