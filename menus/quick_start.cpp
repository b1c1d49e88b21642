// The quick start: a new single-player game whose settings and map script come from a named profile of
// "Game Data/quickstart.xml" instead of the lobby.
#include "menus/internal/quick_start.h"

#include <irrlicht/IFileSystem.h>
#include <irrlicht/IXMLReader.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/ITimer.h>

#include <string>

#include "app/command_line.h"
#include "app/data_discovery.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "app/test_game_hooks.h"
#include "foundation/log.h"
#include "foundation/mods.h"
#include "foundation/paths.h"
#include "foundation/text_convert.h"
#include "render/render_state.h"

namespace {

bool named(irr::io::IXMLReader& reader, const wchar_t* name) { return std::wstring(reader.getNodeName()) == name; }

// A profile's map is one script in "Maps/": a name with a folder in it ("../x.as", "/tmp/x.as") is refused, and the
// map stays as it was.
void takeProfileMap(const wchar_t* file, ProcessOptions& options)
{
    const std::string name = toNarrow(file ? file : L"");
    if (!isPlainFileName(name)) {
        logError("Quick start: the map '%s' is not a file name in Maps/; the game keeps '%s'\n", name.c_str(),
                 options.mapName.c_str());
        return;
    }
    options.mapName = withMapSuffix(name);
}

// Reads on from the profile's start tag until its end: the elements inside "settings" are game settings (their "val"
// read as a float, 0 when missing), "map" names the map script unless the command line named one.
void readQuickStartProfile(irr::io::IXMLReader& reader, ProcessOptions& options)
{
    bool insideSettings = false;
    while (reader.read()) {
        switch (reader.getNodeType()) {
        case irr::io::EXN_ELEMENT_END:
            if (named(reader, L"profile"))
                return;
            if (named(reader, L"settings"))
                insideSettings = false;
            break;
        case irr::io::EXN_ELEMENT:
            if (insideSettings)
                setGameSetting(reader.getNodeName(), reader.getAttributeValueAsFloat(L"val"));
            else if (named(reader, L"settings"))
                insideSettings = !reader.isEmptyElement();
            else if (named(reader, L"map") && !options.mapGiven)
                takeProfileMap(reader.getAttributeValue(L"file"), options);
            break;
        default: break;
        }
    }
}

}

void applyQuickStartProfile(irr::io::IFileSystem& files, const std::string& path, float seed, ProcessOptions& options)
{
    // Before the file: a profile that names a SEED of its own overrides the time.
    setGameSetting(L"SEED", seed);
    irr::io::IXMLReader* reader = files.createXMLReader(path.c_str());
    if (!reader)
        return;
    while (reader->read()) {
        if (reader->getNodeType() != irr::io::EXN_ELEMENT || !named(*reader, L"profile"))
            continue;
        const wchar_t* id = reader->getAttributeValue(L"id");
        if (id && options.quickStartName == id) {
            readQuickStartProfile(*reader, options);
            break;
        }
    }
    reader->drop();
}

std::string quickStartFile()
{
    if (!isActiveModKnown())
        rescanMods();
    return resolveDataPath("Game Data/quickstart.xml");
}

void loadQuickStart()
{
    if (!renderState.device.device)
        return;
    // A test that names its seed plays the same galaxy whatever the clock says.
    const unsigned testSeed = seedForTest();
    const float seed = testSeed ? float(testSeed) : float(renderState.device.timer->getRealTime());
    applyQuickStartProfile(*renderState.device.device->getFileSystem(), quickStartFile(), seed, processOptions);
}
