// Reading order records by kind, and the post-load fix-up of their object references.
#include "orders/internal/order_records.h"

#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/internal/order_kind_table.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace {

void dropLostOrder(UnitAI& queue, Order& order, uint32_t uid)
{
    // The message reads the queue and the order, so it comes before the removal; the order is not
    // touched afterwards.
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
        // Until the queue confirms that it still has the order, only the order's address is used,
        // as the order itself may be gone.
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

std::unique_ptr<Order> readOrderFromStream(BitStream& in, generic_object* unit)
{
    uint8_t type = 0;
    if (!in.ReadBits(type, 8))
        return nullptr;
    // A null result covers an unknown kind, a kind not carried over the network and one without a
    // reader.
    const OrderKindRow* kind = findOrderKind(type);
    if (!kind || kind->network != OverNetwork::carried)
        return nullptr;
    const OrderKindRecords records = orderKindRecords(type);
    return records.read ? records.read(in, unit) : nullptr;
}

void loadOrder(SaveFileReader& in, UnitAI& queue)
{
    const unsigned type = in.read<uint8_t>();
    const OrderKindRow* kind = findOrderKind(type);
    if (!kind || !kind->records)
        return; // the record is the kind byte alone
    const OrderKindRecords records = orderKindRecords(type);
    // The kind has a record but nothing to read it with, so whatever follows could not be read
    // from the right place; loading stops here.
    if (!records.load)
        throw SaveFileError(5, "Invalid order type");
    records.load(in, queue);
}

void resolveSavedTarget(UnitAI& queue, Order& order, uint32_t uid, SavedTargetSetter set)
{
    // UID 0 drops the order at once, an object already known is set at once, and one not found yet
    // waits for the post-load step. After this call the order may be gone from the queue, so the
    // caller must not rely on it.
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
    // UID 0 means no object and is not looked up. A found object carries a reference that the
    // destructor gives back, so code that keeps it longer needs one of its own.
    object = uid ? getObjectByID(uid) : nullptr;
}

ReadObjectRef::~ReadObjectRef()
{
    if (object)
        releaseObject(object);
}
