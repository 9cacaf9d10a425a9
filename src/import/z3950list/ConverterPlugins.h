#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Record-format converter plug-ins of the Z39.50 import (the module interface is in
// include/katalog/converter_plugin.h).
//
// They are declared only in the workstation's own file of converters, never in the Z39.50 server
// list: "Aktualizacja" replaces the server list with whatever the update service sends, and a
// plug-in is code the program loads. The file is kConvertersFile, or the file named by key
// kConvertersKey of section "Z3950" of the program's settings; the caller resolves the macros of
// that name and passes the path.
struct ConverterDeclaration {
    QString section; // "KONWERTER..."
    QString module;  // key "dll", with the configuration's macros expanded
    QString from;    // key "z": the format letters it reads
    QString to;      // key "do": the format letters it writes

    // Any letter of `source` occurs in "z" and any letter of `target` in "do" (letters compared
    // exactly).
    bool converts(const QString &source, const QString &target) const;
};

class LoadedConverter;

class ConverterPlugins
{
public:
    static constexpr const char *kConvertersFile = "%INI%z3950-konwertery.ini";
    static constexpr const char *kConvertersKey = "konwertery";
    // Sections of the file whose names begin with this (letters compared ignoring case).
    static constexpr const char *kSectionPrefix = "KONWERTER";

    using Expander = std::function<QString(const QString &)>;

    // The declarations of a file; a missing file declares nothing. `expand` expands the macros
    // of "dll" (none when empty).
    static ConverterPlugins fromFile(const QString &path, const Expander &expand);
    static ConverterPlugins fromText(const QString &text, const QString &settingsFile, const Expander &expand);

    // The file the declarations came from: the plug-ins read their own settings there.
    const QString &settingsFile() const { return m_settingsFile; }
    const std::vector<ConverterDeclaration> &declarations() const { return m_declarations; }
    // Problems met reading the file (it could not be read, a section without "dll").
    const QStringList &warnings() const { return m_warnings; }

    // The first declaration that converts from one of `source`'s letters to one of `target`'s:
    // "Konwertuj" is offered when there is one from "U" to a letter of the catalogue's property
    // "rekordy".
    std::optional<ConverterDeclaration> find(const QString &source, const QString &target) const;

    // Loads and initialises the plug-in. On failure nothing is loaded (a module that was opened is
    // closed again) and the messages say why: "Brak modułu " + path when the module cannot be
    // loaded, and the plug-in's own messages, prefixed "Z3950: ".
    // `onMessage` receives every message of the plug-in while it stays loaded (may be empty).
    std::unique_ptr<LoadedConverter> load(const ConverterDeclaration &declaration, QStringList *messages,
                                          std::function<void(const QString &)> onMessage = {}) const;

private:
    QString m_settingsFile;
    std::vector<ConverterDeclaration> m_declarations;
    QStringList m_warnings;
};

// A loaded plug-in: unloads the module when destroyed. One thread at a time.
class LoadedConverter
{
public:
    // Converted records larger than this are refused.
    static constexpr qsizetype kMaximumRecord = 1024 * 1024;

    ~LoadedConverter();
    LoadedConverter(const LoadedConverter &) = delete;
    LoadedConverter &operator=(const LoadedConverter &) = delete;

    const ConverterDeclaration &declaration() const { return m_declaration; }

    // The converted record, or nothing when the plug-in failed or answered what cannot be a
    // record; lastError() then says why (the plug-in's own messages come first, prefixed
    // "Z3950: ").
    std::optional<QByteArray> convert(const QByteArray &record);
    const QString &lastError() const { return m_lastError; }

private:
    friend class ConverterPlugins;
    using Translate = long (*)(const char *, long, char *, long);

    LoadedConverter() = default;
    static void onError(void *context, const char *message);
    void note(const QString &message);

    ConverterDeclaration m_declaration;
    void *m_module = nullptr;
    Translate m_translate = nullptr;
    std::function<void(const QString &)> m_onMessage;
    QStringList m_pending; // the plug-in's messages during the current call
    QString m_lastError;
};
