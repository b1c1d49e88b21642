// Moving amounts between states and cargo for the generation, production and cargo-space natives.
#include "design/effects/internal/state_amounts.h"

#include <algorithm>

#include "universe/empire_link.h"
#include "universe/generic_object.h"

namespace {
// Adds, converts and removes amounts held by an object's states, measuring the room or the excess
// first and limiting the move to it. Without cargo the functions change `val` directly; with cargo
// they go through the state's own add and consume, which are given the object as well.
bool isCargo(const State& state) { return empireLink->canBeCargo(state.resource); }
} // namespace

void shrinkCargoSpace(generic_object& object, float amount)
{
    object.cargoCapacity = std::max(object.cargoCapacity - amount, 0.f);
    if (object.cargoUsed <= object.cargoCapacity)
        return;
    // With capacity 70 and 90 used, the excess is 20: a first cargo state holding 5 is emptied,
    // and the next one, holding 40, gives up 15. The used total is set at once, so the loop only
    // has to bring the states into line with it.
    float excess = object.cargoUsed - object.cargoCapacity;
    object.cargoUsed = object.cargoCapacity;
    // The registry's elements point at the states, in state order.
    for (const auto& entry : object.getStates()) {
        State& state = *entry.value;
        if (!isCargo(state) || state.inCargo == 0)
            continue;
        if (state.inCargo >= excess) {
            state.inCargo -= excess;
            return;
        }
        excess -= state.inCargo;
        state.inCargo = 0;
    }
}

void generateInto(generic_object& object, const std::wstring& name, float amount, bool cargo)
{
    State& state = object.getOrCreateState(name);
    if (!cargo) {
        const float room = state.max - state.val;
        // A value already above its maximum gives negative room and must not be pulled down here.
        if (room > 0)
            state.val += std::min(amount, room);
        return;
    }
    const float room = state.getTotalFreeSpace(&object);
    if (room > 0)
        state.add(std::min(amount, room), object);
}

void produceFrom(generic_object& object, const std::wstring& outputName, const std::wstring& inputName, float units,
                 float ratio, bool cargo)
{
    const State& source = object.getOrCreateState(inputName);
    // Computed before the output is created, because `source` may no longer be valid after that.
    const float available = cargo ? source.getAvailable() : source.val - source.required;
    if (available <= 0)
        return;
    // Creating the output may move the input's state, so both are looked up afterwards.
    State& output = object.getOrCreateState(outputName);
    State& input = *object.findState(inputName);
    // With 30 available, a ratio of 2 and 20 units asked for, the input allows 15 units.
    float u = std::min(available / ratio, units);
    if (!cargo) {
        u = std::min(u, output.max - output.val);
        output.val += u;
        input.val -= u * ratio;
        return;
    }
    float room = output.getTotalFreeSpace(&object);
    // The input's cargo counts as room only as far as this conversion would use it. With 4 free,
    // 10 of the input in cargo, 15 units and a ratio of 2, the room is 4 + min(10, 30) = 14, so 14
    // units are made from 28.
    room += std::min(input.inCargo, u * ratio);
    u = std::min(u, room);
    // The input goes first, since the room above counts on its cargo having left.
    input.consume(u * ratio, object);
    output.add(u, object);
}
