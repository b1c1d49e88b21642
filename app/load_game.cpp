// The load-game driver: the sections of a save of any version from 7 to 52, handed to their owners in order.
#include "app/load_game.h"

#include <irrlicht/irrlicht.h>

#include "app/IShellRender.h"
#include "app/ISessionUniverse.h"
#include "app/app_state.h"
#include "app/process_state.h"
#include "app/save_game.h"
#include "app/save_preread.h"
#include "app/save_sections.h"
#include "app/session_state.h"
#include "foundation/common_strings.h"
#include "foundation/log.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/text_convert.h"

namespace {

// Where the sections moved, by file version.
constexpr int32_t versionWithSettingsAfterStrings = 31; // the settings tables followed the common strings ...
constexpr int32_t versionWithSettingsFirst = 32;        // ... and from here they come first
constexpr int32_t versionWithEffectNames = 38;          // the effect names and the next UID

constexpr uint64_t smallestString = 2;

void skipSettings(SaveFileReader& in)
{
    NamedRegistry<float> discarded;
    readSettingsTable(in, discarded, "Error in game settings");
    discarded.clear();
    readSettingsTable(in, discarded, "Error in formula constants");
}

void readCommonStrings(SaveFileReader& in)
{
    const int32_t count = in.read<int32_t>();
    if (count <= 0)
        throw SaveFileError(5, "Invalid CommonStrings list");
    in.requireBytes(uint64_t(count) * smallestString);
    for (int32_t i = 0; i < count; ++i) {
        std::wstring text;
        readSaveString(text, in);
        addLoadCommonString(internCommonString(text));
    }
    expectSectionEnd(in, "Error in Common Strings list");
}

void readHead(SaveFileReader& in)
{
    in.readDescription();
    if (in.version() >= versionWithSettingsFirst)
        skipSettings(in);
    setGameTime(in.read<double>());
    expectSectionEnd(in, "Files does not appear to be a valid Quorvane save file");
    readCommonStrings(in);
    if (in.version() >= versionWithEffectNames) {
        saveSection(SaveSectionKind::effectNames).read(in);
        expectSectionEnd(in, "Error in Effect Name list");
    }
    if (in.version() == versionWithSettingsAfterStrings)
        skipSettings(in);
}

void readWorld(SaveFileReader& in)
{
    // The object ids count from the loaded game's own objects, never from a game played before it.
    sessionUniverse->resetObjectIds();
    saveSection(SaveSectionKind::empires).read(in);
    expectSectionEnd(in, "Error in empires list");
    saveSection(SaveSectionKind::objectTree).read(in);
    expectSectionEnd(in, "Error at end of object load");
    if (in.version() >= versionWithEffectNames)
        saveSection(SaveSectionKind::nextUID).read(in);
    saveSection(SaveSectionKind::camera).read(in);
    runPostLoadSteps();
    for (unsigned i = 0; i < unsigned(SaveSectionKind::count); ++i)
        saveSection(SaveSectionKind(i)).finishLoad();
    if (in.bytesLeft() > 0)
        saveSection(SaveSectionKind::gasSprites).read(in);
    if (in.bytesLeft() > 0)
        saveSection(SaveSectionKind::modules).read(in);
    sessionUniverse->finishGalaxySetup(false);
    shellRender->setGalaxyCameraBounds(sessionUniverse->galaxySize());
}

void showLoadError(const std::wstring& message)
{
    if (!appState.engineDevice)
        return;
    const std::wstring text = L"There was an error loading the game. Specifically:\n" + message;
    appState.engineDevice->getGUIEnvironment()->addMessageBox(L"Error loading game", text.c_str(), true, irr::gui::EMBF_OK);
}

void endLoad()
{
    for (unsigned i = 0; i < unsigned(SaveSectionKind::count); ++i)
        saveSection(SaveSectionKind(i)).endLoad();
}

} // namespace

bool loadSavedGame(const std::string& name)
{
    logPrint("Loading saved game '%s'...\n", name.c_str());
    bool loaded = false;
    try {
        SaveLoadScope scope;
        // The menus hand over the path of a listed save, the command line and the console a name: either way only
        // its last component counts, so a name from outside never reaches a file beyond the Saves folder.
        SaveFileReader in(savePathFor(name));
        readHead(in);
        readWorld(in);
        loaded = true;
    } catch (const SaveFileError& error) {
        logError("Error loading save file: %s\n", error.message);
        showLoadError(toWide(error.message));
    } catch (const std::exception&) {
        logError("Error loading save file: Fatal Exception\n");
        showLoadError(L"An unexpected error occurred while loading the game. The save may be damaged.");
    }
    endLoad();
    if (loaded)
        logPrint("Save game loaded\n");
    return loaded;
}
