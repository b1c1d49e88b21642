// The device's only event receiver: per event type, a chain of plain callbacks run until one consumes.
#pragma once
#include <atomic>
#include <map>
#include <vector>

#include <irrlicht/IEventReceiver.h>

// True when the callback consumed the event.
using InputCallback = bool (*)(const irr::SEvent& event);

struct EventCallbackEntry {
    InputCallback callback;
    irr::EEVENT_TYPE eventType; // the type it was registered for
};

// Events arrive on the main thread, from the device's run step of whichever frame loop runs.
class EventHandler : public irr::IEventReceiver {
public:
    // Runs the callbacks of the event's type in registration order; true as soon as one consumes.
    bool OnEvent(const irr::SEvent& event) override;
    // Appends a callback to its type's chain. Callbacks are never removed.
    void addCallback(irr::EEVENT_TYPE type, InputCallback callback);
    // The number of callbacks registered for a type.
    std::size_t callbackCount(irr::EEVENT_TYPE type) const;

private:
    std::map<int, std::vector<EventCallbackEntry>> chains;
};
