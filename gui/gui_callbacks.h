// The GUI callback table: what runs when an element of a given id sends a GUI event.
#pragma once
#include <irrlicht/IEventReceiver.h>

// A native function bound to an element id: true when it consumed the event.
using GuiCallbackFunction = bool (*)(const irr::SEvent& event);

// A callback object (a native window's controller, a script class) bound to an element id. Counted: the table
// holds one reference while the object is bound.
class GuiCallback {
public:
    virtual ~GuiCallback() = default;
    virtual bool OnEvent(const irr::SEvent& event) = 0;
    void grab() { ++references; }
    void drop()
    {
        if (--references == 0)
            delete this;
    }

private:
    int references = 1; // main thread only, like the whole table
};

// One table entry: a function, or an object, or nothing yet.
struct GuiCallbackEntry {
    GuiCallbackFunction function = nullptr;
    GuiCallback* object = nullptr;
};

// Main thread only. The entry of the id, created empty when missing.
GuiCallbackEntry& guiCallbackFor(int elementId);
// Binds a function; an object bound before is released.
void bindGuiCallback(int elementId, GuiCallbackFunction function);
// Binds an object (the table grabs it); what was bound before is released.
void bindGuiCallback(int elementId, GuiCallback* object);
// The entry of the id, or null (the table's end).
GuiCallbackEntry* findGuiCallback(int elementId);
// Runs the entry's function or object; false for an empty entry.
bool runGuiCallback(const GuiCallbackEntry& entry, const irr::SEvent& event);
// Removes the entry of the id, releasing its object.
void eraseGuiCallback(int elementId);
// Removes every entry.
void clearGuiCallbacks();
