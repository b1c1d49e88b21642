// What an empire keeps of the galaxy: its objects, its message log, its defence needs; and its frame step.
#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "universe/network_link.h"

void empire::registerObject(generic_object* object)
{
    RWLockGuard hold(memberLock(lockObjects), true);
    objects.insert(object);
}

void empire::unregisterObject(generic_object* object)
{
    RWLockGuard hold(memberLock(lockObjects), true);
    objects.erase(object);
}

bool empire::ownsObject(generic_object* object) const
{
    RWLockGuard hold(memberLock(lockObjects), false);
    return objects.count(object) != 0;
}

void empire::addMessage(const std::wstring& text, const std::string& category, int priority, double time)
{
    if (isAI())
        return; // only players read their log
    RWLockGuard hold(memberLock(lockMessages), true);
    const double now = currentGameTime();
    messageLog.push_back({messageCounter, text, category, priority, time < 0 ? now : time});
    lastMessage = now;
    ++messageCounter;
}

std::vector<empire::Message> empire::getMessages() const
{
    RWLockGuard hold(memberLock(lockMessages), false);
    return messageLog;
}

void empire::setDefenseNeed(solarSystem* system, float enemyStrength, float ownStrength)
{
    RWLockGuard hold(memberLock(lockDefenseNeeds), true);
    if (enemyStrength < 0.001f)
        defenseNeeds.erase(system);
    else
        defenseNeeds[system] = {enemyStrength, ownStrength};
}

bool empire::getDefenseNeed(solarSystem* system, DefenseNeed& out) const
{
    RWLockGuard hold(memberLock(lockDefenseNeeds), false);
    auto it = defenseNeeds.find(system);
    if (it == defenseNeeds.end())
        return false;
    out = it->second;
    return true;
}

void empire::update(float frameTime)
{
    setActiveEmpire(this);
    runJobs();
    if (!networkLink->isClient()) {
        rollStats(currentGameTime());
        tickTraits(frameTime);
    }
    readDiplomaticInbox();
    tickAI(frameTime);
    updateTreaties(frameTime);
}
