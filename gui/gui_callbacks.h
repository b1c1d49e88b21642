// The GUI callback table: the one route from an element's GUI event to code, by the element's id.
#pragma once
#include <cstddef>
#include <string>
#include <variant>

struct GUIEvent;

namespace AngelScript {
class asIScriptFunction;
class asIScriptObject;
}

// A native function bound to an element id: true when it consumed the event.
using GuiCallbackFunction = bool (*)(const GUIEvent& event);

// A native callback object (a window's controller, a picker). The table never owns it: whoever bound it deletes
// it, and its destructor erases every entry that still names it, so the table never calls a freed object.
class GuiCallback {
public:
    GuiCallback() = default;
    GuiCallback(const GuiCallback&) = delete;
    GuiCallback& operator=(const GuiCallback&) = delete;
    virtual bool OnEvent(const GUIEvent& event) = 0;
    virtual ~GuiCallback();
};

// A script object bound by its class's OnEvent method; the entry holds one reference on the object.
struct GuiScriptObjectTarget {
    AngelScript::asIScriptObject* object = nullptr;
    AngelScript::asIScriptFunction* method = nullptr;
};

// One entry. The alternative's index is the entry's kind: 0 a native function, 1 a client script function (null
// for "no function yet"), 2 a native object, 3 a script object.
struct GuiCallbackEntry {
    std::variant<GuiCallbackFunction, AngelScript::asIScriptFunction*, GuiCallback*, GuiScriptObjectTarget> target{
        std::in_place_index<1>, nullptr};
    unsigned kind() const { return unsigned(target.index()); }
};

// All of these belong to the GUI's owning thread (the main thread, or the GUI worker during its turn) and take no
// lock; none throws.

// The entry of the id, made fresh (a script function with no function: runs as "not consumed") when missing.
GuiCallbackEntry& getGuiCallbackEntry(int elementId);
// The entry of the id, or null; never inserts.
GuiCallbackEntry* findGuiCallback(int elementId);
void bindGuiCallbackFunction(int elementId, GuiCallbackFunction function);
// The object is not owned by the table: a native object bound before to the id is left alone.
void setGuiCallbackObject(int elementId, GuiCallback* object);
// Points `entry` at "bool <function>(const GUIEvent@)" of the client module; false (the entry unchanged) when the
// module, the function or the signature is missing or a name is empty.
bool resolveGuiCallbackFunction(const char* module, const char* function, GuiCallbackEntry& entry);
// As resolve, on the id's entry. A failure logs "GUI Hook Error" and erases the id's entry.
void bindGuiCallbackByName(const char* module, const char* function, int elementId);
// Binds the object's "bool OnEvent(const GUIEvent&)"; a class without it logs "GUI Hook Error" and changes nothing.
void bindGuiCallbackObject(int elementId, AngelScript::asIScriptObject* object);
void eraseGuiCallback(int elementId);
void clearGuiCallbackTable();
// Runs the entry with the event; true when it consumed it. A script that cannot run or fails counts as not
// consumed and is not reported here.
bool runGuiCallback(const GuiCallbackEntry& entry, const GUIEvent& event);
std::size_t guiCallbackCount();
