// The order base: its default text and records, and the client's replica orders.
#include "orders/order.h"

#include "app/session_state.h"
#include "foundation/bit_stream.h"
#include "foundation/save_file.h"
#include "universe/generic_object.h"

// Supplies the default text and the record beginnings that order kinds use or extend, the copying
// of a client's replica orders, and small helpers for time, validity and UIDs.
void Order::describe(std::wstring& out) const { out = L"Unspecified Order"; }

void Order::write(BitStream& out) const { out.WriteBits(getType(), 8); }

void Order::save(SaveFileWriter& out) const { out.write(uint8_t(getType())); }

bool Order::saveKindWhile(SaveFileWriter& out, bool objectsLive) const
{
    out.write(uint8_t(objectsLive ? getType() : OrdT_Unspecified));
    return objectsLive;
}

std::unique_ptr<Order> networked_order::clone() const
{
    auto copy = std::make_unique<networked_order>();
    copy->description = description;
    copy->type = type;
    copy->automation = automation;
    return copy;
}

// The cast drops fractions of a millisecond: 2.0007 s gives 2000.
unsigned orderClockNow() { return unsigned(currentGameTime() * 1000.0); }

bool isLive(const generic_object* object) { return object && object->isValid(); }

// Only null gives 0; an object that is no longer valid still gives its UID, so validity has to be
// tested apart with isLive.
unsigned uidOf(const generic_object* object) { return object ? object->getUID() : 0; }
