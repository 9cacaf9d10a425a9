/*
 * Yields script lines one at a time from a stack of frames. The bottom frame is the text opened by
 * openFile or openLines, and each frame above it is an included file being read. next reads from
 * the top frame and pops a finished include, so reading resumes in its includer. An include line
 * is never returned; a frame for the named file is pushed in its place. Problems with an include
 * go to the sink as messages, and the include line is then dropped.
 */
#include "act/ActSource.h"

#include "net/VeskTextFile.h"

#include <QDir>
#include <QFileInfo>

namespace Act {

namespace {

// Deep enough for any real arrangement of shared pieces; a deeper chain is almost surely a cycle
// through differently written names.
constexpr std::size_t kDeepestInclude = 32;

// canonicalFilePath is empty for a path that does not exist, so the absolute path is used instead,
// which still gives frames a path to compare.
QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

} // namespace

Source::Source(Sink sink) : m_sink(std::move(sink)) {}

QStringList Source::readFileLines(const QString &fileName, bool *ok)
{
    // A file that cannot be opened yields an empty list with *ok false.
    VeskTextFile file(fileName, VeskTextFile::Mode::Read);
    *ok = file.isOpen();
    QStringList lines;
    while (*ok && !file.atEnd())
        lines.append(file.ReadLineDecoded());
    return lines;
}

bool Source::openFile(const QString &fileName)
{
    bool ok = false;
    QStringList lines = readFileLines(fileName, &ok);
    if (!ok)
        return false;
    openLines(lines, 0, fileName);
    return true;
}

// Without a file name the frame's path is empty. Confinement then refuses every include, and
// includes resolve against the current folder.
void Source::openLines(const QStringList &lines, qsizetype start, const QString &fileName)
{
    m_frames.clear();
    m_frames.push_back(Frame{fileName, fileName.isEmpty() ? QString() : canonical(fileName), lines, start});
    m_outerPosition = start;
}

qsizetype Source::position() const
{
    // Included files never move this, since only the outermost frame's index counts.
    return m_frames.empty() ? m_outerPosition : m_frames.front().next;
}

std::optional<SourceLine> Source::next()
{
    while (!m_frames.empty()) {
        Frame &frame = m_frames.back();
        if (frame.next >= frame.lines.size()) {
            // The outermost frame is kept at its end, so later calls keep answering none and
            // position stays right.
            if (m_frames.size() == 1) {
                m_outerPosition = frame.next;
                return std::nullopt;
            }
            m_frames.pop_back();
            continue;
        }
        // Numbers count from 1 within each frame's own file.
        const qsizetype index = frame.next++;
        const QString &text = frame.lines[index];
        const QString trimmed = text.trimmed();
        if (trimmed.contains(QLatin1String("[PLIK "))) {
            // For "[PLIK common.act]" the slice drops the five characters of "[PLIK" and the final
            // "]", then trims, giving "common.act".
            include(frame, trimmed.mid(5, trimmed.size() - 6).trimmed());
            continue;
        }
        return SourceLine{frame.file, int(index + 1), text};
    }
    return std::nullopt;
}

QString Source::confinementProblem(const Frame &from, const QString &name, const QString &path) const
{
    const QString refused = QStringLiteral(": niedozwolona nazwa pliku dołączanego \"") + name + u'"';
    // The outermost text must be a file for its folder to mean anything.
    const Frame &outermost = m_frames.front();
    // Lines opened without a name, or a path that is not a regular file, have no folder to confine
    // to.
    if (outermost.path.isEmpty() || !QFileInfo(outermost.path).isFile())
        return from.file + refused;
    const QString written = QDir::fromNativeSeparators(name);
    // The written name is judged before the file system is asked: "sub/../x.act" is refused even
    // though it would stay inside.
    if (QDir::isAbsolutePath(written) || written.startsWith(u'/') || written.contains(u':')
        || written.split(u'/').contains(QStringLiteral("..")))
        return from.file + refused;
    // Links are followed: what counts is where the file really is.
    const QString base = QFileInfo(QFileInfo(outermost.path).absolutePath()).canonicalFilePath();
    const QString resolved = canonical(path);
    // Adding "/" stops a sibling folder whose name merely begins with the base's name from
    // passing.
    if (base.isEmpty() || !resolved.startsWith(base + u'/'))
        return from.file + refused;
    return {};
}

void Source::include(const Frame &from, const QString &name)
{
    // The name resolves against the including file's folder, while confinement checks against the
    // outermost file's folder.
    const QString folder = from.path.isEmpty() ? QDir::currentPath() : QFileInfo(from.path).absolutePath();
    const QString path = QDir(folder).filePath(name);
    const QString quoted = u'"' + name + u'"';
    if (m_confined && !name.isEmpty()) {
        if (const QString problem = confinementProblem(from, name, path); !problem.isEmpty()) {
            m_sink(problem);
            return;
        }
    }
    if (name.isEmpty() || !QFileInfo(path).isFile()) {
        m_sink(from.file + QStringLiteral(": brak pliku ") + quoted);
        return;
    }
    const QString resolved = canonical(path);
    // Every open frame is compared, the outermost included, so a file that includes itself or one
    // of its includers is refused rather than read again.
    for (const Frame &open : m_frames) {
        if (open.path == resolved) {
            m_sink(from.file + QStringLiteral(": plik dołącza sam siebie ") + quoted);
            return;
        }
    }
    // The count includes the outermost frame, so at most 31 includes can be nested.
    if (m_frames.size() >= kDeepestInclude) {
        m_sink(from.file + QStringLiteral(": za głębokie zagnieżdżenie plików ") + quoted);
        return;
    }
    bool ok = false;
    QStringList lines = readFileLines(path, &ok);
    // A file that exists but cannot be opened gets the same missing-file message.
    if (!ok) {
        m_sink(from.file + QStringLiteral(": brak pliku ") + quoted);
        return;
    }
    // Messages name an included file as the include line wrote it.
    m_frames.push_back(Frame{name, resolved, std::move(lines), 0});
}

} // namespace Act
