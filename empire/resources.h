// Resources: what each named resource may do, from "Game Data/resources.xml", and the rules of adding to and
// taking from an object's state of one.
#pragma once
#include <string>
#include <string_view>

class generic_object;
struct State;

// One resource descriptor (script type `Resource`). Every state points at one: a registered descriptor, or the
// default one for a name the file does not define.
class cargoData {
public:
    std::wstring name;
    std::wstring displayName; // "#RES_" + name, translated
    bool canBeCargo = false;  // what does not fit under a state's maximum may go into the cargo hold
    bool canTransfer = false;
    bool planetsRequire = false;
    bool alwaysVisible = false;
    bool isEssential = false;
    bool isSetting = false;
    float recycle = 1.0f; // the share of a paid cost that comes back when a queued item is removed
};

// The registry is filled and cleared by the game session while nothing simulates, and read by every thread in
// between without a lock.

// Reads the resources file (narrow path). Problems are logged and skipped; an unreadable file adds nothing.
void loadResources(const std::string& path);
// Deletes every registered descriptor; every state that pointed at one must be gone.
void clearResources();
// The descriptor of that name, or the default descriptor (no flags, recycle 1.0). Never null.
const cargoData* getResourceDescriptor(std::wstring_view name);
// The descriptor registered under that display name, or null.
const cargoData* findResourceByDisplayName(const std::wstring& displayName);
// Descriptors in name order.
unsigned getResourceCount();
// Null when the index is not below the count.
const cargoData* getResource(unsigned index);
const cargoData* defaultResourceDescriptor();

// Adds to a state: up to its maximum, and what is left into the object's free cargo space when the resource can
// be cargo; the rest is lost. The caller holds the object's lock.
void addStateAmount(State& state, generic_object& object, float amount);
// Takes from the state's cargo part first, then from its value, which may go below 0 (callers check what is
// available first). The caller holds the object's lock.
void removeStateAmount(generic_object& object, State& state, float amount);
