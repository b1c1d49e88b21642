// The diplomacy jobs.
#include "empire/diplomacy/internal/diplomacy_jobs.h"

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/empire.h"
#include "script/scripted_gui_manager.h"

// Carries diplomacy work from whoever queues it to the target empire's run: a message job owns its
// message until the inbox takes it, and a treaty job holds a counted reference.
giveDiplomacyMessage::giveDiplomacyMessage(diplomacyMessage* delivered) : message(delivered) {}
giveDiplomacyMessage::~giveDiplomacyMessage() = default;

void giveDiplomacyMessage::run(empire& target)
{
    if (message->topic == DT_War && message->from)
        message->from->setEnemy(&target, true);
    RWLockGuard hold(target.memberLock(lockTreaties), true); // a script's TreatyList may be reading the inbox
    // Leaves the job's pointer null, so the war check must come first and a job can run only once.
    target.diplomaticInbox.push_back(std::move(message));
}

void empireScriptHooks::NotifyOfWar::run(empire&) { scripted_gui_manager::onWar(declaring); }

assignTreatyJob::assignTreatyJob(ITreaty* assigned, bool withHooks) : treaty(assigned), runHooks(withHooks)
{
    // Keeps the treaty alive while the job waits; the destructor gives this reference back whether
    // or not the job ran.
    treaty->grab();
}

assignTreatyJob::~assignTreatyJob() { treaty->drop(); }

void assignTreatyJob::run(empire& target)
{
    if (runHooks)
        target.activateTreaty(treaty);
    else
        target.fileTreaty(treaty);
}

// Takes ownership of the message, which reaches the inbox only when the job runs.
void empire::queueDiplomacyMessage(diplomacyMessage* message) { addJob(new giveDiplomacyMessage(message)); }
