// The universe's view of empires, answered from the empire list, the empire records and the resources.
#include "empire/universe_empire_link.h"

#include <atomic>
#include <string_view>

#include "empire/achievements.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/empire_state.h"
#include "empire/resources.h"
#include "foundation/text_convert.h"
#include "universe/empire_link.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"

namespace {
std::atomic<float> sessionBlockadeRatio{2.0f};

// The universe names statistics with short ASCII literals: widened on the stack, a change from a processing
// thread allocates nothing.
void modifyNamedStat(empire& e, const char* stat, int code, double amount)
{
    constexpr size_t room = 48;
    wchar_t wide[room];
    size_t n = 0;
    while (n < room && stat[n] && static_cast<unsigned char>(stat[n]) < 0x80) {
        wide[n] = wchar_t(stat[n]);
        ++n;
    }
    if (n < room && !stat[n])
        e.modifyStat(std::wstring_view(wide, n), code, amount);
    else
        e.modifyStat(toWide(stat), code, amount);
}

class EmpireUniverseLink : public EmpireLink {
public:
    int empireCount() const override { return getEmpireCount(); }
    empire* empireAt(int index) const override { return getEmpire(index); }
    empire* empireByID(int id) const override
    {
        empire* e = getEmpireByID(id);
        return e == invalidEmpire() ? nullptr : e;
    }
    empire* noOwnerEmpire() const override { return getEmpireByID(specialEmpireID); }
    empire* placeholderEmpire() const override { return invalidEmpire(); }
    bool isValid(const empire* e) const override { return e && e->isValid(); }
    unsigned char idOf(const empire* e) const override { return e ? e->ID : specialEmpireID; }
    const wchar_t* nameOf(const empire* e) const override { return e ? e->name.c_str() : L""; }
    unsigned ownBit(const empire* e) const override { return e ? e->mask : 0; }
    unsigned visionMask(const empire* e) const override { return e ? e->visibilityMask.load() : 0; }
    unsigned enemyMask(const empire* e) const override { return e ? e->enemyMask.load() : 0; }
    unsigned metMask(const empire* e) const override { return e ? e->getMetMask() : 0; }
    bool seesEverything(const empire* e) const override { return e && e->seesAll(); }
    bool isAllied(const empire* e, const empire* other) const override { return e && e->isAllied(other); }

    build_priorities* findBuildList(empire* e, const std::wstring& listName) const override
    {
        return e ? e->findBuildList(listName) : nullptr;
    }
    void registerObject(empire* e, generic_object* object) override { e->registerObject(object); }
    void unregisterObject(empire* e, generic_object* object) override { e->unregisterObject(object); }
    void modifyStat(empire* e, const char* stat, int mode, double amount) override
    {
        modifyNamedStat(*e, stat, mode, amount);
    }
    void addMessage(empire* e, const std::wstring& text, const char* category, int priority, double time) override
    {
        e->addMessage(text, category, priority, time);
    }
    void setDefenseNeed(empire* e, solarSystem* system, float enemy, float own) override
    {
        e->setDefenseNeed(system, enemy, own);
    }
    void addMeetJob(empire* e, unsigned presentMask) override { e->addMet(presentMask); }
    float blockadeRatio() const override { return sessionBlockadeRatio.load(); }
    float setting(const empire* e, const std::wstring& name) const override { return e ? e->getSetting(name) : 0.f; }
    empire* playerEmpire() const override { return getPlayerEmpire(); }
    hull_list* acquireForeignHull(empire* e, hull_list* layout) override
    {
        return e ? e->acquireForeignHull(layout) : layout;
    }
    const cargoData* findResource(const std::wstring& name) const override { return getResourceDescriptor(name); }
    bool canBeCargo(const cargoData* resource) const override { return resource && resource->canBeCargo; }
    float recyclePct(const cargoData* resource) const override { return resource ? resource->recycle : 0.f; }

    // The universe's own achievements count only for the local player, outside network games.
    void onPlanetReparented(generic_object* planet) override
    {
        if (empireState.canAchieve && isLocalPlayers(planet))
            achieve(empireState.planetEngineAchievement.load());
    }

    void onObjectDocked(generic_object* carrier, generic_object* object) override
    {
        if (!empireState.canAchieve || !isLocalPlayers(carrier) || carrier->getKind() != kindHulled ||
            object->getKind() != kindHulled)
            return;
        const auto* outer = static_cast<const objHulled*>(carrier);
        const auto* inner = static_cast<const objHulled*>(object);
        if (outer->getHull() && outer->getHull() == inner->getHull())
            achieve(empireState.carrierParadoxAchievement.load());
    }

    void onStarDestroyed(generic_object*) override
    {
        if (empireState.canAchieve)
            achieve(empireState.destStarAchievement.load());
    }

private:
    static bool isLocalPlayers(const generic_object* object)
    {
        const empire* player = getPlayerEmpire();
        return player && object && object->getOwner() == player;
    }
};
} // namespace

void installUniverseEmpireLink()
{
    static EmpireUniverseLink link;
    empireLink.install(&link);
}

void setBlockadeRatio(float ratio) { sessionBlockadeRatio.store(ratio); }
