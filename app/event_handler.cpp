// The event receiver's callback chains.
#include "app/event_handler.h"

bool EventHandler::OnEvent(const irr::SEvent& event)
{
    // Looked up with find, because indexing would add an empty chain for a type nobody registered.
    const auto chain = chains.find(int(event.EventType));
    if (chain == chains.end())
        return false;
    for (const EventCallbackEntry& entry : chain->second)
        if (entry.callback(event))
            return true;
    return false;
}

void EventHandler::addCallback(irr::EEVENT_TYPE type, InputCallback callback)
{
    // A callback must not register for the type being dispatched: push_back may move the entries
    // OnEvent is walking.
    chains[int(type)].push_back({callback, type});
}

std::size_t EventHandler::callbackCount(irr::EEVENT_TYPE type) const
{
    const auto chain = chains.find(int(type));
    return chain == chains.end() ? 0 : chain->second.size();
}
