// The ship designer in a small game: a design built part by part shows the design library's figures and its rule
// errors, and saved under a name it is among the empire's designs, where it can be revised and marked obsolete.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/entry/interface_probe.h"

namespace {

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(DesignerWindow, BuildsSavesRevisesAndObsoletesADesign)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "designer_probe.as"));
    ASSERT_TRUE(run.done) << run.log;
    const std::vector<std::string>& l = run.lines;
    for (const char* expected : {
             "open true", "hull true", "error after hull []", "part Engine true", "part Autocannon true",
             // Armour plating needs research the new empire lacks: the list does not offer it.
             "part Armor false", "mass shown true", "damage shown true",
             "error [The parts need more room than the hull offers.",
             "figures while broken [No figures: the design breaks a rule.]", "error after shrinking []",
             "part Sensors true", "saved true", "notice Saved: Test Frigate", "design found true",
             // The hull, an engine, two autocannons and the sensors.
             "design parts 5", "figures against the library same", "opened true", "revised true",
             "revision parts 5", "revision has sensors false", "next revision true", "obsolete toggled true", "obsolete true", "saved without a name false",
             "open after closing false"}) {
        const bool prefix = std::string(expected).back() != ']' && std::string(expected).find('[') != std::string::npos;
        const bool found = prefix ? std::any_of(l.begin(), l.end(),
                                                [&](const std::string& s) { return s.rfind(expected, 0) == 0; })
                                  : has(l, expected);
        EXPECT_TRUE(found) << expected << "\n" << run.log;
    }
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

// A game saved, its session ended and the save loaded in the same process: the content is read anew, and the loaded
// empire must still know which parts its research opened, from the first tick, before any research step finishes.
TEST(DesignerWindow, OffersHullsAndPartsInALoadedGame)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbeAfterLoad(qvtest::probeFile("entry", "designer_load_probe.as"));
    ASSERT_TRUE(run.done) << run.log;
    for (const char* expected : {"levels known true", "hull true", "part Engine true", "part Autocannon true",
                                 "error []", "saved true", "design listed true"})
        EXPECT_TRUE(has(run.lines, expected)) << expected << "\n" << run.log;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

// A part picked stays in hand, and the line under the grid names it: each click on a free cell places it, however
// often its button is clicked, and a taken cell is selected instead of replaced unseen. A click that cannot place
// anything says why.
TEST(DesignerWindow, APartInHandIsNamedAndEveryClickOnAFreeCellPlacesIt)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "designer_hand_probe.as"));
    ASSERT_TRUE(run.done) << run.log;
    const std::string nothing = "hand Nothing in hand: pick a part, then click a free cell.";
    const std::string place = " - click a free cell to place it.";
    for (const std::string& expected : {
             "same part twice: 1,2=Engine 2,2=Engine | hand In hand: Fusion Drive" + place + " | notice ",
             "part kept: 7,1=Autocannon 7,3=Autocannon | hand In hand: Autocannon" + place + " | notice ",
             "taken cell: 1,2=Engine | hand In hand: Autocannon" + place + " | notice ",
             "nothing in hand: | " + nothing + " | notice Pick a part first, then click a free cell to place it.",
             "hand names the part: | hand In hand: Sensor Mast" + place + " | notice "})
        EXPECT_TRUE(has(run.lines, expected)) << expected << "\n" << run.log;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

// Every part the new empire may build, placed on the grid in the program's fonts: its cell shows its whole name,
// inside the cell.
TEST(DesignerWindow, EveryPartsNameFitsItsCell)
{
    qvtest::ProbeGame game;
    game.fonts = true;
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "designer_labels_probe.as"), game);
    ASSERT_TRUE(run.done) << run.log;
    std::vector<std::string> named;
    for (const std::string& line : run.lines) {
        if (line.rfind("label ", 0) != 0)
            continue;
        const std::string name = line.substr(6, line.find(": [") - 6);
        named.push_back(name);
        EXPECT_EQ(line, "label " + name + ": [" + name + "] fits true") << run.log;
    }
    // Names of one long word and of two words among them.
    for (const char* part : {"Fusion Drive", "Autocannon", "Sensor Mast"})
        EXPECT_TRUE(has(named, part)) << part << "\n" << run.log;
}
