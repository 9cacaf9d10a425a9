/*
 * Turns the copy id the server gives for a barcode into the form looked up in the copy index,
 * filters what is typed into the barcode field, and builds the operation list and the call texts
 * of barcode programs. Field keeps its text and a flag set by shown(): type() clears the text on
 * the first key after that, then passes each character through accepted() until kMaxLength is
 * reached. Operations::build fills the captions and the program indices side by side, so programOf
 * can map a list entry back to a program of the description, and callText fills in the record key
 * and barcode.
 */
#include "app/katalog/rules/BarcodeSearch.h"

namespace {
// The prefix that marks a program as a barcode operation: build selects programs by it and
// callText strips it.
const QLatin1String kBarcodeProgram("BAR|");
} // namespace

namespace BarcodeSearch {

QString reshapeCopyId(const QString &pattern, const QString &copyId)
{
    QString reshaped;
    qsizetype next = 0;
    for (const QChar c : pattern) {
        const bool takes = c == QLatin1Char('A') || c == QLatin1Char('9');
        const bool skips = c == QLatin1Char('\\');
        if (takes || skips) {
            if (next >= copyId.size())
                break;
            if (takes)
                reshaped += copyId[next];
            ++next;
        } else {
            reshaped += c;
        }
    }
    return reshaped;
}

QString copyIdToLookUp(const QString &copyId, const QString &pattern, DatabaseType type)
{
    // On VESK1 the pattern is ignored entirely.
    return type == DatabaseType::Vesk1 ? copyId : reshapeCopyId(pattern, copyId);
}

Field::Field(const QString &barcodeKinds)
    : m_letters(barcodeKinds.contains(QLatin1Char('K')) || barcodeKinds.contains(QLatin1Char('C')))
{
}

QChar Field::accepted(QChar typed) const
{
    if (typed >= QLatin1Char('0') && typed <= QLatin1Char('9'))
        return typed;
    if (m_letters && typed.isLetter())
        return typed.toUpper();
    return {};
}

void Field::type(const QString &typed)
{
    if (m_clearOnKey) {
        m_text.clear();
        m_clearOnKey = false;
    }
    for (const QChar c : typed) {
        const QChar shown = accepted(c);
        // Once the field holds 13 characters, further characters are dropped; earlier ones are not
        // shifted out.
        if (!shown.isNull() && m_text.size() < kMaxLength)
            m_text += shown;
    }
}

void Field::setText(const QString &text)
{
    m_text.clear();
    m_clearOnKey = false;
    type(text);
}

Operations Operations::build(const QList<vesk_programm> &programs)
{
    Operations operations;
    operations.m_captions.append(QStringLiteral("Wyszukaj w katalogu"));
    for (qsizetype i = 0; i < programs.size(); ++i) {
        if (programs[i].callName.startsWith(kBarcodeProgram)) {
            operations.m_captions.append(programs[i].name);
            operations.m_programs.append(int(i));
        }
    }
    return operations;
}

int Operations::programOf(int entry) const
{
    // Entry 0 is the catalogue search, so the list's entries are one ahead of m_programs.
    if (entry < 1 || entry > m_programs.size())
        return -1;
    return m_programs[entry - 1];
}

QString Operations::callText(const vesk_programm &program, const QString &recordKey, const QString &barcode)
{
    QString text = program.callName.startsWith(kBarcodeProgram) ? program.callName.mid(kBarcodeProgram.size())
                                                                 : program.callName;
    text.replace(QLatin1String("%ID%"), recordKey);
    text.replace(QLatin1String("%BAR%"), barcode);
    return text;
}

} // namespace BarcodeSearch
