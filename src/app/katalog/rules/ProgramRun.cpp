/*
 * Works out, before a catalogue program is sent, the record list it runs over, whether the server
 * supplies default parameter values, how those defaults and the record list become the parameter
 * window's initial values, the closing coverage message, and whether settings are read again.
 * Every function here is pure and keeps no state between calls.
 */
#include "app/katalog/rules/ProgramRun.h"

#include "app/katalog/rules/MainWindowTexts.h"
#include "app/katalog/rules/ServerVersion.h"
#include "session/messages/PolishPlural.h"

namespace ProgramRun {

RecordList recordList(ProgramScope scope, const QString &currentKey, const QStringList &localCollectionKeys,
                      qint32 remoteCollection)
{
    switch (scope) {
    case ProgramScope::Automatic:
        return {};
    case ProgramScope::CurrentRecord:
        if (currentKey.isEmpty())
            return {{}, MainWindowText::noHighlightedRecord.toString()};
        // The trailing "|" ends the key, so the current record "K12" gives "K12|", the same shape
        // as a local collection holding that one key.
        return {currentKey + QLatin1Char('|'), {}};
    case ProgramScope::LocalCollection: {
        if (localCollectionKeys.isEmpty())
            return {{}, MainWindowText::localCollectionEmpty.toString()};
        QString text;
        for (const QString &key : localCollectionKeys)
            text += key + QLatin1Char('|');
        return {text, {}};
    }
    case ProgramScope::RemoteCollection:
        // Zero is taken to mean that there is no remote collection, so it can never be sent.
        // Collection 17 gives "@17".
        if (remoteCollection == 0)
            return {{}, MainWindowText::noRemoteCollection.toString()};
        return {QLatin1Char('@') + QString::number(remoteCollection), {}};
    }
    // This is reached only for a value outside the enumerators, and yields an empty text with no
    // error, just like an automatic run.
    return {};
}

bool fetchesDefaults(const QString &serverVersion)
{
    return ServerVersion::atLeast(serverVersion, ServerVersion::kDefaultParameters);
}

bool defaultsAreMessage(const QString &answer)
{
    // An empty answer counts as empty defaults, not as a message.
    return !answer.isEmpty() && !answer.contains(QLatin1Char('|'));
}

QString initialValues(const QString &defaults, const QString &recordList)
{
    QString list = recordList;
    // The record list's "|" would otherwise split it into separate names and values. With defaults
    // "X|1|" and list "K1|" the result is "X|1|#.1|K1" ESC "1" "|".
    list.replace(QLatin1Char('|'), QStringLiteral("\x1b" "1"));
    return defaults + QStringLiteral("#.1|") + list + QLatin1Char('|');
}

QString coverage(const QString &programName, std::optional<qint64> records)
{
    // The mnemonic marks are removed from a temporary copy, so "&Dopisz uwagę" is shown as "Dopisz
    // uwagę" and the argument stays unchanged.
    const QString opening = QStringLiteral("Operacja „") + QString(programName).remove(u'&') + QStringLiteral("” objęła ");
    return opening + (records ? PolishPlural::records(*records) : QStringLiteral("kolekcję zdalną")) + u'.';
}

bool rereadsSettings(const vesk_programm &program)
{
    return program.after == QLatin1String("U");
}

} // namespace ProgramRun
