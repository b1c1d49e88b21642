// The arithmetic of the natives that move amounts between an object's states and its cargo space.
#pragma once
#include <string>

class generic_object;

// Capacity falls by `amount` (never below 0); cargo that no longer fits leaves the cargo states in state order.
void shrinkCargoSpace(generic_object& object, float amount);
// Adds up to `amount` to the state, no more than its room: max - val, plus the free cargo space when `cargo` is
// set and the resource can be cargo (the part above max then spills into cargo).
void generateInto(generic_object& object, const std::wstring& state, float amount, bool cargo);
// Turns `input` into `output`: at most `units` units, each costing `ratio` of the input, bounded by the input's
// available amount and the output's room (with `cargo`, the cargo freed by the input counts as room).
void produceFrom(generic_object& object, const std::wstring& output, const std::wstring& input, float units,
                 float ratio, bool cargo);
