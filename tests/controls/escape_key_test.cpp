// Key code 27 runs the Escape action only while a game has it bound, and the action is the session's GUI scripts'.
#include <gtest/gtest.h>

#include <vector>

#include "app/ISessionGuiScripts.h"
#include "controls/key_bindings.h"

namespace {

struct RecordingGuiScripts : ISessionGuiScripts {
    bool onEscapeKey(unsigned flags) override
    {
        seen.push_back(flags);
        return flags & 1;
    }
    std::vector<unsigned> seen;
};

TEST(EscapeKey, RunsTheGuiScriptsEscapeOnlyWhileBound)
{
    RecordingGuiScripts scripts;
    ISessionGuiScripts* before = sessionGuiScripts.get();
    sessionGuiScripts.install(&scripts);
    activateKeyBindings();

    EXPECT_FALSE(runKeyBinding(27, 1)) << "unbound outside a game";
    bindEscapeKey(true);
    EXPECT_TRUE(runKeyBinding(27, 1 | 4)) << "a press is taken";
    EXPECT_FALSE(runKeyBinding(27, 0)) << "a release is not";
    bindEscapeKey(false);
    EXPECT_FALSE(runKeyBinding(27, 1));
    EXPECT_EQ(scripts.seen, (std::vector<unsigned>{5, 0}));

    sessionGuiScripts.install(before);
}

}
