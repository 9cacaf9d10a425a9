#include "import/run/ImportRun.h"

#include "act/ActCompiler.h"
#include "act/ActInterpreter.h"
#include "import/marc/ImportFiles.h"
#include "import/marc/PieceDecoder.h"
#include "net/TVeskClient.h"
#include "records/editing/TEdycja.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr QChar kEsc(0x1B);
const QString kNewRecordMark = QStringLiteral("* nowy rekord *");
// A rejection whose handling keeps failing is not tried for ever.
constexpr int kMostAttempts = 5;

// The errors as the user reads them: each message up to its first ESC, joined with LF CR.
QString errorText(const my_record &record)
{
    QStringList messages;
    for (const my_error &error : record.errors())
        messages << error.shown_message();
    return messages.join(QStringLiteral("\n\r"));
}

void copyErrors(const my_record &from, my_record &to)
{
    to.clear_errors();
    for (const my_error &error : from.errors())
        to.add_error(error.message, error.field_spec);
}

} // namespace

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

ImportRun::ImportRun(TVeskClient &client, ActCatalogue *actCatalogue, ImportSettings settings, ImportHost &host)
    : m_client(client), m_actCatalogue(actCatalogue), m_settings(std::move(settings)), m_host(host),
      m_editing(std::make_unique<TEdycja>(client, QDir::tempPath()))
{
}

ImportRun::~ImportRun() = default;

bool ImportRun::prepare()
{
    if (!QFileInfo::exists(m_settings.file)) {
        m_host.showMessage(QStringLiteral("Plik do importu \"") + m_settings.file + QStringLiteral("\" nie istnieje!"));
        return false;
    }
    const auto compile = [this](const QString &file, std::shared_ptr<const Act::Program> &program) {
        if (file.isEmpty())
            return true;
        program = Act::compileFile(file, {QStringLiteral("GLOBAL")}, false, [this](const QString &message) { m_host.showMessage(message); });
        return program != nullptr;
    };
    return compile(m_settings.conversionScript, m_conversion) && compile(m_settings.replacementScript, m_replacement);
}

void ImportRun::log(const QString &message, const my_record &record)
{
    if (m_settings.logFile.isEmpty() || !ImportFiles::append(m_settings.logFile, ImportFiles::logEntry(QDateTime::currentDateTime(), message, record)))
        m_host.showMessage(message);
}

void ImportRun::skipRecord(const my_record &record, int counter)
{
    ++m_counts.rejected;
    // Why, below the line the log has always had.
    QString message = QStringLiteral("Pominięto rekord #") + QString::number(counter);
    for (const my_error &error : record.errors())
        message += QStringLiteral("\n   ") + error.shown_message();
    log(message, record);
    if (!m_settings.rejectsFile.isEmpty())
        ImportFiles::append(m_settings.rejectsFile, ImportFiles::rejectedRecord(record, m_settings.separator));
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
    QStringList hostValues{QString()};
    const QStringList output = interpreter.run(program, m_settings.kind, QString::number(counter), QString(), hostValues);
    // A line "message|field" is an error the script found.
    for (const QString &line : output) {
        const qsizetype bar = line.indexOf(u'|');
        if (line.startsWith(kEsc) || bar < 0)
            continue;
        record.add_error(line.left(bar), line.mid(bar + 1));
    }
}

ImportCounts ImportRun::run()
{
    m_counts = {};
    const QString type = m_client.databaseType();
    if (type == QLatin1String("VESK1")) {
        m_host.showMessage(QStringLiteral("Do katalogu tego typu (VESK1) nie można importować rekordów"));
        return m_counts;
    }
    // Without a choice each record is read in the set its leader declares.
    std::unique_ptr<PieceDecoder> decoder;
    if (!m_settings.charset.isEmpty())
        decoder = PieceDecoder::forImportChoice(m_settings.charset, [this](const QString &message) { m_host.showMessage(message); });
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
    ReaderMessages messages;
    messages.error = [&](const QString &message) {
        const QString located = QStringLiteral("Rekord ") + QString::number(counter + 1) + QStringLiteral(": ") + message;
        if (skipping)
            log(QStringLiteral("POMIJANIE: ") + located, my_record());
        else
            m_host.showMessage(located);
    };
    messages.notice = [&](const QString &message) {
        log(QStringLiteral("Rekord ") + QString::number(counter + 1) + QStringLiteral(": ") + message, my_record());
    };
    QString error;
    std::unique_ptr<MarcReader> reader = MarcReader::open(m_settings.file, m_settings.layout, options, decoder.get(), messages, &error);
    if (!reader) {
        m_host.showMessage(error);
        return m_counts;
    }

    skipping = true;
    while (counter < m_settings.skip && reader->next())
        ++counter;
    skipping = false;
    m_counts.skipped = counter;
    m_counts.resumeFrom = counter;
    m_host.progress(reader->percent(), counter);

    while (!m_abort) {
        std::optional<my_record> source = reader->next();
        if (!source)
            break;
        ++counter;
        ++m_counts.read;
        if (!source->is_empty()) {
            const Outcome outcome = importRecord(*source, counter);
            if (m_counts.stopped)
                break;
            if (outcome == Outcome::Stop) {
                m_counts.stopped = true;
                m_counts.resumeFrom = counter - 1;
                break;
            }
        }
        m_counts.resumeFrom = counter;
        m_host.progress(reader->percent(), counter);
    }
    if (m_abort) {
        m_counts.stopped = true;
        log(QStringLiteral("Przerwano import na rekordzie ") + QString::number(counter), my_record());
    }
    if (!reader->charsetWarning().isEmpty())
        log(reader->charsetWarning(), my_record());
    log(QStringLiteral("Odczytano rekordów: %1, zapisano: %2, zastąpiono: %3, odrzucono: %4. Następny import może pominąć %5 rekordów.")
            .arg(m_counts.read)
            .arg(m_counts.saved)
            .arg(m_counts.replaced)
            .arg(m_counts.rejected)
            .arg(m_counts.resumeFrom),
        my_record());
    m_host.progress(100, counter);
    return m_counts;
}

ImportRun::Outcome ImportRun::importRecord(my_record &source, int counter)
{
    TEdycja::Opened created = m_editing->newRecord(m_settings.kind);
    if (connectionLost(counter))
        return Outcome::Stop;
    if (!created.record || !created.message.isEmpty()) {
        m_host.showMessage(created.message);
        return Outcome::Stop;
    }
    my_record &record = *created.record;
    record.assign_values(source, QString());
    if (m_conversion)
        runScript(*m_conversion, record, counter);
    if (record.is_empty())
        return Outcome::Rejected;
    if (m_settings.showEachRecord) {
        if (m_host.showRecord(record, u'#' + m_settings.kind + QString::number(counter)))
            ++m_counts.saved;
        return m_host.continueAfterShowing() ? Outcome::Saved : Outcome::Stop;
    }
    if (record.errors().empty()) {
        const TEdycja::Saved saved = m_editing->save(m_settings.kind, record);
        if (connectionLost(counter))
            return Outcome::Stop;
        if (saved.ok) {
            ++m_counts.saved;
            m_counts.lastSaved = saved.number;
            return Outcome::Saved;
        }
    }
    return handleRejection(record, counter);
}

ImportRun::Outcome ImportRun::handleRejection(my_record &record, int counter)
{
    for (int attempt = 0; attempt < kMostAttempts && !record.errors().empty(); ++attempt) {
        const QStringList numbers = duplicateNumbers(record);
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
        case RejectionChoice::AlwaysSkip:
            if (duplicate)
                m_settings.duplicateAction = ImportSettings::SkipDuplicate;
            else
                m_settings.errorAction = ImportSettings::SkipError;
            [[fallthrough]];
        case RejectionChoice::Skip:
            skipRecord(record, counter);
            return Outcome::Rejected;
        case RejectionChoice::Stop:
            log(QStringLiteral("Przerwano import na rekordzie ") + QString::number(counter), record);
            return Outcome::Stop;
        case RejectionChoice::Show:
            if (m_host.showRecord(record, u'#' + m_settings.kind + QString::number(counter))) {
                ++m_counts.saved;
                return Outcome::Saved;
            }
            skipRecord(record, counter);
            return Outcome::Rejected;
        case RejectionChoice::AlwaysReplace:
            m_settings.duplicateAction = ImportSettings::Replace;
            [[fallthrough]];
        case RejectionChoice::Replace:
            replaceExisting(record, numbers.value(0), false);
            break;
        case RejectionChoice::AlwaysAddHoldings:
            m_settings.duplicateAction = ImportSettings::AddHoldings;
            [[fallthrough]];
        case RejectionChoice::AddHoldings:
            replaceExisting(record, numbers.value(0), true);
            break;
        case RejectionChoice::AlwaysChangeControlNumber:
            m_settings.duplicateAction = ImportSettings::ChangeControlNumber;
            [[fallthrough]];
        case RejectionChoice::ChangeControlNumber:
            changeControlNumber(record);
            break;
        }
        if (connectionLost(counter))
            return Outcome::Stop;
    }
    if (!record.errors().empty()) {
        skipRecord(record, counter);
        return Outcome::Rejected;
    }
    return Outcome::Saved;
}

void ImportRun::replaceExisting(my_record &record, const QString &number, bool onlyHoldings)
{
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
    Holdings::merge_holdings(existing, record, onlyHoldings ? Holdings::Mode::Add : Holdings::Mode::Replace);
    if (!onlyHoldings)
        existing.assign_values(record, QStringLiteral("949Z*"));
    if (m_replacement)
        runScript(*m_replacement, existing, m_counts.read);
    if (!existing.errors().empty()) {
        m_editing->releaseRecord(number);
        copyErrors(existing, record);
        return;
    }
    if (!existing.is_modified()) {
        m_editing->releaseRecord(number);
        record.clear_errors();
        ++m_counts.replaced;
        return;
    }
    const TEdycja::Saved saved = m_editing->save(number, existing);
    if (!saved.ok) {
        m_editing->releaseRecord(number);
        copyErrors(existing, record);
        return;
    }
    record.clear_errors();
    ++m_counts.replaced;
    m_counts.lastSaved = number;
    log(onlyHoldings ? QStringLiteral("Dodano pola 949 do rekordu ") + number : QStringLiteral("Zastąpiono istniejący rekord ") + number, existing);
}

void ImportRun::changeControlNumber(my_record &record)
{
    record.clear_errors();
    const QString controlNumber = record.get_value(QStringLiteral("001Z.1.1.1.1"));
    record.set_value(QStringLiteral("001Z.1.1.1.1"), kNewRecordMark);
    if (!record.is_modified())
        return;
    const TEdycja::Saved saved = m_editing->save(m_settings.kind, record);
    if (!saved.ok) {
        // Refused all the same (by another of its numbers): it is kept as it came.
        record.set_value(QStringLiteral("001Z.1.1.1.1"), controlNumber);
        return;
    }
    ++m_counts.saved;
    m_counts.lastSaved = saved.number;
    log(QStringLiteral("Zmieniono pole 001"), record);
}
