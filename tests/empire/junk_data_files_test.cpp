// The empire's XML data files over junk: random bytes, an image saved under the name or an empty file read as a
// document without elements, which each loader now names in one line instead of loading nothing in silence.
#include <gtest/gtest.h>

#include <string>

#include "empire/achievements.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/traits.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/junk_files.h"
#include "tests/support/log_capture.h"

namespace {

TEST(JunkEmpireData, EachXmlFileOfJunkSaysSoOnce)
{
    const struct Loader {
        const char* file;
        void (*load)(const std::string& path);
        void (*clear)();
        const char* code;
    } loaders[] = {
        {"treaties.xml", loadClauses, clearClauses, "TC001"},
        {"traits.xml", loadTraitsFile, clearTraits, "TT001"},
        {"achievements.xml", loadAchievementFile, clearAchievements, "AC001"},
    };
    for (const Loader& loader : loaders) {
        for (const qvtest::JunkFile& junk : qvtest::junkFiles()) {
            SCOPED_TRACE(std::string(loader.file) + ", " + junk.kind);
            qvtest::DataFolder data;
            const std::string path = data.write(loader.file, junk.bytes);
            loader.clear();
            qvtest::LogCapture log;
            loader.load(path);
            ASSERT_EQ(log.lines().size(), 1u) << log.text();
            EXPECT_EQ(log.text().rfind(path + "(1) error " + loader.code, 0), 0u) << log.text();
            loader.clear();
        }
    }
}

}
