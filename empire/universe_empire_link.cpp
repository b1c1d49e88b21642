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
// Answers the universe's questions about empires and resources, and turns some of its events into
// achievements. installUniverseEmpireLink puts a single EmpireUniverseLink behind empireLink,
// through which the universe reaches it. The blockade ratio is the one value stored here; it is
// atomic, so setBlockadeRatio can change it while another thread reads it.
std::atomic<float> sessionBlockadeRatio{2.0f};

class EmpireUniverseLink : public EmpireLink {
public:
    int empireCount() const override { return getEmpireCount(); }
    ObjectOwner* empireAt(int index) const override { return getEmpire(index); }
    ObjectOwner* empireByID(int id) const override
    {
        empire* e = getEmpireByID(id);
        // The placeholder empire counts as not found, so callers only have to test for null.
        return e == invalidEmpire() ? nullptr : e;
    }
    ObjectOwner* noOwnerEmpire() const override { return getEmpireByID(specialEmpireID); }
    ObjectOwner* placeholderEmpire() const override { return invalidEmpire(); }
    ObjectOwner* playerEmpire() const override { return getPlayerEmpire(); }
    // Converting to the base class needs the full definition of empire, which is included here.
    ObjectOwner* ownerOf(empire* e) const override { return e; }
    float blockadeRatio() const override { return sessionBlockadeRatio.load(); }
    const cargoData* findResource(const std::wstring& name) const override { return getResourceDescriptor(name); }
    bool canBeCargo(const cargoData* resource) const override { return resource && resource->canBeCargo; }
    // A null resource is accepted: it recycles nothing and, in canBeCargo, is no cargo.
    float recyclePct(const cargoData* resource) const override { return resource ? resource->recycle : 0.f; }

    // The universe's own achievements count only for the local player, outside network games.
    void onPlanetReparented(generic_object* planet) override
    {
        if (empireState.canAchieve && isLocalPlayers(planet))
            achieve(empireState.planetEngineAchievement.load());
    }

    void onObjectDocked(generic_object* carrier, generic_object* object) override
    {
        // Both kinds have to be checked before the static_casts below, which do not look at the
        // real type.
        if (!empireState.canAchieve || !isLocalPlayers(carrier) || carrier->getKind() != kindHulled ||
            object->getKind() != kindHulled)
            return;
        const auto* outer = static_cast<const objHulled*>(carrier);
        const auto* inner = static_cast<const objHulled*>(object);
        // Compares hull pointers, so both must use the very same hull object. The first test keeps
        // two missing hulls from counting as a match.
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
    // Static, because empireLink is given only its address and uses it after this function
    // returns.
    static EmpireUniverseLink link;
    empireLink.install(&link);
}

void setBlockadeRatio(float ratio) { sessionBlockadeRatio.store(ratio); }

// The universe names statistics with short ASCII literals: widened on the stack, a change from a processing thread
// allocates nothing.
void empire::addToStat(const char* stat, int mode, double amount)
{
    constexpr size_t room = 48;
    wchar_t wide[room];
    size_t n = 0;
    // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass the test;
    // the cast prevents that.
    while (n < room && stat[n] && static_cast<unsigned char>(stat[n]) < 0x80) {
        wide[n] = wchar_t(stat[n]);
        ++n;
    }
    // Only a stop at the terminator means the whole name was widened. A name of 47 characters
    // passes; one of 48 fills the buffer and goes through toWide, as does a name with a non-ASCII
    // byte.
    if (n < room && !stat[n])
        modifyStat(std::wstring_view(wide, n), mode, amount);
    else
        modifyStat(toWide(stat), mode, amount);
}
