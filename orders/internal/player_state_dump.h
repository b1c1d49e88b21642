// The player's state as log lines, for the state-dump test hook.
#pragma once
#include <string>

// Main thread, system processing paused: "State dump: begin <reason> ...", then one "State: ..." line per design
// of the player's empire (current revisions), its research target, each item of its planets' build queues (an
// empty queue as one line) and each order of its ships and stations (an idle one as "order none"), then "State
// dump: end <reason>".
void logPlayerState(const char* reason);

// Main thread, system processing paused: "object <uid> queue <items> orders <orders>", then ", <kind>[ automation]
// target <none|object N|point x y z>" for each order, for every planet and ship of the galaxy with a build queue or
// orders, in UID order (the whole-game digest's queue and order lines); then "empire <owner> fleet <id> members <n>
// formation <type> stay <0|1> name <name>" for each fleet this machine knows, in ID order.
void appendOrderDigest(std::string& out);
