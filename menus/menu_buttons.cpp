// The main menu's buttons: the image buttons stacked at the left edge and the text buttons at the right.
#include "menus/internal/menu_buttons.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <string>

#include "app/IShellNetwork.h"
#include "app/command_line.h"
#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "gui/gui_callbacks.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "menus/internal/load_game_menu.h"
#include "menus/internal/menu_state.h"
#include "menus/internal/menu_textures.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/mp_menu.h"
#include "menus/internal/options_window.h"
#include "menus/internal/version_check.h"
#include "menus/lobby/internal/lobby_window.h"
#include "menus/internal/save_scan.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

namespace {

// The actions that choose the next game's mod close an open load window first: its closing returns to the game
// without a mod, which would otherwise undo their choice when the menu closes it on the way out.
void onContinue()
{
    closeLoadGameMenu();
    setUserFolders();
    rescanMods();
    SaveCandidate newest;
    // When no save is found, the load window is already closed but the menu carries on: the mods
    // are not cleared and no save is chosen.
    if (!findNewestSave(newest))
        return;
    clearMods();
    endMainMenu(screenLoadGame);
    processOptions.saveToLoad = newest.name;
}

void onQuickStart()
{
    closeLoadGameMenu();
    // Quick start and tutorial leave the menu by the same screen; this name tells them apart, and
    // the tutorial also sets its own mod.
    processOptions.quickStartName = L"default";
    endMainMenu(screenQuickStart);
}

void onTutorial()
{
    closeLoadGameMenu();
    foundationState.activeModName = "Tutorials";
    processOptions.quickStartName = L"tutorial";
    endMainMenu(screenQuickStart);
}

void onQuitGame() { endMainMenu(screenQuit); }

void onNewGame()
{
    // Unlike the actions around it, this one does not call endMainMenu: it clears the load and
    // multiplayer windows away and opens the lobby from the running menu.
    closeLoadGameMenu();
    closeMultiplayerMenu();
    openLobby();
}

void onLoadGame() { openLoadGameMenu(); }

// A second click while the window is open does nothing.
void onOptions()
{
    if (menusState.optionsWindow)
        return;
    // An empty string means the window opened; any other is the reason it did not, which is logged
    // while the menu runs on.
    const std::string refused = openOptionsWindow(perUserRoot() + "config.cfg");
    if (!refused.empty())
        logError("Could not open the options: %s\n", refused.c_str());
}

// The chat window opens in place of an open one (the network library owns it).
void onOpenIrc() { shellNetwork->openIrcWindow(); }

// Finds the table row whose id matches the event's caller. The result is null for an event without
// a caller or from an element that is not in the table; otherwise it points into the constant
// table and stays valid.
const ImageButton* buttonOf(const GUIEvent& event)
{
    if (!event.Caller)
        return nullptr;
    for (const ImageButton& b : imageButtons)
        if (b.id == event.Caller->getID())
            return &b;
    return nullptr;
}

// Registry names are the row's base name plus a suffix, so NewGameButton with Over gives
// NewGameButtonOver. The suffixes must match the variant names in loadImageButtonTextures.
irr::video::ITexture* textureOf(const ImageButton& b, const wchar_t* suffix)
{
    return findTexture(std::wstring(b.baseName) + suffix);
}

// Hovering shows the Over image, leaving the base image again (neither consumes the event); a click acts.
bool onImageButton(const GUIEvent& event)
{
    const ImageButton* button = buttonOf(event);
    if (!button)
        return false;
    // The cast relies on the id match above: addImageButtons gives these ids to elements it
    // creates as buttons.
    auto* engineButton = static_cast<irr::gui::IGUIButton*>(event.Caller);
    switch (event.EventType) {
    case GEVT_Mouse_Over: engineButton->setImage(textureOf(*button, L"Over")); return false;
    case GEVT_Mouse_Left: engineButton->setImage(textureOf(*button, L"")); return false;
    case GEVT_Clicked:
        button->click();
        return true;
    default: return false;
    }
}

// One row of the text button table. addTextButtons pairs rows with its places and visibility flags
// by index, so a row added or moved here needs the same change in both arrays there.
struct TextButton {
    const wchar_t* key;
    // Used both to bind the callback and to find the row again when the event arrives, so no two
    // rows may share one.
    int id;
    bool skinned;
    void (*click)();
};

void onParticleEditor() { endMainMenu(screenParticleEditor); }
void onModelEditor() { endMainMenu(screenModelEditor); }

const TextButton textButtons[] = {
    {L"#MM_VersionCheck", -5491, true, checkForNewVersion},
    {L"#MM_OpenIRC", -5490, true, onOpenIrc},
    {L"#MM_PartEd", -5494, false, onParticleEditor},
    {L"#MM_ModelEd", -5493, false, onModelEditor},
};

// Handles clicks only, so hover events pass on unconsumed. A click with a caller is consumed even
// if no row has its id.
bool onTextButton(const GUIEvent& event)
{
    if (event.EventType != GEVT_Clicked || !event.Caller)
        return false;
    for (const TextButton& b : textButtons)
        if (b.id == event.Caller->getID())
            b.click();
    return true;
}

}

// The order is the order on screen from the bottom up, as layoutImageButtons stacks it. Continue
// must stay last, because addImageButtons leaves it out by stopping one row early.
const ImageButton imageButtons[8] = {
    {L"QuitGameButton", "quitgame", -5495, true, onQuitGame},
    {L"OptionsButton", "options", -5496, true, onOptions},
    {L"MultiplayerButton", "multiplayer", -5492, true, openMultiplayerMenu},
    {L"LoadgameButton", "loadgame", -5497, true, onLoadGame},
    {L"NewGameButton", "newgame", -5498, true, onNewGame},
    {L"TutorialButton", "tutorial", -5499, true, onTutorial},
    {L"QuickStartButton", "quickstart", -5500, true, onQuickStart},
    {L"ContinueButton", "continue", continueButtonId, true, onContinue},
};

// Stacks the buttons upwards from 30 pixels above the bottom edge, with 14 pixels below each. For
// a height of 600 and sizes 200 by 40 and 200 by 50, y goes from 570 to 516 and then 452, giving
// the rectangles (-1, 516, 199, 556) and (-1, 452, 199, 502).
std::vector<irr::core::recti> layoutImageButtons(int screenHeight, const std::vector<irr::core::dimension2du>& sizes)
{
    std::vector<irr::core::recti> placed;
    int y = screenHeight - 30;
    for (const irr::core::dimension2du& size : sizes) {
        const int w = int(size.Width), h = int(size.Height);
        y -= h + 14;
        placed.push_back({-1, y, w - 1, y + h});
    }
    return placed;
}

void loadImageButtonTextures(bool withContinue)
{
    // Each stem needs a row in imageButtons, since the row found below is used without a null
    // check.
    static const char* const order[] = {"continue", "newgame",  "quitgame", "quickstart",
                                        "multiplayer", "options", "loadgame", "tutorial"};
    static const struct {
        const char* file;
        const wchar_t* name;
    } variants[] = {{"", L""}, {"_ovr", L"Over"}, {"_hit", L"Hit"}};
    const std::string localised = "Images/" + processOptions.currentLocale + "/Menu/";
    for (const char* stem : order) {
        if (!withContinue && std::string(stem) == "continue")
            continue;
        const ImageButton* button = nullptr;
        for (const ImageButton& b : imageButtons)
            if (std::string(b.stem) == stem)
                button = &b;
        for (const auto& v : variants) {
            const std::string file = std::string(stem) + v.file + ".png";
            const std::wstring name = std::wstring(button->baseName) + v.name;
            // The image in the current language comes first; the English one is taken when that
            // file is absent or does not load. Each variant falls back by itself, so one button
            // can mix the two.
            if (!registerMenuTexture(name, localised + file))
                registerMenuTexture(name, "Images/english/Menu/" + file);
        }
    }
}

std::vector<irr::gui::IGUIElement*> addImageButtons(bool withContinue)
{
    std::vector<irr::core::dimension2du> sizes;
    const size_t count = withContinue ? 8 : 7;
    for (size_t i = 0; i < count; ++i) {
        irr::video::ITexture* base = textureOf(imageButtons[i], L"");
        // A missing base image counts as 0 by 0: the button gets an empty rectangle but still
        // takes its 14 pixels of spacing, and the indices of sizes and table rows stay in step.
        sizes.push_back(base ? base->getOriginalSize() : irr::core::dimension2du(0, 0));
    }
    const int height = int(renderState.device.driver->getScreenSize().Height);
    const std::vector<irr::core::recti> places = layoutImageButtons(height, sizes);
    std::vector<irr::gui::IGUIElement*> added;
    for (size_t i = 0; i < count; ++i) {
        const ImageButton& b = imageButtons[i];
        irr::gui::IGUIButton* button = renderState.device.gui->addButton(places[i], nullptr, b.id);
        button->setImage(textureOf(b, L""));
        button->setPressedImage(textureOf(b, L"Hit"));
        button->setUseAlphaChannel(true);
        button->setDrawBorder(false);
        button->setVisible(b.shown);
        bindGuiCallbackFunction(b.id, onImageButton);
        added.push_back(button);
    }
    return added;
}

std::vector<irr::gui::IGUIElement*> addTextButtons()
{
    const irr::core::dimension2du screen = renderState.device.driver->getScreenSize();
    const int w = int(screen.Width), h = int(screen.Height);
    const bool store = processOptions.storeFrontBuild;
    // Indexed like textButtons. In a store-front build the chat button moves from y 54 up to y 25,
    // the version check's place; the two editor buttons stack upwards from the bottom right
    // corner.
    const irr::core::recti places[] = {
        {w - 130, 25, w - 2, 50},
        store ? irr::core::recti(w - 130, 25, w - 2, 50) : irr::core::recti(w - 130, 54, w - 2, 79),
        {w - 130, h - 25, w, h},
        {w - 130, h - 50, w, h - 25},
    };
    // A store-front build is updated by its store, not by the version check: the chat button takes that place.
    const bool visible[] = {!store, true, processOptions.developerMode, processOptions.developerMode};
    std::vector<irr::gui::IGUIElement*> added;
    for (size_t i = 0; i < std::size(textButtons); ++i) {
        const TextButton& b = textButtons[i];
        const std::wstring& text = translate(b.key);
        irr::gui::IGUIButton* button =
            b.skinned ? Skin::addSkinnedButton(renderState.device.gui, places[i], nullptr, b.id, text.c_str())
                      : renderState.device.gui->addButton(places[i], nullptr, b.id, text.c_str());
        // Hidden buttons are still created and bound, so the returned list has one element per
        // table row, in table order.
        button->setVisible(visible[i]);
        bindGuiCallbackFunction(b.id, onTextButton);
        added.push_back(button);
    }
    return added;
}
