#include "browse/gui/PictureCache.h"

#include "session/messages/Messages.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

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

QImage PictureCache::file(const QString &fileName, bool fetchWhenMissing)
{
    const QString full = fullName(fileName);
    if (const auto found = m_pictures.constFind(full); found != m_pictures.constEnd())
        return found.value();

    QImage picture;
    if (isPlainFileName(fileName)) {
        if (fetchWhenMissing && m_fetcher && !QFileInfo::exists(full))
            m_fetcher(fileName, full);
        QImageReader reader(full, fileName.endsWith(QStringLiteral("PNG"), Qt::CaseInsensitive) ? QByteArray("png")
                                                                                              : QByteArray());
        reader.setDecideFormatFromContent(true);
        picture = reader.read();
    }
    if (picture.isNull())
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
