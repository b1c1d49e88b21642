// The jobs that diplomacy queues for an empire's update: delivering a message, telling the player of a war,
// and filing a treaty.
#pragma once
#include <memory>

#include "empire/internal/empire_jobs.h"

class ITreaty;
struct diplomacyMessage;

// Puts the message into the inbox. A declaration of war starts the war on both sides at once, before any script
// AI has seen it.
class giveDiplomacyMessage : public empJob {
public:
    explicit giveDiplomacyMessage(diplomacyMessage* delivered);
    ~giveDiplomacyMessage() override;
    void run(empire& target) override;

private:
    std::unique_ptr<diplomacyMessage> message;
};

namespace empireScriptHooks {
// Runs the GUI modules' "void onWar(const Empire@)" with the empire that declared war on the player.
class NotifyOfWar : public empJob {
public:
    explicit NotifyOfWar(empire* declaringEmpire) : declaring(declaringEmpire) {}
    void run(empire& target) override;

private:
    empire* declaring;
};
} // namespace empireScriptHooks

// Files a treaty with the empire: activates it (runHooks) or files it by its state. Holds one reference.
class assignTreatyJob : public empJob {
public:
    // Adds its own reference.
    assignTreatyJob(ITreaty* assigned, bool withHooks);
    ~assignTreatyJob() override;
    void run(empire& target) override;

private:
    ITreaty* treaty;
    bool runHooks;
};
