// The model editor's GUI: the File and Background menus, the tool bar of switches, the "Load Model" list and the two
// text lines.
#include <irrlicht/IAnimatedMeshSceneNode.h>
#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIContextMenu.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/IGUIToolbar.h>
#include <irrlicht/IGUIWindow.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ISceneNode.h>
#include <irrlicht/IVideoDriver.h>

#include <string>

#include "app/app_state.h"
#include "app/gui_event_type.h"
#include "editors/internal/model_editor.h"
#include "editors/internal/model_editor_parts.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

// Each id is both the GUI element's own id and its key in the callback table, so the value set on
// an element and the value bound must stay the same.
constexpr int fileMenuId = -46000, backgroundMenuId = -46001, modelListId = -13371337;

// Casts without checking, so call it only once isButtonClick has accepted the event. A push button
// flips before it reports the click, so this is the new state.
bool buttonPressed(const GUIEvent& event)
{
    return static_cast<gui::IGUIButton*>(event.Caller)->isPressed();
}

bool isButtonClick(const GUIEvent& event)
{
    // The type test is what makes the cast in buttonPressed valid.
    return event.EventType == GEVT_Clicked && event.Caller && event.Caller->getType() == gui::EGUIET_BUTTON;
}

// The table does not own the switches: the editor deletes them on its way out, which also erases their entries.
void bindOwnedByEditor(int id, GuiCallback* callback)
{
    setGuiCallbackObject(id, callback);
    modelEditor.cleanup.push_back([callback] { delete callback; });
}

void removeOnCleanup(gui::IGUIElement* element)
{
    element->grab(); // the "Load Model" window can be closed before: remove() is then a no-op
    modelEditor.cleanup.push_back([element] {
        // remove() comes before drop(): for a window closed earlier, the reference taken above may
        // be the last one, and dropping it frees the element.
        element->remove();
        element->drop();
    });
}

void addMenus()
{
    gui::IGUIContextMenu* bar = renderState.device.gui->addMenu();
    bar->addItem(L"File", -1, true, true);
    bar->addItem(L"Background", -1, true, true);
    // Sub-menus are fetched by position, so 0 and 1 follow the order of the two addItem calls
    // above.
    gui::IGUIContextMenu* file = bar->getSubMenu(0);
    file->setID(fileMenuId);
    // The command ids 0 and 1 are what onEditorFileMenu tests.
    file->addItem(L"Main Menu", 0);
    file->addItem(L"Quit", 1);
    gui::IGUIContextMenu* backgrounds = bar->getSubMenu(1);
    backgrounds->setID(backgroundMenuId);
    for (size_t i = 0; i < modelEditor.backgrounds.size(); ++i)
        backgrounds->addItem(modelEditor.backgrounds[i].name.c_str(), s32(i), true, false, i == 0);
    bindGuiCallbackFunction(fileMenuId, onEditorFileMenu);
    bindGuiCallbackFunction(backgroundMenuId, onEditorBackgroundMenu);
    removeOnCleanup(bar);
}

struct ToolButton {
    s32 id;
    const wchar_t* tooltip;
    // File stem only: "light_white" loads Images/Editors/light_white.png and, for the pressed
    // look, light_white_pressed.png.
    const char* image;
    bool alpha;
    bool pressed;
};

gui::IGUIButton* addToolButton(gui::IGUIToolBar* bar, const ToolButton& b)
{
    video::IVideoDriver* driver = renderState.device.driver;
    const std::string stem = std::string("Images/Editors/") + b.image;
    gui::IGUIButton* button = bar->addButton(b.id, L"", b.tooltip, driver->getTexture((stem + ".png").c_str()),
                                             driver->getTexture((stem + "_pressed.png").c_str()), true, b.alpha);
    // setPressed raises no click event, so no toggle runs here; the starting state must already
    // agree with what the scene shows.
    button->setPressed(b.pressed);
    return button;
}

// Needs at least three lights (cursor, white, orange, in that order) and an existing
// modelEditor.view, which startEditor creates before buildEditor runs.
void addToolBar(const std::vector<scene::ISceneNode*>& lights, scene::ISceneNode* arrow)
{
    gui::IGUIToolBar* bar = renderState.device.gui->addToolBar();
    core::recti place = bar->getRelativePosition();
    place.LowerRightCorner.Y -= 4;
    bar->setRelativePosition(place);
    removeOnCleanup(bar);
    static const ToolButton buttons[] = {
        {-45002, L"Show Forward Direction", "ship_facing", false, false},
        {-45010, L"Animate Ship", "ship_facing", true, false},
        {-45011, L"Show/Hide Cursor Light", "light_white", false, false},
        {-45004, L"Show/Hide White Light", "light_white", false, true},
        {-45005, L"Show/Hide Orange Light", "orange_light", false, true},
        {-45006, L"Show/Hide Firing Points", "firing_points", false, false},
        {-45008, L"Show/Hide Impact Points", "impact_points", false, false},
    };
    for (const ToolButton& b : buttons)
        addToolButton(bar, b);
    scene::ISceneManager* sm = renderState.device.sceneManager;
    scene::ISceneNode* model = modelEditor.view->node;
    bindOwnedByEditor(-45002, new NodeToggle(arrow, true));
    // Radius 5 around the origin at 0.00025 radians per millisecond: a full turn takes 2π /
    // 0.00025, about 25,100 ms or 25 seconds.
    scene::ISceneNodeAnimator* circle = sm->createFlyCircleAnimator({0, 0, 0}, 5.f, 0.00025f, {0, 1, 0}, 0.f, 0.f);
    bindOwnedByEditor(-45010, new AnimToggle(circle, model, true));
    circle->drop(); // the toggle holds its own
    bindOwnedByEditor(-45011, new NodeToggle(lights[0], true));
    bindOwnedByEditor(-45004, new NodeToggle(lights[1], true));
    bindOwnedByEditor(-45005, new NodeToggle(lights[2], true));
    bindOwnedByEditor(-45006, new BoolToggle(&modelEditor.showFiringRegions));
    bindOwnedByEditor(-45008, new BoolToggle(&modelEditor.showImpactRegions));
}

void addModelList()
{
    gui::IGUIEnvironment* gui = renderState.device.gui;
    const s32 h = s32(renderState.device.driver->getScreenSize().Height);
    // Anchored to the bottom left: at a screen height of 1080 the window spans y 830 to 1075, 200
    // wide and 245 high. The list box's rectangle is relative to the window and leaves 4 pixels at
    // the sides and bottom.
    gui::IGUIWindow* window = gui->addWindow({5, h - 250, 205, h - 5}, false, L"Load Model", nullptr, -1);
    gui::IGUIListBox* list = gui->addListBox({4, 22, 196, 241}, window, modelListId, true);
    // The item text doubles as the lookup key: modelPicker passes it back to findModel, so it must
    // stay the registry's name unaltered.
    for (const auto& [name, model] : renderState.resources.models.all())
        list->addItem(name.c_str());
    bindOwnedByEditor(modelListId, new modelPicker);
    removeOnCleanup(window);
}

gui::IGUIStaticText* addPlainText(const wchar_t* text, const core::recti& place, s32 id)
{
    return renderState.device.gui->addStaticText(text, place, false, false, nullptr, id, false);
}

// Makes the items act as a radio group: the chosen one is checked and the others cleared. An index
// past the end clears them all.
void setItemChecks(gui::IGUIContextMenu* menu, u32 chosen)
{
    for (u32 i = 0; i < menu->getItemCount(); ++i)
        menu->setItemChecked(i, i == chosen);
}

}

// With flag true a pressed button shows the node; with flag false a pressed button hides it.
// Returns false even after acting.
bool NodeToggle::OnEvent(const GUIEvent& event)
{
    if (isButtonClick(event) && node)
        node->setVisible(flag ? buttonPressed(event) : !buttonPressed(event));
    return false;
}

// Copies the button's state instead of inverting the value, so the two cannot drift apart.
bool BoolToggle::OnEvent(const GUIEvent& event)
{
    if (isButtonClick(event))
        *value = buttonPressed(event);
    return false;
}

// Takes a reference to the animator but none to the target here. The target has to outlive the
// toggle: endModelEditor runs the cleanup steps, which delete the toggle, before it resets the
// view.
AnimToggle::AnimToggle(scene::ISceneNodeAnimator* circling, scene::ISceneNode* target, bool pressedMeansOn)
    : animator(circling), node(target), flag(pressedMeansOn)
{
    animator->grab();
}

AnimToggle::~AnimToggle() { animator->drop(); }

bool AnimToggle::OnEvent(const GUIEvent& event)
{
    if (!isButtonClick(event))
        return false;
    const bool on = flag ? buttonPressed(event) : !buttonPressed(event);
    // Push-button clicks alternate between pressed and released, so each add is followed by a
    // remove and the animator is not attached twice. Removing it does not move the node back.
    if (on)
        node->addAnimator(animator);
    else
        node->removeAnimator(animator);
    return false;
}

// A plain selection event is ignored; only choosing the already selected entry again loads the
// model.
bool modelPicker::OnEvent(const GUIEvent& event)
{
    if (event.EventType != GEVT_Listbox_Selected_Again || !event.Caller ||
        event.Caller->getType() != gui::EGUIET_LIST_BOX)
        return false;
    auto* list = static_cast<gui::IGUIListBox*>(event.Caller);
    const s32 selected = list->getSelected();
    if (selected < 0)
        return false;
    // Stored first because showEditorModel takes no argument.
    modelEditor.currentModel = findModel(list->getListItem(u32(selected)));
    showEditorModel();
    return false;
}

// Only sets flags, so the menu is not destroyed inside its own event: keepRunning sees them,
// runFrames returns and endModelEditor cleans up. A selection event returns true even when no item
// can be read.
bool onEditorFileMenu(const GUIEvent& event)
{
    if (event.EventType != GEVT_Menu_Item_Selected)
        return false;
    auto* menu = static_cast<gui::IGUIContextMenu*>(event.Caller);
    const s32 item = menu ? menu->getSelectedItem() : -1;
    if (item < 0)
        return true;
    const s32 command = menu->getItemCommandId(u32(item));
    if (command == 0)
        modelEditor.mainMenuRequest = true;
    else if (command == 1)
        appState.sessionActive = false;
    return true;
}

bool onEditorBackgroundMenu(const GUIEvent& event)
{
    if (event.EventType != GEVT_Menu_Item_Selected)
        return false;
    auto* menu = static_cast<gui::IGUIContextMenu*>(event.Caller);
    const s32 item = menu ? menu->getSelectedItem() : -1;
    if (item < 0)
        return true;
    const s32 command = menu->getItemCommandId(u32(item));
    // The command is the index the menu was built with; a list shorter than that keeps the current colour.
    if (command >= 0 && size_t(command) < modelEditor.backgrounds.size())
        modelEditor.backgroundIndex = unsigned(command);
    // Checks by the stored index, which equals the item's position. Choosing the third entry gives
    // command 2, index 2 and a check on item 2; a refused command puts the check back on the
    // current background. drawFrame reads the index on the next frame.
    setItemChecks(menu, modelEditor.backgroundIndex);
    return true;
}

void buildModelEditorGui(const std::vector<scene::ISceneNode*>& lights, scene::ISceneNode* arrow,
                         const std::vector<scene::ISceneNode*>& fillLights)
{
    // The menu comes first because Irrlicht places a new tool bar below the full-width bars that
    // already exist.
    addMenus();
    addToolBar(lights, arrow);
    addModelList();
    modelEditor.timingText = addPlainText(L"", {3, 50, 353, 66}, -3);
    modelEditor.trisText = addPlainText(L"Tris: Pick Model", {3, 66, 353, 82}, -2);
    gui::IGUIStaticText* texts[] = {modelEditor.timingText, modelEditor.trisText};
    for (gui::IGUIStaticText* text : texts)
        text->grab();
    for (scene::ISceneNode* light : fillLights)
        light->grab();
    // Captures by value, since the array and the parameter are gone by the time the cleanup runs.
    modelEditor.cleanup.push_back([texts, fillLights] {
        for (gui::IGUIStaticText* text : texts) {
            text->remove();
            text->drop();
        }
        for (scene::ISceneNode* light : fillLights) {
            light->remove();
            light->drop();
        }
        // FrameStatistics::add tests timingText before writing to it, so null marks the line as
        // gone.
        modelEditor.timingText = modelEditor.trisText = nullptr;
    });
}
