/*
 * Dispatches parsed index actions to handlers kept in a map, one per kind. With no handler,
 * selection stays silent, a Message shows its own text, and any other kind shows a notice built
 * from askedFor.
 */
#include "browse/IndexActionRouter.h"

#include "session/messages/Messages.h"

void IndexActionRouter::plug(IndexAction::Kind kind, Handler handler)
{
    // An empty std::function erases the entry, so serves reports false and perform falls back to
    // the notice.
    if (handler)
        m_handlers[kind] = std::move(handler);
    else
        m_handlers.erase(kind);
}

bool IndexActionRouter::serves(IndexAction::Kind kind) const
{
    return m_handlers.count(kind) > 0;
}

QString IndexActionRouter::askedFor(const IndexAction &action)
{
    using K = IndexAction::Kind;
    // Trims before adding the quotation marks: " plik.pdf " becomes „plik.pdf”.
    const auto quoted = [](const QString &text) { return QStringLiteral("„") + text.trimmed() + QStringLiteral("”"); };
    switch (action.kind) {
    case K::ToggleInCollection:
    case K::ShowInLocalCollection:
        return QStringLiteral("kolekcja lokalna");
    case K::Query:
        return QStringLiteral("zapytanie");
    case K::Picture:
        return QStringLiteral("obraz ") + quoted(action.fileName);
    case K::AttachedFile:
    case K::AttachedFileWithParameters:
        return QStringLiteral("plik ") + quoted(action.fileName);
    case K::Barcodes:
        return QStringLiteral("wydruk naklejki z kodem kreskowym");
    case K::OutsideProgram:
        return QStringLiteral("program zewnętrzny ") + quoted(action.program);
    case K::Report:
        return QStringLiteral("zestawienie ") + quoted(action.name);
    case K::Operation:
        return QStringLiteral("operacja ") + quoted(action.name);
    case K::Links:
    case K::Relations:
        return QStringLiteral("schemat powiązań");
    case K::RecordInIndex:
    case K::IndexAndRecord:
        return QStringLiteral("rekord w indeksie");
    case K::Order:
        return QStringLiteral("zamówienie");
    // Select and Message leave the switch and get the generic wording "ta czynność".
    case K::Select:
    case K::Message:
        break;
    }
    return QStringLiteral("ta czynność");
}

QString IndexActionRouter::unavailableText(const IndexAction &action)
{
    // What was asked for in the user's words; the action's own text is the server's business.
    return QStringLiteral("Ta funkcja nie jest dostępna w tej wersji programu: ") + askedFor(action) + u'.';
}

void IndexActionRouter::perform(const IndexAction &action, const EntryRecord &record)
{
    const auto handler = m_handlers.find(action.kind);
    // A plugged handler takes precedence even for Select and Message, and nothing is shown
    // afterwards.
    if (handler != m_handlers.end()) {
        handler->second(action, record);
        return;
    }
    // "!" (selecting an entry) happens at every click: it must not pester the user.
    if (action.kind == IndexAction::Kind::Select)
        return;
    // A Message shows the whole action text; any other unserved kind shows unavailableText, for
    // example ending in "obraz „a.jpg”.".
    if (action.kind == IndexAction::Kind::Message)
        Messages::showInformation(action.action);
    else
        Messages::showInformation(unavailableText(action));
}
