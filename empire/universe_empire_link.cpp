// The universe's view of empires, answered from the empire list, the empire records and the resources.
#include "empire/universe_empire_link.h"

#include <atomic>

#include "empire/empire.h"
#include "empire/resources.h"
#include "universe/empire_link.h"

namespace {
std::atomic<float> sessionBlockadeRatio{2.0f};

class EmpireUniverseLink : public EmpireLink {
public:
    int empireCount() const override { return getEmpireCount(); }
    empire* empireAt(int index) const override { return getEmpire(index); }
    empire* empireByID(int id) const override
    {
        empire* e = getEmpireByID(id);
        return e == invalidEmpire() ? nullptr : e;
    }
    empire* noOwnerEmpire() const override { return ::noOwnerEmpire(); }
    bool isValid(const empire* e) const override { return e && e->valid; }
    unsigned char idOf(const empire* e) const override { return e ? e->id : 255; }
    const wchar_t* nameOf(const empire* e) const override { return e ? e->name.c_str() : L""; }
    unsigned ownBit(const empire* e) const override { return e ? e->ownBit : 0; }
    unsigned visionMask(const empire* e) const override { return e ? e->visionMask : 0; }
    unsigned enemyMask(const empire* e) const override { return e ? e->enemyMask : 0; }
    unsigned metMask(const empire* e) const override { return e ? e->metMask : 0; }
    bool seesEverything(const empire* e) const override { return e && e->seesEverything; }
    bool isAllied(const empire* e, const empire* other) const override { return e && e->isAllied(other); }

    void registerObject(empire* e, generic_object* object) override { e->registerObject(object); }
    void unregisterObject(empire* e, generic_object* object) override { e->unregisterObject(object); }
    void modifyStat(empire* e, const char* stat, int mode, double amount) override
    {
        e->modifyStat(stat, mode, amount);
    }
    void addMessage(empire* e, const std::wstring& text, const char* category, int priority, double time) override
    {
        e->addMessage(text, category, priority, time);
    }
    void setDefenseNeed(empire* e, solarSystem* system, float enemy, float own) override
    {
        e->setDefenseNeed(system, enemy, own);
    }
    void addMeetJob(empire* e, unsigned presentMask) override { e->addMeetJob(presentMask); }
    float blockadeRatio() const override { return sessionBlockadeRatio.load(); }

    const Resource* findResource(const std::wstring& name) const override { return ::findResource(name); }
    bool canBeCargo(const Resource* resource) const override { return resource && resource->canBeCargo; }
    float recyclePct(const Resource* resource) const override { return resource ? resource->recyclePct : 0.f; }
};
} // namespace

void installUniverseEmpireLink()
{
    static EmpireUniverseLink link;
    empireLink.install(&link);
}

void setBlockadeRatio(float ratio) { sessionBlockadeRatio.store(ratio); }
