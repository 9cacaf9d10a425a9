#pragma once

// The lines a script is compiled from: a file, or lines already read (the programs of a form
// program file), with included files ("[PLIK name]") read in place of their include lines.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace Act {

struct SourceLine
{
    QString file;   // the file the line comes from, as named
    int number = 0; // from 1 within that file
    QString text;
};

class Source
{
public:
    using Sink = std::function<void(const QString &)>;

    explicit Source(Sink sink);

    // Scripts the server sends (form programs, the programs of reports and criteria) may include
    // only files inside the folder of the file they were read from: a name that is absolute or
    // climbs out with "..", or leads out through a link, is refused with a message, and so is any
    // include of a text that was never a file. Scripts the user chose themselves are not confined.
    void setConfined(bool confined) { m_confined = confined; }

    // A script file, in the system's 8-bit code page with escapes. False when it cannot be read.
    bool openFile(const QString &fileName);
    // Lines already read, from `start`; `fileName` names them in messages and anchors includes.
    void openLines(const QStringList &lines, qsizetype start, const QString &fileName);

    // The next line, or none at the end of the outermost text.
    std::optional<SourceLine> next();
    // The index in the outermost lines of the next line to read.
    qsizetype position() const;

    static QStringList readFileLines(const QString &fileName, bool *ok);

private:
    struct Frame
    {
        QString file;
        QString path;
        QStringList lines;
        qsizetype next = 0;
    };
    void include(const Frame &from, const QString &name);

    // Why a confined script may not include the name; empty when it may.
    QString confinementProblem(const Frame &from, const QString &name, const QString &path) const;

    Sink m_sink;
    bool m_confined = false;
    std::vector<Frame> m_frames;
    qsizetype m_outerPosition = 0;
};

} // namespace Act
