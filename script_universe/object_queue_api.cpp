// `Object`'s construction queue: its items' names, types, progress and costs, edits of the queue, the repeat and
// pause flags, and ships ordered from a design; each change is a player's command (script_universe/queue_commands.h).
#include "script_universe/internal/object_api.h"

#include <algorithm>

#include "design/hull_list.h"
#include "empire/empire_registry.h"
#include "orders/construction/constructible.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/queue_commands.h"

using namespace AngelScript;

namespace {

// The pointer belongs to the queue, so callers keep the object's lock for as long as they use it.
// With three items, index 2 gives the last and index 3 gives null; a negative script value wraps
// to a huge unsigned one and gives null too.
constructible* itemAt(const generic_object* object, unsigned index)
{
    const auto& queue = object->getBuildQueue();
    return index < queue.size() ? queue[index] : nullptr;
}

bool getRepeatQueue(const generic_object* object) { return object->getRepeatQueue(); }
void setQueueFlag(generic_object* object, QueueSettingCode code, bool on)
{
    // Both flags travel in the same kind of command, told apart by the code. Nothing is written to
    // the object here, so a script should not expect the getter to show the new value at once.
    guardNative([&] { submit(QueueFlagCommand(object->getUID(), code, on)); });
}

void setRepeatQueue(generic_object* object, bool on) { setQueueFlag(object, qsRepeat, on); }
bool getPauseQueue(const generic_object* object) { return object->getPauseQueue(); }
void setPauseQueue(generic_object* object, bool on) { setQueueFlag(object, qsPause, on); }
// The queue shrinks as the object's tick completes items, on its system's thread.
unsigned getQueueSize(const generic_object* object)
{
    // The cast is for the lock only. The count is a snapshot: the lock ends with the return, so an
    // index below it may name no item by the next call. The natives that read an item therefore
    // check the index again.
    HeldObjectLock hold(const_cast<generic_object*>(object));
    return unsigned(object->getBuildQueue().size());
}

float progressAt(generic_object* object, unsigned index)
{
    HeldObjectLock hold(object);
    const constructible* item = itemAt(object, index);
    // An index without an item gives 0, so a result of 0 does not prove that an item is there.
    return item ? item->progress() : 0.f;
}

float progressOfFirst(generic_object* object) { return progressAt(object, 0); }

// The text to read is a template argument, so name and type share the locking and the index check.
template <std::wstring (constructible::*Text)() const>
ScriptString* itemText(generic_object* object, unsigned index)
{
    return guardNative<ScriptString*>(nullptr, [&]() -> ScriptString* {
        // Held until the text has been copied into the new script string, because the item may be
        // completed and leave the queue as soon as the lock is free.
        HeldObjectLock hold(object);
        const constructible* item = itemAt(object, index);
        // A missing item gives a null handle, not an empty string, so scripts must test the handle
        // before using it.
        return item ? newScriptString((item->*Text)()) : nullptr;
    });
}

ScriptString* nameAt(generic_object* object, unsigned index) { return itemText<&constructible::name>(object, index); }
// Index 0 is the front of the queue. On an empty queue this gives null, as for any index past the
// end.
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
    // Cleared only once the item is known to exist. An item that does not need the resource thus
    // reports 0 and 0.
    paid = total = 0;
    // The reference points into this thread's shared buffer, so nothing in the loop below may call
    // lookupName again.
    const std::wstring& name = lookupName(resource);
    for (const ItemCost& cost : item->costs) {
        // The name must match exactly, and the first match ends the search. With an entry for
        // Metal of 30 paid out of 100, "Metal" gives 30 and 100, while "metal" leaves both at 0.
        if (cost.resource == name) {
            paid = cost.paid;
            total = cost.value;
            return;
        }
    }
}

// An index past the end changes nothing.
void removeConstruction(generic_object* object, unsigned index)
{
    // The command names the item by its position, not by its identity.
    guardNative([&] { submit(RemoveQueueItemCommand(object->getUID(), index)); });
}

void moveConstruction(generic_object* object, unsigned from, unsigned to)
{
    guardNative([&] { submit(MoveQueueItemCommand(object->getUID(), from, to)); });
}

void clearBuildQueue(generic_object* object)
{
    guardNative([&] { object->clearQueue(); });
}

// A design of another empire builds nothing. The server engine builds for whichever empire owns the object and the
// design (the computer empires' planets build their ships so); the client engine only for the active empire's
// objects.
template <bool clientEngine>
void makeShips(generic_object* object, const hull_list* layout, unsigned count, bool batch)
{
    // The null test must stay first, because the next one reads the design's owner. Every refusal
    // is silent: the script gets no exception and no command is sent. On the server engine the
    // constant false removes the last test.
    if (!layout || layout->owner != object->getOwner() || count == 0 || (clientEngine && !isOwnObject(object)))
        return;
    // The design goes by name and the object by UID, so the command holds no pointer to either.
    guardNative([&] { submit(BuildShipsCommand(object->getUID(), layout->name, count, batch)); });
}

template <bool clientEngine>
int makeShip(generic_object* object, const hull_list* layout)
{
    makeShips<clientEngine>(object, layout, 1, false);
    // The result is 0 whether the order was sent or refused, so it tells a script nothing about
    // success.
    return 0;
}

template <bool clientEngine>
void makeShipCount(generic_object* object, const hull_list* layout, unsigned count)
{
    // The form with a count but no batch argument: asking for 5 sends one command with a count of
    // 5 and batch false, not five commands.
    makeShips<clientEngine>(object, layout, count, false);
}

// The client engine: only the active empire's objects.
void clientSetRepeatQueue(generic_object* object, bool on)
{
    // Another empire's object is left alone without a script exception. For an own object the
    // server's native does the rest, so both engines send the same command.
    if (isOwnObject(object))
        setRepeatQueue(object, on);
}

void clientSetPauseQueue(generic_object* object, bool on)
{
    if (isOwnObject(object))
        setPauseQueue(object, on);
}

// For an object that is not the active empire's the answer is 0, which a script cannot tell from
// an empty queue.
unsigned clientGetQueueSize(const generic_object* object) { return isOwnObject(object) ? getQueueSize(object) : 0; }

} // namespace

void registerObjectQueue(const UniverseRegistrar& r)
{
    // The two out values are the amount paid and then the total, in the order of getCost's last
    // two parameters. Both are plain floats, so swapping them would go unnoticed by the compiler
    // and the engine.
    const char* costDecl = "void getConstructionCost(uint, const string &, float &out, float &out)";
    // The template natives take a single argument, which keeps commas out of the asFUNCTION macro;
    // a second one would be read as another macro argument. The false instance is the server's and
    // the true one the client's. HullLayout must be registered before these declarations are
    // parsed.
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
