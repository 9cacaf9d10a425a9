#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A key line of a section: the key and the value as read, blanks around both removed.
struct TIniEntry {
    QString key;
    QString value;

    bool operator==(const TIniEntry &) const = default;
};

// The lines of an INI file, with its sections and keys found in them.
//
// Each line is read trimmed. A line that begins with "[" and ends with "]" starts a section named
// by what lies between them. Inside a section, empty lines and lines beginning with "#" or ";"
// are comments, and a line with an "=" after at least one character gives a key (the text before
// the first "=") and its value (the text after it); other lines are ignored. Lines before the
// first section belong to none. Section names and keys are compared ignoring case, Polish letters
// included. A section named twice is one section whose lines are those of both, and the first
// occurrence of a key is the one that counts.
//
// Every line is kept as it was, comments and ignored lines too, so that a file changed through
// setValue is saved with its order, its comments and its line endings.
class IniDocument
{
public:
    IniDocument() = default;
    static IniDocument fromText(const QString &text);
    QString toText() const;

    // Each section once, in the order of their first headers, spelled as there.
    const QStringList &sectionNames() const { return m_sectionNames; }
    bool hasSection(const QString &section) const;
    std::optional<QString> value(const QString &section, const QString &key) const;
    // The key lines of the section in file order, duplicates included.
    QList<TIniEntry> entries(const QString &section) const;

    // Changes the first occurrence of the key, or adds the key at the end of the section's first
    // part, or adds the section at the end of the file. Line breaks in the value become blanks,
    // since a value is one line. Refuses (false) a section or key that would not read back as
    // written: see isWritableSection and isWritableKey.
    bool setValue(const QString &section, const QString &key, const QString &value);
    // Removes every line of the key in the section; false when there was none.
    bool removeKey(const QString &section, const QString &key);
    // Removes every part of the section, header and lines; false when there was none.
    bool removeSection(const QString &section);

    static bool isWritableSection(const QString &section);
    static bool isWritableKey(const QString &key);

    // Names as compared: case-folded.
    static QString folded(const QString &name) { return name.toCaseFolded(); }

private:
    struct Entry {
        QString key;
        QString value;
        int line = 0;
    };
    // One header and the lines up to the next header.
    struct Part {
        int headerLine = 0;
        int lastContentLine = 0; // the last non-empty line, the header when there is none
        std::vector<Entry> entries;
    };
    struct Section {
        std::vector<int> parts; // indexes into m_parts, in file order
        QHash<QString, std::pair<int, int>> firstEntry; // folded key -> (part, entry)
    };

    void reindex();
    const Section *findSection(const QString &section) const;

    QStringList m_lines;
    QString m_lineEnd = QStringLiteral("\n");
    bool m_endsWithLineEnd = true;

    std::vector<Part> m_parts;
    QHash<QString, Section> m_sections; // by folded name
    QStringList m_sectionNames;
};
