// The changes that a server native and the host's handling of a client's command both make.
#pragma once
#include <string>

class generic_object;

// Escapes every '#' (a name never carries markup into other players' texts) and stores the name under the object's
// lock and the name lock; a host then sends the stored name to every client.
void renameObject(generic_object& object, const std::wstring& name);
// The same without the notice: what a network client shows until the host's name arrives.
void storeEscapedName(generic_object& object, const std::wstring& name);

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
