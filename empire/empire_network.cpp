// The empire library's network sender, until the network library installs its own, and a host's periodic update.
#include "empire/empire_network.h"

#include <utility>

#include "empire/diplomacy/internal/treaty_message.h"
#include "empire/empire.h"
#include "empire/internal/empire_data_message.h"
#include "empire/research/internal/research_message.h"
#include "foundation/rwlock.h"

namespace {
EmpireNetwork sendsNothing;
} // namespace

UpwardLink<EmpireNetwork> empireNetwork("empireNetwork", "net", sendsNothing);

void sendPlayerEmpireUpdate(empire& e)
{
    sendEmpireData(e);
    research::sendResearchState(e);
    bool treatiesChanged;
    {
        RWLockGuard hold(e.memberLock(lockTreaties), true);
        treatiesChanged = std::exchange(e.treatiesChanged, false);
    }
    if (treatiesChanged)
        sendTreatyUpdate(e);
}
