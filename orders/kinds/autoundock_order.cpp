// The automatic undocking order and the choice of the craft it releases.
#include "orders/kinds/autoundock_order.h"

#include "design/hull_list.h"
#include "foundation/save_file.h"
#include "orders/kinds/dock_order.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/docking.h"
#include "universe/solar_system.h"

namespace {

// Decides for each docked craft whether it leaves now; a craft that leaves to defend is told to come back.
class UndockAppropriate {
public:
    UndockAppropriate(generic_object* from, bool militaryPresent, bool enemiesPresent)
        : carrier(from), enemyMilitary(militaryPresent), enemies(enemiesPresent),
          carrierCanMove(from->getMover() && from->getMover()->canMove()),
          holdsFire(from->getAI() && from->getAI()->stance == AIS_HoldFire)
    {
    }

    bool operator()(generic_object* craft) const;

private:
    // 'a': an immobile carrier under threat sends out its craft that never dock by themselves; 'b': craft that
    // dock only when the system is clear leave when enemies come; 'c': craft that dock only while contested leave
    // when no enemy military is left; 0: the craft stays.
    char releaseCase(unsigned char dockMode) const;

    generic_object* carrier;
    bool enemyMilitary, enemies, carrierCanMove, holdsFire;
};

char UndockAppropriate::releaseCase(unsigned char dockMode) const
{
    if (!carrierCanMove && enemies && dockMode == DM_Never && !holdsFire)
        return 'a';
    if (enemies && dockMode == DM_Clear && !holdsFire)
        return 'b';
    if (!enemyMilitary && dockMode == DM_Contested)
        return 'c';
    return 0;
}

bool UndockAppropriate::operator()(generic_object* craft) const
{
    if (craft->getKind() != kindHulled)
        return false;
    const DesignSettings* settings = unitDesignSettings(craft);
    const unsigned char mode = settings ? settings->dockMode : uint8_t(DM_Never);
    const char release = releaseCase(mode);
    if (!release)
        return false;
    ObjectAI* ai = craft->getAI();
    if (!ai)
        return true;
    if (release == 'a') {
        if (!ai->hasOrderOfType(OrdT_Defend))
            return false;
        ai->appendOrder(std::make_unique<dock_order>(carrier, craft));
        return true;
    }
    if (!ai->hasOrderOfType(OrdT_AutoDock))
        return false;
    if (mode == DM_Clear && ai->hasOrderOfType(OrdT_Defend))
        ai->appendOrder(std::make_unique<dock_order>(carrier, craft));
    return true;
}

} // namespace

autoundock_order::autoundock_order() : nextCheck(orderClockNow() + 2000) {}

int autoundock_order::execute(generic_object* carrier)
{
    const generic_object* system = getEnclosingSystem(carrier);
    if (!system || system->getKind() != kindSystem)
        return orderIdle;
    const auto* inside = static_cast<const solarSystem*>(system);
    // The early check compares the presence of any enemy with the remembered presence of enemy military, so it
    // also fires while the two differ.
    const bool enemies = inside->hasEnemiesOf(carrier->getObjectOwner());
    const unsigned now = orderClockNow();
    if (enemies == threatSeen && now < nextCheck)
        return orderIdle;
    const bool enemyMilitary = inside->hasEnemyMilitaryOf(carrier->getObjectOwner());
    threatSeen = enemyMilitary;
    nextCheck = now + interval;
    undockAllObjects(carrier, UndockAppropriate(carrier, enemyMilitary, enemies));
    return orderWorking;
}

void autoundock_order::describe(std::wstring& out) const { out = kindText(OrdT_AutoUnDock); }

namespace {
void loadAutoUnDock(SaveFileReader&, UnitAI& queue) { queue.appendOrder(std::make_unique<autoundock_order>()); }
} // namespace

const OrderKindRecords autoundock_order::records{nullptr, loadAutoUnDock};
