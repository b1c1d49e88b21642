// Reading a save of the real program in the test's own process: the libraries up to the menus registered, the
// game's content loaded on the null device, the save loaded by the load driver, and its empires listed.
#include "tests/menus/saved_empires.h"

#include <irrlicht/irrlicht.h>

#include "app/ISaveDrivers.h"
#include "app/app_library.h"
#include "app/app_state.h"
#include "app/data_discovery.h"
#include "app/process_state.h"
#include "app/session_content.h"
#include "audio/audio_library.h"
#include "controls/controls_library.h"
#include "design/design_library.h"
#include "empire/empire.h"
#include "empire/empire_library.h"
#include "empire/empire_registry.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_library.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/mods.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"
#include "gui/gui_library.h"
#include "menus/menus_library.h"
#include "orders/orders_library.h"
#include "render/render_library.h"
#include "script/script_library.h"
#include "script/script_loader.h"
#include "script_client/script_client_library.h"
#include "script_universe/script_universe_library.h"
#include "universe/planet_types.h"
#include "universe/universe_library.h"

namespace menutest {

namespace {

// In folder order, as the program's entry registers them; the libraries above the menus (the network, the
// editors) keep their null defaults, as in a single-player game.
void registerLibrariesToMenus()
{
    for (void (*registration)() :
         {registerFoundationLibrary, registerAppLibrary, registerScriptLibrary, registerUniverseLibrary,
          registerEmpireLibrary, registerDesignLibrary, registerOrdersLibrary, registerScriptUniverseLibrary,
          registerRenderLibrary, registerAudioLibrary, registerGuiLibrary, registerScriptClientLibrary,
          registerControlsLibrary, registerMenusLibrary})
        registration();
}

} // namespace

std::vector<SavedEmpire> readSavedEmpires(const std::string& savesFolder, const std::string& name)
{
    std::vector<SavedEmpire> empires;
    registerLibrariesToMenus();
    appState.engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    if (!appState.engineDevice)
        return empires;
    setUpScriptEngines(false);
    loadPlanetTypes("Game Data/PlanetTypes.xml");
    loadLocaleTables("english");
    foundationState.activeModName.assign(1, '/'); // (the literal trips a false g++ 12 -Wrestrict warning)
    registerDiscoveryCallbacks(nullptr);
    switchMod(foundationState.activeModName);
    loadSessionContent({});
    foundationState.userFolders.saves = savesFolder; // the mod's switch pointed it at the standard game's folder of the real home
    if (saveDrivers->loadSavedGame(name)) {
        for (int i = 0; i < getEmpireCount(); ++i) {
            const empire* e = getEmpire(i);
            if (e && e->isValid())
                empires.push_back({toNarrow(e->name), int(e->getStat(L"Team") + 0.5), e->getSetting(L"Difficulty"),
                                   e->getSetting(L"Personality")});
        }
    }
    return empires;
}

}
