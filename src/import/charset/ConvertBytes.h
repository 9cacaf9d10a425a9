#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Converts bytes between two of the character sets the converters know, through full text:
// "utf8", "cp1250" (plain Windows-1250, "?" for what it lacks), "escaped" (Windows-1250 with
// escapes), "mazovia", "bohemia", "cp852", "ala", "bn", "tilde" (the tilde notation, read and
// written as UTF-8 text). On an unknown kind returns an empty array and sets *error. What the
// source set cannot express (unknown BN bytes and sequences) is dropped and described, one
// message each, in *warnings.
QByteArray convertBytes(const QByteArray &input, const QString &from, const QString &to, QString *error,
                        QStringList *warnings = nullptr);

// The kind names convertBytes accepts.
QStringList convertibleKinds();
