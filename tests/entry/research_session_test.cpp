// The research web in a running game: every empire's web holds the game's technologies, the ones known from the
// start are visible and published to the formulas.
#include <gtest/gtest.h>

#include <thread>

#include "app/app_state.h"
#include "app/game_session.h"
#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/research/research_web.h"
#include "empire/research/technology_registry.h"
#include "foundation/formula.h"
#include "tests/entry/null_device_session.h"
#include "tests/entry/test_mod.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "universe/galaxy.h"

using namespace qvtest;

namespace {

struct ResearchView {
    bool live = false;
    uint32_t visible = 0;
    float engineering = -1;
};

// The player's web, read under its locks once the galaxy is live.
ResearchView watchResearch()
{
    ResearchView view;
    if (waitUntil([] { return appState.galaxyLive.load(std::memory_order_acquire); })) {
        view.live = true;
        empire* player = getPlayerEmpire();
        if (player) {
            RWLockGuard research(player->memberLock(lockResearch), false);
            view.visible = player->researchWeb->getVisibleCount();
            RWLockGuard values(player->memberLock(lockFormulaVars), true);
            const Formula level = makeFormula(L"Techs.Engineering.Level");
            view.engineering = calculateFormula(&level, player->formulaSpaces);
        }
    }
    appState.sessionActive = false;
    return view;
}

TEST(ResearchSession, TheGamesTechnologiesShowInARunningGame)
{
    TinyMapMod mod("testresearch");
    NullDeviceSession session;
    ASSERT_TRUE(session.ready());
    LogCapture log;
    ResearchView view;
    qvtest::TestThread watcher([&view] { view = watchResearch(); });
    runGameSession("tiny");
    watcher.join();
    ASSERT_TRUE(view.live) << "the galaxy never went live";
    EXPECT_GE(view.visible, 2u) << "the technologies known from the start";
    EXPECT_EQ(view.engineering, 1);
}

} // namespace
