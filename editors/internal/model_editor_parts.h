// The model editor's building steps and GUI callbacks, shared by its files and its tests.
#pragma once
#include <vector>

#include "gui/gui_callbacks.h"

namespace irr::scene {
class ISceneNode;
class ISceneNodeAnimator;
}

// Each removal below is entered in the editor's cleanup list where the part is made.
std::vector<irr::scene::ISceneNode*> addEditorLights(); // cursor, white, orange
std::vector<irr::scene::ISceneNode*> addEditorFillLights();
irr::scene::ISceneNode* addEditorArrow();
void addEditorCamera();
void drawRegionOverlays();
// Test hook (QUORVANE_TEST_UI_RECTS): logs where the editor's menus, buttons and model list are on the screen.
void logModelEditorMarks();
// The menus, the tool bar, the "Load Model" window and the two texts; `lights` as addEditorLights gives them.
void buildModelEditorGui(const std::vector<irr::scene::ISceneNode*>& lights, irr::scene::ISceneNode* arrow,
                         const std::vector<irr::scene::ISceneNode*>& fillLights);

bool onEditorFileMenu(const GUIEvent& event);
bool onEditorBackgroundMenu(const GUIEvent& event);

// The tool bar's switches. Each acts on a button click and never consumes the event. With the flag set, a pressed
// (push) button means on.
class NodeToggle : public GuiCallback {
public:
    NodeToggle(irr::scene::ISceneNode* target, bool pressedMeansVisible) : node(target), flag(pressedMeansVisible) {}
    bool OnEvent(const GUIEvent& event) override;

private:
    irr::scene::ISceneNode* node; // the scene owns it; the toggle goes before the node does
    bool flag;
};

class BoolToggle : public GuiCallback {
public:
    explicit BoolToggle(bool* target) : value(target) {}
    bool OnEvent(const GUIEvent& event) override;

private:
    bool* value;
};

class AnimToggle : public GuiCallback {
public:
    // Takes one reference on the animator of its own.
    AnimToggle(irr::scene::ISceneNodeAnimator* circling, irr::scene::ISceneNode* target, bool pressedMeansOn);
    ~AnimToggle() override;
    bool OnEvent(const GUIEvent& event) override;

private:
    irr::scene::ISceneNodeAnimator* animator;
    irr::scene::ISceneNode* node;
    bool flag;
};

// The "Load Model" list: the entry chosen again (a second click, or Enter) becomes the shown model.
class modelPicker : public GuiCallback {
public:
    bool OnEvent(const GUIEvent& event) override;
};
