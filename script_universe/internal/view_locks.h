// The system locks that a thread's scoped views hold, taken so that a thread never waits for a system while it
// holds a view of a system with a higher UID.
#pragma once

class SystemLockable;

// A view that holds a system lock while prepared. When another view of the same thread must give that lock up for
// a moment to take a lower system first, the view is told to read again what it fixed when it was prepared.
class ViewLockHolder {
public:
    virtual void relocked() = 0;

protected:
    ~ViewLockHolder() = default;
};

// Takes the system's lock for `view` (null system: nothing). While the thread's views hold only lower systems it
// simply waits; otherwise it tries, and when the system is busy it gives up the higher systems, waits for this one
// and takes them back in UID order, then tells their views. Two threads preparing views of the same systems in
// opposite orders therefore always finish. A system that something besides views holds on this thread (a native
// that runs the script, or the processing thread's home, which the lock protocol already leaves) is not given up.
// Views of single objects (docked lists, object locks) take the object's lock as it comes and are not part of this.
void takeViewLock(SystemLockable* system, bool urgent, ViewLockHolder* view);
// Gives back the hold that `takeViewLock` took for `view`.
void giveViewLock(SystemLockable* system, ViewLockHolder* view);
