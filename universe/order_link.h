// What the universe asks of the orders library that is no call on an object it holds: making AI handlers and
// queued items (new or read back), the exploration search's weight and the planet build lists. Handlers and items
// themselves are asked directly (universe/object_ai.h, universe/constructible.h).
#pragma once
#include <irrlicht/IXMLReader.h>

#include "foundation/upward_link.h"

class ObjectAI;
class constructible;
class build_priorities;
class generic_object;
class solarSystem;
class empire;
class SaveFileReader;
// What an exploration search scores systems for; the orders library defines it.
class ExploreContext;

// The orders library derives from this and installs itself in its registration. The default makes no handlers or
// items, so an object without an orders library has a null handler and an empty queue. Calls come under the
// object's system lock.
class OrderLink {
public:
    virtual ~OrderLink() = default;

    // A queued item read back from its object's save record (its record is the item's own `save`): null for an
    // item that loads as nothing (it is dropped). Without an orders library no item record can be read: throws
    // SaveFileError {5, "Invalid build queue item"}.
    virtual constructible* loadItem(SaveFileReader& in);

    // The weight with which the best-system search scores a system for its context.
    virtual float exploreWeight(solarSystem* system, ExploreContext* context) const { return 0.f; }

    // A new unit handler for a ship or planet (no reference yet: the object's setObjectAI takes the first), or null.
    // A replica's forwards every order change to the server instead of executing it.
    virtual ObjectAI* createUnitAI(generic_object* object) { return nullptr; }
    virtual ObjectAI* createForwarderAI(generic_object* object) { return nullptr; }
    // Evaluates a planet build list on the planet; true when it queued something.
    virtual bool evaluateBuildList(build_priorities* list, generic_object* planet) { return false; }
    // Reads the named planet build lists of "Game Data/build_queues.xml" from the open reader into the empire's
    // build lists (a new game, once per valid empire, each with a reader of its own). The file's damage is
    // reported against `reportFile`, or not at all when it is null (every empire after the first).
    virtual void loadBuildQueues(empire* e, irr::io::IXMLReader& xml, const char* reportFile) {}

    // Reads a handler record and installs the handler as the object's (none for the kind "no handler"). Throws
    // SaveFileError 4 on a short file and 5 on a damaged record; without an orders library no record can be read.
    virtual void loadAI(SaveFileReader& in, generic_object* object);
};

// Installed by the orders library's registration; until then the defaults above.
extern UpwardLink<OrderLink> orderLink;
