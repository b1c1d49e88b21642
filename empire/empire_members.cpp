// What an empire keeps of the galaxy: its owned objects and its message log; and its frame step.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/app_state.h"
#include "app/session_state.h"
#include "empire/internal/empire_jobs.h"
#include "script/scripted_gui_manager.h"
#include "universe/galaxy_teardown.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"
#include "empire/empire.h"
#include "empire/empire_network.h"
#include "empire/empire_registry.h"
#include "empire/internal/log_message.h"
#include "foundation/bit_stream.h"
#include "universe/network_link.h"

namespace {

// Once the galaxy is simulated, processing threads change owners: the change waits for the empire's update. A
// galaxy being torn down changes its empires at once, so that nothing holds its objects past the teardown.
bool registrationQueues() { return appState.galaxyLive.load(std::memory_order_acquire) && !isGalaxyTearingDown(); }

} // namespace

void empire::registerObject(generic_object* object)
{
    if (registrationQueues())
        addJob(new regObject(object, true));
    else
        applyObjectRegistration(object, true);
}

void empire::unregisterObject(generic_object* object)
{
    if (registrationQueues())
        addJob(new regObject(object, false));
    else
        applyObjectRegistration(object, false);
}

void empire::applyObjectRegistration(generic_object* object, bool add)
{
    if (this == getPlayerEmpire() && object->getKind() == kindPlanet && appState.galaxyLive.load()) {
        if (add)
            scripted_gui_manager::onPlanetTaken(object);
        else
            scripted_gui_manager::onPlanetLost(object);
    }
    RWLockGuard hold(memberLock(lockObjects), true);
    if (add)
        objects.insert(object);
    else
        objects.erase(object);
    ++objectsChanges;
}

bool empire::ownsObject(generic_object* object) const
{
    RWLockGuard hold(memberLock(lockObjects), false);
    return objects.count(object) != 0;
}

size_t empire::ownedObjectCount() const
{
    RWLockGuard hold(memberLock(lockObjects), false);
    return objects.size();
}

void empire::addMessage(const std::wstring& text, const std::string& category, int priority, double time)
{
    if (isAI())
        return; // only players read their log
    const double now = currentGameTime();
    // Whole seconds; a clock beyond what 32 bits hold (a host may send any) is kept at their bound.
    const double stamp = time < 0 ? std::trunc(std::clamp(now, double(INT32_MIN), double(INT32_MAX))) : time;
    {
        RWLockGuard hold(memberLock(lockMessages), true);
        if (messageLog.size() > maxLoggedMessages - 1)
            messageLog.erase(messageLog.begin());
        messageLog.push_back({messageCounter, text, category, priority, stamp});
        lastMessage = now;
        ++messageCounter;
    }
    // The host's own player reads the log here; a remote player gets the entry sent.
    if (!networkLink->isServer() || !empireNetwork->hasRemotePlayer(*this))
        return;
    BitStream& message = scratchBitStream();
    message.Reset();
    writeLogMessage(message, text, std::wstring(category.begin(), category.end()), priority, int32_t(stamp));
    empireNetwork->sendToPlayer(*this, message, logMessageChannel, MessageReliability::reliable);
}

std::vector<empire::Message> empire::getMessages() const
{
    RWLockGuard hold(memberLock(lockMessages), false);
    return messageLog;
}

void empire::update(float frameTime)
{
    setActiveEmpire(this);
    runJobs();
    if (!networkLink->isClient()) {
        rollStats(currentGameTime());
        tickTraits(frameTime);
        updateDesigns();
    }
    researchStep(frameTime);
    readDiplomaticInbox();
    runCommands();
    tickAI(frameTime);
    updateTreaties(frameTime);
}
