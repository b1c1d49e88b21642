// The universe's side of a game session: the current galaxy from its map script to its destruction.
#include "universe/internal/session_universe.h"

#include "app/ISessionUniverse.h"
#include "app/config_settings.h"
#include "app/data_files.h"
#include "foundation/log.h"
#include "universe/empire_link.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/galaxy_teardown.h"
#include "universe/internal/homeworlds.h"
#include "universe/internal/state_digest.h"
#include "universe/map_script_runner.h"
#include "universe/mobile_mover.h"
#include "universe/object_hooks.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "universe/object_owner.h"
#include "universe/object_registry.h"
#include "universe/planet_types.h"
#include "universe/system_processing.h"
#include "universe/universe_state.h"


namespace {

// Carries a game session's calls to the universe's free functions and to the current galaxy. The
// object has no state of its own: the galaxy lives in universeState.currentGalaxy, which
// makeEmptyGalaxy sets and destroyGalaxy clears. In between, the galaxy is set up, its processing
// threads started, paused and resumed, and its ticks passed on. Without a galaxy, the setup,
// processing, tick and destroy calls do nothing, and the queries return zero, false or null.
class SessionUniverse : public ISessionUniverse {
public:
    // The rotation option is read as a session starts, so that the options window's change counts from the next
    // game on.
    void beginSession() override
    {
        // The release store lets a thread that reads false with acquire order also see what was
        // written before it.
        universeState.galaxyTearingDown.store(false, std::memory_order_release);
        setFakeRotation(configSettings.bFakeRotation);
    }

    void resetObjectIds() override
    {
        setNextUID(1);
        resetHighestUIDSeen();
    }

    // The leading :: picks the free function of the same name; without it the method would call
    // itself without end. The other methods here that share a name with a free function need it
    // too.
    bool runMapScript(const std::string& path) override { return ::runMapScript(path); }

    void makeEmptyGalaxy() override
    {
        // Before the galaxy is created, so that ids handed out from here on start at 1 again.
        resetObjectIds();
        universeState.currentGalaxy = createGalaxy();
        universeState.currentGalaxy->addRef(); // the session's reference, dropped when it destroys the galaxy
    }

    void finishGalaxySetup(bool newGame) override
    {
        if (universeState.currentGalaxy)
            universeState.currentGalaxy->finishSetup(newGame);
    }

    void writeObjectDigestForTest(std::string& out) override { appendObjectDigest(universeState.currentGalaxy, out); }
    void logFlightForTest(double gameTime) override { logShipFlight(universeState.currentGalaxy, gameTime); }
    unsigned checkObjectsForTest() override { return requestObjectChecks(universeState.currentGalaxy); }

    bool hasGalaxy() const override { return universeState.currentGalaxy != nullptr; }
    unsigned systemCount() const override { return universeState.currentGalaxy ? universeState.currentGalaxy->getSystemCount() : 0; }

    ObjectGraphics* setupHomeworlds() override
    {
        generic_object* home = universeState.currentGalaxy ? ::setupHomeworlds(*universeState.currentGalaxy) : nullptr;
        if (!home)
            return nullptr;
        // Fetched while the reference on the planet is still held; the release below gives up that
        // reference.
        ObjectGraphics* graphics = home->getGraphics(); // the planet keeps it: planets live on in their system
        releaseObject(home);
        return graphics;
    }
    ObjectGraphics* playerHomeworld(bool& named) override
    {
        const ObjectOwner* player = empireLink->playerEmpire();
        // Tells the caller why a null came back: with `named` true there is a valid player empire
        // but no galaxy, planet or graphics; with `named` false there is no such empire.
        named = player && player->isValid();
        if (!universeState.currentGalaxy || !named)
            return nullptr;
        generic_object* home = firstPlanetOf(*universeState.currentGalaxy, *player);
        return home ? home->getGraphics() : nullptr; // the planet keeps it, as above
    }
    float galaxySize() const override { return universeState.currentGalaxy ? universeState.currentGalaxy->radius : 0.f; }

    unsigned startSystemProcessing(int configuredCount) override
    {
        if (!universeState.currentGalaxy)
            return 0;
        // The count actually used goes back to the caller; it may differ from the configured one,
        // and 0 means that nothing was started.
        const unsigned char count = processingThreadCount(configuredCount);
        ::startSystemProcessing(*universeState.currentGalaxy, count);
        return count;
    }

    void pauseSystemProcessing() override
    {
        if (universeState.currentGalaxy)
            ::pauseSystemProcessing(*universeState.currentGalaxy);
    }

    void resumeSystemProcessing() override
    {
        if (universeState.currentGalaxy)
            ::resumeSystemProcessing(*universeState.currentGalaxy);
    }

    void tickGalaxy(float step) override
    {
        if (universeState.currentGalaxy)
            universeState.currentGalaxy->tick(step);
    }

    // The kill waits for every processing thread, so processing must not be paused then.
    void destroyGalaxy() override
    {
        if (!universeState.currentGalaxy)
            return;
        resumeSystemProcessing();
        // A local copy, since the shared pointer is cleared before the last step needs the galaxy.
        // The kill runs while currentGalaxy is still set, so code it reaches can still find the
        // galaxy there.
        objGalaxy* galaxy = universeState.currentGalaxy;
        galaxy->kill(false);
        universeState.currentGalaxy = nullptr;
        // Gives back the reference taken in makeEmptyGalaxy; the pointer is already null, so
        // nobody can pick up the galaxy from there once it may be deleted.
        releaseObject(galaxy);
        clearGalaxyGasSprites();
    }

    void reportLeakedObjects() override { ::reportLeakedObjects(); }

    void clearObjects() override
    {
        // Unlike resetObjectIds, this leaves the next id to hand out as it is and resets only the
        // highest one seen.
        clearObjectRegistry();
        resetHighestUIDSeen();
    }

    // The hooks belong to the session's engine, which goes soon after.
    void unbindScriptHooks() override { unbindObjectScriptHooks(); }

    // A null `row` becomes an empty callback, so the free function has to be ready for one that
    // cannot be called.
    void reportProcessingProfile(const ProfileRowCallback* row) override
    {
        ::reportProcessingProfile(row ? *row : ProfileRowCallback());
    }
};

// Of static lifetime, so the address handed to the session stays valid while the program runs.
SessionUniverse sessionUniverseService;

} // namespace

void registerUniverseWithSession()
{
    sessionUniverse.install(&sessionUniverseService);
    // The loader and unloader are registered as a pair for the session phase; nothing is read from
    // the file at this point.
    registerDataFile({"planet types", DataPhase::session, nullptr, "Game Data/PlanetTypes.xml", loadPlanetTypes,
                      unloadPlanetTypes});
}
