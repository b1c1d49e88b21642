// The unit AI's tick: the front orders' steps, a fleet member's place check, and the rating of targets.
#include <chrono>

#include "design/hull_list.h"
#include "orders/fleet_ai.h"
#include "orders/fleet_formation.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/mobile_mover.h"
#include "universe/object_state.h"

namespace {

// How often a fleet member without work checks its place in the formation, in real milliseconds.
constexpr unsigned fleetCheckInterval = 250;

unsigned realTimeMs()
{
    using namespace std::chrono;
    return unsigned(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool parkedInOrbit(const generic_object* object)
{
    const auto* mover = dynamic_cast<const MobileMover*>(object->getMover());
    return mover && mover->isOrbiting();
}

} // namespace

void UnitAI::tick(float)
{
    if (orders.empty()) {
        placeInFleet();
        return;
    }
    grab(); // a step may take the handler from its object: it lives until the walk is over
    bool walkedPast = true;
    for (auto at = orders.begin(); at != orders.end(); ++at) {
        Order* order = at->get();
        running = order;
        const int result = order->execute(object);
        running = nullptr;
        if (removedWhileRunning) {
            removedWhileRunning.reset();
            walkedPast = false;
            break;
        }
        if (result == orderDone)
            orders.erase(at); // gone: the test below stops at its result
        if (result != orderIdle || !order->isPassive() || !object->isValid()) {
            walkedPast = false;
            break;
        }
    }
    if (walkedPast)
        placeInFleet();
    drop();
}

// A member without work goes to its slot; members already orbiting beside their commander stay.
void UnitAI::placeInFleet()
{
    if (!fleet)
        return;
    const unsigned now = realTimeMs();
    if (now <= nextFleetCheck)
        return;
    nextFleetCheck = now + fleetCheckInterval;
    heldPointer commander(fleet->getCommander());
    if (!commander.get())
        return;
    if (object->getParent() == commander.get()->getParent() && parkedInOrbit(object) && parkedInOrbit(commander.get()))
        return;
    irr::core::vector3df offset;
    if (fleet->memberSlotOffset(*this, offset))
        fleet_formation::sendToSlot(object, fleet, offset);
}

namespace {
// 4 inside the window, else 0 when the window is required and 1 when it is not.
float windowWeight(float value, float low, float high, bool required)
{
    if (value >= low && value <= high)
        return 4.f;
    return required ? 0.f : 1.f;
}
} // namespace

float UnitAI::rateTarget(const generic_object* target) const
{
    const DesignSettings* settings = designSettings(design);
    if (!settings)
        return 1.f;
    const int kind = target->getKind();
    if ((kind == kindPlanet && !settings->allowPlanetTargets) || (kind == kindHulled && !settings->allowShipTargets))
        return 0.f;
    float weight = 1.f;
    if (settings->targetScaleEnabled)
        weight = windowWeight(target->radius * target->radius, settings->targetScaleMin, settings->targetScaleMax,
                              settings->targetScaleExclusive);
    if (!settings->targetDamageEnabled)
        return weight;
    // A target that another thread ticks as it published itself.
    float damage = 0, most = 0;
    if (!target->seenDamage(damage, most))
        return weight;
    // A state without a maximum gives no number, which lies in no window.
    const float ratio = damage / most;
    return weight *
        windowWeight(ratio, settings->targetDamageMin, settings->targetDamageMax, settings->targetDamageExclusive);
}
