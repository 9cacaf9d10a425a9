/*
 * Appends the login part to a window caption and strips it again, keeping the catalogue's own
 * text.
 */
#include "session/LoginCaption.h"

namespace {
const QLatin1String kLoginStart(" {zalogowany: ");
}

namespace LoginCaption {

QString withLogin(const QString &caption, const QString &user, const QString &profile)
{
    return withoutLogin(caption) + kLoginStart + user + QStringLiteral("; profil: ") + profile + QLatin1Char('}');
}

QString withoutLogin(const QString &caption)
{
    // Only a caption ending in "}" loses its tail, cut at the first login start: "K {zalogowany:
    // u; profil: p}" gives "K".
    const qsizetype start = caption.indexOf(kLoginStart);
    if (start < 0 || !caption.endsWith(QLatin1Char('}')))
        return caption;
    return caption.left(start);
}

} // namespace LoginCaption
