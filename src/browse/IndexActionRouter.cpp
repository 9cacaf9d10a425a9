#include "browse/IndexActionRouter.h"

#include "session/messages/Messages.h"

void IndexActionRouter::plug(IndexAction::Kind kind, Handler handler)
{
    if (handler)
        m_handlers[kind] = std::move(handler);
    else
        m_handlers.erase(kind);
}

bool IndexActionRouter::serves(IndexAction::Kind kind) const
{
    return m_handlers.count(kind) > 0;
}

QString IndexActionRouter::unavailableText(const IndexAction &action)
{
    return QStringLiteral("Ta funkcja nie jest dostępna w tej wersji programu:\r\n") + action.action;
}

void IndexActionRouter::perform(const IndexAction &action, const EntryRecord &record)
{
    const auto handler = m_handlers.find(action.kind);
    if (handler != m_handlers.end()) {
        handler->second(action, record);
        return;
    }
    // "!" (selecting an entry) happens at every click: it must not pester the user.
    if (action.kind == IndexAction::Kind::Select)
        return;
    if (action.kind == IndexAction::Kind::Message)
        Messages::showInformation(action.action);
    else
        Messages::showInformation(unavailableText(action));
}
