// A query sent under the progress window, and what came of it told to the user.
#include "app/katalog/controllers/QuerySending.h"

#include "browse/query/QueryHistory.h"
#include "net/TVeskClient.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"
#include "session/widgets/BusyCursor.h"

std::optional<QueryTexts::QueryAnswer> QuerySending::send(vesk_files &catalogue, const QString &queryText, bool quiet)
{
    TVeskClient *client = catalogue.client();
    if (!client)
        return std::nullopt;
    QueryTexts::QueryAnswer answer;
    const bool ran = [&] {
        BusyCursor busy;
        return LongOperation::instance().runAndWait(QStringLiteral("Trwa wyszukiwanie"), false,
                                                    [&] { answer = QueryRun::send(*client, queryText); });
    }();
    if (!ran)
        return std::nullopt;
    // The count is kept with the collection, for what later runs over it say they covered.
    if (answer.kind == QueryTexts::QueryAnswer::Kind::Collection || answer.kind == QueryTexts::QueryAnswer::Kind::CollectionWithNote) {
        bool number = false;
        const qint64 records = answer.count.trimmed().toLongLong(&number);
        if (number)
            catalogue.rememberCollectionSize(answer.collection, records);
    }
    switch (answer.kind) {
    case QueryTexts::QueryAnswer::Kind::Error:
        Messages::showError(answer.text);
        return std::nullopt;
    case QueryTexts::QueryAnswer::Kind::Nothing:
        return std::nullopt; // the connection has said why
    case QueryTexts::QueryAnswer::Kind::Collection:
        if (!quiet)
            Messages::showInformation(QueryTexts::answerMessage(answer));
        return answer;
    case QueryTexts::QueryAnswer::Kind::CollectionWithNote:
        Messages::showWarning(quiet ? answer.text : QueryTexts::answerMessage(answer));
        return answer;
    }
    return std::nullopt;
}
