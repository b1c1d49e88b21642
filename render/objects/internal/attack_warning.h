// The warning a system group raises once when the viewer's system comes under attack: a line in the viewer's
// message log and a sound, at most one every six drawn frames across all systems.
#pragma once
#include <string>

class empire;
class generic_object;

// One system's warning state across its full updates.
struct AttackWarningState {
    bool warned = false;  // saved: raised for the attack that goes on
    bool pending = false; // raised while the cooldown held the message back: sent once the cooldown ends
};

// One full update's step: `attacked` is this update's condition; `running` the game-running flag. True when the
// caller must send the warning now (the cooldown is then claimed). Any thread that updates groups.
bool stepAttackWarning(AttackWarningState& state, bool attacked, bool running);

// The message text, with the system's name escaped so that it shows as written inside the link.
std::wstring attackWarningText(unsigned systemUID, const std::wstring& systemName);
// Queues the message for `viewer` (and the sound); any thread. Delivered by deliverAttackWarnings.
void queueAttackWarning(empire* viewer, const generic_object* system);
// Main thread, after the group updates: adds the queued messages to the viewers' logs and plays "attack_warn" once
// as a 2-D sound for each.
void deliverAttackWarnings();

// Drops what was queued and not delivered (the session's end: the viewers go with it).
void clearAttackWarnings();

// The cooldown in frames: set to 6 by a warning, lowered by one per drawn frame.
unsigned attackWarningCooldown();
void lowerAttackWarningCooldownByFrame();
void resetAttackWarningCooldown();
