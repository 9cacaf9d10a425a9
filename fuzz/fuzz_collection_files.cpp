// Feeds arbitrary bytes to the readers of the files a librarian keeps: a collection file ("*.num")
// and a query file ("*.squ"), and, split at NUL bytes, to the classifier of a query's answer.
// Every line of a collection file must come back trimmed and non-empty, a query must hold no line
// break, and an answer classified as a collection must carry a positive-or-zero number and the
// count it was given.
#include "browse/collections/CollectionFiles.h"
#include "browse/query/QueryTexts.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    for (const QString &line : CollectionFiles::numberLines(bytes)) {
        require(!line.isEmpty());
        require(line == line.trimmed());
    }
    const auto numbers = CollectionFiles::numbersOf(CollectionFiles::numberLines(bytes), [](const QString &line) {
        return line.toUInt();
    });
    for (const std::uint32_t n : numbers)
        require(n != 0);

    const QString query = CollectionFiles::queryOf(bytes);
    require(!query.contains(u'\n') && !query.contains(u'\r'));

    const QList<QByteArray> parts = bytes.split('\0');
    QStringList strings;
    for (const QByteArray &part : parts)
        strings << QString::fromUtf8(part);
    const int count = int(strings.size());
    const QueryTexts::QueryAnswer answer = QueryTexts::classifyAnswer(count, strings);
    switch (answer.kind) {
    case QueryTexts::QueryAnswer::Kind::Error:
        require(count >= 1 && count <= 3);
        break;
    case QueryTexts::QueryAnswer::Kind::Collection:
    case QueryTexts::QueryAnswer::Kind::CollectionWithNote:
        require(count == 2 || count == 3);
        require(answer.count == strings[1].trimmed());
        require(!QueryTexts::answerMessage(answer).isEmpty());
        break;
    case QueryTexts::QueryAnswer::Kind::Nothing:
        require(count != 1);
        break;
    }
    return 0;
}
