/*
 * Implements the global-modification program window: an editor above the Otwórz, Zapisz,
 * Rezygnacja and Wykonaj buttons. The program text is kept in a function-local static guarded by a
 * mutex. showFor loads it into the editor and writes the editor's text back after exec returns,
 * whatever the outcome. Opening and saving go through chooseFile, which defers to an injected
 * chooser when one is set, and through GlobalProgramFile. Wykonaj sends the text through
 * GlobalRequests::send inside a LongOperation, keeps the window open on any non-empty result and
 * otherwise runs the succeeded callback and accepts.
 */
#include "act/globalgui/TOknoGlobalne.h"

#include "act/global/GlobalProgramFile.h"
#include "records/editing/RememberedFolders.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"
#include "session/widgets/BusyCursor.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

namespace {

constexpr int kBarHeight = 25;
constexpr int kButtonWidth = 80;
// Passed to folderFor so that the folder remembered for program files is chosen; the file of that
// name is never opened here.
const QString kProgramFile = QStringLiteral("plik.apr");

QString &remembered()
{
    // Built on first use, so the initial program is the text until the first closing replaces it.
    static QString text = GlobalRequests::initialProgram();
    return text;
}

std::mutex &rememberedLock()
{
    // Every read and write of the remembered text takes this lock.
    static std::mutex lock;
    return lock;
}

} // namespace

TOknoGlobalne::TOknoGlobalne(Setup setup, QWidget *parent) : QDialog(parent), m_setup(std::move(setup))
{
    setWindowTitle(QStringLiteral("Program globalnej modyfikacji"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(393, 436);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("program"));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Lets eventFilter take Ctrl+A in the editor as select-all.
    m_editor->installEventFilter(this);
    column->addWidget(m_editor, 1);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto button = [bar, row](const QString &caption) {
        auto *made = new QPushButton(caption, bar);
        made->setFixedSize(kButtonWidth, kBarHeight);
        // Keeps a focused button from becoming the dialog's default button.
        made->setAutoDefault(false);
        row->addWidget(made);
        return made;
    };
    connect(button(QStringLiteral("Otwórz")), &QPushButton::clicked, this, &TOknoGlobalne::openProgram);
    connect(button(QStringLiteral("Zapisz")), &QPushButton::clicked, this, &TOknoGlobalne::saveProgram);
    // The stretch pushes Rezygnacja and Wykonaj to the right end of the bar.
    row->addStretch(1);
    connect(button(QStringLiteral("Rezygnacja")), &QPushButton::clicked, this, &QDialog::reject);
    connect(button(QStringLiteral("Wykonaj")), &QPushButton::clicked, this, &TOknoGlobalne::execute);
    column->addWidget(bar);
}

QString TOknoGlobalne::rememberedProgram()
{
    std::lock_guard guard(rememberedLock());
    return remembered();
}

void TOknoGlobalne::setRememberedProgram(const QString &text)
{
    std::lock_guard guard(rememberedLock());
    remembered() = text;
}

int TOknoGlobalne::showFor(Setup setup, QWidget *parent)
{
    TOknoGlobalne window(std::move(setup), parent);
    // Loaded before exec, so each opening starts with the text the last window closed with.
    window.m_editor->setPlainText(rememberedProgram());
    const int result = window.exec();
    // However the window closed, its text is what the next opening shows.
    setRememberedProgram(window.m_editor->toPlainText());
    return result;
}

QString TOknoGlobalne::chooseFile(bool save)
{
    const QString folder = m_setup.folders ? m_setup.folders->folderFor(kProgramFile) : QString();
    // The injected chooser gets the same start folder the file dialog would use.
    if (m_setup.chooseFile)
        return m_setup.chooseFile(save, folder);
    QFileDialog dialog(this);
    dialog.setDirectory(folder);
    dialog.setDefaultSuffix(QStringLiteral("apr"));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Pliki programów (*.apr)"));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Pliki programów [*.apr] (*.apr)"));
    }
    // Cancelling or choosing nothing gives an empty name, which the callers treat as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void TOknoGlobalne::openProgram()
{
    const QString file = chooseFile(false);
    if (file.isEmpty())
        return;
    if (m_setup.folders)
        m_setup.folders->remember(file);
    m_editor->clear();
    const GlobalProgramFile::Read read = GlobalProgramFile::read(file);
    // Lines are joined with LF for the editor. A failed read gives no lines, so the editor ends up
    // empty before the error is shown.
    m_editor->setPlainText(read.lines.join(u'\n'));
    if (!read.ok)
        Messages::showError(GlobalProgramFile::readError(file));
}

void TOknoGlobalne::saveProgram()
{
    const QString file = chooseFile(true);
    if (file.isEmpty())
        return;
    if (m_setup.folders)
        m_setup.folders->remember(file);
    // editorLines drops a final line break, so "begin\nend\n" is saved as two lines, each ended by
    // CR LF.
    if (!GlobalProgramFile::write(file, GlobalRequests::editorLines(m_editor->toPlainText())))
        Messages::showError(GlobalProgramFile::writeError(file));
}

void TOknoGlobalne::execute()
{
    if (!m_setup.client)
        return;
    GlobalRequests::Run run;
    run.scope = m_setup.scope;
    run.collection = m_setup.collection;
    run.records = m_setup.records;
    // The text is reduced to lines each ended by CR: "begin\nend" becomes "begin\rend\r".
    run.program = GlobalRequests::programTextOf(m_editor->toPlainText());
    TVeskClient *client = m_setup.client;
    QString result;
    QString report; // what the server says it did ("Zmienione rekordy: N z M")
    // The request runs as a LongOperation that fills result and report; they are read only once
    // runAndWait says the job ran.
    const bool ran = LongOperation::instance().runAndWait(QStringLiteral("Wykonywanie programu"), false, [&result, &report, client, &run] {
        result = GlobalRequests::send(*client, run, &report);
    });
    if (!ran)
        return; // the job's error has been shown
    // Set only after a job that ran, so a failed job leaves the previous result in place.
    m_result = result;
    if (!m_result.isEmpty()) {
        // The window stays, with the program, to be put right and run again.
        Messages::showError(m_result);
        return;
    }
    {
        // The busy cursor lasts only while succeeded runs and is gone before accept().
        BusyCursor busy;
        if (m_setup.succeeded)
            m_setup.succeeded();
    }
    // Accepted before the information box, so the window is already closed when the server's count
    // is shown.
    accept();
    // The run ends with the server's own count of the records it changed.
    if (!report.isEmpty())
        Messages::showInformation(report);
}

bool TOknoGlobalne::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Alt+A is left to the editor, so AltGr, which Windows reports as Ctrl+Alt, still
        // types its character.
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier) && !(key->modifiers() & Qt::AltModifier)) {
            m_editor->selectAll();
            // Returning true consumes the key, so the editor does not handle it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
