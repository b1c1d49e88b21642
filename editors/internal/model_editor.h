// The model editor: one model of the registry on an empty background, an orbit camera, movable lights, the
// model's firing and impact regions drawn over it, and points picked on it for the descriptor files.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <irrlicht/ISceneNodeAnimator.h>
#include <irrlicht/vector3d.h>

#include "editors/internal/editor_backgrounds.h"

namespace irr {
struct SEvent;
namespace scene {
class IAnimatedMesh;
class IAnimatedMeshSceneNode;
class ICameraSceneNode;
class ITriangleSelector;
}
namespace gui {
class IGUIElement;
class IGUIStaticText;
}
}
class ModelRef;
class IFiringPoint;

// Turns the node toward its bearing from the origin while something moves it (the "Animate Ship" circle); once
// nothing moves it any more, puts it back at the origin unrotated. Main thread, from the scene's animation pass.
class ShipFacing : public irr::scene::ISceneNodeAnimator {
public:
    explicit ShipFacing(const irr::scene::ISceneNode* node);
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr; // bound to the one model view
    }
    const irr::core::vector3df& lastSeen() const { return lastSeenPosition; }

private:
    irr::core::vector3df lastSeenPosition;
};

// Keeps a visible light just off the model's surface under the mouse cursor.
class CursorLightMover : public irr::scene::ISceneNodeAnimator {
public:
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr;
    }
};

// The scene node that shows the model, kept (without a mesh) while no model is chosen.
struct EditorModelView {
    EditorModelView() = default;
    ~EditorModelView();
    EditorModelView(const EditorModelView&) = delete;
    EditorModelView& operator=(const EditorModelView&) = delete;

    irr::scene::IAnimatedMeshSceneNode* node = nullptr; // id -3; one reference held, so a scene clear cannot free it
    irr::scene::ITriangleSelector* selector = nullptr;  // the shown model's triangles: one reference, or none
    ShipFacing* facing = nullptr;                        // owned: one reference, added to the node again per model
    // What the node shows while no model is chosen (the engine makes no animated mesh node without a mesh): a mesh
    // without buffers, one reference held.
    irr::scene::IAnimatedMesh* emptyMesh = nullptr;
};

// The editor's state: one set for the process, main thread only (the input callbacks run from the device's event
// dispatch on the same thread).
struct ModelEditorState {
    bool inputActive = false;     // gates editorCameraKeys and pickEditorPoint; set only while the editor runs
    bool mainMenuRequest = false; // File > Main Menu
    std::unique_ptr<EditorModelView> view;
    const ModelRef* currentModel = nullptr; // the registry owns it
    bool showFiringRegions = false, showImpactRegions = false;
    unsigned backgroundIndex = 0;
    std::vector<EditorBackground> backgrounds;
    bool moveLeft = false, moveRight = false, moveUp = false, moveDown = false;
    // The orbit survives the editor's runs: a developer coming back finds the view where it was.
    float orbitYaw = 45.f, orbitPitch = 15.f; // degrees
    float orbitDistance = 2.25f;
    double wheelZoomFactor = 0.125;
    // Removal steps, run in order when the editor returns.
    std::vector<std::function<void()>> cleanup;
    irr::scene::ICameraSceneNode* camera = nullptr; // the scene owns it; removed when the editor returns
    irr::gui::IGUIStaticText* timingText = nullptr; // id -3, "Average: ..."; the GUI owns it
    irr::gui::IGUIStaticText* trisText = nullptr;   // id -2, "Tris: N"; the GUI owns it
};
extern ModelEditorState modelEditor;

// The palette and the per-line tint of the region overlays: entry (region mod 5), plus 0x5300 (firing) or 0x530000
// (impact) on a region's first line and 0x535353 on the others, each channel capped at 255.
uint32_t regionOverlayColour(unsigned region, unsigned line, bool impact);
// Adds two ARGB colours channel by channel, each capped at 255 (a plain sum would carry into the next channel).
uint32_t addColourCapped(uint32_t a, uint32_t b);

void runModelEditor();
// Registers the collectors of the model, material, shader and ship-set descriptor files; switchMod runs them.
void loadAllModels();
void createEditorModelView();
// Puts the current model on the model view: its mesh, its animators, ShipFacing again, and its triangles.
void showEditorModel();
// The model point and the surface normal under the mouse cursor; false when no model is shown or nothing is hit.
bool pickModelPoint(irr::core::vector3df& point, irr::core::vector3df& normal);
// Advances the orbit by the held keys and places the camera (when there is one) on it.
void updateEditorCamera(float seconds);
// The camera's place on the orbit around the origin.
irr::core::vector3df editorCameraPosition(float yawDegrees, float pitchDegrees, float distance);
bool editorCameraKeys(const irr::SEvent& event);
bool pickEditorPoint(const irr::SEvent& event);
// The texts a pick puts in its message box and on the clipboard: with the normal for the left button.
struct PickTexts {
    std::string message;
    std::string clipboard;
};
PickTexts formatPickTexts(const irr::core::vector3df& point, const irr::core::vector3df* normal);
