// Links between the subsystems of a ship: its design gives each slot a link value (-1 none; v of 0 or more: linked
// to slot v; v of -2 or less: linked to slot -v-2), read through the ship's records of its subsystems.
#pragma once

class generic_object;
struct SysRef;

// Whether the record's slot is linked with a value of 0 or more; false for a record that is not the ship's.
bool isLink(const generic_object* ship, const SysRef* record);
// The record of the slot the record's slot is linked to; null without a link, for a slot outside the ship, and for
// a record that is not the ship's.
SysRef* getLinked(const generic_object* ship, const SysRef* record);
