// Scripts reach an empire's designs, build lists and unlocked subsystems; the interface only its own empire's.
#include <gtest/gtest.h>

#include "empire/empire.h"
#include "tests/script_universe/universe_scripts_fixture.h"

namespace qvtest {
namespace {

// Adds nothing to UniverseScripts. The separate name groups these tests, and the fixture supplies
// `run` and the empire `one`. The first argument of `run` picks the server engine when true and
// the client engine when false.
class EmpireDesignScripts : public UniverseScripts {};

TEST_F(EmpireDesignScripts, ServerScriptsSeeDesignsBuildListsAndUnlocks)
{
    // The null arguments, a build list index of 3 beside a count of 0, and a design name that
    // matches nothing must all give a plain result. The two void calls return 1 only to show that
    // the script reached its end.
    const struct {
        const char* body;
        int expected;
    } cases[] = {
        {"return int(getActiveEmpire().getShipLayoutCnt());", int(one->designs.size())},
        {"return getActiveEmpire().getBuildListCount();", 0},
        {"return getActiveEmpire().getBuildList(3).length();", 0},
        {"return getActiveEmpire().subSysUnlocked(null) ? 1 : 0;", 0},
        {"return getActiveEmpire().hasForeignHull(null) ? 1 : 0;", 0},
        {"getActiveEmpire().updateSubSystems(); return 1;", 1},
        {"getActiveEmpire().toggleObsolete(\"No Such Design\"); return 1;", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(true, c.body), c.expected) << c.body;
    std::string exception;
    // The index must lie past the last layout. The result of `run` is ignored because the
    // exception stops the script before its return.
    run(true, "getActiveEmpire().getShipLayout(uint(9999)); return 0;", &exception);
    EXPECT_EQ(exception, "Accessed out-of-bounds ship layout");
}

TEST_F(EmpireDesignScripts, TheInterfaceReadsOnlyItsOwnEmpiresDesignsAndUnlocks)
{
    // Runs before either side counts, so the script's number and the size of getSubSysLevels()
    // describe the same state.
    one->updateSubSystems();
    EXPECT_EQ(run(false, "return int(getActiveEmpire().getSubSysDataCnt());"), int(one->getSubSysLevels().size()));
    for (const char* body : {"return int(getEmpireByID(2).getSubSysDataCnt());",
                             "return getEmpireByID(2).getSubSysData(0) is null ? 0 : 1;",
                             "return int(getEmpireByID(2).getShipLayoutCnt());"}) {
        std::string exception;
        run(false, body, &exception);
        EXPECT_EQ(exception, "Attempted to access a non-client empire in client code.") << body;
    }
    // Unlike the three calls above, this one on the other empire is expected to answer, with 0 for
    // a null hull.
    EXPECT_EQ(run(false, "return getEmpireByID(2).hasForeignHull(null) ? 1 : 0;"), 0);
}

} // namespace
} // namespace qvtest
