// The changes that a server native and the host's handling of a client's command both make.
#pragma once
#include <string>

class generic_object;

// The flag bits a client may set on its objects (`objSetting00` to `objSetting07`).
constexpr unsigned clientSettingFlags = 0xFF000000u;

// Escapes every '#' (a name never carries markup into other players' texts), stores the name under the object's
// lock and the name lock, then tells the other side: a host sends the stored name to every client, a network client
// sends the name it was given to the server, which escapes it itself.
void renameObject(generic_object& object, const std::wstring& name);

// The client engine's flag change: only a mask of setting bits (anything else does nothing). A network client
// sends it to the server; the change applies here at once, interlocked.
void setClientFlag(generic_object& object, unsigned mask, bool on);

// The caller holds the carrier's lock for these.
// Undocks every docked object; with `dropAutoDock` each first loses its automatic docking orders, so that it does
// not dock again on its own.
void undockEverything(generic_object& carrier, bool dropAutoDock);
// Undocks the object when it is docked at the carrier, then drops its automatic docking orders; false when it is not
// docked there.
bool undockOne(generic_object& carrier, generic_object& docked);
// Stores the stance in the object's AI handler (when it has one); with `ceaseFire` a ship told to hold its fire lets
// go of its targets, with or without a handler.
void applyStance(generic_object& object, int stance, bool ceaseFire);
// Parks (or unparks) an object with a free-flight mover; with `autoPark` a parked object picks what to orbit.
void applyParked(generic_object& object, bool parked, bool autoPark);
