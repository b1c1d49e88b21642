// What the script list walkers share: the empire a walker is bound to and the member lock it holds meanwhile.
#pragma once
#include "empire/empire.h"

// A walker of one of an empire's collections for a script (a scoped script type: made by its factory, deleted by
// its release at the end of the script's scope, both on the script's thread). While bound, it holds the member lock
// of its collection for writing, so the collection cannot change under the walk on another thread.
class EmpireWalker {
public:
    EmpireWalker() = default;
    EmpireWalker(const EmpireWalker&) = delete;
    EmpireWalker& operator=(const EmpireWalker&) = delete;
    virtual ~EmpireWalker() = default;

protected:
    // Gives back what it held, then binds `e` (null leaves it unbound): takes `readFirst` (when given) for
    // reading, then lock `id` for writing. A thread holds at most 16 reader/writer locks at once: when one cannot
    // be taken the walker stays unbound, holding nothing, and the script gets an exception. False when unbound.
    bool bind(empire* e, EmpireLock id, RWLock* readFirst = nullptr);
    void unbind();

    empire* bound = nullptr;

private:
    RWLockGuard heldFirst;
    RWLockGuard held;
};

// The script exception of a walker that could not take its lock.
extern const char* const tooManyListsText;
