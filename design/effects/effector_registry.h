// The registry of effector definitions: by name, and by id for the effect graphics that name them on the wire.
#pragma once
#include <string>

class effector_def;

// A new definition with the next id, registered under the name; null (nothing registered) when the name is taken.
// Loader thread only.
effector_def* registerEffector(const std::wstring& name);
// Any thread once loading is done.
const effector_def* findEffectorByName(const std::wstring& name);
const effector_def* findEffectorByID(int id);
size_t effectorCount();
// Deletes every definition and restarts the ids at 0 (session teardown).
void clearEffectors();
