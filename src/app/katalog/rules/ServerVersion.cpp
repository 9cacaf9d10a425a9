/*
 * Orders server features by comparing version dates as text, and derives the refusal of the
 * password change from that.
 */
#include "app/katalog/rules/ServerVersion.h"

#include "app/katalog/rules/MainWindowTexts.h"

namespace ServerVersion {

bool atLeast(const QString &version, QStringView feature)
{
    // An empty version sorts below every feature date.
    return QStringView(version).compare(feature) >= 0;
}

QString passwordChangeRefusal(const QString &version)
{
    return atLeast(version, kPasswordChange) ? QString() : MainWindowText::notForThisServerVersion.toString();
}

} // namespace ServerVersion
