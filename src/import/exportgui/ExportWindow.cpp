/*
 * Builds the export dialog from three pairs of radio buttons and a file field, seeds them from an
 * initial ExportChoices and reads them back into a fresh ExportChoices whenever one is needed. The
 * widgets are the only record of the choice: layoutChanged, chooseFile and tryAccept each call
 * choices() rather than keep state of their own. A layout switch enables or disables MARC-8, the
 * browse button asks the injected FileChooser for a path in the current layout, and "Eksportuj"
 * closes the dialog only when ExportChoices::problem finds nothing.
 */
#include "import/exportgui/ExportWindow.h"

#include "session/messages/Messages.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A frame of two choices, one of them always chosen.
QGroupBox *pair(const QString &caption, QRadioButton *first, QRadioButton *second, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch();
    // The group is a child of the frame, so it is deleted with it; it holds the two buttons
    // exclusive to each other only.
    auto *group = new QButtonGroup(box);
    group->addButton(first);
    group->addButton(second);
    return box;
}

} // namespace

ExportWindow::ExportWindow(const ExportChoices &initial, int localCount, bool remoteExists, FileChooser fileChooser,
                           QWidget *parent)
    : QDialog(parent), m_localCount(localCount), m_remoteExists(remoteExists), m_chooseFile(std::move(fileChooser)),
      m_local(new QRadioButton(QStringLiteral("Kolekcja lokalna"), this)),
      m_remote(new QRadioButton(QStringLiteral("Kolekcja zdalna"), this)), m_iso(new QRadioButton(QStringLiteral("ISO 2709"), this)),
      m_xml(new QRadioButton(QStringLiteral("MARC XML"), this)), m_utf8(new QRadioButton(QStringLiteral("UTF-8"), this)),
      m_marc8(new QRadioButton(QStringLiteral("MARC-8"), this)), m_file(new QLineEdit(this)),
      m_export(new QPushButton(QStringLiteral("Eksportuj"), this))
{
    setWindowTitle(QStringLiteral("Eksport rekordów"));
    auto *layout = new QVBoxLayout(this);
    // The caption given in the initializer list is replaced here by one carrying the count, e.g.
    // 12 records gives "Kolekcja lokalna (12)".
    m_local->setText(QStringLiteral("Kolekcja lokalna (") + QString::number(localCount) + u')');
    layout->addWidget(pair(QStringLiteral("Rekordy"), m_local, m_remote, this));
    layout->addWidget(pair(QStringLiteral("Format"), m_iso, m_xml, this));
    layout->addWidget(pair(QStringLiteral("Kodowanie znaków"), m_utf8, m_marc8, this));

    auto *fileBox = new QGroupBox(QStringLiteral("Plik"), this);
    auto *fileRow = new QHBoxLayout(fileBox);
    fileRow->addWidget(m_file, 1);
    auto *browse = new QPushButton(QStringLiteral("Wybierz..."), fileBox);
    fileRow->addWidget(browse);
    layout->addWidget(fileBox);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_export, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    m_export->setDefault(true);
    layout->addWidget(buttons);

    m_local->setEnabled(localCount > 0);
    m_remote->setEnabled(remoteExists);
    // Remote is picked only when it exists: initial Remote with no remote collection falls back to
    // local, and initial Local with localCount 0 and a remote collection switches to remote. A
    // disabled button may still end up checked; problem() then refuses the export.
    const bool remote = initial.source == ExportChoices::Source::RemoteCollection ? remoteExists : localCount <= 0 && remoteExists;
    (remote ? m_remote : m_local)->setChecked(true);
    (initial.layout == MarcFileWriter::Layout::MarcXml ? m_xml : m_iso)->setChecked(true);
    (initial.encoding == MarcEncoding::Marc8 ? m_marc8 : m_utf8)->setChecked(true);
    m_file->setText(initial.path);
    // Runs once before the signal is connected, so an initial MARC XML with MARC-8 starts as UTF-8
    // with MARC-8 disabled.
    layoutChanged();

    // Only the ISO button is watched; toggled fires on unchecking too, so moving to XML and back
    // both call layoutChanged.
    connect(m_iso, &QRadioButton::toggled, this, [this] { layoutChanged(); });
    connect(browse, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { tryAccept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ExportChoices ExportWindow::choices() const
{
    ExportChoices choices;
    choices.source = m_remote->isChecked() ? ExportChoices::Source::RemoteCollection : ExportChoices::Source::LocalCollection;
    choices.layout = m_xml->isChecked() ? MarcFileWriter::Layout::MarcXml : MarcFileWriter::Layout::Iso2709;
    choices.encoding = m_marc8->isChecked() ? MarcEncoding::Marc8 : MarcEncoding::Utf8;
    // The path goes out as typed; adding the extension is left to target().
    choices.path = m_file->text();
    return choices;
}

void ExportWindow::layoutChanged()
{
    // MARC XML knows only UTF-8.
    const bool choosable = choices().encodingChoosable();
    m_marc8->setEnabled(choosable);
    if (!choosable)
        m_utf8->setChecked(true);
}

void ExportWindow::chooseFile()
{
    if (!m_chooseFile)
        return;
    // The chooser gets the layout currently checked, so its filter follows the format choice.
    const QString chosen = m_chooseFile(choices().layout);
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

void ExportWindow::tryAccept()
{
    // Validated against the counts given at construction, not queried again.
    if (const QString problem = choices().problem(m_localCount, m_remoteExists); !problem.isEmpty()) {
        Messages::showError(problem);
        return;
    }
    accept();
}
