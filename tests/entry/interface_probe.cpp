// The probe game: a test mod holding the probe module over the base game, a null-device session, and a watcher
// that ends the session when the probe says it is done.
#include "tests/entry/interface_probe.h"

#include <atomic>
#include <regex>

#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/game_session.h"
#include "app/IShellGui.h"
#include "app/process_state.h"
#include "app/game_settings.h"
#include "app/session_state.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "render/render_state.h"
#include "tests/entry/null_device_session.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

namespace fs = std::filesystem;

namespace qvtest {

namespace {

const std::string probePrefix = "probe: ";

bool saysDone(const LogCapture& log)
{
    for (const std::string& line : log.lines())
        if (line.rfind(probePrefix + "done", 0) == 0)
            return true;
    return false;
}

std::vector<std::string> probeLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.rfind(probePrefix, 0) != 0)
            continue;
        std::string text = line.substr(probePrefix.size());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        found.push_back(text);
    }
    return found;
}

}

namespace {

// The test mod with `probe` as its module "zz_probe" and the game's settings; the mod is active from here on.
fs::path prepareProbeMod(const fs::path& probe, const ProbeGame& game)
{
    const fs::path mod = fs::path(perUserRoot()) / "Mods/probe";
    fs::create_directories(mod / "Game Data/gui");
    writeFileBytes(mod / "modinfo.txt", "Name: probe\n");
    fs::copy_file(probe, mod / "Game Data/gui/zz_probe.as");
    for (const auto& [inMod, source] : game.modFiles) {
        fs::create_directories((mod / inMod).parent_path());
        fs::copy_file(source, mod / inMod);
    }
    foundationState.activeModName = "probe";
    for (const auto& [name, value] : game.settings)
        setGameSetting(name, value);
    return mod;
}

// One session of a map or a save, ended once `over` holds or the limit passes; false at the limit.
template <class Over>
bool playSession(const std::string& name, const Over& over, std::chrono::seconds limit)
{
    std::atomic<bool> done{false};
    TestThread watcher([&] {
        done = waitUntil(over, limit);
        appState.sessionActive = false;
    });
    runGameSession(name);
    watcher.join();
    return done;
}

// The first file of that name anywhere under the folder (the saves folder follows the mod), or an empty path.
fs::path findFile(const fs::path& folder, const std::string& name)
{
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(folder, ignored), end; it != end; it.increment(ignored))
        if (it->path().filename() == name)
            return it->path();
    return {};
}

// The fonts of the program's list with an id and a TrueType file, as the program loads them at its start: the first
// is the skin's. The program's loader stays inside its library; the list is small enough to read here. Gives back
// the skin's font before, held.
irr::gui::IGUIFont* loadListedFonts(irr::gui::IGUIEnvironment* gui)
{
    irr::gui::IGUIFont* before = gui->getSkin()->getFont();
    if (before)
        before->grab();
    static const std::regex entry("<font id=\"([^\"]+)\" file=\"([^\"]+\\.ttf)\" size=\"(\\d+)\"");
    const std::string list = readFileBytes("fonts/fonts.xml");
    bool first = true;
    for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
        irr::gui::IGUIFont* font = shellGui->createTTFont(gui, (*it)[2], std::stoi((*it)[3]));
        if (!font)
            continue;
        if (first)
            gui->getSkin()->setFont(font);
        first = false;
        const std::string id = (*it)[1];
        appState.fontsById[std::wstring(id.begin(), id.end())] = font;
    }
    return before;
}

void releaseListedFonts(irr::gui::IGUIEnvironment* gui, irr::gui::IGUIFont* before)
{
    gui->getSkin()->setFont(before);
    if (before)
        before->drop();
    for (auto& [id, font] : appState.fontsById)
        font->drop();
    appState.fontsById.clear();
}

} // namespace

ProbeRun runInterfaceProbe(const fs::path& probe, const ProbeGame& game)
{
    TempHome home;
    foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
    setUserFolders();
    prepareProbeMod(probe, game);

    ProbeRun run;
    LogCapture log;
    {
        NullDeviceSession session;
        if (!session.ready()) {
            foundationState.activeModName = "/";
            return run;
        }
        // The interface modules make their windows in the device's GUI, as in the program.
        initDeviceGlobals(appState.engineDevice);
        irr::gui::IGUIFont* skinFont = game.fonts ? loadListedFonts(appState.engineDevice->getGUIEnvironment()) : nullptr;
        run.done = playSession(game.map, [&] { return saysDone(log); }, game.limit);
        if (game.fonts)
            releaseListedFonts(appState.engineDevice->getGUIEnvironment(), skinFont);
        initDeviceGlobals(nullptr);
    }
    foundationState.activeModName = "/";
    run.lines = probeLines(log.lines());
    run.log = log.text();
    return run;
}

ProbeRun runInterfaceProbeAfterLoad(const fs::path& probe, const ProbeGame& game)
{
    TempHome home;
    foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
    setUserFolders();
    const fs::path mod = prepareProbeMod(probeFile("entry", "save_probe.as"), game);

    ProbeRun run;
    LogCapture log;
    {
        NullDeviceSession session;
        if (!session.ready()) {
            foundationState.activeModName = "/";
            return run;
        }
        initDeviceGlobals(appState.engineDevice);
        // The save is renamed into place whole: once it shows, the first session may end.
        const fs::path root(perUserRoot());
        const bool saved = playSession(game.map, [&] { return !findFile(root, "probe.qvs").empty(); }, game.limit);
        if (saved) {
            fs::copy_file(probe, mod / "Game Data/gui/zz_probe.as", fs::copy_options::overwrite_existing);
            run.done = playSession("probe.qvs", [&] { return saysDone(log); }, game.limit);
        }
        initDeviceGlobals(nullptr);
    }
    foundationState.activeModName = "/";
    run.lines = probeLines(log.lines());
    run.log = log.text();
    return run;
}

fs::path probeFile(const std::string& folder, const std::string& name)
{
    return fs::path(QV_SOURCE_DIR) / "tests" / folder / "probes" / name;
}

}
