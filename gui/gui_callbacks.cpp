// The GUI callback table by element id.
#include "gui/gui_callbacks.h"

#include <map>

namespace {

std::map<int, GuiCallbackEntry> table;

void releaseObject(GuiCallbackEntry& entry)
{
    if (entry.object)
        entry.object->drop();
    entry.object = nullptr;
}

}

GuiCallbackEntry& guiCallbackFor(int elementId)
{
    return table[elementId];
}

void bindGuiCallback(int elementId, GuiCallbackFunction function)
{
    GuiCallbackEntry& entry = guiCallbackFor(elementId);
    releaseObject(entry);
    entry.function = function;
}

void bindGuiCallback(int elementId, GuiCallback* object)
{
    GuiCallbackEntry& entry = guiCallbackFor(elementId);
    if (object)
        object->grab(); // before the release: binding the object it already holds must not free it
    releaseObject(entry);
    entry.function = nullptr;
    entry.object = object;
}

GuiCallbackEntry* findGuiCallback(int elementId)
{
    const auto found = table.find(elementId);
    return found == table.end() ? nullptr : &found->second;
}

bool runGuiCallback(const GuiCallbackEntry& entry, const irr::SEvent& event)
{
    if (entry.function)
        return entry.function(event);
    return entry.object && entry.object->OnEvent(event);
}

void eraseGuiCallback(int elementId)
{
    if (GuiCallbackEntry* entry = findGuiCallback(elementId)) {
        releaseObject(*entry);
        table.erase(elementId);
    }
}

void clearGuiCallbacks()
{
    for (auto& [id, entry] : table)
        releaseObject(entry);
    table.clear();
}
