// The model editor's orbit camera and its two input callbacks: keys turn and zoom, the wheel zooms, a click on the
// model copies the point (and normal) for a descriptor line.
#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ICursorControl.h>
#include <irrlicht/IEventReceiver.h>
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIWindow.h>
#include <irrlicht/IOSOperator.h>
#include <irrlicht/IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editors/internal/model_editor.h"
#include "foundation/text_convert.h"
#include "render/render_state.h"

namespace {

constexpr float minDistance = 1.f, maxDistance = 100.f;
constexpr float degreesPerSecond = 135.f;
constexpr irr::EKEY_CODE equalsKey = irr::KEY_PLUS;  // 187: the '=' key, as the engine names it on X
constexpr irr::EKEY_CODE minusKey = irr::KEY_MINUS;  // 189

float clampDistance(float d) { return std::clamp(d, minDistance, maxDistance); }

// Both the press and the release of a zoom key zoom: one tap moves twice.
void zoomByKey(const irr::SEvent::SKeyInput& key)
{
    const float f = key.Shift ? 0.125f : 0.025f;
    float& d = modelEditor.orbitDistance;
    if (key.Key == equalsKey)
        d = clampDistance(d - f * d);
    else if (key.Key == minusKey)
        d = clampDistance(d + f * d);
}

bool* moveFlagFor(irr::EKEY_CODE key)
{
    switch (key) {
    case irr::KEY_LEFT:
    case irr::KEY_KEY_A: return &modelEditor.moveLeft;
    case irr::KEY_UP:
    case irr::KEY_KEY_W: return &modelEditor.moveUp;
    case irr::KEY_RIGHT:
    case irr::KEY_KEY_D: return &modelEditor.moveRight;
    case irr::KEY_DOWN:
    case irr::KEY_KEY_S: return &modelEditor.moveDown;
    default: return nullptr;
    }
}

// Only a click on the empty screen picks: over the tool bar, the menu or the "Load Model" window it is theirs.
bool cursorOverEmptyScreen(const irr::core::position2di& at)
{
    irr::gui::IGUIEnvironment* gui = renderState.device.gui;
    if (!gui)
        return false;
    irr::gui::IGUIElement* root = gui->getRootGUIElement();
    return root->getElementFromPoint(at) == root;
}

void reportPick(bool withNormal)
{
    irr::core::vector3df point, normal;
    if (!pickModelPoint(point, normal))
        return;
    const PickTexts texts = formatPickTexts(point, withNormal ? &normal : nullptr);
    const std::wstring message = toWide(texts.message);
    irr::gui::IGUIElement* box = renderState.device.gui->addMessageBox(L"Point Clicked", message.c_str(), false,
                                                                        irr::gui::EMBF_OK, nullptr, -1);
    // A box still open when the editor returns goes with it, so the menu does not inherit it.
    box->grab();
    modelEditor.cleanup.push_back([box] {
        box->remove();
        box->drop();
    });
    if (irr::IOSOperator* os = renderState.device.device->getOSOperator())
        os->copyToClipboard(texts.clipboard.c_str());
}

}

irr::core::vector3df editorCameraPosition(float yawDegrees, float pitchDegrees, float distance)
{
    const double y = double(yawDegrees) * 0.0174533, p = double(pitchDegrees) * 0.0174533;
    return {float(distance * std::cos(p) * std::cos(y)), float(distance * std::sin(p)),
            float(distance * std::cos(p) * std::sin(y))};
}

void updateEditorCamera(float seconds)
{
    ModelEditorState& e = modelEditor;
    const float h = e.moveRight ? 1.f : e.moveLeft ? -1.f : 0.f;
    const float v = e.moveUp ? 1.f : e.moveDown ? -1.f : 0.f;
    const float step = seconds * degreesPerSecond;
    e.orbitYaw += h * step;
    e.orbitPitch = std::clamp(e.orbitPitch + v * step, -89.f, 89.f);
    if (!e.camera)
        return;
    e.camera->setPosition(editorCameraPosition(e.orbitYaw, e.orbitPitch, e.orbitDistance));
    e.camera->setTarget({0, 0, 0});
    e.camera->updateAbsolutePosition();
}

// While the editor runs every key is the editor's: none reaches the key bindings.
bool editorCameraKeys(const irr::SEvent& event)
{
    if (!modelEditor.inputActive || event.EventType != irr::EET_KEY_INPUT_EVENT)
        return false;
    const irr::SEvent::SKeyInput& key = event.KeyInput;
    if (bool* flag = moveFlagFor(key.Key))
        *flag = key.PressedDown;
    zoomByKey(key);
    return true;
}

bool pickEditorPoint(const irr::SEvent& event)
{
    if (!modelEditor.inputActive || event.EventType != irr::EET_MOUSE_INPUT_EVENT)
        return false;
    const irr::SEvent::SMouseInput& mouse = event.MouseInput;
    switch (mouse.Event) {
    case irr::EMIE_MOUSE_WHEEL: {
        float& d = modelEditor.orbitDistance;
        d = clampDistance(float(d - double(mouse.Wheel) * d * modelEditor.wheelZoomFactor));
        break;
    }
    case irr::EMIE_LMOUSE_LEFT_UP:
    case irr::EMIE_RMOUSE_LEFT_UP:
        if (cursorOverEmptyScreen({mouse.X, mouse.Y}))
            reportPick(mouse.Event == irr::EMIE_LMOUSE_LEFT_UP);
        break;
    default: break;
    }
    return true;
}

PickTexts formatPickTexts(const irr::core::vector3df& p, const irr::core::vector3df* n)
{
    // 512 bytes hold both texts whatever the numbers: a float printed with four decimals is under 50 characters.
    char message[512], clipboard[512];
    if (n) {
        std::snprintf(message, sizeof message,
                      "Pos: <%0.4f,%0.4f,%0.4f>\nNormal: <%0.4f,%0.4f,%0.4f>\n\nCopied to clipboard", p.X, p.Y, p.Z,
                      n->X, n->Y, n->Z);
        std::snprintf(clipboard, sizeof clipboard, "%0.4f,%0.4f,%0.4f, %0.4f,%0.4f,%0.4f", p.X, p.Y, p.Z, n->X,
                      n->Y, n->Z);
    } else {
        std::snprintf(message, sizeof message, "Pos: <%0.4f,%0.4f,%0.4f>\n\nCopied to clipboard", p.X, p.Y, p.Z);
        std::snprintf(clipboard, sizeof clipboard, "%0.4f,%0.4f,%0.4f", p.X, p.Y, p.Z);
    }
    return {message, clipboard};
}
