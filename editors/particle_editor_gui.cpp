// The particle editor's GUI: the File and Background menus, the tool bar, the "Emitter Settings" and "Sprite
// Effects" windows, the info text, and the handlers of the menus and the tool bar.
#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIContextMenu.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUIScrollBar.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/IGUIToolbar.h>
#include <irrlicht/IGUIWindow.h>
#include <irrlicht/IVideoDriver.h>

#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/gui_event_type.h"
#include "editors/internal/particle_editor.h"
#include "editors/internal/particle_editor_parts.h"
#include "foundation/log.h"
#include "gui/gui_callbacks.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

// Builds the particle editor's menus, tool bar and two settings windows, and turns their events
// into changes of the shared particleEditor state. buildParticleEditorGui creates everything in a
// fixed order, since later steps look up what earlier ones made, and removeParticleEditorGui takes
// it down again. Handlers are bound by element id and mostly set flags such as playing, generating
// or mainMenuRequested, which the frame loop and the preview update read on their next pass.
// Saving, opening and panel values are handed on to functions declared elsewhere. For tests, the
// places of buttons and boxes can be logged.
constexpr s32 menuBarId = 10, fileMenuId = 10, backgroundMenuId = 11, infoTextId = 1010;

// The editor keeps one reference on each of its elements: a window closed by its own button is then still safe to
// remove when the editor ends.
template <class Element>
Element* keep(Element* element)
{
    // Paired with the drop in removeParticleEditorGui. The element is returned unchanged, so a
    // creation call can be wrapped directly; it must not be null. Only top-level elements go
    // through here, as children are held by their parent.
    element->grab();
    particleEditor.elements.push_back(element);
    return element;
}

gui::IGUIEnvironment* guiEnv() { return renderState.device.gui; }

void addMenus()
{
    gui::IGUIContextMenu* bar = keep(guiEnv()->addMenu(nullptr, menuBarId));
    // The last argument asks for a submenu; without it getSubMenu below would have nothing to
    // return.
    bar->addItem(L"File", -1, true, true);
    bar->addItem(L"Background", -1, true, true);
    gui::IGUIContextMenu* file = bar->getSubMenu(0);
    file->setID(fileMenuId);
    // The numbers are command ids, matched by the switch in onParticleFileMenu, so the order of
    // the items can change freely but the numbers cannot.
    file->addItem(L"Open...", 3);
    file->addItem(L"Save", 1);
    file->addItem(L"Save As...", 2);
    file->addItem(L"Main Menu", 5);
    file->addItem(L"Quit", 6);
    gui::IGUIContextMenu* backgrounds = bar->getSubMenu(1);
    backgrounds->setID(backgroundMenuId);
    const std::vector<EditorBackground>& list = particleEditorScreen.backgrounds;
    // The list index serves as command id, which onParticleBackgroundMenu uses to index the same
    // list. The first entry starts checked, matching the backgroundIndex of 0 set by
    // beginParticleEditor.
    for (size_t i = 0; i < list.size(); ++i)
        backgrounds->addItem(list[i].name.c_str(), s32(i), true, false, i == 0);
    bindGuiCallbackFunction(fileMenuId, onParticleFileMenu);
    bindGuiCallbackFunction(backgroundMenuId, onParticleBackgroundMenu);
}

// The tool bar's images, entered in the registry's textures (which unloadGraphicsResources removes again).
void loadToolTextures()
{
    static const char* const stems[] = {"save", "new", "open", "play", "stop", "toggle", "reset"};
    video::IVideoDriver* driver = renderState.device.driver;
    // Gives a normal and a pressed image for each stem: "play" loads ed_play.png and
    // ed_play_pressed.png and enters them as editor_play and editor_play_pressed, the names
    // addToolBar asks for.
    for (const char* stem : stems)
        for (const char* suffix : {"", "_pressed"}) {
            const std::string path = std::string("Images/Editors/ed_") + stem + suffix + ".png";
            // An image that cannot be loaded gets no entry in the registry.
            if (video::ITexture* texture = driver->getTexture(path.c_str())) {
                const std::string name = std::string("editor_") + stem + suffix;
                // Widening character by character is enough because the names are plain ASCII.
                renderState.resources.textures.insertOrFind(std::wstring(name.begin(), name.end())) = texture;
            }
        }
}

// The tool-bar handlers below act on clicks only and return true for exactly those events.
bool isClick(const GUIEvent& event) { return event.EventType == GEVT_Clicked; }

bool onOpen(const GUIEvent& event)
{
    if (isClick(event))
        showOpenSystemDialog();
    return isClick(event);
}
bool onSave(const GUIEvent& event)
{
    // When saveParticleSystem returns false, the user is asked for a name instead; the menu's Save
    // does the same.
    if (isClick(event) && !saveParticleSystem())
        saveParticleSystemAs();
    return isClick(event);
}
bool onPlay(const GUIEvent& event)
{
    if (isClick(event))
        particleEditor.playing = true;
    return isClick(event);
}
// Only the preview's progress stops: updatePreviewSystems returns early while playing is false,
// and the scene with its frozen particles is still drawn.
bool onPause(const GUIEvent& event)
{
    if (isClick(event))
        particleEditor.playing = false;
    return isClick(event);
}
bool onToggle(const GUIEvent& event)
{
    // The type is checked before the cast to a button. Pressed means no generation, so the
    // button's initial raised state agrees with generating being true at the start. Particles
    // already in flight keep moving, since the update still runs.
    if (isClick(event) && event.Caller && event.Caller->getType() == gui::EGUIET_BUTTON)
        particleEditor.generating = !static_cast<gui::IGUIButton*>(event.Caller)->isPressed();
    return isClick(event);
}
bool onReset(const GUIEvent& event)
{
    // Replaces the running system by a new one made from the edited descriptor, so the particles
    // go but the edits stay. The playing and generating flags are not touched.
    if (isClick(event)) {
        stopPreviewSystems();
        restartPreview();
    }
    return isClick(event);
}

// One row of the tool bar's table. The image is the registry name of the raised state, with
// "_pressed" appended for the other, and push marks a button that stays down until it is clicked
// again.
struct ToolButton {
    s32 id;
    const wchar_t* image;
    const wchar_t* tooltip;
    bool push;
    GuiCallbackFunction handler;
};

void addToolBar()
{
    gui::IGUIToolBar* bar = keep(guiEnv()->addToolBar());
    // Starts from the place the tool bar gave itself, so only its lower edge moves, by 4 pixels.
    core::recti place = bar->getRelativePosition();
    place.LowerRightCorner.Y -= 4;
    bar->setRelativePosition(place);
    static const ToolButton buttons[] = {
        {60, L"editor_new", L"Resets the particle system to default settings", false, onParticleNew},
        {61, L"editor_open", L"Open a previously loaded particle system", false, onOpen},
        {62, L"editor_save", L"Save the current particle system", false, onSave},
        {63, L"editor_play", L"Sets the particle system to progress as normal", false, onPlay},
        {64, L"editor_stop", L"Pauses the progression of the particle system", false, onPause},
        {65, L"editor_toggle", L"Toggles the generation of particles", true, onToggle},
        {66, L"editor_reset", L"Clears all currently generated particles", false, onReset},
    };
    for (const ToolButton& b : buttons) {
        const std::wstring image = b.image;
        // Both textures are looked up by name here, so loadToolTextures has to run before.
        bar->addButton(b.id, L"", b.tooltip, findTexture(image), findTexture(image + L"_pressed"), b.push);
        bindGuiCallbackFunction(b.id, b.handler);
    }
}

// The label becomes a child of the given parent and goes with it, so it is not passed through
// keep. Its id of -1 marks it as an element nobody looks up.
void addText(gui::IGUIElement* parent, const core::recti& place, const wchar_t* text, bool centred = false)
{
    gui::IGUIStaticText* label = guiEnv()->addStaticText(text, place, false, false, parent, -1, false);
    if (centred)
        label->setTextAlignment(gui::EGUIA_CENTER, gui::EGUIA_CENTER);
}

// The id is how the box is found again for its value and its handlers.
void addBox(gui::IGUIElement* parent, const core::recti& place, s32 id, const wchar_t* text = L"")
{
    guiEnv()->addEditBox(text, place, true, parent, id);
}

// A row of two boxes with its label and "to" between them.
void addRangeRow(gui::IGUIWindow* window, s32 top, const wchar_t* label, s32 lowerId, s32 upperId)
{
    // Each row is 16 pixels high and callers step by 18 (40, 58, 76), which leaves a gap of 2
    // between rows.
    addBox(window, {50, top, 100, top + 16}, lowerId);
    addBox(window, {115, top, 165, top + 16}, upperId);
    addText(window, {5, top, 50, top + 16}, label);
    addText(window, {103, top, 115, top + 16}, L"to");
}

void addEmitterSettings(const s32 h)
{
    // Anchored to the lower left corner, 250 wide and 295 high: on a screen 768 high it spans 468
    // to 763. The positions of its children are relative to the window.
    gui::IGUIWindow* window = keep(guiEnv()->addWindow({4, h - 300, 254, h - 5}, false, L"Emitter Settings"));
    // Without the button the user cannot close this window and lose the settings for the rest of
    // the session.
    window->getCloseButton()->setVisible(false);
    gui::IGUIScrollBar* spread = guiEnv()->addScrollBar(true, {50, 22, 230, 38}, window, 110);
    // A new Irrlicht scroll bar ends at 100 and clamps its position, so the range has to be
    // widened before a larger value is set.
    spread->setMax(720);
    spread->setSmallStep(1);
    spread->setLargeStep(60);
    addText(window, {5, 22, 50, 38}, L"Spread:");
    addRangeRow(window, 40, L"Speed:", 120, 121);
    addRangeRow(window, 58, L"Spawn:", 111, 112);
    addRangeRow(window, 76, L"Life:", 130, 131);
    guiEnv()->addListBox({5, 100, 130, 195}, window, 185, true);
    // The box shares id 186 with the button after it, as do box and button 116 further down, so a
    // lookup by id alone cannot tell them apart; the element type has to be considered too.
    addBox(window, {133, 101, 246, 119}, 186);
    guiEnv()->addButton({133, 120, 245, 138}, window, 186, L"Add Particle Sys",
                     L"Adds the particle system by name to the emitter");
    guiEnv()->addButton({133, 140, 245, 158}, window, 188, L"Pick Particle Sys",
                     L"Lists particle systems for you to choose to add.");
    guiEnv()->addButton({133, 160, 245, 178}, window, 187, L"Remove Particle Sys",
                     L"Removes the selected particle system from the emitter");
    guiEnv()->addListBox({5, 195, 130, 290}, window, 115, true);
    addBox(window, {133, 196, 246, 214}, 116);
    guiEnv()->addButton({133, 215, 245, 233}, window, 116, L"Add Material", L"Adds the material by name to the emitter");
    guiEnv()->addButton({133, 235, 245, 253}, window, 118, L"Pick Material", L"Lists materials for you to choose to add.");
    guiEnv()->addButton({133, 255, 245, 273}, window, 117, L"Remove Material",
                     L"Removes the selected material from the emitter");
}

// One of the two key columns: its list of times, its value boxes, the time box and "Remove".
struct KeyColumn {
    s32 left, right, listLeft, firstId;
    const wchar_t* title;
    core::recti lowerBox, upperBox;
    const wchar_t *valueText, *timeText;
};

void addKeyColumn(gui::IGUIWindow* window, const KeyColumn& c)
{
    // The list is always 44 pixels wide; only its left edge comes from the column.
    guiEnv()->addListBox({c.listLeft, 22, c.listLeft + 44, 196}, window, c.firstId, true);
    addText(window, {c.left, 22, c.right, 40}, c.title, true);
    addBox(window, c.lowerBox, c.firstId + 1, c.valueText);
    addBox(window, c.upperBox, c.firstId + 2, c.valueText);
    addText(window, {c.left, 87, c.right, 105}, L"Add at...", true);
    addBox(window, {c.left, 109, c.right, 127}, c.firstId + 3, c.timeText);
    guiEnv()->addButton({c.left, 150, c.right, 168}, window, c.firstId + 4, L"Remove", L"Remove the specified time stamp");
}

void addSpriteEffects(const s32 w, const s32 h)
{
    // Anchored to the lower right corner, 250 by 200. Its close button stays visible, so the user
    // can close it during the session; the reference taken by keep is what leaves the pointer
    // valid for the later removal.
    gui::IGUIWindow* window = keep(guiEnv()->addWindow({w - 255, h - 205, w - 5, h - 5}, false, L"Sprite Effects"));
    addKeyColumn(window, {50, 120, 4, 210, L"Size", {50, 42, 120, 60}, {50, 65, 120, 83}, L"", L"0.00"});
    addKeyColumn(window, {170, 245, 124, 220, L"Color", {170, 40, 245, 57}, {170, 60, 245, 77}, L"00000000", L"0.000"});
}

// Leaves exactly one item checked, or none if the chosen index lies beyond the last item.
void setItemChecks(gui::IGUIContextMenu* menu, const u32 chosen)
{
    for (u32 i = 0; i < menu->getItemCount(); ++i)
        menu->setItemChecked(i, i == chosen);
}

// The chosen item's command of a menu-item-selected event; -1 without a selection.
s32 chosenCommand(const GUIEvent& event)
{
    auto* menu = static_cast<gui::IGUIContextMenu*>(event.Caller);
    const s32 item = menu ? menu->getSelectedItem() : -1;
    return item < 0 ? -1 : menu->getItemCommandId(u32(item));
}

}

// The order matters: the background list fills its menu, the textures must be registered before
// the tool bar looks them up, and the value handlers and the panel refresh come last, when the
// boxes and lists they work on exist.
void buildParticleEditorGui()
{
    particleEditorScreen.backgrounds = readEditorBackgrounds();
    const core::dimension2du screen = renderState.device.driver->getScreenSize();
    const s32 w = s32(screen.Width), h = s32(screen.Height);
    addMenus();
    loadToolTextures();
    addToolBar();
    addEmitterSettings(h);
    addSpriteEffects(w, h);
    particleEditorScreen.infoText =
        keep(guiEnv()->addStaticText(L"", {1, 48, 251, 118}, false, true, nullptr, infoTextId, false));
    bindParticleValueHandlers();
    refreshParticlePanel();
}

void removeParticleEditorGui()
{
    for (gui::IGUIElement* element : particleEditor.elements) {
        // remove() detaches the element from its parent and does nothing for one that is already
        // closed. The drop after it gives back keep's reference and may free the element, so the
        // two cannot be swapped.
        element->remove();
        element->drop();
    }
    particleEditor.elements.clear();
    // showFrameInfo tests this pointer before writing, so it must not outlive the element.
    particleEditorScreen.infoText = nullptr;
}

// Returns false for other event types and unknown commands. A selection event without a selected
// item counts as handled, although nothing is done.
bool onParticleFileMenu(const GUIEvent& event)
{
    if (event.EventType != GEVT_Menu_Item_Selected)
        return false;
    auto* menu = static_cast<gui::IGUIContextMenu*>(event.Caller);
    if (!menu || menu->getSelectedItem() < 0)
        return true;
    switch (chosenCommand(event)) {
    case 1:
        if (!saveParticleSystem())
            saveParticleSystemAs();
        return true;
    case 2: saveParticleSystemAs(); return true;
    case 3: showOpenSystemDialog(); return true;
    case 4: return true;
    // Ends the frame loop but leaves sessionActive set, whereas Quit below clears sessionActive
    // itself; keepRunning checks both.
    case 5: particleEditor.mainMenuRequested = true; return true;
    case 6: appState.sessionActive = false; return true;
    default: return false;
    }
}

bool onParticleBackgroundMenu(const GUIEvent& event)
{
    if (event.EventType != GEVT_Menu_Item_Selected)
        return false;
    auto* menu = static_cast<gui::IGUIContextMenu*>(event.Caller);
    if (!menu || menu->getSelectedItem() < 0)
        return true;
    const s32 command = chosenCommand(event);
    // The command is the index the menu was built with; a list shorter than that keeps the current colour.
    if (command >= 0 && size_t(command) < particleEditorScreen.backgrounds.size())
        particleEditor.backgroundIndex = unsigned(command);
    // The checks are set from backgroundIndex rather than from the command, so a command outside
    // the list marks the current background again. drawFrame picks up the new colour with the next
    // frame.
    setItemChecks(menu, particleEditor.backgroundIndex);
    return true;
}

// Takes the raw Irrlicht event, converts it and passes it to the overload above. If the conversion
// fails, that handler is not called and the result is false.
bool onParticleFileMenu(const SEvent& event)
{
    GUIEvent own;
    return makeGuiEvent(event, own) && onParticleFileMenu(own);
}

bool onParticleBackgroundMenu(const SEvent& event)
{
    GUIEvent own;
    return makeGuiEvent(event, own) && onParticleBackgroundMenu(own);
}

namespace {

bool marksLogged()
{
    // getenv returns null for an unset variable, so the pointer is tested before its first
    // character.
    const char* value = std::getenv("QUORVANE_TEST_UI_RECTS");
    return value && *value;
}

void logRect(const char* name, const gui::IGUIElement* element)
{
    // An element that was not found leaves no line in the log at all, unlike one that exists but
    // is hidden.
    if (!element)
        return;
    // The absolute rectangle is used because relative ones of children start at their window. The
    // line holds corner and size, so a rectangle from (10, 30) to (33, 52) is logged as 10 30 23
    // 22.
    const core::recti r = element->getAbsolutePosition();
    logPrint("UI rect \"%s\": %d %d %d %d%s\n", name, r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.getWidth(),
             r.getHeight(), element->isVisible() ? "" : " hidden");
}

}

// runFrames calls this once, after the first drawn frame, when the layout is settled.
void logParticleEditorMarks()
{
    if (!marksLogged())
        return;
    // The ids repeat those of the table in addToolBar and have to be changed together with them.
    static const struct {
        const char* name;
        int id;
    } marked[] = {
        {"Particle New", 60},   {"Particle Open", 61}, {"Particle Save", 62},  {"Particle Play", 63},
        {"Particle Pause", 64}, {"Particle Toggle", 65}, {"Particle Reset", 66},
    };
    gui::IGUIElement* root = guiEnv()->getRootGUIElement();
    // The true makes the search descend into children; the buttons sit inside the tool bar, not
    // directly under the root.
    for (const auto& m : marked)
        logRect(m.name, root->getElementFromId(m.id, true));
    // These are the lower, upper and time boxes of the Size and Color columns, firstId + 1 to + 3
    // each, so "Particle box 211" is the lower size box.
    for (const int id : {211, 212, 213, 221, 222, 223}) {
        const std::string name = "Particle box " + std::to_string(id);
        logRect(name.c_str(), findEditBox(root, id));
    }
}
