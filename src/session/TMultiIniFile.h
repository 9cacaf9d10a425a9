#pragma once

#include "session/IniDocument.h"
#include "session/IniText.h"
#include "session/MacroExpander.h"
#include "session/TLongIniFile.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The program's configuration file: an INI file whose reads also look into the files it
// includes, with macros for paths. Every window reads and writes its own sections through it.
//
// Macros come from the main file's section "GLOBAL": first "INI", the folder of the main file,
// then every key of "GLOBAL" in file order, each value expanded with the macros before it (so
// "%INI%" and earlier macros may be used; a macro named before it is defined expands to the
// environment variable of that name).
//
// A main-file section named "PLIK " + text includes a file: the text is expanded; the part before
// its first "|" is the include's prefix and the rest the file (without "|" the whole text is the
// file and the prefix is empty). A relative file name is taken from the main file's folder. The
// included file's section X reads as section prefix + X. Included files do not include further
// files: their own "PLIK " sections are ordinary sections, so includes cannot form a cycle.
//
// A read of a key looks into the main file first and then into the included files in order; the
// first file that has the key answers. Writes go to the main file only, and updateFile saves it
// in the character set it was read in, with its order, comments and line endings.
class TMultiIniFile
{
public:
    // One "PLIK " section of the main file.
    struct Include {
        QString sectionName; // as in the main file
        QString prefix;
        QString fileName;    // expanded, made absolute
        std::shared_ptr<const TLongIniFile> file;
    };

    // Reads the main file and its includes at once. A missing main file is an empty
    // configuration (writing creates it); other failures are listed in problems().
    explicit TMultiIniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }
    // The main file's folder with a trailing "/", the value of the macro "INI".
    const QString &folder() const { return m_folder; }
    IniEncoding encoding() const { return m_encoding; }
    // What went wrong while reading: a main file that exists but cannot be read, included files
    // that cannot be read or are not named. Each is one sentence for the user.
    const QStringList &problems() const { return m_problems; }
    const std::vector<Include> &includes() const { return m_includes; }
    const MacroExpander &macros() const { return m_macros; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    double readFloat(const QString &section, const QString &key, double defaultValue) const;
    // The value of the first file that has the key, or nothing.
    std::optional<QString> lookUp(const QString &section, const QString &key) const;
    bool valueExists(const QString &section, const QString &key) const { return lookUp(section, key).has_value(); }

    // The main file's sections in order, each "PLIK " section replaced by the sections of its
    // file with the prefix in front. A name already listed is not listed again.
    QStringList readSections() const;
    // The main file's key lines of the section; when it has none, those of the first included
    // file that has any for the section.
    QList<TIniEntry> readSectionValues(const QString &section) const;

    QString expand(const QString &text) const { return m_macros.expand(text); }

    // Writes change the main file in memory; false when the section or key cannot be written
    // (IniDocument::isWritableSection, isWritableKey).
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool writeFloat(const QString &section, const QString &key, double value);
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);
    bool isModified() const { return m_modified; }

    // Saves the main file when something was written. Refuses to overwrite a main file that
    // could not be read, which would lose it. On failure lastError() says why.
    bool updateFile();
    const QString &lastError() const { return m_lastError; }

    static bool isIncludeSection(const QString &section);

private:
    void defineMacros();
    void openIncludes();
    // The include's name for the section, when the include applies to it.
    static std::optional<QString> sectionInInclude(const Include &include, const QString &section);

    QString m_fileName;
    QString m_folder;
    bool m_mainFileRead = true;
    IniEncoding m_encoding = IniEncoding::Utf8;
    IniDocument m_main;
    MacroExpander m_macros;
    std::vector<Include> m_includes;
    QStringList m_problems;
    bool m_modified = false;
    QString m_lastError;
};
