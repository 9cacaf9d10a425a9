/*
 * Runs a MARC file import from a window: the widget gathers ImportOptions, turns them into
 * ImportSettings and hands an ImportRun to a TImportThread, which runs it on a worker thread.
 * WindowImportHost is the run's way back to the window: showRecord hops to the main thread and
 * waits until the edit window reports, while reader messages and progress are queued without
 * waiting. At most one thread exists at a time (m_thread); the window writes each file's resume
 * point during and after the run and reads it back into "Pomiń" when a source is chosen. Closing
 * is refused while a run is going.
 */
#include "import/gui/TOknoImportu.h"

#include "session/messages/Messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Runs work on the window's (main) thread and waits for it.
void onMainThread(QObject *window, const std::function<void()> &work)
{
    // The caller blocks until the work has run on the window's thread, so this is for the worker
    // only; called from the main thread the blocking queued call would deadlock.
    QMetaObject::invokeMethod(window, work, Qt::BlockingQueuedConnection);
}

RejectionChoice choiceOf(const QString &caption)
{
    // The keys must match the button captions in askAboutDuplicate and askAboutError exactly; a
    // caption missing here becomes Skip.
    static const QHash<QString, RejectionChoice> choices{
        {QStringLiteral("Pokaż"), RejectionChoice::Show},
        {QStringLiteral("Zastąp"), RejectionChoice::Replace},
        {QStringLiteral("Dodaj 949"), RejectionChoice::AddHoldings},
        {QStringLiteral("Zmień 001"), RejectionChoice::ChangeControlNumber},
        {QStringLiteral("Przerwij"), RejectionChoice::Stop},
        {QStringLiteral("Zawsze zastępuj"), RejectionChoice::AlwaysReplace},
        {QStringLiteral("Zawsze dodawaj"), RejectionChoice::AlwaysAddHoldings},
        {QStringLiteral("Zawsze zmieniaj"), RejectionChoice::AlwaysChangeControlNumber},
        {QStringLiteral("Pomiń"), RejectionChoice::Skip},
        {QStringLiteral("Zawsze pomijaj"), RejectionChoice::AlwaysSkip}};
    return choices.value(caption, RejectionChoice::Skip); // closing the grid skips the record
}

} // namespace

// The window's side of a run, called on the worker thread.
class WindowImportHost : public ImportHost
{
public:
    // The window is not owned; it owns the thread that owns this host.
    explicit WindowImportHost(TOknoImportu *window) : m_window(window) {}

    RejectionChoice askAboutDuplicate(const QString &text) override
    {
        return choiceOf(Messages::buttonGrid(text,
                                             {{QStringLiteral("Pokaż"), QStringLiteral("Zastąp"), QStringLiteral("Dodaj 949"), QStringLiteral("Zmień 001")},
                                              {QStringLiteral("Przerwij"), QStringLiteral("Zawsze zastępuj"), QStringLiteral("Zawsze dodawaj"),
                                               QStringLiteral("Zawsze zmieniaj")},
                                              {QStringLiteral("Pomiń"), QStringLiteral("Zawsze pomijaj")}},
                                             150));
    }

    // Errors offer a smaller set than duplicates: show, stop, skip once or skip always.
    RejectionChoice askAboutError(const QString &text) override
    {
        return choiceOf(Messages::buttonGrid(
            text, {{QStringLiteral("Pokaż")}, {QStringLiteral("Przerwij")}, {QStringLiteral("Pomiń"), QStringLiteral("Zawsze pomijaj")}}, 150));
    }

    bool showRecord(my_record &record, const QString &name, QString &savedNumber) override
    {
        // The worker waits until the cataloguer is done with the record in the edit window.
        QSemaphore finished;
        // Starts at zero so acquire below blocks until one release. The done callback captures
        // saved, savedNumber and finished by reference; they stay valid because the worker cannot
        // leave before acquire returns.
        bool saved = false;
        onMainThread(m_window, [&] {
            if (!m_window->m_services.showRecord) {
                // Without a showRecord service the record counts as not saved and the worker goes
                // on at once.
                finished.release();
                return;
            }
            // The worker waits and leaves the connection alone meanwhile: the main window, the
            // edit window's tool bar included, is the cataloguer's while the record is shown.
            if (m_window->m_services.importing)
                m_window->m_services.importing(false);
            // onMainThread returns once this call has been made; the worker's real wait is the
            // semaphore, released only when done runs later on the main thread.
            m_window->m_services.showRecord(record, name, [&](bool wasSaved, const QString &number) {
                saved = wasSaved;
                savedNumber = number;
                if (m_window->m_services.importing)
                    m_window->m_services.importing(true);
                finished.release();
            });
        });
        finished.acquire();
        return saved;
    }

    // The question's default answer is to go on.
    bool continueAfterShowing() override { return Messages::question(QStringLiteral("Czy kontynuować import?"), Messages::kYes) == Messages::kYes; }

    void showMessage(const QString &message) override { Messages::showError(message); }

    // The reading's messages go to the window's list; the run does not wait for them.
    void readerMessage(const QString &message) override
    {
        // The message is copied into the lambda, since the worker's string may be gone by the time
        // the main thread runs it.
        QMetaObject::invokeMethod(m_window, [window = m_window, message] { window->addMessage(message); }, Qt::QueuedConnection);
    }

    void progress(int percent, int records) override
    {
        // Queued, so showProgress runs later on the main thread and reads m_thread there.
        QMetaObject::invokeMethod(m_window, [window = m_window, percent, records] { window->showProgress(percent, records); },
                                  Qt::QueuedConnection);
    }

private:
    TOknoImportu *m_window;
};

// m_host is declared before m_run, so the host is already moved in when makeRun receives *m_host;
// swapping the declarations would hand makeRun a null host.
TImportThread::TImportThread(std::unique_ptr<ImportHost> host, const std::function<std::unique_ptr<ImportRun>(ImportHost &)> &makeRun,
                             QObject *parent)
    : QThread(parent), m_host(std::move(host)), m_run(makeRun(*m_host))
{
}

TImportThread::~TImportThread()
{
    // The members, run and host included, are destroyed only after this wait, never while run()
    // still uses them.
    wait();
}

void TImportThread::run()
{
    // Written on the worker; importEnded reads it after finished, when the worker is done with it.
    m_counts = m_run->run();
}

TOknoImportu::TOknoImportu(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Import z plików MARC21"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    m_file = fileRow(grid, row++, QStringLiteral("Plik źródłowy"), QStringLiteral("Plik źródłowy"),
                     QStringLiteral("Wszystkie pliki (*);;Pliki ISO 2709 (MRC) (*.mrc);;Pliki ISO 2709 (ISO) (*.iso)"), false);
    // Captures row by reference so each combo both uses and advances the shared row counter.
    const auto combo = [&](const QString &label, const QStringList &items) {
        grid->addWidget(new QLabel(label, this), row, 0);
        auto *box = new QComboBox(this);
        box->addItems(items);
        grid->addWidget(box, row++, 1, 1, 2);
        return box;
    };
    m_layout = combo(QStringLiteral("Format pliku"), ImportOptions::layoutChoices());
    m_charset = combo(QStringLiteral("Kodowanie znaków"), {});
    // The sets MARC 21 files are written in first; each item keeps its number in the settings.
    for (const ImportOptions::CharsetItem &item : ImportOptions::charsetItems()) {
        // The choice number is the item's data, so the charset is stored and restored by value
        // (findData, currentData), not by position.
        m_charset->addItem(item.caption, item.choice);
        m_charset->setItemData(m_charset->count() - 1, item.explanation, Qt::ToolTipRole);
    }
    // Stays empty until setServices fills it from the server's kinds.
    m_kind = combo(QStringLiteral("Rodzaj importowanych rekordów"), {});
    m_log = fileRow(grid, row++, QStringLiteral("Dziennik importu"), QStringLiteral("Dziennik importu"),
                    QStringLiteral("Plik dziennika (*.log);;Dowolny plik (*)"), true);
    m_rejects = fileRow(grid, row++, QStringLiteral("Plik rekordów odrzuconych"), QStringLiteral("Plik rekordów odrzuconych"),
                        QStringLiteral("Plik odrzuconych rekordów (*.bak);;Dowolny plik (*)"), true);
    grid->addWidget(new QLabel(QStringLiteral("Separator podpól w rekordach odrzuconych"), this), row, 0);
    m_separator = new QLineEdit(this);
    // One character; options() turns an empty field into "%".
    m_separator->setMaxLength(1);
    m_separator->setMaximumWidth(40);
    grid->addWidget(m_separator, row++, 1);
    m_conversion = fileRow(grid, row++, QStringLiteral("Skrypt konwersji danych źródłowych"), QStringLiteral("Skrypt konwersji"),
                           QStringLiteral("Pliki skryptów (*.apr);;Dowolny plik (*)"), false);
    m_replacement = fileRow(grid, row++, QStringLiteral("Konwersja zastępowanych rekordów"), QStringLiteral("Konwersja zastępowanych rekordów"),
                            QStringLiteral("Pliki skryptów (*.apr);;Dowolny plik (*)"), false);
    m_show = new QCheckBox(QStringLiteral("Przed importem pokaż każdy rekord"), this);
    grid->addWidget(m_show, row++, 1, 1, 2);
    m_dropHoldings = new QCheckBox(QStringLiteral("Pomiń pola zasobu 949"), this);
    grid->addWidget(m_dropHoldings, row++, 1, 1, 2);
    m_removeCodes = new QCheckBox(QStringLiteral("Usuwaj kody podpól w polach kontrolnych"), this);
    grid->addWidget(m_removeCodes, row++, 1, 1, 2);
    m_duplicates = combo(QStringLiteral("Wystąpienie duplikatu"), ImportOptions::duplicateChoices());
    m_errors = combo(QStringLiteral("Wystąpienie innego błędu"), ImportOptions::errorChoices());

    auto *skipRow = new QHBoxLayout;
    skipRow->addWidget(new QLabel(QStringLiteral("Pomiń"), this));
    m_skip = new QSpinBox(this);
    m_skip->setRange(0, 99999999);
    skipRow->addWidget(m_skip);
    skipRow->addWidget(new QLabel(QStringLiteral("rekordów"), this));
    skipRow->addStretch(1);
    m_start = new QPushButton(QStringLiteral("Import do bazy"), this);
    skipRow->addWidget(m_start);
    layout->addLayout(skipRow);

    m_progress = new QGroupBox(QStringLiteral("Postęp importu"), this);
    auto *progressRow = new QHBoxLayout(m_progress);
    m_gauge = new QProgressBar(m_progress);
    m_gauge->setRange(0, 100);
    progressRow->addWidget(m_gauge, 1);
    auto *abort = new QPushButton(QStringLiteral("Przerwij"), m_progress);
    progressRow->addWidget(abort);
    layout->addWidget(m_progress);
    // Shown only while a run is going, in place of the start button.
    m_progress->hide();

    auto *said = new QGroupBox(QStringLiteral("Komunikaty importu"), this);
    auto *saidLayout = new QVBoxLayout(said);
    m_summary = new QLabel(said);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    saidLayout->addWidget(m_summary);
    m_messages = new QListWidget(said);
    m_messages->setMinimumHeight(90);
    saidLayout->addWidget(m_messages, 1);
    layout->addWidget(said, 1);

    connect(m_file, &QLineEdit::editingFinished, this, &TOknoImportu::sourceChanged);
    connect(m_start, &QPushButton::clicked, this, &TOknoImportu::startImport);
    connect(abort, &QPushButton::clicked, this, &TOknoImportu::abortImport);
    // At this point the kind combo is still empty, so the stored kind is applied again in
    // setServices.
    setOptions(ImportOptions());
}

TOknoImportu::~TOknoImportu()
{
    if (m_thread) {
        // The run stops after the record under way and the window waits for it; the thread is a
        // child of this window, so it must end before it is destroyed.
        m_thread->importRun().requestAbort();
        m_thread->wait();
    }
}

QLineEdit *TOknoImportu::fileRow(QGridLayout *grid, int row, const QString &label, const QString &caption, const QString &filter, bool save)
{
    grid->addWidget(new QLabel(label, this), row, 0);
    auto *edit = new QLineEdit(this);
    edit->setMinimumWidth(320);
    grid->addWidget(edit, row, 1);
    auto *browse = new QPushButton(QStringLiteral("Przeglądaj"), this);
    grid->addWidget(browse, row, 2);
    connect(browse, &QPushButton::clicked, this, [this, edit, caption, filter, save] {
        // Compared at click time: when this lambda is made for the source row, m_file is still
        // null, and it is assigned only after fileRow returns.
        if (edit == m_file) {
            chooseSource();
            return;
        }
        QString chosen;
        // An injected chooser takes precedence over the Qt dialogs; save picks a save dialog over
        // an open one, and the field's text is the start.
        if (m_services.chooseFile)
            chosen = m_services.chooseFile(caption, filter, save, edit->text());
        else if (save)
            chosen = QFileDialog::getSaveFileName(this, caption, edit->text(), filter);
        else
            chosen = QFileDialog::getOpenFileName(this, caption, edit->text(), filter);
        // Cancelling leaves the field as it was.
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
    return edit;
}

void TOknoImportu::chooseSource()
{
    const QString filter = QStringLiteral("Wszystkie pliki (*);;Pliki ISO 2709 (MRC) (*.mrc);;Pliki ISO 2709 (ISO) (*.iso)");
    const QString chosen = m_services.chooseFile ? m_services.chooseFile(QStringLiteral("Plik źródłowy"), filter, false, m_file->text())
                                                 : QFileDialog::getOpenFileName(this, QStringLiteral("Plik źródłowy"), m_file->text(), filter);
    if (chosen.isEmpty())
        return;
    m_file->setText(chosen);
    // The log and the rejected records go beside the file, under its name.
    m_log->setText(ImportOptions::logFileFor(chosen));
    m_rejects->setText(ImportOptions::rejectsFileFor(chosen));
    // Cleared so that sourceChanged reads the resume point again even when the same path is chosen
    // twice.
    m_shownSource.clear();
    sourceChanged();
}

void TOknoImportu::sourceChanged()
{
    // During a run "Pomiń" is left alone; an unchanged path keeps whatever the user typed into it.
    if (m_thread || m_file->text() == m_shownSource)
        return;
    m_shownSource = m_file->text();
    // An empty resumePointsFile means the default file name.
    m_skip->setValue(ImportResumePoints(m_services.resumePointsFile.isEmpty() ? ImportResumePoints::defaultFileName()
                                                                               : m_services.resumePointsFile)
                         .resumeFor(m_shownSource));
}

void TOknoImportu::addMessage(const QString &message)
{
    m_messages->addItem(message);
    m_messages->scrollToBottom();
}

void TOknoImportu::setServices(Services services)
{
    m_services = std::move(services);
    // Services may bring another resume points file, so the shown source is forgotten and read
    // anew.
    m_shownSource.clear();
    sourceChanged();
    m_kind->clear();
    m_kind->addItems(ImportOptions::kindItems(m_services.formularze));
    // Matches on the stored kind's first letter; when several items match, the last one stays
    // selected.
    for (int i = 0; i < m_kind->count(); ++i)
        if (m_kind->itemText(i).startsWith(m_options.kind.left(1)))
            m_kind->setCurrentIndex(i);
}

void TOknoImportu::setOptions(const ImportOptions &options)
{
    m_options = options;
    m_file->setText(options.file);
    m_layout->setCurrentIndex(options.layout);
    // findData gives -1 for a number not in the list; max turns that into the first item.
    m_charset->setCurrentIndex(std::max(0, m_charset->findData(options.charset)));
    for (int i = 0; i < m_kind->count(); ++i)
        if (m_kind->itemText(i).startsWith(options.kind.left(1)))
            m_kind->setCurrentIndex(i);
    m_log->setText(options.logFile);
    m_rejects->setText(options.rejectsFile);
    m_separator->setText(options.separator);
    m_conversion->setText(options.conversionScript);
    m_replacement->setText(options.replacementScript);
    m_show->setChecked(options.showEachRecord);
    m_dropHoldings->setChecked(options.dropHoldings);
    m_removeCodes->setChecked(options.removeControlSubfields);
    m_duplicates->setCurrentIndex(options.duplicateAction);
    m_errors->setCurrentIndex(options.errorAction);
    sourceChanged();
}

ImportOptions TOknoImportu::options() const
{
    ImportOptions o;
    o.file = m_file->text();
    o.layout = m_layout->currentIndex();
    o.charset = m_charset->currentData().toInt();
    // Before setServices the combo is empty and the stored kind is kept instead.
    o.kind = m_kind->currentIndex() >= 0 ? m_kind->currentText().left(1) : m_options.kind;
    o.logFile = m_log->text();
    o.rejectsFile = m_rejects->text();
    o.separator = m_separator->text().isEmpty() ? QStringLiteral("%") : m_separator->text().left(1);
    o.conversionScript = m_conversion->text();
    o.replacementScript = m_replacement->text();
    o.showEachRecord = m_show->isChecked();
    o.dropHoldings = m_dropHoldings->isChecked();
    o.removeControlSubfields = m_removeCodes->isChecked();
    o.duplicateAction = m_duplicates->currentIndex();
    o.errorAction = m_errors->currentIndex();
    return o;
}

void TOknoImportu::startImport()
{
    // A second click during a run, or a start without a client, does nothing.
    if (m_thread || !m_services.client)
        return;
    m_options = options();
    const ImportSettings settings = m_options.settings(m_skip->value());
    auto host = std::make_unique<WindowImportHost>(this);
    TVeskClient *client = m_services.client;
    ActCatalogue *catalogue = m_services.catalogue;
    // makeRun is called inside the TImportThread constructor, so capturing client, catalogue and
    // settings by reference is only used while they are alive.
    auto *thread = new TImportThread(std::move(host), [&](ImportHost &h) { return std::make_unique<ImportRun>(*client, catalogue, settings, h); }, this);
    // The file and the scripts are checked before anything starts.
    if (!thread->importRun().prepare()) {
        // A failed check deletes the thread and host before any start; the window keeps its
        // previous messages, summary and buttons.
        delete thread;
        return;
    }
    m_thread = thread;
    m_importedFile = settings.file;
    // The timer starts here, so the first resume point is written a second after the start.
    m_sinceResumeWritten.start();
    m_messages->clear();
    m_summary->clear();
    m_start->hide();
    m_gauge->setValue(0);
    m_progress->show();
    if (m_services.importing)
        m_services.importing(true);
    // finished comes from the worker thread; the receiver lives on the main thread, so importEnded
    // runs there.
    connect(thread, &QThread::finished, this, &TOknoImportu::importEnded);
    thread->start();
}

void TOknoImportu::abortImport()
{
    // The worker goes on while the user is asked; it stops after the record under way.
    if (m_thread && Messages::question(QStringLiteral("Czy przerwać import?"), Messages::kNo) == Messages::kYes && m_thread)
        m_thread->importRun().requestAbort();
}

void TOknoImportu::showProgress(int percent, int records)
{
    m_gauge->setValue(percent);
    m_gauge->setFormat(QStringLiteral("%p% (%1)").arg(records));
    // Every record read is done with when its progress comes: where a later run may go on, kept
    // as the import goes, so that a crash does not lose it.
    if (m_thread && m_sinceResumeWritten.elapsed() >= 1000) {
        ImportResumePoints(m_services.resumePointsFile.isEmpty() ? ImportResumePoints::defaultFileName() : m_services.resumePointsFile)
            .remember(m_importedFile, records);
        m_sinceResumeWritten.restart();
    }
}

void TOknoImportu::importEnded()
{
    if (!m_thread)
        return;
    m_lastCounts = m_thread->counts();
    // deleteLater, because this slot is called from the thread's own finished signal; counts are
    // copied before.
    m_thread->deleteLater();
    m_thread = nullptr;
    // The number to resume from: a later run goes on after the records already read.
    m_skip->setValue(m_lastCounts.resumeFrom);
    // Written unconditionally, so the final point replaces any throttled one from showProgress.
    ImportResumePoints(m_services.resumePointsFile.isEmpty() ? ImportResumePoints::defaultFileName() : m_services.resumePointsFile)
        .remember(m_importedFile, m_lastCounts.resumeFrom);
    // Marks the file as shown, so a later editingFinished on the same path does not overwrite the
    // new "Pomiń".
    m_shownSource = m_importedFile;
    const QString logFile = m_options.logFile;
    QString summary = ImportRun::summary(m_lastCounts);
    summary += logFile.isEmpty() ? QStringLiteral("\nBez dziennika importu.") : QStringLiteral("\nDziennik importu: ") + logFile;
    // The rejects file is named only when some record was rejected or incomplete and a file was
    // set.
    if (m_lastCounts.rejected + m_lastCounts.incomplete > 0 && !m_options.rejectsFile.isEmpty())
        summary += QStringLiteral("\nPlik rekordów odrzuconych: ") + m_options.rejectsFile;
    m_summary->setText(summary);
    m_gauge->setValue(100);
    m_progress->hide();
    m_start->show();
    if (m_services.importing)
        m_services.importing(false);
    if (onFinished)
        onFinished(m_lastCounts);
}

void TOknoImportu::closeEvent(QCloseEvent *event)
{
    if (m_thread) {
        // A close during a run only asks to abort; the window stays, and must be closed again
        // after importEnded.
        abortImport();
        event->ignore();
        return;
    }
    // The options are read from the widgets once more so onClosed gets what the user last set.
    m_options = options();
    if (onClosed)
        onClosed(m_options);
    QWidget::closeEvent(event);
}
