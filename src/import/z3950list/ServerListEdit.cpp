/*
 * Reads, checks and rewrites the servers of the Z39.50 list file kept on this workstation.
 * readList decodes the file into an IniDocument and remembers its character set, and the public
 * functions touch only the keys listed in kKeys. write then encodes the document back in that
 * character set and replaces the file through ServerListUpdate::replaceFile. add and change pass
 * the fields through problem() first, so fields it rejects never reach the file, and every
 * function reports through an Outcome carrying the section id.
 */
#include "import/z3950list/ServerListEdit.h"

#include "import/z3950/TermEncoding.h"
#include "import/z3950list/ServerListUpdate.h"
#include "import/z3950list/Z3950ServerList.h"
#include "session/IniDocument.h"
#include "session/IniText.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

// The dialog's keys and where each is kept in the fields.
using Member = QString Z3950ServerFields::*;
// The loops over the fields walk this table, so a key listed here is read by fieldsOf, trimmed,
// compared by change and written by add without further changes.
const std::array<std::pair<const char *, Member>, 10> kKeys{{
    {"nazwa", &Z3950ServerFields::name},
    {"ip", &Z3950ServerFields::host},
    {"port", &Z3950ServerFields::port},
    {"baza", &Z3950ServerFields::database},
    {"grupa", &Z3950ServerFields::group},
    {"user", &Z3950ServerFields::user},
    {"password", &Z3950ServerFields::password},
    {"syntax", &Z3950ServerFields::syntax},
    {"kodowanie", &Z3950ServerFields::charset},
    {"timeout", &Z3950ServerFields::timeout},
}};

// The parsed list and the character set it was read in, so that write() encodes it back the same
// way; a missing file starts as an empty document in UTF-8.
struct ListFile {
    IniDocument ini;
    IniEncoding encoding = IniEncoding::Utf8;
};

// A missing file gives an empty list rather than nothing, so add can create the file; only an
// unreadable file stops the caller, with its error text.
std::optional<ListFile> readList(const QString &path, QString *error)
{
    const IniFileContents contents = IniText::readFile(path);
    ListFile file;
    switch (contents.status) {
    case IniFileContents::Status::Read:
        file.ini = IniDocument::fromText(contents.decoded.text);
        file.encoding = contents.decoded.encoding;
        return file;
    case IniFileContents::Status::Missing:
        return file;
    case IniFileContents::Status::Unreadable:
        if (error)
            *error = contents.errorText;
        return std::nullopt;
    }
    // Reached only for a status value none of the cases names.
    return std::nullopt;
}

// ok is set only when replaceFile reports no failure; the id is filled either way, so the caller
// knows which section was meant.
ServerListEdit::Outcome write(const QString &path, const ListFile &file, const QString &id)
{
    ServerListEdit::Outcome outcome;
    outcome.id = id;
    const IniEncodedText encoded = IniText::encode(file.ini.toText(), file.encoding);
    if (const std::optional<QString> failure = ServerListUpdate::replaceFile(path, encoded.bytes)) {
        outcome.error = *failure;
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

// Trimming runs first, so a line break at either end is dropped instead of turning into a space.
// Example: " Bib\r\nNarodowa\n" trims to "Bib\r\nNarodowa" and ends as "Bib  Narodowa".
Z3950ServerFields trimmed(const Z3950ServerFields &fields)
{
    Z3950ServerFields result = fields;
    for (const auto &[key, member] : kKeys)
        result.*member = (result.*member).trimmed();
    // A value is one line.
    for (const auto &[key, member] : kKeys)
        (result.*member).replace(u'\r', u' ').replace(u'\n', u' ');
    return result;
}

QString notListed(const QString &id)
{
    return QStringLiteral("Na liście nie ma serwera „%1”").arg(id);
}

// A text that toInt cannot read as an int fails whatever the range; both bounds are inclusive.
bool isNumberIn(const QString &text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= lowest && value <= highest;
}

} // namespace

namespace ServerListEdit {

// The section must also be a server section by Z3950ServerList's rule, so any other section is
// reported as not listed; a key absent from the section becomes empty.
std::optional<Z3950ServerFields> fieldsOf(const QString &path, const QString &id, QString *error)
{
    const std::optional<ListFile> file = readList(path, error);
    if (!file)
        return std::nullopt;
    if (!file->ini.hasSection(id) || !Z3950ServerList::isServerSection(id)) {
        if (error)
            *error = notListed(id);
        return std::nullopt;
    }
    Z3950ServerFields fields;
    for (const auto &[key, member] : kKeys)
        fields.*member = file->ini.value(id, QString::fromLatin1(key)).value_or(QString()).trimmed();
    return fields;
}

// The checks run on the trimmed copy and the first failing one wins; an empty optional field
// always passes.
QString problem(const Z3950ServerFields &given)
{
    const Z3950ServerFields fields = trimmed(given);
    if (fields.name.isEmpty())
        return QStringLiteral("Podaj nazwę serwera");
    if (fields.host.isEmpty())
        return QStringLiteral("Podaj adres serwera (nazwę komputera, numer IP albo adres SRU http://…)");
    // Inner line breaks became spaces in trimmed(), so they are refused here too.
    if (fields.host.contains(u' '))
        return QStringLiteral("Adres serwera nie może zawierać odstępów");
    if (!fields.port.isEmpty() && !isNumberIn(fields.port, 1, 65535))
        return QStringLiteral("Port musi być liczbą od 1 do 65535");
    // Dotted numbers: a first arc of 0, 1 or 2, then one to thirty arcs of at most nine digits
    // without a leading zero; "1.02" and "3.1" fail.
    static const QRegularExpression objectIdentifier(QStringLiteral("^[0-2](\\.(0|[1-9][0-9]{0,8})){1,30}$"));
    if (!fields.syntax.isEmpty() && !objectIdentifier.match(fields.syntax).hasMatch())
        return QStringLiteral("Składnia rekordów musi być identyfikatorem obiektu, np. 1.2.840.10003.5.10");
    if (!fields.charset.isEmpty() && TermEncoding::canonical(fields.charset).isEmpty())
        return QStringLiteral("Nieznane kodowanie „%1”").arg(fields.charset);
    if (!fields.timeout.isEmpty() && !isNumberIn(fields.timeout, 1, 3600))
        return QStringLiteral("Czas oczekiwania musi być liczbą sekund od 1 do 3600");
    return {};
}

// NFKD splits an accented letter into its base letter and a combining mark, and the mark is
// skipped; Ł has no such split and is mapped by hand. Any other character becomes a single
// underscore, never at the start. Example: "Biblioteka Łódź" gives "BIBLIOTEKA_LODZ".
QString newSectionName(const QString &name, const QStringList &taken)
{
    QString stem;
    for (const QChar c : name.normalized(QString::NormalizationForm_KD).toUpper()) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            stem += c;
        else if (c == u'Ł')
            stem += u'L';
        else if (!c.isMark() && !stem.isEmpty() && !stem.endsWith(u'_'))
            stem += u'_';
    }
    while (stem.endsWith(u'_'))
        stem.chop(1);
    // An empty stem leaves plain "LOKALNY"; otherwise at most 24 characters of it follow
    // "LOKALNY_".
    stem = QStringLiteral("LOKALNY") + (stem.isEmpty() ? QString() : u'_' + stem.left(24));
    QStringList folded;
    for (const QString &section : taken)
        folded << IniDocument::folded(section);
    QString id = stem;
    // Names are compared through IniDocument::folded, and suffixes start at 2: "LOKALNY_X", then
    // "LOKALNY_X_2", "LOKALNY_X_3".
    for (int n = 2; folded.contains(IniDocument::folded(id)); ++n)
        id = stem + u'_' + QString::number(n);
    return id;
}

namespace {

// The list to write the fields into: none (the reason in the outcome) when the fields are wrong
// or the list cannot be read.
std::optional<ListFile> listFor(const QString &path, const Z3950ServerFields &fields, Outcome &outcome)
{
    // The fields are checked before the file is read, so a wrong field is reported even when the
    // file could not be read.
    if (const QString wrong = problem(fields); !wrong.isEmpty()) {
        outcome.error = wrong;
        return std::nullopt;
    }
    return readList(path, &outcome.error);
}

} // namespace

// Only non-empty fields become keys. The id is chosen against the sections already in the file, so
// the new section never overwrites one of them.
Outcome add(const QString &path, const Z3950ServerFields &given)
{
    Outcome outcome;
    std::optional<ListFile> file = listFor(path, given, outcome);
    if (!file)
        return outcome;
    const Z3950ServerFields fields = trimmed(given);
    const QString id = newSectionName(fields.name, file->ini.sectionNames());
    for (const auto &[key, member] : kKeys)
        if (!(fields.*member).isEmpty())
            file->ini.setValue(id, QString::fromLatin1(key), fields.*member);
    return write(path, *file, id);
}

Outcome change(const QString &path, const QString &id, const Z3950ServerFields &given)
{
    Outcome outcome;
    outcome.id = id;
    std::optional<ListFile> file = listFor(path, given, outcome);
    if (!file)
        return outcome;
    if (!file->ini.hasSection(id) || !Z3950ServerList::isServerSection(id)) {
        outcome.error = notListed(id);
        return outcome;
    }
    const Z3950ServerFields fields = trimmed(given);
    bool changed = false;
    // An unchanged key is left as it stands in the file, an emptied one is removed, and any other
    // is set.
    for (const auto &[key, member] : kKeys) {
        const QString name = QString::fromLatin1(key);
        const QString now = file->ini.value(id, name).value_or(QString()).trimmed();
        if (now == fields.*member)
            continue;
        changed = true;
        if ((fields.*member).isEmpty())
            file->ini.removeKey(id, name);
        else
            file->ini.setValue(id, name, fields.*member);
    }
    // With nothing changed, the outcome is ok and nothing is written, so the service's mark stays.
    if (!changed) {
        outcome.ok = true;
        return outcome;
    }
    // Changed here, the server is this workstation's from now on.
    file->ini.removeKey(id, QLatin1String(ServerListUpdate::kFromServiceKey));
    return write(path, *file, id);
}

Outcome remove(const QString &path, const QString &id)
{
    Outcome outcome;
    outcome.id = id;
    std::optional<ListFile> file = readList(path, &outcome.error);
    if (!file)
        return outcome;
    // The server check comes first, so a non-server section is never removed; a section that does
    // not exist gives the same message.
    if (!Z3950ServerList::isServerSection(id) || !file->ini.removeSection(id)) {
        outcome.error = notListed(id);
        return outcome;
    }
    return write(path, *file, id);
}

} // namespace ServerListEdit
