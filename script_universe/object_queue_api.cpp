// `Object`'s construction queue: its items' names, types, progress and costs, edits of the queue, the repeat and
// pause flags, and ships ordered from a design; a network client asks the server for each change.
#include "script_universe/internal/object_api.h"

#include <algorithm>

#include "design/hull_list.h"
#include "empire/empire_registry.h"
#include "orders/construction/constructible.h"
#include "orders/construction_requests.h"
#include "orders/mimic_constructible.h"
#include "orders/object_ai.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/outgoing_command.h"
#include "script_universe/object_commands.h"
#include "universe/design_link.h"

using namespace AngelScript;

namespace {

constructible* itemAt(const generic_object* object, unsigned index)
{
    const auto& queue = object->getBuildQueue();
    return index < queue.size() ? queue[index] : nullptr;
}

bool getRepeatQueue(const generic_object* object) { return object->getRepeatQueue(); }
void setRepeatQueue(generic_object* object, bool on) { object->setRepeatQueue(on); }
bool getPauseQueue(const generic_object* object) { return object->getPauseQueue(); }
void setPauseQueue(generic_object* object, bool on) { object->setPauseQueue(on); }
// The queue shrinks as the object's tick completes items, on its system's thread.
unsigned getQueueSize(const generic_object* object)
{
    HeldObjectLock hold(const_cast<generic_object*>(object));
    return unsigned(object->getBuildQueue().size());
}

float progressAt(generic_object* object, unsigned index)
{
    HeldObjectLock hold(object);
    const constructible* item = itemAt(object, index);
    return item ? item->progress() : 0.f;
}

float progressOfFirst(generic_object* object) { return progressAt(object, 0); }

template <std::wstring (constructible::*Text)() const>
ScriptString* itemText(generic_object* object, unsigned index)
{
    return guardNative<ScriptString*>(nullptr, [&]() -> ScriptString* {
        HeldObjectLock hold(object);
        const constructible* item = itemAt(object, index);
        return item ? newScriptString((item->*Text)()) : nullptr;
    });
}

ScriptString* nameAt(generic_object* object, unsigned index) { return itemText<&constructible::name>(object, index); }
ScriptString* nameOfFirst(generic_object* object) { return nameAt(object, 0); }
ScriptString* typeAt(generic_object* object, unsigned index) { return itemText<&constructible::kind>(object, index); }
ScriptString* typeOfFirst(generic_object* object) { return typeAt(object, 0); }

// First the amount paid, then the total; an index that names no item writes neither.
void getCost(generic_object* object, unsigned index, const ScriptString& resource, float& paid, float& total)
{
    HeldObjectLock hold(object);
    const constructible* item = itemAt(object, index);
    if (!item)
        return;
    paid = total = 0;
    const std::wstring& name = lookupName(resource);
    for (const ItemCost& cost : item->costs) {
        if (cost.resource == name) {
            paid = cost.paid;
            total = cost.value;
            return;
        }
    }
}

void removeConstruction(generic_object* object, unsigned index)
{
    if (isNetworkClient())
        OutgoingCommand::queueSetting(*object, qsRemove).compressed(index).send(MessageDelivery::reliableOrdered, 2);
    guardNative([&] {
        HeldObjectLock hold(object);
        if (constructible* item = itemAt(object, index))
            object->removeFromQueue(item);
    });
}

void moveConstruction(generic_object* object, unsigned from, unsigned to)
{
    if (isNetworkClient())
        OutgoingCommand::queueSetting(*object, qsMove).compressed(from).compressed(to).send(
            MessageDelivery::reliableOrdered, 2);
    HeldObjectLock hold(object);
    object->moveInQueue(from, to);
}

void clearBuildQueue(generic_object* object)
{
    guardNative([&] {
        HeldObjectLock hold(object);
        object->clearQueue();
    });
}

// What a network client shows until the server's queue arrives: one item per requested item.
void queuePlaceholders(generic_object* object, const std::wstring& name, unsigned count, bool batch)
{
    HeldObjectLock hold(object);
    if (batch) {
        object->queueDisplayItem(new mimic_constructible(name + L" (" + std::to_wstring(count) + L"x)"));
        return;
    }
    for (unsigned i = 0; i < count; ++i)
        object->queueDisplayItem(new mimic_constructible(name));
}

void queueShips(generic_object* object, hull_list* design, unsigned count, bool batch)
{
    HeldObjectLock hold(object);
    for (unsigned i = 0, items = batch ? 1 : count; i < items; ++i)
        if (constructible* item = createShipConstructible(design, batch ? count : 1))
            object->addToQueue(item);
}

// A design of another empire builds nothing. The server engine builds for whichever empire owns the object and the
// design (the computer empires' planets build their ships so); the client engine only for the active empire's
// objects. A network client asks the server, which checks the sender's ownership again.
template <bool clientEngine>
void makeShips(generic_object* object, const hull_list* layout, unsigned count, bool batch)
{
    if (!layout || layout->owner != object->getOwner() || count == 0)
        return;
    count = std::min(count, maxRequestedItems);
    guardNative([&] {
        if (isNetworkClient()) {
            OutgoingCommand::construction(*object, ccShips).text(layout->name).word16(uint16_t(count)).bit(batch).send();
            queuePlaceholders(object, layout->name, count, batch);
        } else if (clientEngine && !isOwnObject(object)) {
            return;
        } else if (hull_list* design = designLink->findDesignByName(object->getOwner(), layout->name)) {
            queueShips(object, design, count, batch);
        }
    });
}

template <bool clientEngine>
int makeShip(generic_object* object, const hull_list* layout)
{
    makeShips<clientEngine>(object, layout, 1, false);
    return 0;
}

template <bool clientEngine>
void makeShipCount(generic_object* object, const hull_list* layout, unsigned count)
{
    makeShips<clientEngine>(object, layout, count, false);
}

// The client engine: only the active empire's objects, whose flags change here at once after the server is asked.
void clientSetQueueFlag(generic_object* object, bool on, uint8_t code)
{
    if (!isOwnObject(object))
        return;
    if (isNetworkClient())
        OutgoingCommand::queueSetting(*object, code).bit(on).send(MessageDelivery::reliableOrdered, 2);
    if (code == qsRepeat)
        object->setRepeatQueue(on);
    else
        object->setPauseQueue(on);
}

void clientSetRepeatQueue(generic_object* object, bool on) { clientSetQueueFlag(object, on, qsRepeat); }
void clientSetPauseQueue(generic_object* object, bool on) { clientSetQueueFlag(object, on, qsPause); }
unsigned clientGetQueueSize(const generic_object* object) { return isOwnObject(object) ? getQueueSize(object) : 0; }

} // namespace

void registerObjectQueue(const UniverseRegistrar& r)
{
    const char* costDecl = "void getConstructionCost(uint, const string &, float &out, float &out)";
    r.methods("Object", {
                            onBoth("bool getRepeatQueue() const", asFUNCTION(getRepeatQueue)),
                            clientVariant("void setRepeatQueue(bool)", asFUNCTION(setRepeatQueue),
                                          asFUNCTION(clientSetRepeatQueue)),
                            onBoth("bool getPauseQueue() const", asFUNCTION(getPauseQueue)),
                            clientVariant("void setPauseQueue(bool)", asFUNCTION(setPauseQueue),
                                          asFUNCTION(clientSetPauseQueue)),
                            clientVariant("uint getConstructionQueueSize() const", asFUNCTION(getQueueSize),
                                          asFUNCTION(clientGetQueueSize)),
                            onBoth("float getConstructionProgress() const", asFUNCTION(progressOfFirst)),
                            onBoth("float getConstructionProgress(uint) const", asFUNCTION(progressAt)),
                            onBoth("string@ getConstructionName() const", asFUNCTION(nameOfFirst)),
                            onBoth("string@ getConstructionName(uint) const", asFUNCTION(nameAt)),
                            onBoth("string@ getConstructionType() const", asFUNCTION(typeOfFirst)),
                            onBoth("string@ getConstructionType(uint) const", asFUNCTION(typeAt)),
                            onBoth(costDecl, asFUNCTION(getCost)),
                            onBoth("void removeConstruction(uint)", asFUNCTION(removeConstruction)),
                            onBoth("void moveConstruction(uint,uint)", asFUNCTION(moveConstruction)),
                            onBoth("void clearBuildQueue()", asFUNCTION(clearBuildQueue)),
                            clientVariant("int makeShip(const HullLayout@)", asFUNCTION(makeShip<false>),
                                          asFUNCTION(makeShip<true>)),
                            clientVariant("void makeShip(const HullLayout@, uint)", asFUNCTION(makeShipCount<false>),
                                          asFUNCTION(makeShipCount<true>)),
                            clientVariant("void makeShip(const HullLayout@, uint, bool)",
                                          asFUNCTION(makeShips<false>), asFUNCTION(makeShips<true>)),
                        });
}
