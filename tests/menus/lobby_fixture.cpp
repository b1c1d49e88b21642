// The lobby's parts on the null device.
#include "tests/menus/lobby_fixture.h"

#include <fstream>

#include "empire/empire_pools.h"
#include "empire/traits.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/empire_entry.h"
#include "render/render_state.h"
#include "render/view/empire_images.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace menutest {

// Sets up a lobby on small data files written to a temporary folder: the files are loaded into the
// global pools, a test network is installed, and a LobbyWindow gets a colour picker and, through
// addEntry, its player rows. TearDown takes this apart again so that the next test starts afresh.
// The traits below have positive, negative and zero costs, one requirement (tough needs strong)
// and one conflict, which only clever declares, ahead of calm's own definition.
const char* const lobbyTraitsFile = R"(<traits>
  <category id="body" name="Body" desc="">
    <trait id="strong" name="Strong" desc="Lifts more" flavor="Heavy bones" cost="2"/>
    <trait id="weak" name="Weak" desc="Lifts less" flavor="Light bones" cost="-2"/>
    <trait id="tough" name="Tough" desc="Lasts" flavor="" cost="1"><require id="strong"/></trait>
  </category>
  <category id="mind" name="Mind" desc="">
    <trait id="clever" name="Clever" desc="Thinks" flavor="" cost="0"><conflict id="calm"/></trait>
    <trait id="calm" name="Calm" desc="Waits" flavor="" cost="-1"/>
  </category>
</traits>
)";

namespace {

// The folders are made first because ofstream does not create them. The temporary stream closes at
// the end of its statement, so a loader can read the file straight away.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// An image list of the repository's own pictures, by absolute path.
std::string imageList(const char* stem, int count)
{
    // For the stem "flag" the first line is "flag1: " and the path to flag_1.png; only the file
    // name has the underscore.
    std::string lines;
    for (int i = 1; i <= count; ++i)
        lines += std::string(stem) + std::to_string(i) + ": " +
                 (qvtest::sourceDir() / "Materials/empires" / (std::string(stem) + "_" + std::to_string(i) + ".png"))
                     .string() +
                 "\n";
    return lines;
}

}

void LobbyFixture::SetUp()
{
    MenuFixture::SetUp();
    data = home.path() / "data";
    fs::create_directories(data / "Game Data");
    previous = fs::current_path();
    // The colour and name loaders below take no path, so their files under "Game Data" are reached
    // through the working directory.
    fs::current_path(data);
    writeColors(17);
    writeFile(data / "Game Data/EmpireNames.txt", "Aurora\nBastion\nCinder\nDrift\nEmber\nFathom\nGlint\n");
    writeFile(data / "traits.xml", lobbyTraitsFile);
    loadTraitsFile((data / "traits.xml").string());
    writeFile(data / "flags.txt", imageList("flag", 6));
    writeFile(data / "portraits.txt", imageList("portrait", 4));
    loadEmpireFlags((data / "flags.txt").string());
    loadEmpirePortraits((data / "portraits.txt").string());
    loadEmpireColors();
    loadEmpireNames();
    before = consoleNetwork.get();
    consoleNetwork.install(&network);
    lobby = std::make_unique<LobbyWindow>();
    lobby->colorPicker = new ColorPicker({28, 3, 202, 98}, nullptr, -1);
    lobby->colorPicker->drop(); // the GUI root holds it
    lobby->colorPicker->setVisible(false);
    lobby->colorPicker->colors = empireColorPool();
    // Comes after the colours are assigned, since the picker is fitted to them.
    lobby->colorPicker->fitToColors();
    lobby->modProfileFolders = {(home.path() / "profile/").string()};
}

// The lobby goes before the GUI elements it points to. The device is checked because it can be
// null here, and the working directory is restored because it belongs to the whole process.
void LobbyFixture::TearDown()
{
    lobby.reset();
    if (device)
        device->getGUIEnvironment()->clear();
    consoleNetwork.install(before);
    unloadEmpireImageLists();
    clearTraits();
    fs::current_path(previous);
    MenuFixture::TearDown();
}

// Writes count + 1 colours: a fixed grey, then blues rising by one. A count of 17 ends with "FF 00
// 00 11". The pool changes only when loadEmpireColors runs again.
void LobbyFixture::writeColors(int count) const
{
    std::string lines = "FF A0 A0 A8\n";
    for (int i = 1; i <= count; ++i) {
        char line[32];
        snprintf(line, sizeof line, "FF 00 00 %02X\n", i);
        lines += line;
    }
    writeFile(data / "Game Data/EmpireColors.txt", lines);
}

EmpireSettings& LobbyFixture::addEntry(bool computer, bool local)
{
    // Each record has its own allocation, so the returned reference and the entry's pointer stay
    // valid when the settings vector grows.
    auto record = std::make_unique<EmpireSettings>();
    record->team = 1;
    record->isAI = computer;
    record->isLocalPlayer = local;
    EmpireSettings& s = *record;
    lobby->settings.push_back(std::move(record));
    // Taken before the new entry is added: the first row starts at y 2, the third at 2 + 38 * 2 =
    // 78.
    const int y = 2 + 38 * int(lobby->entries.size());
    lobby->entries.push_back(
        new EmpireEntry({2, y, 879, y + 38}, renderState.device.gui->getRootGUIElement(), -1, &s, true, lobby.get()));
    return s;
}

}
