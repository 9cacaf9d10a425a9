#include "import/run/ImportOptions.h"

#include "session/TMultiIniFile.h"

#include <QFileInfo>

const QString ImportOptions::kSection = QStringLiteral("IMPORT");

QStringList ImportOptions::layoutChoices()
{
    return {QStringLiteral("ISO 2709"), QStringLiteral("Tekstowy"), QStringLiteral("MARC XML")};
}

QStringList ImportOptions::charsetChoices()
{
    return {QStringLiteral("Mazovia"), QStringLiteral("Latin II"), QStringLiteral("Windows"), QStringLiteral("BN (?)"),
            QStringLiteral("ALA"),     QStringLiteral("UTF-8"),    QStringLiteral("Bohemia"), QStringLiteral("MARC-8")};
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
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &letter = parts[i];
        if (letter.size() == 1 && QStringLiteral("ABCEGU").contains(letter))
            items << letter + QStringLiteral(": ") + parts[i + 1];
    }
    return items;
}

namespace {

int choiceIn(int value, qsizetype count)
{
    return value >= 0 && value < count ? value : 0;
}

} // namespace

ImportOptions ImportOptions::read(const TMultiIniFile &c)
{
    ImportOptions o;
    o.file = c.readString(kSection, QStringLiteral("plik"));
    o.layout = choiceIn(c.readInteger(kSection, QStringLiteral("format"), 0), layoutChoices().size());
    o.charset = choiceIn(c.readInteger(kSection, QStringLiteral("język"), 0), charsetChoices().size());
    o.kind = c.readString(kSection, QStringLiteral("rekord"), QStringLiteral("U"));
    o.logFile = c.readString(kSection, QStringLiteral("journal"));
    o.rejectsFile = c.readString(kSection, QStringLiteral("dump"));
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
    s.charset = charsetChoices().value(charset);
    s.kind = kind.left(1);
    s.logFile = logFile;
    s.rejectsFile = rejectsFile;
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
