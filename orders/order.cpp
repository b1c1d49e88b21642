// The order base: its default text and records, and the client's replica orders.
#include "orders/order.h"

#include "app/session_state.h"
#include "foundation/bit_stream.h"
#include "foundation/save_file.h"

void Order::describe(std::wstring& out) const { out = L"Unspecified Order"; }

void Order::write(BitStream& out) const { out.WriteBits(getType(), 8); }

void Order::save(SaveFileWriter& out) const { out.write(uint8_t(getType())); }

std::unique_ptr<Order> networked_order::clone() const
{
    auto copy = std::make_unique<networked_order>();
    copy->description = description;
    copy->type = type;
    copy->automation = automation;
    return copy;
}

unsigned orderClockNow() { return unsigned(currentGameTime() * 1000.0); }
