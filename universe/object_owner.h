// What universe objects ask of the empire that owns them: the empire library's `empire` implements it.
#pragma once
#include <string>

class empire;
class generic_object;
class solarSystem;
class hull_list;
class build_priorities;

// An owner as the universe sees it. The universe keeps `ObjectOwner*` where it asks for facts (an object's owner,
// the empire list) and `empire*` where it only names an empire (statistics, design records, scripts, the links
// above); `asEmpire` goes from the first to the second with a field read, and `empireLink->ownerOf` back (a
// virtual call, for the few places that are handed an `empire*` from above: owner changes, new objects, saves).
// Queries come from processing threads without a lock; the implementation keeps them lock-free. Changes come under
// the caller's system lock; the implementation guards its own data.
class ObjectOwner {
public:
    ObjectOwner(const ObjectOwner&) = delete;
    ObjectOwner& operator=(const ObjectOwner&) = delete;

    // The empire this owner is; never null. Tests' stand-ins hand a token that is never dereferenced.
    empire* asEmpire() const { return self; }

    // False for the special empires and the placeholder: owner effects apply only to valid owners.
    virtual bool isValid() const = 0;
    // The 8-bit id (255 for the special empire).
    virtual unsigned char ownerID() const = 0;
    virtual const wchar_t* ownerName() const = 0;
    virtual unsigned ownBit() const = 0;
    virtual unsigned visionBits() const = 0; // the empires whose objects this one sees
    virtual unsigned enemyBits() const = 0;
    virtual unsigned metBits() const = 0;
    virtual bool seesEverything() const = 0;
    // True for itself, else the relation's allied flag; false for null.
    virtual bool alliedWith(const empire* other) const = 0;

    // The owned objects that scripts and AI walk (queued as a job once the game runs).
    virtual void registerObject(generic_object* object) = 0;
    virtual void unregisterObject(generic_object* object) = 0;
    // Mode 1 records a gain, 2 a loss of the named statistic.
    virtual void addToStat(const char* stat, int mode, double amount) = 0;
    // Kept only for player-controlled empires; time -1 means now.
    virtual void postMessage(const std::wstring& text, const char* category, int priority, double time) = 0;
    // An enemy strength below 0.001 removes the entry.
    virtual void reportDefenseNeed(solarSystem* system, float enemyStrength, float ownStrength) = 0;
    // Queues the job that marks the empires of `presentMask` as met.
    virtual void addMeetJob(unsigned presentMask) = 0;
    // A named setting (0 when there is none): new ships of an empire whose "autoPark" is above 0.5 park.
    virtual float ownerSetting(const std::wstring& name) const = 0;
    // The design the owner builds ships of when handed `layout`: the layout itself when it owns it, else its own
    // copy of another empire's design, made on first use.
    virtual hull_list* acquireForeignHull(hull_list* layout) = 0;
    // The planet build list of that name (the governor's), or null.
    virtual build_priorities* findBuildList(const std::wstring& listName) const = 0;

protected:
    explicit ObjectOwner(empire* empireSelf) : self(empireSelf) {}
    virtual ~ObjectOwner() = default; // owners are deleted as what they are, never through this interface

private:
    empire* const self;
};

// Null is "no owner", as everywhere in the universe: nothing valid, id 255.
inline bool isValidOwner(const ObjectOwner* owner) { return owner && owner->isValid(); }
inline unsigned char ownerIDOf(const ObjectOwner* owner) { return owner ? owner->ownerID() : 255; }
inline empire* empireOf(const ObjectOwner* owner) { return owner ? owner->asEmpire() : nullptr; }
