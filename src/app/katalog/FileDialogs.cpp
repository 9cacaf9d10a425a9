// The file dialogs the main window's areas share.
#include "app/katalog/FileDialogs.h"

#include "browse/collections/CollectionFiles.h"
#include "records/editing/RememberedFolders.h"
#include "session/messages/Messages.h"

#include <QFileDialog>
#include <QFileInfo>

// The parent is used for the dialogs, and the remembered folders are held by reference.
FileDialogs::FileDialogs(QWidget *parent, RememberedFolders &folders) : m_parent(parent), m_folders(folders)
{
}

QString FileDialogs::choose(bool save, const QString &caption, const QString &folder, const QString &filter)
{
    // When set, m_chooser answers instead of the Qt dialogs, with the same arguments.
    if (m_chooser)
        return m_chooser(save, caption, folder, filter);
    return save ? QFileDialog::getSaveFileName(m_parent, caption, folder, filter)
                : QFileDialog::getOpenFileName(m_parent, caption, folder, filter);
}

QString FileDialogs::askFileToOpen(const QString &caption, const QString &filter, const QString &example)
{
    const QString file = choose(false, caption, m_folders.folderFor(example), filter);
    // A cancelled dialog returns an empty name, and then no folder is remembered.
    if (!file.isEmpty())
        m_folders.remember(file);
    return file;
}

QString FileDialogs::askFileToSave(const QString &caption, const QString &filter, const QString &extension)
{
    // The dialog starts in the folder last used for files of the extension.
    QString file = choose(true, caption, m_folders.folderFor(QStringLiteral("plik.") + extension), filter);
    if (file.isEmpty())
        return {};
    // The extension is added only when the name has none: "kopia" with extension "csv" becomes
    // "kopia.csv", while "kopia.txt" stays as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += u'.' + extension;
    m_folders.remember(file);
    return file;
}

std::optional<QStringList> FileDialogs::askCollectionFile(QString *chosen)
{
    const QString file =
        askFileToOpen(QStringLiteral("Odtwórz kolekcję"), QStringLiteral("Pliki kolekcji (*.num)"), QStringLiteral("kolekcja.num"));
    if (file.isEmpty())
        return std::nullopt;
    std::optional<QStringList> lines = CollectionFiles::readNumberLines(file);
    // When the file cannot be read, an error is shown and the caller gets nothing.
    if (!lines) {
        Messages::showError(QStringLiteral("Błąd otwarcia pliku ") + file);
        return std::nullopt;
    }
    // The path is written only on success, and a null chosen pointer is allowed.
    if (chosen)
        *chosen = file;
    return lines;
}
