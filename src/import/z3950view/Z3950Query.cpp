/*
 * Builds the query form for the parameter window and turns the values the window hands back into a
 * request. Kinds are one-character codes from kCodes, paired with labels in kindMask. The form
 * names its variables Q.n, T.n, S.n and WYR, and initialValues and fromValues read and write those
 * same names through ParameterValues.
 */
#include "import/z3950view/Z3950Query.h"

#include "records/editors/ParameterValues.h"

#include <QMap>

namespace Z3950Query {

namespace {

// The codes knownCode accepts; they are the same ones kindMask pairs with labels.
constexpr char16_t kCodes[] = u"@!&$#^*=%";

QString number(int n) { return QString::number(n); }

bool knownCode(const QString &code)
{
    // Only a one-character text counts, so "@@" or an empty value is unknown and the callers fall
    // back to "@".
    return code.size() == 1 && QStringView(kCodes).contains(code.front());
}

} // namespace

QString kindMask()
{
    return QStringLiteral("@|autor|!|tytuł|&|hasło przedmiotowe|$|numer ISBN|#|numer ISSN|^|wydawca|*|dowolne słowo|=|numer kontrolny|%|rok wydania|");
}
QString defaultQuestion() { return QStringLiteral("Q.1|@|Q.2|!|Q.3|&|Q.4|$|Q.5|^|Q.6|#|"); }
QString caption() { return QStringLiteral("Zapytanie Z39.50"); }
QString executeCaption() { return QStringLiteral("Wykonaj"); }

QString kindLabel(QChar code)
{
    const QStringList parts = kindMask().split(u'|');
    // The mask alternates code and label. Its trailing "|" leaves an empty last part, which the
    // bound i + 1 < size skips.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (parts[i] == QString(code))
            return parts[i + 1];
    return {};
}

QString formDescription()
{
    QStringList lines;
    lines << QStringLiteral("BEGIN") << QStringLiteral("LABEL 'Kryterium' ON 5, 6")
          << QStringLiteral("LABEL 'Szukany tekst' ON 185, 6");
    for (int n = 1; n <= kCriteria; ++n) {
        // Rows are 28 apart starting from 24, so criterion 1 is at 24 and criterion 6 at 164; the
        // button sits one higher than its row.
        const int top = 24 + 28 * (n - 1);
        lines << QStringLiteral("COMBO 'Q.%1' MASK '%2' ON 5, %3, 170").arg(number(n), kindMask(), number(top))
              << QStringLiteral("FIELD 'T.%1' LIMIT 250 ON 185, %2, 280").arg(number(n), number(top))
              << QStringLiteral("BUTTON 'S.%1' MASK 'Lista haseł' ON 470, %2, 90, 22").arg(number(n), number(top - 1));
    }
    // Just below the last row: 24 + 28 * 6 + 6 = 198, with the field at 216 and the note at 218.
    const int bottom = 24 + 28 * kCriteria + 6;
    lines << QStringLiteral("LABEL 'Wyrażenie wiążące kryteria (\"*\"=i, \"+\"=lub \"/\"=oprócz):' ON 5, %1").arg(bottom)
          << QStringLiteral("FIELD 'WYR' LIMIT 60 ON 5, %1, 170").arg(bottom + 18)
          << QStringLiteral("LABEL '(puste pole jest równoważne 1*2*3*4*5*6)' ON 185, %1").arg(bottom + 20)
          << QStringLiteral("END");
    return lines.join(u'\n');
}

std::optional<int> scanButton(const QString &variable)
{
    if (!variable.startsWith(QLatin1String("S.")))
        return std::nullopt;
    bool ok = false;
    const int n = variable.mid(2).toInt(&ok);
    // "S.0", "S.7" and "S.x" give none; "S.3" gives 3.
    if (!ok || n < 1 || n > kCriteria)
        return std::nullopt;
    return n;
}

QString initialValues(const QString &question, const QString &lastValues)
{
    QMap<QString, QString> kinds;
    // A name given twice in question keeps its last value.
    for (const auto &[name, value] : ParameterValues::read(question))
        kinds.insert(name, value);
    ParameterValues::Entries out;
    for (int n = 1; n <= kCriteria; ++n) {
        const QString kind = kinds.value(QStringLiteral("Q.") + number(n));
        // Every criterion gets a kind entry, so the form always starts with six kinds; "Q.2|?|"
        // gives "@" for criterion 2.
        out.emplace_back(QStringLiteral("Q.") + number(n), knownCode(kind) ? kind : QStringLiteral("@"));
    }
    // Each last value replaces every entry of its name or is appended. This brings back the terms
    // and WYR of the last query as well, and a remembered kind wins over the preset one.
    for (const auto &[name, value] : ParameterValues::read(lastValues)) {
        bool replaced = false;
        for (auto &entry : out)
            if (entry.first == name) {
                entry.second = value;
                replaced = true;
            }
        if (!replaced)
            out.emplace_back(name, value);
    }
    return ParameterValues::write(out);
}

Request fromValues(const QString &values)
{
    QMap<QString, QString> byName;
    for (const auto &[name, value] : ParameterValues::read(values))
        byName.insert(name, value);
    Request request;
    for (int n = 1; n <= kCriteria; ++n) {
        const QString kind = byName.value(QStringLiteral("Q.") + number(n));
        // Missing kinds become "@" and missing terms empty, so criteria always holds six entries;
        // terms lose their surrounding blanks.
        request.criteria.append(Z3950Criterion{knownCode(kind) ? kind.front() : QChar(u'@'),
                                               byName.value(QStringLiteral("T.") + number(n)).trimmed()});
    }
    request.expression = byName.value(QStringLiteral("WYR")).trimmed();
    return request;
}

bool Request::anyTerm() const
{
    // Terms are already trimmed by fromValues, so a term made only of blanks does not count.
    for (const Z3950Criterion &criterion : criteria)
        if (!criterion.term.isEmpty())
            return true;
    return false;
}

} // namespace Z3950Query
