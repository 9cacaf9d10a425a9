#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

// The pictures of the picture folder that cells, buttons and check marks show: each file is loaded
// once and kept until the program ends, shared by every cell. A picture missing from the folder may
// be brought by the fetcher the open catalogue installs (it downloads the file from the server).
//
// The server names the pictures it wants fetched, so they never go into the picture folder (which
// may be the program's own folder): they are kept in a cache folder of their own, only names of
// picture types (kPictureTypes) are fetched, and a file that does not decode as a picture is
// deleted at once.
class PictureCache
{
public:
    // Brings `fileName` from elsewhere into the file `target`; true when it did.
    using Fetcher = std::function<bool(const QString &fileName, const QString &target)>;
    static inline const QStringList kPictureTypes{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                                  QStringLiteral("bmp"), QStringLiteral("gif")};

    static PictureCache &instance();

    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // Where fetched pictures are kept. Without one set, a folder of this run that only the user
    // may enter, made when the first picture is fetched and removed when the program ends.
    void setCacheFolder(const QString &folder);
    QString cacheFolder();
    // Installs a fetcher and gives back the one it replaces (a dialog restores it when it closes).
    Fetcher setFetcher(Fetcher fetcher);

    // The picture of a file in the picture folder. With `fetchWhenMissing` a file that is not there
    // is first asked of the fetcher, and when the server has none it is quietly an empty picture.
    // Otherwise a file that cannot be loaded is reported once ("Brak pliku " and its full name)
    // and stays an empty picture.
    QImage file(const QString &fileName, bool fetchWhenMissing = false);

    // Whether a name the server sent may be used as a file of the picture folder: a plain name,
    // without folders and without "..", so that nothing outside the folder is read or written.
    static bool isPlainFileName(const QString &fileName);
    // Whether a name is of a picture type (its extension, any case, is one of kPictureTypes).
    static bool isPictureName(const QString &fileName);

    // Forgets every picture (tests).
    void clear() { m_pictures.clear(); }

private:
    QString fullName(const QString &fileName) const;
    // Fetches into the cache folder, keeping the file only when it decodes; the picture or none.
    QImage fetched(const QString &fileName, const QString &cached);

    QString m_folder;
    QString m_cacheFolder;
    Fetcher m_fetcher;
    QHash<QString, QImage> m_pictures;
};

// A picture sent in an entry's markup (inline or Base64 data): JPEG as a rule, whatever the bytes
// are as long as they read as a picture; an empty picture otherwise.
QImage pictureFromData(const QByteArray &bytes);
