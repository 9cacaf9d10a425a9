/*
 * Builds the edit window's texts and event names from plain values and record contents, with no
 * window involved. Captions, function-key events and questions are assembled from fixed prefixes.
 * The record-naming and error helpers read a record's variables and the caret-marked subfields of
 * their values.
 */
#include "records/editing/EditRules.h"

#include "records/model/NamePatterns.h"

#include <Qt>

#include <cmath>

namespace EditRules {

bool isNewRecord(const QString &identifier, const QString &importName)
{
    // For example, identifier "U12" with import name "U12" is an opened record; with import name
    // "" or "X" it is a new one.
    return importName.isEmpty() || importName != identifier;
}

QString tabCaption(const QString &identifier, const QString &importName)
{
    if (!isNewRecord(identifier, importName))
        return QStringLiteral("Rekord \"") + identifier + u'"';
    if (!importName.isEmpty())
        return QStringLiteral("Import \"") + importName + u'"';
    return QStringLiteral("Nowy \"") + identifier + u'"';
}

std::optional<QString> functionKeyEvent(int key, int modifiers, const QString &focusedVariable)
{
    // Qt gives F1 to F12 consecutive key codes, so `n` runs from 1 to 12.
    if (key < Qt::Key_F1 || key > Qt::Key_F12)
        return std::nullopt;
    const int n = key - Qt::Key_F1 + 1;
    QString prefix;
    // Shift wins over the others, Ctrl over Alt.
    if (modifiers & Qt::ShiftModifier)
        prefix = QStringLiteral("#SHIFTF");
    else if (modifiers & Qt::ControlModifier)
        prefix = QStringLiteral("#CTRLF");
    else if (modifiers & Qt::AltModifier)
        prefix = QStringLiteral("#ALTF");
    else if (n == 1)
        return std::nullopt; // F1 is help
    else
        prefix = QStringLiteral("#F");
    // For example, Ctrl+F5 with "245Z.1.1.1.1" focused gives "#CTRLF5_245Z.1.1.1.1"; Shift+F1
    // still sends "#SHIFTF1_…", since F1 is only held back without modifiers.
    return prefix + QString::number(n) + u'_' + focusedVariable;
}

const std::vector<Scale> &scales()
{
    // The steps are not even: 150 % draws at 1.38.
    static const std::vector<Scale> all{{QStringLiteral("100%"), 1.0},
                                        {QStringLiteral("125%"), 1.24},
                                        {QStringLiteral("150%"), 1.38},
                                        {QStringLiteral("175%"), 1.75}};
    return all;
}

int tabFontHeight(double scale)
{
    // The height is negative. At scale 1.24: -1.24 × 9.45 = -11.718, which rounds to -12.
    return int(std::lround(-scale * 9.45));
}

QString errorPaneText(const my_record &record)
{
    QStringList lines;
    for (const my_error &error : record.errors())
        lines << error.shown_message();
    // With no errors the text is empty; there is no trailing newline.
    return lines.join(u'\n');
}

QStringList helpPaneLines(const QString &help)
{
    QStringList lines;
    // Splitting at CR leaves the LF of a CR LF pair at the front of the next piece, which is
    // removed there.
    for (QString line : help.split(u'\r')) {
        if (line.startsWith(u'\n'))
            line.remove(0, 1);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        lines << line;
    }
    // Empty help splits into one empty line, which is dropped here, so the result is an empty
    // list.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString changedSummary(const QString &identifier, const my_record &record)
{
    QStringList changed;
    // Names come in the record's field order, one for each field that reports a change.
    for (const auto &field : record.fields())
        if (field->is_changed())
            changed << field->name();
    if (changed.isEmpty())
        return QStringLiteral("Rekord ") + identifier + QStringLiteral(" nie został zmodyfikowany");
    return QStringLiteral("Rekord ") + identifier + QStringLiteral(". Zmieniono pola: ") + changed.join(QStringLiteral(", "));
}

QString closeQuestion(const QString &caption)
{
    return caption + QStringLiteral(" był poprawiany.\r\rCzy zapisać zmiany?");
}

QString discardNewQuestion(const QString &caption)
{
    return QStringLiteral("Nastąpi porzucenie danych wpisanych w zakładce ") + caption + QStringLiteral(".\r\rCzy jesteś pewien?");
}

QString deleteQuestion()
{
    return QStringLiteral("Nastąpi bezpowrotne usunięcie rekordu.\r\rCzy jesteś pewien?");
}

QString deleteQuestion(const QString &number)
{
    return QStringLiteral("Nastąpi bezpowrotne usunięcie rekordu ") + number + QStringLiteral(".\r\rCzy jesteś pewien?");
}

QString savedMessage(const QString &number)
{
    return QStringLiteral("Rekord został zapisany.\n\r") + number;
}

QString savedEvent(const QString &number)
{
    return QStringLiteral("MESSAGE#") + number;
}

QString deletedEvent(const QString &number)
{
    return QStringLiteral("MESSAGE-") + number;
}

QString firstVariableOf(const my_record &record, const QString &fieldSpec)
{
    // The first match in record order wins; the result is empty when nothing matches.
    for (const auto &field : record.fields())
        if (NamePatterns::matchesErrorSpec(fieldSpec, field->name()))
            return field->name();
    return {};
}

namespace {

// The text of a value's subfield: after the marker and the code up to the next marker.
QString subfieldOf(const QString &value, QChar code)
{
    const QString mark = QStringLiteral("^") + code;
    const qsizetype at = value.indexOf(mark);
    if (at < 0)
        return {};
    const qsizetype end = value.indexOf(u'^', at + 2);
    // For "^aTitle ^bSub" and code 'a': `at` is 0 and `end` is 8, so mid(2, 6) gives "Title ",
    // trimmed to "Title".
    return value.mid(at + 2, end < 0 ? -1 : end - at - 2).trimmed();
}

// A variable's tag, when its name is a field's content (tag + "Z.1.1." ...).
QString tagOf(const QString &name)
{
    // "245Z.1.1.1.1" gives "245"; an indicator variable such as "245A…" gives nothing, since the
    // fourth character must be 'Z'.
    if (name.size() > 4 && name[3] == u'Z' && name[0].isDigit() && name[1].isDigit() && name[2].isDigit())
        return name.left(3);
    return {};
}

} // namespace

QString recordNamed(const QString &identifier, bool isNew, const my_record &record)
{
    if (!isNew)
        return QStringLiteral("rekord ") + identifier.trimmed();
    const QString title = record.get_value(QStringLiteral("245Z.1.1.1.1"));
    QString shown = subfieldOf(title, u'a');
    if (shown.isEmpty())
        shown = title.section(u'^', 1, 1).mid(1).trimmed();
    if (shown.isEmpty()) {
        // No title (an authority heading, say): the first subfield of the first field with one.
        for (const auto &field : record.fields()) {
            // Only content variables whose value opens with a caret are searched, in record order,
            // and the first non-empty subfield text is taken.
            if (!tagOf(field->name()).isEmpty() && field->value().startsWith(u'^')) {
                shown = field->value().section(u'^', 1, 1).mid(1).trimmed();
                if (!shown.isEmpty())
                    break;
            }
        }
    }
    return shown.isEmpty() ? QStringLiteral("nowy rekord") : QStringLiteral("nowy rekord „") + shown + QStringLiteral("”");
}

QString unknownSaveResult(const QString &recordNamed, bool isNew)
{
    const QString start = QStringLiteral("Połączenie z serwerem zostało przerwane w trakcie zapisu (") + recordNamed
                          + QStringLiteral("), zanim nadeszła odpowiedź: nie wiadomo, czy serwer ");
    if (isNew)
        return start + QStringLiteral("zapisał rekord. Zapisu nie powtórzono samoczynnie, żeby nie powstał drugi taki sam "
                                      "rekord. Wyszukaj go w katalogu, zanim zapiszesz go ponownie; wpisane dane zostają "
                                      "w zakładce.");
    return start + QStringLiteral("zapisał zmiany. Zapisu nie powtórzono samoczynnie. Sprawdź ") + recordNamed
           + QStringLiteral(" w katalogu; wpisane zmiany zostają w zakładce i można je zapisać ponownie.");
}

std::optional<QString> unmarkedTextError(const QString &name, const QString &value, QChar marker, QChar code)
{
    if (value.isEmpty() || value.startsWith(marker))
        return std::nullopt;
    const QString tag = tagOf(name);
    // A content variable is named by its tag; any other variable is named in full.
    return (tag.isEmpty() ? QStringLiteral("Pole ") + name : QStringLiteral("Pole ") + tag)
           + QStringLiteral(" nie zaczyna się od kodu podpola: dodaj go na początku (np. ") + marker + code
           + QStringLiteral(")");
}

} // namespace EditRules
