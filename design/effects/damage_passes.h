// The two damage passes of a hit on a ship: OnGlobalDamage over the side's pre-damage list, then OnDamage and
// hit-point damage over its damage list.
#pragma once

class EffectEvent;
class DamagePassSubject;

// Runs both passes for the event (its `damage` is the amount). `dealt` receives the damage left plus the hit points
// the passes took (hit points that OnDamage reactions take are not counted). False when the ship became invalid.
bool runDamagePasses(EffectEvent& event, DamagePassSubject& ship, float& dealt);
