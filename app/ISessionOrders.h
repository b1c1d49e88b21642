// What a game session asks of the orders: their background work.
#pragma once

#include <string>

#include "foundation/upward_link.h"

class ISessionOrders {
public:
    virtual ~ISessionOrders() = default;
    // Main thread, once the galaxy exists and before it is processed: the orders' background work starts.
    virtual void startGame() {}
    // Main thread, first in the teardown (also of a session that failed to load), while the galaxy and the script
    // modules still exist: that work stops.
    virtual void stopGame() {}
    // Main thread, once the galaxy is gone: fleets are forgotten and their IDs start again at 0.
    virtual void endGame() {}
    // Main thread, system processing paused, for the state-dump test hook: the player's empire's designs, research
    // target, planets' build queues and units' orders, one log line each ("State: ..."), between a "State dump:
    // begin <reason>" line and a "State dump: end <reason>" line.
    virtual void logPlayerState(const char* reason) const {}
    // The whole-game test hooks' digest: "object <uid> queue <items> orders <orders>" for each planet and ship
    // with a build queue or orders, in UID order, appended. System processing paused.
    virtual void writeOrderDigestForTest(std::string& out) const {}
};

// Installed by the orders library's registration; until then the null default (a session without orders).
extern UpwardLink<ISessionOrders> sessionOrders;
