#pragma once

#include "browse/IndexSource.h"

#include <functional>
#include <map>

// The one place where the actions of index entries meet the windows that carry them out. Each
// window plugs in a handler for the kinds of action it serves; an action nobody serves yet is
// reported to the user as a function this program does not offer, and nothing else happens.
class IndexActionRouter : public IndexActionHost
{
public:
    using Handler = std::function<void(const IndexAction &, const EntryRecord &)>;

    // Replaces the handler of a kind; an empty handler unplugs it.
    void plug(IndexAction::Kind kind, Handler handler);
    bool serves(IndexAction::Kind kind) const;

    void perform(const IndexAction &action, const EntryRecord &record) override;

    // What the user is told about an action nobody serves: what was asked for, never the
    // action's internal text.
    static QString unavailableText(const IndexAction &action);
    // What an action asks for, in a few words ("operacja „Przebuduj indeksy”").
    static QString askedFor(const IndexAction &action);

private:
    std::map<IndexAction::Kind, Handler> m_handlers;
};
