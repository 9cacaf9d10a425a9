#pragma once

// The file dialogs of the main window's areas: a file to open or to save, starting in the folder
// last used for files of its extension (the folders the edit window remembers), and a collection
// file read at once. A test answers them in the user's place.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class RememberedFolders;

class FileDialogs
{
public:
    // Who answers in a test: whether to save, the caption, the start folder and the filter.
    using Chooser = std::function<QString(bool save, const QString &caption, const QString &folder, const QString &filter)>;

    FileDialogs(QWidget *parent, RememberedFolders &folders);

    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    // The test's chooser, or none.
    const Chooser &chooser() const { return m_chooser; }

    // The file chosen, or empty.
    QString choose(bool save, const QString &caption, const QString &folder, const QString &filter);
    // A file to open, starting where files like `example` were last taken from; it is remembered.
    QString askFileToOpen(const QString &caption, const QString &filter, const QString &example);
    // A file to save with the extension, which it gets when its name has none; it is remembered.
    QString askFileToSave(const QString &caption, const QString &filter, const QString &extension);
    // "Odtwórz kolekcję": the number lines of a collection file (none when nothing was chosen or
    // the file cannot be read, which is said); `chosen` gets the file's path.
    std::optional<QStringList> askCollectionFile(QString *chosen = nullptr);

private:
    QWidget *m_parent;
    RememberedFolders &m_folders;
    Chooser m_chooser;
};
