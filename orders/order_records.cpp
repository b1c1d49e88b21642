// Reading order records by kind, and the post-load fix-up of their object references.
#include "orders/order_records.h"

#include <array>

#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace {

// Filled at start-up by the registration, read-only afterwards.
std::array<OrderKindRecords, lastOrderType + 1> kinds;

// The kinds a network record may carry; every other kind number yields no order.
bool carriedByNetwork(unsigned type)
{
    switch (type) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 10: case 11: case 12: case 13: case 16: case 17:
    case 18: case 19: case 22: case 24: case 26: case 27:
        return true;
    default:
        return false;
    }
}

// Kinds whose save record is the kind byte alone.
bool endsAtKindByte(unsigned type) { return type == 0 || type == 9 || type == 14 || type > lastOrderType; }

void dropLostOrder(UnitAI& queue, Order& order, uint32_t uid)
{
    logWarning("WARNING: An order of '%ls' (kind %u) names object %u, which no longer exists; the order is dropped.\n",
               queue.object->name.c_str(), order.getType(), uid);
    queue.removeOrder(&order);
}

// Holds the queue until it runs, so that a queue deleted meanwhile (a failed load) is never touched; an order
// removed from its queue meanwhile is left alone.
class PostObjectTreeSetTarget : public PostObjectTreeStep {
public:
    PostObjectTreeSetTarget(UnitAI& inQueue, Order& queued, uint32_t savedUID, SavedTargetSetter setter)
        : queue(inQueue), order(queued), uid(savedUID), set(setter)
    {
        queue.grab();
    }
    ~PostObjectTreeSetTarget() override { queue.drop(); }

    void run() override
    {
        if (!queue.hasOrder(&order))
            return;
        if (generic_object* target = findObjectByID(uid))
            set(order, target);
        else
            dropLostOrder(queue, order, uid);
    }

private:
    UnitAI& queue;
    Order& order;
    uint32_t uid;
    SavedTargetSetter set;
};

} // namespace

void registerOrderKind(unsigned type, const OrderKindRecords& records)
{
    if (type < kinds.size())
        kinds[type] = records;
}

OrderKindRecords orderKindRecords(unsigned type) { return type < kinds.size() ? kinds[type] : OrderKindRecords{}; }

std::unique_ptr<Order> readOrderFromStream(BitStream& in, generic_object* unit)
{
    uint8_t type = 0;
    if (!in.ReadBits(type, 8) || !carriedByNetwork(type) || !kinds[type].read)
        return nullptr;
    return kinds[type].read(in, unit);
}

void loadOrder(SaveFileReader& in, UnitAI& queue)
{
    const unsigned type = in.read<uint8_t>();
    if (endsAtKindByte(type))
        return;
    if (!kinds[type].load)
        throw SaveFileError(5, "Invalid order type");
    kinds[type].load(in, queue);
}

void resolveSavedTarget(UnitAI& queue, Order& order, uint32_t uid, SavedTargetSetter set)
{
    if (uid == 0) {
        dropLostOrder(queue, order, uid);
        return;
    }
    if (generic_object* target = findObjectByID(uid)) {
        set(order, target);
        return;
    }
    addPostLoadStep(std::make_unique<PostObjectTreeSetTarget>(queue, order, uid, set));
}

ReadObjectRef::ReadObjectRef(BitStream& in)
{
    const uint32_t uid = readCompactUint(in);
    object = uid ? getObjectByID(uid) : nullptr;
}

ReadObjectRef::~ReadObjectRef()
{
    if (object)
        releaseObject(object);
}
