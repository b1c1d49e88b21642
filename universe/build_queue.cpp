// The build queue of an object: adding, removing with refunds, clearing and reordering items.
#include <algorithm>

#include "foundation/bit_stream.h"
#include "universe/clear_queue_command.h"
#include "universe/constructible.h"
#include "universe/empire_link.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_lock_guard.h"
#include "universe/object_registry.h"

const CommandKind ClearQueueCommand::kind_{"clear queue", "universe", 117, MessageReliability::reliableOrdered, 0};

void generic_object::addToQueue(constructible* item)
{
    // Queues live on the server.
    if (networkLink->isClient() || (buildQueue.empty() && !item->isValid(this))) {
        delete item;
        return;
    }
    buildQueue.push_back(item);
}

void generic_object::removeFromQueue(constructible* item)
{
    auto at = std::find(buildQueue.begin(), buildQueue.end(), item);
    if (at == buildQueue.end())
        return;
    EmpireLink& empires = *empireLink;
    // What was paid comes back by the resource's recycle fraction, never above the state's maximum.
    for (const ItemCost& cost : item->costs) {
        if (cost.paid < 0.001f)
            continue;
        State& state = getOrCreateState(cost.resource);
        const float refund = cost.paid * empires.recyclePct(empires.findResource(cost.resource));
        state.val = std::min(state.val + refund, state.max);
    }
    buildQueue.erase(at);
    delete item;
}

// A network client asks the host, whose queue it is; its replica keeps what it shows until the host's queue arrives.
void generic_object::clearQueue() { submit(ClearQueueCommand(getUID())); }

void generic_object::emptyQueue()
{
    std::vector<constructible*> items = std::move(buildQueue);
    buildQueue.clear();
    for (constructible* item : items)
        delete item;
}

void generic_object::moveInQueue(unsigned from, unsigned to)
{
    if (buildQueue.empty())
        return;
    to = std::min<unsigned>(to, unsigned(buildQueue.size() - 1));
    if (from >= buildQueue.size() || from == to)
        return;
    auto first = buildQueue.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

void ClearQueueCommand::write(BitStream& out) const
{
    out.Write(object);
    out.WriteBits(uint8_t(5), 8);
}

bool ClearQueueCommand::senderMay(const empire& sender) const
{
    generic_object* target = object ? getObjectByID(object) : nullptr;
    const bool owned = target && target->getOwner() == &sender;
    if (target)
        releaseObject(target);
    return owned;
}

bool ClearQueueCommand::apply() const
{
    generic_object* target = object ? getObjectByID(object) : nullptr;
    if (!target)
        return false;
    {
        ObjectLockGuard hold(*target);
        target->emptyQueue();
    }
    releaseObject(target);
    return true;
}
