#pragma once

// An RTF file read back by unrtf, the outside reader, as plain text: its HTML output (the one that
// keeps every character, \uN included) with the tags dropped and the character references decoded.
// Empty when unrtf is not installed (tests then skip the read-back).
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

inline bool unrtfInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty();
}

inline QString unrtfText(const QString &rtfFile)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        return {};
    QProcess p;
    p.start(unrtf, {QStringLiteral("--html"), rtfFile});
    if (!p.waitForFinished(10000))
        return {};
    QString html = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype body = html.indexOf(QStringLiteral("<body>"));
    if (body >= 0)
        html = html.mid(body);
    html.replace(QRegularExpression(QStringLiteral("<br>|</p>")), QStringLiteral("\n"));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},     {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("oacute"), QStringLiteral("ó")}, {QStringLiteral("Oacute"), QStringLiteral("Ó")},
        {QStringLiteral("euro"), QStringLiteral("€")},   {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("rarr"), QStringLiteral("→")}};
    QString text;
    const QRegularExpression reference(QStringLiteral("&(#[0-9]+|[A-Za-z]+);"));
    qsizetype at = 0;
    for (auto it = reference.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += html.mid(at, m.capturedStart() - at);
        const QString name = m.captured(1);
        if (name.startsWith(u'#'))
            text += QString(QChar(char16_t(name.mid(1).toUInt())));
        else
            text += named.value(name, m.captured(0));
        at = m.capturedEnd();
    }
    return text + html.mid(at);
}
