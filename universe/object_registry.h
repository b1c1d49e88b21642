// The process-wide registry from UID to object, the UID counters, the release of references and the leak report.
#pragma once

class generic_object;

// The registry holds no reference of its own: an entry stands for the world reference that the object was made
// with, which `kill` drops when it erases the entry. The registry is split by UID into shards, each under its own
// RWLock (reads for lookups, writes for insertion and erasure), so lookups from many threads rarely meet; only
// threads with per-thread data may use it.

// Stores the object under the UID, replacing an entry already there.
void registerObject(unsigned uid, generic_object* object);
// Removes the entry of the UID when it still names this object (an entry replaced meanwhile stays).
void eraseObject(unsigned uid, const generic_object* object);
// The object or null, without a reference: only safe where the object cannot die meanwhile.
generic_object* findObjectByID(unsigned uid);
// The object with one reference added while the registry is still locked, so it cannot be deleted between the
// lookup and the use; the caller releases it. Null (nothing added) when absent.
generic_object* getObjectByID(unsigned uid);
// Drops one reference; true when this release deleted the object.
bool releaseObject(generic_object* object);
// One counted reference to the object of a UID (none for 0 or a UID no object has), given back when the scope
// ends.
class HeldObjectByID {
public:
    explicit HeldObjectByID(unsigned uid) : object(uid ? getObjectByID(uid) : nullptr) {}
    ~HeldObjectByID()
    {
        if (object)
            releaseObject(object);
    }
    HeldObjectByID(const HeldObjectByID&) = delete;
    HeldObjectByID& operator=(const HeldObjectByID&) = delete;
    generic_object* get() const { return object; }

private:
    generic_object* object;
};

// Destroys the object named by a network message under its system lock.
void killObjectByID(unsigned uid, bool silent);
// Logs the objects still registered (end of a session, after the galaxy is gone); nothing when none are.
void reportLeakedObjects();
// Empties the registry (end of a session).
void clearObjectRegistry();
// The number of entries.
unsigned registeredObjectCount();

// The next UID a new object takes (1 in a fresh process); taking one advances it in the same interlocked step.
unsigned takeNextUID();
unsigned peekNextUID();
void setNextUID(unsigned uid);
// The highest UID seen by loaded and received objects, plus one (1 at start).
int highestUIDSeen();
// Raises it to at least `uid` + 1.
void noteUIDSeen(unsigned uid);
void resetHighestUIDSeen();
