/*
 * Keeps the import window's options in the configuration section and turns them into the settings
 * a run uses. Choices are stored as indices into fixed caption lists. read() checks each stored
 * number against its list's size and falls back to a default, and write() stores the fields as
 * they stand. settings() converts the indices back into the run's values: the layout enum, the
 * charset caption and a single separator character.
 */
#include "import/run/ImportOptions.h"

#include "session/TMultiIniFile.h"

#include <QFileInfo>

const QString ImportOptions::kSection = QStringLiteral("IMPORT");

QStringList ImportOptions::layoutChoices()
{
    // The index stored under "format" is a position in this list and is cast straight to
    // MarcReader::Layout in settings(), so the order here decides what each stored number means.
    return {QStringLiteral("ISO 2709"), QStringLiteral("Tekstowy"), QStringLiteral("MARC XML")};
}

QStringList ImportOptions::charsetChoices()
{
    // Positions are the stored numbers: appending keeps older configurations meaning the same,
    // while reordering or inserting would change them; index 8 is kFromLeader.
    return {QStringLiteral("Mazovia"), QStringLiteral("Latin II"), QStringLiteral("Windows"),
            QStringLiteral("BN (?)"),  QStringLiteral("ALA"),      QStringLiteral("UTF-8"),
            QStringLiteral("Bohemia"), QStringLiteral("MARC-8"),   QStringLiteral("z etykiety rekordu")};
}

std::vector<ImportOptions::CharsetItem> ImportOptions::charsetItems()
{
    const QStringList names = charsetChoices();
    // Shown in a different order from charsetChoices(), so each item carries its own index;
    // captions start from names[i], so the wording of the two lists stays the same.
    return {
        {names[8], 8, QStringLiteral("Każdy rekord w kodowaniu, które podaje jego etykieta: \"a\" na pozycji 9 to UTF-8, "
                                     "spacja to MARC-8. Właściwe dla plików MARC 21.")},
        {names[5], 5, QStringLiteral("Wszystkie rekordy w UTF-8, cokolwiek mówią ich etykiety.")},
        {names[7] + QStringLiteral(" (pełna tablica MARC 21)"), 7,
         QStringLiteral("Standardowe kodowanie MARC-8 (ANSEL) ze wszystkimi znakami, także cyrylicą, greką i pismami wschodnimi.")},
        {names[4] + QStringLiteral(" (tablica polska, nie MARC-8: zmienia Ø, Þ, Æ, Œ, ±, £)"), 4,
         QStringLiteral("Tablica ALA tego systemu: polskie litery jak w MARC-8, lecz znaki Ø, Þ, Æ, Œ, ±, £ i inne spoza "
                        "polskiego alfabetu czyta inaczej niż MARC-8. Pliki MARC-8 należy czytać jako MARC-8.")},
        {names[2], 2, QStringLiteral("Windows-1250")},
        {names[1], 1, QStringLiteral("Strona kodowa 852 (DOS)")},
        {names[0], 0, QStringLiteral("Mazovia (DOS)")},
        {names[3], 3, QStringLiteral("Kodowanie diakrytyków Biblioteki Narodowej")},
        {names[6], 6, QStringLiteral("\"Bohemia\" (DOS)")},
    };
}

QStringList ImportOptions::duplicateChoices()
{
    return {QStringLiteral("Zatrzymaj import"), QStringLiteral("Pomiń rekord"), QStringLiteral("Zastąp"),
            QStringLiteral("Dodaj pola zasobu"), QStringLiteral("Zmień numer kontrolny")};
}

QStringList ImportOptions::errorChoices()
{
    return {QStringLiteral("Zatrzymaj import"), QStringLiteral("Pomiń rekord")};
}

QStringList ImportOptions::kindItems(const QString &formularze)
{
    QStringList items;
    const QStringList parts = formularze.split(u'|');
    // Walks the list two parts at a time, ignoring an odd last part that has no name. From
    // "A|one|X|two|U|three" come "A: one" and "U: three"; X is not offered, and a letter longer
    // than one character never matches.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &letter = parts[i];
        if (letter.size() == 1 && QStringLiteral("ABCEGU").contains(letter))
            items << letter + QStringLiteral(": ") + parts[i + 1];
    }
    return items;
}

namespace {

// An index outside 0..count-1, negative ones included, becomes the default: a stored format of 7
// against three layouts gives 0.
int choiceIn(int value, qsizetype count, int otherwise = 0)
{
    return value >= 0 && value < count ? value : otherwise;
}

} // namespace

ImportOptions ImportOptions::read(const TMultiIniFile &c)
{
    ImportOptions o;
    o.file = c.readString(kSection, QStringLiteral("plik"));
    o.layout = choiceIn(c.readInteger(kSection, QStringLiteral("format"), 0), layoutChoices().size());
    // The charset falls back to kFromLeader, not 0, both when the key is missing and when its
    // number is out of range.
    o.charset = choiceIn(c.readInteger(kSection, QStringLiteral("język"), kFromLeader), charsetChoices().size(), kFromLeader);
    o.kind = c.readString(kSection, QStringLiteral("rekord"), QStringLiteral("U"));
    o.logFile = c.readString(kSection, QStringLiteral("journal"));
    o.rejectsFile = c.readString(kSection, QStringLiteral("dump"));
    // Only the first character is kept; a stored empty value is replaced by "%" below.
    o.separator = c.readString(kSection, QStringLiteral("expodpola"), QStringLiteral("%")).left(1);
    if (o.separator.isEmpty())
        o.separator = QStringLiteral("%");
    o.conversionScript = c.readString(kSection, QStringLiteral("konwersja"));
    o.replacementScript = c.readString(kSection, QStringLiteral("zastepowanie"));
    o.showEachRecord = c.readBool(kSection, QStringLiteral("pokazuj"), false);
    o.dropHoldings = c.readBool(kSection, QStringLiteral("bezzasobu"), false);
    o.removeControlSubfields = c.readBool(kSection, QStringLiteral("bezpodpol"), true);
    o.duplicateAction = choiceIn(c.readInteger(kSection, QStringLiteral("duplikaty"), 0), duplicateChoices().size());
    o.errorAction = choiceIn(c.readInteger(kSection, QStringLiteral("bledy"), 0), errorChoices().size());
    return o;
}

// Stores the fields unchecked; read() is what keeps out-of-range numbers from reaching a run.
void ImportOptions::write(TMultiIniFile &c) const
{
    c.writeString(kSection, QStringLiteral("plik"), file);
    c.writeInteger(kSection, QStringLiteral("format"), layout);
    c.writeInteger(kSection, QStringLiteral("język"), charset);
    c.writeString(kSection, QStringLiteral("rekord"), kind);
    c.writeString(kSection, QStringLiteral("journal"), logFile);
    c.writeString(kSection, QStringLiteral("dump"), rejectsFile);
    c.writeString(kSection, QStringLiteral("expodpola"), separator);
    c.writeString(kSection, QStringLiteral("konwersja"), conversionScript);
    c.writeString(kSection, QStringLiteral("zastepowanie"), replacementScript);
    c.writeBool(kSection, QStringLiteral("pokazuj"), showEachRecord);
    c.writeBool(kSection, QStringLiteral("bezzasobu"), dropHoldings);
    c.writeBool(kSection, QStringLiteral("bezpodpol"), removeControlSubfields);
    c.writeInteger(kSection, QStringLiteral("duplikaty"), duplicateAction);
    c.writeInteger(kSection, QStringLiteral("bledy"), errorAction);
}

QString ImportOptions::logFileFor(const QString &file)
{
    const QFileInfo info(file);
    // completeBaseName() drops only the last suffix, so "/d/a.b.mrc" gives "/d/a.b.log"; a bare
    // name such as "x.mrc" has path "." and gives "./x.log".
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".log");
}

QString ImportOptions::rejectsFileFor(const QString &file)
{
    const QFileInfo info(file);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".bad");
}

ImportSettings ImportOptions::settings(int skip) const
{
    ImportSettings s;
    s.file = file;
    s.layout = static_cast<MarcReader::Layout>(layout);
    // Read in the set each leader declares: no one converter.
    s.charset = charset == kFromLeader ? QString() : charsetChoices().value(charset);
    // Only the kind letter goes to the run: both "A" and "A: one" give "A".
    s.kind = kind.left(1);
    s.logFile = logFile;
    s.rejectsFile = rejectsFile;
    // front() needs a non-empty string; an empty separator, possible if the field was changed
    // after read(), becomes '%'.
    s.separator = separator.isEmpty() ? QChar(u'%') : separator.front();
    s.conversionScript = conversionScript;
    s.replacementScript = replacementScript;
    s.showEachRecord = showEachRecord;
    s.dropHoldings = dropHoldings;
    s.removeControlSubfields = removeControlSubfields;
    s.duplicateAction = duplicateAction;
    s.errorAction = errorAction;
    s.skip = skip;
    return s;
}
