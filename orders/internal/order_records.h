// Order records on the wire and in save files: the kinds' readers by kind number, and the fix-up of saved object
// references once the object tree has loaded.
#pragma once
#include <cstdint>
#include <memory>

#include "orders/order.h"

class BitStream;
class SaveFileReader;
class UnitAI;

// What each kind reads after the kind byte of its records.
struct OrderKindRecords {
    // The network fields, for the unit that receives the order: null on a short record or when an object it
    // names does not exist here. Never throws. Null for kinds the network does not carry.
    std::unique_ptr<Order> (*read)(BitStream& in, generic_object* unit) = nullptr;
    // The save fields: builds the order, appends it to the queue and resolves its object references
    // (`resolveSavedTarget`). Throws SaveFileError 4 on a short file.
    void (*load)(SaveFileReader& in, UnitAI& queue) = nullptr;
};

// Enters the readers of a kind (the library's registration, before any record is read).
void registerOrderKind(unsigned type, const OrderKindRecords& records);
// The readers of a kind; empty ones for unknown kinds.
OrderKindRecords orderKindRecords(unsigned type);

// One network order record for the unit, or null: an exhausted stream, a kind the network does not carry, a short
// record or an object that does not exist here. Partly read orders are destroyed.
std::unique_ptr<Order> readOrderFromStream(BitStream& in, generic_object* unit);
// One save record, appended to the queue (kinds without records, 0, 9 and 14, and numbers past the kind table
// append nothing). Throws SaveFileError 4 on a short file and 5 for a kind this program cannot read.
void loadOrder(SaveFileReader& in, UnitAI& queue);

// Gives a loaded order the object its record names (`set` stores it, taking a reference), now when the object is
// loaded already, else once the object tree stands. An object that never appears (UID 0 included) drops the order
// from its queue with a warning: a lost target costs that order, never the whole load.
using SavedTargetSetter = void (*)(Order& order, generic_object* target);
void resolveSavedTarget(UnitAI& queue, Order& order, uint32_t uid, SavedTargetSetter set);

// An object named by a network record (a compact UID), held for the span of the read: null for UID 0, for an
// object that does not exist here and on a short record.
class ReadObjectRef {
public:
    explicit ReadObjectRef(BitStream& in);
    ~ReadObjectRef();
    ReadObjectRef(const ReadObjectRef&) = delete;
    ReadObjectRef& operator=(const ReadObjectRef&) = delete;

    generic_object* get() const { return object; }

private:
    generic_object* object;
};
