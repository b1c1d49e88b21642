// The object check's traffic: the client's digest of a replica and its queue of objects to check, the host's
// handling of a digest and the client's of the answer. The answer's own fields are in object_state.cpp.
#include "net/internal/object_check.h"

#include <algorithm>

#include "app/network_messages.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "net/NetworkManager.h"
#include "orders/mimic_constructible.h"
#include "orders/order.h"
#include "universe/constructible.h"
#include "universe/generic_object.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/object_ai.h"
#include "universe/object_lock_guard.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"

namespace {

// The planet part: the structure count, the sum of their levels, and the condition count (the list the host
// compares as the planet's third value).
void writePlanetDigest(const generic_object& object, BitStream& out)
{
    const auto* planet = dynamic_cast<const objHabitation*>(&object);
    uint32_t count = 0, total = 0, conditions = 0;
    if (planet) {
        count = uint32_t(planet->getStructureTotal());
        total = structureLevelTotal(*planet);
        conditions = uint32_t(planet->getConditions().size());
    }
    out.Write(count);
    out.Write(total);
    out.Write(conditions);
}

// A ship lacks its real design while its design is the space empire's placeholder, or, for the player's own ship,
// the named stand-in the creation record made (a design without slots).
bool lacksRealDesign(const objHulled& ship)
{
    const DesignRecord& record = ship.designRecord();
    if (!ship.getHull() || !record.owner || record.owner->ownerID() == specialEmpireID)
        return true;
    const empire* active = getActiveEmpire();
    return active && ship.getOwner() == active && record.slots.empty();
}

void writeShipDigest(generic_object& object, BitStream& out)
{
    const auto* ship = dynamic_cast<const objHulled*>(&object);
    out.WriteBit(!ship || lacksRealDesign(*ship));
    out.Write(damageLeft(object));
}

// The queue's first item is named by its hash. A replica's queue holds placeholders; any other first item (a real
// item queued while the player's command travels) sends the hash 0, which no answer's queue matches, so that the
// host's queue replaces it. The hash always follows a non-empty length: the host reads it then.
void writeQueueDigest(const generic_object& object, BitStream& out)
{
    const std::vector<constructible*>& queue = object.getBuildQueue();
    out.WriteBits(std::min<size_t>(queue.size(), 255), 8);
    if (queue.empty())
        return;
    const auto* placeholder = dynamic_cast<const mimic_constructible*>(queue.front());
    out.Write(placeholder ? wideStringHash(placeholder->name()) : uint32_t(0));
}

void writeOrderDigest(const generic_object& object, BitStream& out)
{
    const ObjectAI* ai = object.getAI();
    const unsigned count = ai ? std::min(ai->getOrderCount(), 255u) : 0;
    out.WriteBits(count, 8);
    if (count == 0)
        return;
    std::wstring text;
    if (const Order* first = ai->getOrder(0))
        first->describe(text);
    out.Write(wideStringHash(text));
}

// The host: a ready player with an empire asks for the state of an object it owns or whose system it sees.
bool readObjectDigest(BitStream& in, empire* sender)
{
    NetworkManager* manager = NetworkManager::dispatching();
    const NetworkPlayer* player = manager ? manager->findPlayer(manager->currentSender()) : nullptr;
    uint32_t uid = 0;
    if (!player || !player->ready || !sender || !readCompactUint(in, uid))
        return false;
    const HeldObjectByID found(uid);
    generic_object* object = found.get();
    if (!object || !object->isValid())
        return false;
    BitStream& answer = scratchBitStream();
    {
        ObjectLockGuard hold(*object);
        if (!mayCheckObject(*object, sender))
            return false;
        answer.Reset();
        writeObjectState(*object, answer, in);
    }
    manager->send(answer, manager->currentSender(), objectStateChannel, MessageReliability::unreliable);
    return true;
}

// A client: the host's state of one of its replicas.
bool readObjectStateAnswer(BitStream& in, empire*)
{
    uint32_t uid = 0;
    if (!readCompactUint(in, uid))
        return false;
    const HeldObjectByID found(uid);
    generic_object* object = found.get();
    if (!object || !object->isValid())
        return false;
    ObjectLockGuard hold(*object);
    if (!applyObjectState(*object, in))
        return false;
    if (NetworkManager* manager = NetworkManager::dispatching())
        manager->objectStatesApplied.fetch_add(1, std::memory_order_relaxed);
    return true;
}

} // namespace

uint32_t structureLevelTotal(const objHabitation& planet)
{
    uint32_t total = 0;
    for (size_t i = 0, n = planet.getStructureTotal(); i < n; ++i)
        total += structureLevel(planet, i);
    return total;
}

float damageLeft(generic_object& object)
{
    const State* damage = object.findState(L"Damage");
    return damage ? damage->max - damage->val : 0.f;
}

void writeObjectDigest(generic_object& object, BitStream& out)
{
    out.WriteBits(objectCheckMessage, 8);
    writeCompactUint(out, object.getUID());
    const int kind = object.getKind();
    if (kind == kindPlanet)
        writePlanetDigest(object, out);
    else if (kind == kindHulled)
        writeShipDigest(object, out);
    writeQueueDigest(object, out);
    writeOrderDigest(object, out);
}

bool mayCheckObject(generic_object& object, const empire* viewer)
{
    if (!viewer)
        return false;
    if (object.getOwner() == viewer)
        return true;
    generic_object* enclosing = getEnclosingSystem(&object);
    if (!enclosing || enclosing->getKind() != kindSystem)
        return false;
    return static_cast<const solarSystem*>(enclosing)->isSystemVisibleTo(viewer);
}

void registerObjectCheckMessages()
{
    using R = MessageReliability;
    registerNetworkMessage({objectCheckMessage, MessageSide::host, "ID_OBJECT_CHECK", "net", R::reliableOrdered,
                            objectDigestChannel, MessagePriority::medium, MessageSender::empirePlayer,
                            readObjectDigest});
    registerNetworkMessage({objectCheckMessage, MessageSide::client, "ID_OBJECT_CHECK", "net", R::unreliable,
                            objectStateChannel, MessagePriority::medium, MessageSender::host,
                            readObjectStateAnswer});
}

// --- The client's queue of objects to check.

ObjectCheckQueue::~ObjectCheckQueue() { clear(); }

bool ObjectCheckQueue::insert(generic_object* object)
{
    if (!object)
        return false;
    std::lock_guard hold(lock);
    if (!objects.insert(object).second)
        return false;
    object->addRef();
    return true;
}

generic_object* ObjectCheckQueue::takeFirst()
{
    std::lock_guard hold(lock);
    if (objects.empty())
        return nullptr;
    generic_object* first = *objects.begin();
    objects.erase(objects.begin());
    return first;
}

void ObjectCheckQueue::clear()
{
    std::set<generic_object*> released;
    {
        std::lock_guard hold(lock);
        released.swap(objects);
    }
    // Outside the lock: a last release deletes the object.
    for (generic_object* object : released)
        releaseObject(object);
}

size_t ObjectCheckQueue::size()
{
    std::lock_guard hold(lock);
    return objects.size();
}

void NetworkManager::queueObjectCheck(generic_object* object)
{
    if (client)
        pendingObjectChecks.insert(object);
}

void NetworkManager::sendObjectChecks()
{
    if (!client || !connected || !peer->isActive()) {
        pendingObjectChecks.clear();
        return;
    }
    BitStream& out = scratchBitStream();
    // The first entries, sent or not: an object destroyed meanwhile only gives its reference back.
    for (unsigned i = 0; i < objectChecksPerUpdate; ++i) {
        generic_object* object = pendingObjectChecks.takeFirst();
        if (!object)
            return;
        if (object->isValid()) {
            out.Reset();
            {
                ObjectLockGuard hold(*object);
                writeObjectDigest(*object, out);
            }
            send(out, unassignedGuid, objectDigestChannel, MessageReliability::reliableOrdered);
        }
        releaseObject(object);
    }
}
