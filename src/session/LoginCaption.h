#pragma once

#include <QString>

// The main window's caption tells who is logged in: the catalogue's caption followed by
// " {zalogowany: " + user + "; profil: " + profile + "}".
namespace LoginCaption {

// The caption with the login part for this user, replacing an earlier login part.
QString withLogin(const QString &caption, const QString &user, const QString &profile);
// The caption without its login part. Only the part this program appended is taken away, so a
// "{" in the catalogue's own caption stays.
QString withoutLogin(const QString &caption);

} // namespace LoginCaption
