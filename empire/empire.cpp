// The least empire: its masks, owned objects, statistics, messages, defence needs and meeting jobs.
#include "empire/empire.h"

#include <memory>

empire::empire(unsigned char empireId, const std::wstring& empireName, bool isValidEmpire)
    : id(empireId), name(empireName), valid(isValidEmpire)
{
}

bool empire::isAllied(const empire* other) const { return other == this || (other && (allyMask & other->ownBit)); }

void empire::registerObject(generic_object* object)
{
    MutexLock hold(memberLock);
    objects.insert(object);
}

void empire::unregisterObject(generic_object* object)
{
    MutexLock hold(memberLock);
    objects.erase(object);
}

bool empire::ownsObject(generic_object* object) const
{
    MutexLock hold(memberLock);
    return objects.count(object) != 0;
}

void empire::modifyStat(const std::string& stat, int mode, double amount)
{
    MutexLock hold(memberLock);
    stats[stat] += mode == 2 ? -amount : amount;
}

void empire::modResearchRate(float amount)
{
    MutexLock hold(memberLock);
    researchRate += amount;
}

float empire::getResearchRate() const
{
    MutexLock hold(memberLock);
    return researchRate;
}

double empire::getStat(const std::string& stat) const
{
    MutexLock hold(memberLock);
    auto it = stats.find(stat);
    return it == stats.end() ? 0.0 : it->second;
}

void empire::addMessage(const std::wstring& text, const std::string& category, int priority, double time)
{
    if (!playerControlled)
        return; // only players read their log
    MutexLock hold(memberLock);
    messages.push_back({text, category, priority, time});
}

std::vector<empire::Message> empire::getMessages() const
{
    MutexLock hold(memberLock);
    return messages;
}

void empire::setDefenseNeed(solarSystem* system, float enemyStrength, float ownStrength)
{
    MutexLock hold(memberLock);
    if (enemyStrength < 0.001f)
        defenseNeeds.erase(system);
    else
        defenseNeeds[system] = {enemyStrength, ownStrength};
}

bool empire::getDefenseNeed(solarSystem* system, DefenseNeed& out) const
{
    MutexLock hold(memberLock);
    auto it = defenseNeeds.find(system);
    if (it == defenseNeeds.end())
        return false;
    out = it->second;
    return true;
}

void empire::addMeetJob(unsigned presentMask)
{
    MutexLock hold(memberLock);
    pendingMeetings.push_back(presentMask);
}

void empire::runJobs()
{
    std::vector<unsigned> meetings;
    {
        MutexLock hold(memberLock);
        meetings.swap(pendingMeetings);
    }
    for (unsigned mask : meetings)
        metMask |= mask;
}

namespace {
struct EmpireList {
    std::vector<std::unique_ptr<empire>> empires;
    empire placeholder{131, L"INVALID", false};
};

EmpireList& list()
{
    static EmpireList l;
    return l;
}
} // namespace

void registerEmpire(empire* e)
{
    auto& empires = list().empires;
    if (empires.size() >= 32 || getEmpireByID(e->id) != invalidEmpire()) {
        delete e;
        return;
    }
    e->ownBit = 1u << empires.size();
    empires.emplace_back(e);
}

void clearEmpires() { list().empires.clear(); }
int getEmpireCount() { return int(list().empires.size()); }
empire* getEmpire(int index) { return list().empires[size_t(index)].get(); }

empire* getEmpireByID(int id)
{
    const int wanted = id == -1 ? 255 : id;
    for (auto& e : list().empires)
        if (e->id == wanted)
            return e.get();
    return invalidEmpire();
}

empire* invalidEmpire() { return &list().placeholder; }
empire* noOwnerEmpire() { return getEmpireByID(255); }
