#include "browse/gui/PictureCache.h"

#include "session/messages/Messages.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

PictureCache &PictureCache::instance()
{
    static PictureCache cache;
    return cache;
}

void PictureCache::setFolder(const QString &folder)
{
    // Pictures stay cached under their full names, which include the folder.
    m_folder = folder;
}

PictureCache::Fetcher PictureCache::setFetcher(Fetcher fetcher)
{
    std::swap(m_fetcher, fetcher);
    return fetcher;
}

bool PictureCache::isPlainFileName(const QString &fileName)
{
    return !fileName.isEmpty() && !fileName.contains(u'/') && !fileName.contains(u'\\') && !fileName.contains(u':')
        && !fileName.contains(QStringLiteral("..")) && !fileName.contains(QChar(0));
}

QString PictureCache::fullName(const QString &fileName) const
{
    if (m_folder.isEmpty())
        return fileName;
    return m_folder.endsWith(u'/') || m_folder.endsWith(u'\\') ? m_folder + fileName : m_folder + u'/' + fileName;
}

void PictureCache::setCacheFolder(const QString &folder)
{
    m_cacheFolder = folder;
}

QString PictureCache::cacheFolder()
{
    if (!m_cacheFolder.isEmpty())
        return m_cacheFolder;
    // One folder a run, removed at the end; nobody else may put a file where a picture is read.
    static QTemporaryDir own(QDir(QDir::tempPath()).filePath(QStringLiteral("katalog-obrazki-XXXXXX")));
    if (!own.isValid())
        return {};
    QFile::setPermissions(own.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return own.path();
}

bool PictureCache::isPictureName(const QString &fileName)
{
    return kPictureTypes.contains(QFileInfo(fileName).suffix().toLower());
}

namespace {

QImage readPicture(const QString &path, const QString &fileName)
{
    QImageReader reader(path, fileName.endsWith(QStringLiteral("PNG"), Qt::CaseInsensitive) ? QByteArray("png") : QByteArray());
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

QImage PictureCache::fetched(const QString &fileName, const QString &cached)
{
    if (!m_fetcher || !isPictureName(fileName))
        return {};
    const QString partial = cached + QStringLiteral(".pobierany");
    QFile::remove(partial);
    QImage picture;
    if (m_fetcher(fileName, partial))
        picture = readPicture(partial, fileName);
    // Only a picture stays, under its name; anything else the server sent is gone at once.
    if (picture.isNull() || !QFile::rename(partial, cached))
        picture = {};
    QFile::remove(partial);
    return picture;
}

QImage PictureCache::file(const QString &fileName, bool fetchWhenMissing)
{
    const QString full = fullName(fileName);
    if (const auto found = m_pictures.constFind(full); found != m_pictures.constEnd())
        return found.value();

    QImage picture;
    bool fromServer = false;
    if (isPlainFileName(fileName)) {
        if (QFileInfo::exists(full) || !fetchWhenMissing) {
            picture = readPicture(full, fileName); // the program's own pictures
        } else if (const QString folder = cacheFolder(); !folder.isEmpty()) {
            fromServer = true;
            const QString cached = QDir(folder).filePath(fileName);
            picture = QFileInfo::exists(cached) ? readPicture(cached, fileName) : fetched(fileName, cached);
        }
    }
    // A picture of the server's (a cover) that cannot be had is simply not shown; a missing
    // picture of the program's own is a fault of the installation, and said.
    if (picture.isNull() && !fromServer)
        Messages::showError(QStringLiteral("Brak pliku ") + full);
    m_pictures.insert(full, picture);
    return picture;
}

QImage pictureFromData(const QByteArray &bytes)
{
    QImage picture;
    picture.loadFromData(bytes);
    return picture;
}
