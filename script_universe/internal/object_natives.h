// What the natives of `Object` share: the locks they hold, the script handles they give up, and the client's
// question whether an object is the active empire's.
#pragma once
#include <string>

#include "universe/generic_object.h"
#include "universe/object_registry.h"

class ScriptString;

// Holds an object's lock (its system's, or its carrier's while docked) for a native's span. Re-entrant, and nothing
// in single-threaded mode.
class HeldObjectLock {
public:
    explicit HeldObjectLock(generic_object* object) : held(object) { held->lock(); }
    ~HeldObjectLock() { held->unlock(); }
    HeldObjectLock(const HeldObjectLock&) = delete;
    HeldObjectLock& operator=(const HeldObjectLock&) = delete;

private:
    generic_object* held;
};

// The lock that guards an object's states and statistics: a system's (or the galaxy's) own lock for a system, the
// object's lock for anything else.
class HeldStateLock {
public:
    explicit HeldStateLock(generic_object* object);
    ~HeldStateLock();
    HeldStateLock(const HeldStateLock&) = delete;
    HeldStateLock& operator=(const HeldStateLock&) = delete;

private:
    SystemLockable* system;
    generic_object* object;
};

// Gives up the reference a script handed with a plain "Object@" parameter when the native returns.
class ScriptHandle {
public:
    explicit ScriptHandle(generic_object* object) : held(object) {}
    ~ScriptHandle()
    {
        if (held)
            releaseObject(held);
    }
    ScriptHandle(const ScriptHandle&) = delete;
    ScriptHandle& operator=(const ScriptHandle&) = delete;

private:
    generic_object* held;
};

// Whether this process hosts a network game (a host tells its clients what changed).
bool isNetworkHost();
// The client engine's test: the object's owner is the active empire (false without an active empire).
bool isOwnObject(const generic_object* object);
// The client engine's visibility test for the active empire: a system's presence test for systems and the galaxy,
// the object's own test otherwise. False without an active empire.
bool isVisibleToActiveEmpire(const generic_object* object);

// A new script string with the text (one reference, for a native that returns "string@").
ScriptString* newScriptString(const std::wstring& text);
// The script text as a wide name, in the calling thread's buffer: valid until the thread's next call, and
// allocation-free once the buffer has grown (object hooks look states up on every tick).
const std::wstring& lookupName(const ScriptString& text);
