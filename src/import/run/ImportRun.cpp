/*
 * Imports a MARC 21 file into the catalogue one record at a time: run() reads the file,
 * importRecord() converts and saves each record, and handleRejection() deals with what the server
 * refuses, asking the host or following the stored choices. replaceExisting() and
 * changeControlNumber() are the two ways a duplicate can still be stored. Every path updates the
 * shared m_counts, whose resumeFrom is kept one record behind any record that was not finished.
 * prepare() must succeed before run(), since it compiles the scripts that importRecord() and
 * replaceExisting() use. Connection loss is checked after each server call and stops the run at
 * once.
 */
#include "import/run/ImportRun.h"

#include "act/ActCompiler.h"
#include "act/ActInterpreter.h"
#include "import/marc/ImportFiles.h"
#include "import/marc/PieceDecoder.h"
#include "import/marc/RecordReplacement.h"
#include "import/marc/Repeatability.h"
#include "net/TVeskClient.h"
#include "records/editing/TEdycja.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr QChar kEsc(0x1B);
const QString kNewRecordMark = QStringLiteral("* nowy rekord *");
const QString kControlNumber = QStringLiteral("001Z.1.1.1.1");
// A rejection whose handling keeps failing is not tried for ever.
constexpr int kMostAttempts = 5;

// The tag a field pattern names when it names one field ("020Z.1.1.1.1"); empty otherwise.
QString tagOf(const QString &fieldSpec)
{
    if (fieldSpec.size() < 4 || fieldSpec.contains(u'|') || fieldSpec.contains(u'*'))
        return {};
    for (int i = 0; i < 3; ++i)
        if (!fieldSpec[i].isDigit())
            return {};
    return fieldSpec.left(3);
}

// The errors as the user reads them: each message up to its first ESC, joined with LF CR. A
// duplicate names the field it was found by.
QString errorText(const my_record &record)
{
    QStringList messages;
    for (const my_error &error : record.errors()) {
        QString message = error.shown_message();
        // The tag is added only to duplicate errors (those holding ESC "D") whose field pattern
        // names a single field.
        if (error.message.contains(QString(kEsc) + u'D') && !tagOf(error.field_spec).isEmpty())
            message += QStringLiteral(" (pole ") + tagOf(error.field_spec) + u')';
        messages << message;
    }
    return messages.join(QStringLiteral("\n\r"));
}

// Replaces the errors of `to` with those of `from`, so that the imported record carries the
// reasons an existing record could not be changed into the next attempt, or into the log when it
// is skipped.
void copyErrors(const my_record &from, my_record &to)
{
    to.clear_errors();
    for (const my_error &error : from.errors())
        to.add_error(error.message, error.field_spec);
}

} // namespace

// Example: a message "x<ESC>DU42<ESC>y" gives "U42"; the number runs from just after ESC "D" up to
// the next ESC, or to the end of the message. A number found in several errors is listed once.
QStringList duplicateNumbers(const my_record &record)
{
    QStringList numbers;
    for (const my_error &error : record.errors()) {
        const qsizetype at = error.message.indexOf(QString(kEsc) + u'D');
        if (at < 0)
            continue;
        QString number = error.message.mid(at + 2);
        if (const qsizetype next = number.indexOf(kEsc); next >= 0)
            number.truncate(next);
        if (!numbers.contains(number))
            numbers << number;
    }
    return numbers;
}

QStringList duplicateFields(const my_record &record)
{
    QStringList tags;
    for (const my_error &error : record.errors()) {
        if (!error.message.contains(QString(kEsc) + u'D'))
            continue;
        const QString tag = tagOf(error.field_spec);
        if (!tag.isEmpty() && !tags.contains(tag))
            tags << tag;
    }
    return tags;
}

ImportRun::ImportRun(TVeskClient &client, ActCatalogue *actCatalogue, ImportSettings settings, ImportHost &host)
    : m_client(client), m_actCatalogue(actCatalogue), m_settings(std::move(settings)), m_host(host),
      m_editing(std::make_unique<TEdycja>(client, QDir::tempPath()))
{
}

ImportRun::~ImportRun() = default;

bool ImportRun::prepare()
{
    // Checked before the scripts are compiled, so a missing file is reported without compile
    // messages.
    if (!QFileInfo::exists(m_settings.file)) {
        m_host.showMessage(QStringLiteral("Plik do importu \"") + m_settings.file + QStringLiteral("\" nie istnieje!"));
        return false;
    }
    // An empty script path means no script: the result is true and the program pointer stays null,
    // which importRecord() and replaceExisting() read as "do not run".
    const auto compile = [this](const QString &file, std::shared_ptr<const Act::Program> &program) {
        if (file.isEmpty())
            return true;
        program = Act::compileFile(file, {QStringLiteral("GLOBAL")}, false, [this](const QString &message) { m_host.showMessage(message); });
        return program != nullptr;
    };
    // && stops at the first failure, so the replacement script is not compiled when the conversion
    // script fails.
    return compile(m_settings.conversionScript, m_conversion) && compile(m_settings.replacementScript, m_replacement);
}

void ImportRun::log(const QString &message, const my_record &record)
{
    // Without a log file, or when appending to it fails, the message goes to the host so that it
    // is not lost.
    if (m_settings.logFile.isEmpty() || !ImportFiles::append(m_settings.logFile, ImportFiles::logEntry(QDateTime::currentDateTime(), message, record)))
        m_host.showMessage(message);
}

QString ImportRun::place(const Source &source)
{
    QString text = u'#' + QString::number(source.counter);
    // A negative offset means the reader gave no byte position, and the text stays "#5".
    if (source.offset >= 0)
        text += QStringLiteral(" (od bajtu %1)").arg(source.offset);
    return text;
}

void ImportRun::logSavedInEditWindow(const my_record &record, const Source &source, const QString &number)
{
    // The number maps the file's record to the catalogue's, as for a record saved directly.
    QString message = QStringLiteral("Zapisano rekord %1 w oknie edycji").arg(place(source));
    // A blank number leaves lastSaved as it was, and the log line ends without " jako …".
    if (!number.trimmed().isEmpty()) {
        m_counts.lastSaved = number;
        message += QStringLiteral(" jako ") + number.trimmed();
    }
    log(message, record);
}

void ImportRun::skipRecord(const my_record &record, const Source &source)
{
    // Counted here, so every path that gives up on a record counts it once, through this call.
    ++m_counts.rejected;
    // Why, below the line the log has always had.
    QString message = QStringLiteral("Pominięto rekord #") + QString::number(source.counter);
    for (const my_error &error : record.errors())
        message += QStringLiteral("\n   ") + error.shown_message();
    log(message, record);
    // The rejects file receives the record together with the fields it could not keep, so the
    // whole record can be imported again later.
    if (!m_settings.rejectsFile.isEmpty())
        ImportFiles::append(m_settings.rejectsFile, ImportFiles::rejectedRecord(record, m_settings.separator, source.extra));
}

bool ImportRun::connectionLost(int counter)
{
    if (!m_client.IsBroken())
        return false;
    // The record under way was not saved: the next run starts with it.
    m_counts.resumeFrom = counter - 1;
    m_counts.stopped = true;
    log(QStringLiteral("Przerwano import na rekordzie ") + QString::number(counter) + QStringLiteral(": ") + m_client.GetErrorText(), my_record());
    return true;
}

void ImportRun::runScript(const Act::Program &program, my_record &record, int counter)
{
    ACTInterpreter interpreter(record, m_actCatalogue, {}, [this, &record](const QString &message) { log(message, record); });
    // The interpreter is given one empty host value.
    QStringList hostValues{QString()};
    const QStringList output = interpreter.run(program, m_settings.kind, QString::number(counter), QString(), hostValues);
    // A line "message|field" is an error the script found.
    for (const QString &line : output) {
        const qsizetype bar = line.indexOf(u'|');
        // Lines starting with ESC and lines without a bar are not errors. Example: "no title|245"
        // adds the error "no title" for the field pattern "245", split at the first bar.
        if (line.startsWith(kEsc) || bar < 0)
            continue;
        record.add_error(line.left(bar), line.mid(bar + 1));
    }
}

QString ImportRun::summary(const ImportCounts &c)
{
    QString text = QStringLiteral("Odczytano rekordów: %1, zapisano: %2, zastąpiono: %3, odrzucono: %4.")
                       .arg(c.read)
                       .arg(c.saved)
                       .arg(c.replaced)
                       .arg(c.rejected);
    // The optional parts appear only when nonzero; the resume count always ends the text.
    if (c.unchanged > 0)
        text += QStringLiteral(" Bez zmian (duplikaty takie jak w katalogu): %1.").arg(c.unchanged);
    if (c.incomplete > 0)
        text += QStringLiteral(" Zapisano bez pól, których rekord nie może mieć (są w pliku odrzuconych): %1.").arg(c.incomplete);
    if (c.skipped > 0)
        text += QStringLiteral(" Pominięto na początku: %1.").arg(c.skipped);
    if (c.fragments > 0 || c.bytesSkipped > 0)
        text += QStringLiteral(" W uszkodzonym pliku pominięto fragmentów rekordów: %1, bajtów spoza rekordów: %2.").arg(c.fragments).arg(c.bytesSkipped);
    text += QStringLiteral(" Następny import może pominąć %1 rekordów.").arg(c.resumeFrom);
    return text;
}

ImportCounts ImportRun::run()
{
    // Counts start at zero on every call, so a second run() does not add to the first run's
    // counts.
    m_counts = {};
    const QString type = m_client.databaseType();
    if (type == QLatin1String("VESK1")) {
        m_host.showMessage(QStringLiteral("Do katalogu tego typu (VESK1) nie można importować rekordów"));
        return m_counts;
    }
    // Without a choice each record is read in the set its leader declares.
    std::unique_ptr<PieceDecoder> decoder;
    // An empty charset leaves the decoder null, and that null is passed to the reader.
    if (!m_settings.charset.isEmpty())
        decoder = PieceDecoder::forImportChoice(m_settings.charset, [this](const QString &message) { m_host.readerMessage(message); });
    // A charset that was given but that forImportChoice() could not turn into a decoder stops the
    // run before the file is opened.
    if (!decoder && !m_settings.charset.isEmpty()) {
        m_host.showMessage(QStringLiteral("Nieznane kodowanie znaków: ") + m_settings.charset);
        return m_counts;
    }
    ReaderOptions options;
    options.dropHoldings = m_settings.dropHoldings;
    options.removeControlSubfields = m_settings.removeControlSubfields;
    if (type == QLatin1String("VESK2") && m_client.serverParameter(QStringLiteral("base")) == QLatin1String("ID10"))
        options.occurrenceLimit = 206;
    bool skipping = false;
    int counter = 0;
    std::vector<FieldText> dropped;
    // What the reading says goes to the log and to the watcher's list, each line naming its record.
    const auto readerSays = [&](const QString &message) {
        // counter + 1 because the reader speaks while it reads the next record, before the counter
        // is raised for it.
        const QString located = QStringLiteral("Rekord ") + QString::number(counter + 1) + QStringLiteral(": ") + message;
        // While records are being skipped, reader messages only go to the log with a prefix and do
        // not reach the host's list.
        if (skipping) {
            log(QStringLiteral("POMIJANIE: ") + located, my_record());
            return;
        }
        m_host.readerMessage(located);
        if (!m_settings.logFile.isEmpty())
            ImportFiles::append(m_settings.logFile, ImportFiles::logEntry(QDateTime::currentDateTime(), located, my_record()));
    };
    ReaderMessages messages;
    messages.error = readerSays;
    messages.notice = [&](const QString &message) {
        log(QStringLiteral("Rekord ") + QString::number(counter + 1) + QStringLiteral(": ") + message, my_record());
    };
    messages.dropped = [&](const FieldText &field) {
        // Fields dropped from skipped records are not kept, because those records are never
        // imported.
        if (!skipping)
            dropped.push_back(field);
    };
    // Each record whose bytes disagree with the set it is read in is named.
    messages.charset = readerSays;
    QString error;
    std::unique_ptr<MarcReader> reader = MarcReader::open(m_settings.file, m_settings.layout, options, decoder.get(), messages, &error);
    if (!reader) {
        m_host.showMessage(error);
        return m_counts;
    }

    // The reader still parses the skipped records, and its messages may arrive during that
    // parsing, which is why `skipping` is set around the loop.
    skipping = true;
    // Stops early if the file has fewer records than skip; skipped and resumeFrom then hold the
    // number actually passed.
    while (counter < m_settings.skip && reader->next())
        ++counter;
    skipping = false;
    m_counts.skipped = counter;
    m_counts.resumeFrom = counter;
    m_host.progress(reader->percent(), counter);

    // The abort flag is read once per record, so an abort takes effect only after the record under
    // way is finished.
    while (!m_abort) {
        dropped.clear();
        std::optional<my_record> read = reader->next();
        if (!read)
            break;
        ++counter;
        ++m_counts.read;
        // The dropped fields move into the record's Source, and the vector is then reset, because
        // a moved-from vector has no guaranteed contents.
        Source source{counter, reader->recordOffset(), reader->damage(), std::move(dropped)};
        dropped = {};
        // An empty record is counted as read but not imported, and resumeFrom still moves past it.
        if (!read->is_empty()) {
            const Outcome outcome = importRecord(*read, source);
            // connectionLost() has already set resumeFrom and stopped, so the loop only leaves.
            if (m_counts.stopped)
                break;
            if (outcome == Outcome::Stop) {
                m_counts.stopped = true;
                // The stopped record was not finished, so the next run starts again with it.
                m_counts.resumeFrom = counter - 1;
                break;
            }
        }
        m_counts.resumeFrom = counter;
        m_host.progress(reader->percent(), counter);
    }
    m_counts.fragments = reader->fragmentsSkipped();
    m_counts.bytesSkipped = reader->bytesSkipped();
    // An abort leaves resumeFrom at the last record that was finished.
    if (m_abort) {
        m_counts.stopped = true;
        log(QStringLiteral("Przerwano import na rekordzie ") + QString::number(counter), my_record());
    }
    log(summary(m_counts), my_record());
    m_host.progress(100, counter);
    return m_counts;
}

ImportRun::Outcome ImportRun::importRecord(my_record &read, Source &source)
{
    const int counter = source.counter;
    // Each record is built in a new record opened by the edit layer for the chosen kind; the
    // file's values are then copied into it.
    TEdycja::Opened created = m_editing->newRecord(m_settings.kind);
    if (connectionLost(counter))
        return Outcome::Stop;
    // A message that comes with the opened record is also treated as a failure and stops the whole
    // run.
    if (!created.record || !created.message.isEmpty()) {
        m_host.showMessage(created.message);
        return Outcome::Stop;
    }
    my_record &record = *created.record;
    record.assign_values(read, QString());
    if (m_conversion)
        runScript(*m_conversion, record, counter);
    // A conversion script that empties the record causes it to be rejected. This is not counted in
    // rejected and skipRecord() is not called for it.
    if (record.is_empty())
        return Outcome::Rejected;
    // Occurrences the record's format does not allow are not saved; the log and the rejects file
    // keep them, with the fields the reading could not keep.
    std::vector<FieldText> extra = Repeatability::takeExtraOccurrences(record);
    for (const FieldText &field : extra)
        log(QStringLiteral("Rekord %1: pole %2 nie może się powtarzać; kolejne wystąpienie nie zostanie zapisane: %3")
                .arg(place(source), field.tag, ImportFiles::fieldLine(field, u'%')),
            my_record());
    for (const FieldText &field : source.extra)
        log(QStringLiteral("Rekord %1: pole nie zostanie zapisane: %2").arg(place(source), ImportFiles::fieldLine(field, u'%')), my_record());
    // From here on, source.extra holds both the fields the reader dropped and the occurrences
    // removed here, so the rejects file gets all of them.
    source.extra.insert(source.extra.end(), extra.begin(), extra.end());
    // A record of which a damaged file kept only a part is not saved as if it were whole.
    if (!source.damage.isEmpty())
        record.add_error(QStringLiteral("Rekord uszkodzony w pliku: ") + source.damage, QStringLiteral("*"));

    // Compared after saving, so incomplete grows only when a record was actually stored, not when
    // one was merely passed on.
    const int storedBefore = m_counts.saved + m_counts.replaced;
    Outcome outcome = Outcome::Rejected;
    if (m_settings.showEachRecord) {
        if (QString number; m_host.showRecord(record, u'#' + m_settings.kind + QString::number(counter), number)) {
            ++m_counts.saved;
            logSavedInEditWindow(record, source, number);
        }
        // Continuing counts as Saved for the run loop whether or not the window saved the record;
        // only the counters tell the difference.
        outcome = m_host.continueAfterShowing() ? Outcome::Saved : Outcome::Stop;
    } else {
        outcome = Outcome::Rejected;
        bool handled = false;
        // A record that already has errors, from the script or from damage, goes straight to
        // rejection handling without a save attempt.
        if (record.errors().empty()) {
            const TEdycja::Saved saved = m_editing->save(m_settings.kind, record);
            if (connectionLost(counter))
                return Outcome::Stop;
            if (saved.ok) {
                ++m_counts.saved;
                m_counts.lastSaved = saved.number;
                log(QStringLiteral("Zapisano rekord %1 jako %2").arg(place(source), saved.number.trimmed()), my_record());
                outcome = Outcome::Saved;
                handled = true;
            }
        }
        if (!handled)
            outcome = handleRejection(record, source);
    }
    // A record saved without some of its fields goes whole to the rejected-records file too; a
    // rejected one is there already.
    if (outcome != Outcome::Rejected && !source.extra.empty()) {
        if (m_counts.saved + m_counts.replaced > storedBefore)
            ++m_counts.incomplete;
        if (!m_settings.rejectsFile.isEmpty())
            ImportFiles::append(m_settings.rejectsFile, ImportFiles::rejectedRecord(record, m_settings.separator, source.extra));
    }
    return outcome;
}

ImportRun::Outcome ImportRun::handleRejection(my_record &record, Source &source)
{
    const int counter = source.counter;
    bool controlNumberChanged = false;
    // Each pass takes the errors left by the previous answer. A replace or change that succeeds
    // clears them, which ends the loop; a failed one leaves new errors and another choice is made.
    // After kMostAttempts passes the record is skipped.
    for (int attempt = 0; attempt < kMostAttempts && !record.errors().empty(); ++attempt) {
        const QStringList numbers = duplicateNumbers(record);
        // Only a single duplicate number is treated as a duplicate; none, or several, go the error
        // way.
        const bool duplicate = numbers.size() == 1;
        RejectionChoice choice = RejectionChoice::Skip;
        if (duplicate) {
            switch (m_settings.duplicateAction) {
            case ImportSettings::AskDuplicate:
                choice = m_host.askAboutDuplicate(QStringLiteral("Wykryto duplikat|") + errorText(record));
                break;
            case ImportSettings::Replace: choice = RejectionChoice::Replace; break;
            case ImportSettings::AddHoldings: choice = RejectionChoice::AddHoldings; break;
            case ImportSettings::ChangeControlNumber: choice = RejectionChoice::ChangeControlNumber; break;
            default: choice = RejectionChoice::Skip; break;
            }
        } else if (m_settings.errorAction == ImportSettings::AskError) {
            choice = m_host.askAboutError(QStringLiteral("Wykryto błąd|") + errorText(record));
        }
        switch (choice) {
        // "Always" answers change m_settings, so later records follow them without asking.
        // AlwaysSkip affects only the kind of rejection that was asked about.
        case RejectionChoice::AlwaysSkip:
            if (duplicate)
                m_settings.duplicateAction = ImportSettings::SkipDuplicate;
            else
                m_settings.errorAction = ImportSettings::SkipError;
            [[fallthrough]];
        case RejectionChoice::Skip:
            skipRecord(record, source);
            return Outcome::Rejected;
        case RejectionChoice::Stop:
            log(QStringLiteral("Przerwano import na rekordzie ") + QString::number(counter), record);
            return Outcome::Stop;
        case RejectionChoice::Show:
            if (QString number; m_host.showRecord(record, u'#' + m_settings.kind + QString::number(counter), number)) {
                ++m_counts.saved;
                logSavedInEditWindow(record, source, number);
                return Outcome::Saved;
            }
            skipRecord(record, source);
            return Outcome::Rejected;
        case RejectionChoice::AlwaysReplace:
            m_settings.duplicateAction = ImportSettings::Replace;
            [[fallthrough]];
        case RejectionChoice::Replace:
            replaceExisting(record, numbers.value(0), false, source);
            break;
        case RejectionChoice::AlwaysAddHoldings:
            m_settings.duplicateAction = ImportSettings::AddHoldings;
            [[fallthrough]];
        case RejectionChoice::AddHoldings:
            replaceExisting(record, numbers.value(0), true, source);
            break;
        case RejectionChoice::AlwaysChangeControlNumber:
            m_settings.duplicateAction = ImportSettings::ChangeControlNumber;
            [[fallthrough]];
        case RejectionChoice::ChangeControlNumber:
            if (controlNumberChanged) {
                // A new control number did not help: the record is a duplicate by another field,
                // which asking again would not change.
                skipRecord(record, source);
                return Outcome::Rejected;
            }
            changeControlNumber(record, source);
            controlNumberChanged = true;
            break;
        }
        if (connectionLost(counter))
            return Outcome::Stop;
    }
    if (!record.errors().empty()) {
        skipRecord(record, source);
        return Outcome::Rejected;
    }
    return Outcome::Saved;
}

void ImportRun::replaceExisting(my_record &record, const QString &number, bool onlyHoldings, const Source &source)
{
    // Example: with kind "U", only numbers starting with 'U' may be replaced; any other number
    // turns into an error for the next pass.
    if (!number.startsWith(m_settings.kind.left(1))) {
        record.clear_errors();
        record.add_error(onlyHoldings ? QStringLiteral("Istniejący rekord ") + number + QStringLiteral(" należy do innej kategorii MARC 21")
                                      : QStringLiteral("Niezgodność rodzaju duplikatu rekordu (") + number + u')',
                         QStringLiteral("*"));
        return;
    }
    TEdycja::Opened opened = m_editing->openRecord(number);
    if (!opened.record) {
        record.clear_errors();
        record.add_error(opened.message, QStringLiteral("*"));
        return;
    }
    my_record &existing = *opened.record;
    // Adding holdings merges the record's holdings into the existing record. Otherwise the
    // existing record is replaced by the imported one.
    if (onlyHoldings)
        Holdings::merge_holdings(existing, record, Holdings::Mode::Add);
    else
        RecordReplacement::replace(existing, record);
    if (m_replacement)
        runScript(*m_replacement, existing, source.counter);
    // The existing record is released on every path that leaves it, so no record stays locked by a
    // failed attempt.
    if (!existing.errors().empty()) {
        m_editing->releaseRecord(number);
        copyErrors(existing, record);
        return;
    }
    // Nothing changed, so there is nothing to save; clearing the errors still ends
    // handleRejection() with Saved, and only unchanged is counted.
    if (!existing.is_modified()) {
        m_editing->releaseRecord(number);
        record.clear_errors();
        ++m_counts.unchanged;
        log(QStringLiteral("Rekord %1 jest duplikatem rekordu %2, który %3; rekordu nie zmieniono")
                .arg(place(source), number,
                     onlyHoldings ? QStringLiteral("ma już wszystkie jego pola 949") : QStringLiteral("jest taki sam")),
            existing);
        return;
    }
    const TEdycja::Saved saved = m_editing->save(number, existing);
    if (!saved.ok) {
        m_editing->releaseRecord(number);
        copyErrors(existing, record);
        return;
    }
    // Saved, the record is let go: kept locked, nobody else could edit it until this session ends.
    m_editing->releaseRecord(number);
    record.clear_errors();
    ++m_counts.replaced;
    m_counts.lastSaved = number;
    log((onlyHoldings ? QStringLiteral("Dodano pola 949 do rekordu ") : QStringLiteral("Zastąpiono istniejący rekord ")) + number
            + QStringLiteral(" rekordem ") + place(source),
        existing);
}

void ImportRun::changeControlNumber(my_record &record, const Source &source)
{
    // The old errors are cleared first, so the duplicate errors left after the save attempt are
    // the only ones duplicateNumbers() reads.
    record.clear_errors();
    const QString controlNumber = record.get_value(kControlNumber);
    record.set_value(kControlNumber, kNewRecordMark);
    // If the control number already held the new-record mark, the record is not saved here and
    // returns with no errors.
    if (!record.is_modified())
        return;
    const TEdycja::Saved saved = m_editing->save(m_settings.kind, record);
    if (!saved.ok) {
        // Refused all the same (by another of its numbers): it is kept as it came, and the log
        // says which field still makes it a duplicate.
        record.set_value(kControlNumber, controlNumber);
        const QStringList still = duplicateFields(record);
        if (!duplicateNumbers(record).isEmpty())
            log(QStringLiteral("Rekord %1: zmiana pola 001 nie pomogła, rekord jest nadal duplikatem rekordu %2 (pole %3)")
                    .arg(place(source), duplicateNumbers(record).join(QStringLiteral(", ")),
                         still.isEmpty() ? QStringLiteral("?") : still.join(QStringLiteral(", "))),
                record);
        return;
    }
    ++m_counts.saved;
    m_counts.lastSaved = saved.number;
    log(QStringLiteral("Zmieniono pole 001") + QStringLiteral(": zapisano rekord %1 jako %2").arg(place(source), saved.number.trimmed()), record);
}
