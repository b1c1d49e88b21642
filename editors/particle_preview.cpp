// The particle editor's preview tiles: each registered system rendered once into a small texture, laid out in rows.
#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cmath>

#include "editors/internal/particle_dialogs.h"
#include "editors/internal/particle_editor.h"
#include "foundation/text_convert.h"
#include "gui/IGUIPanel.h"
#include "render/particles/IParticleStage.h"
#include "render/render_state.h"

using namespace irr;

namespace {

constexpr s32 tileSide = 128, tileStride = 132;
// 0.5 s of a system's life in 0.01 s steps: the sum t = 0, 0.01, ... 0.5 counted, not added up in float (where the
// fifty-first step would fall just past 0.5).
constexpr int warmUpSteps = 51;
constexpr float warmUpStep = 0.01f;

gui::IGUIElement* parentOrRoot(gui::IGUIElement* parent)
{
    return parent ? parent : renderState.device.gui->getRootGUIElement();
}

// The box around every node the system hangs under `holder`, starting from the stage's origin.
core::aabbox3df particleBounds(scene::ISceneNode* holder)
{
    core::aabbox3df box(0, 0, 0, 0, 0, 0);
    holder->updateAbsolutePosition();
    for (scene::ISceneNode* child : holder->getChildren()) {
        child->updateAbsolutePosition();
        box.addInternalBox(child->getTransformedBoundingBox());
    }
    return box;
}

}

CGUIParticleSystemPreview::CGUIParticleSystemPreview(const std::wstring& systemName, const core::recti& rectangle,
                                                     gui::IGUIElement* parent)
    : IGUIElement(gui::EGUIET_ELEMENT, renderState.device.gui, parentOrRoot(parent), previewTileId, rectangle),
      driver(renderState.device.driver), name(systemName)
{
    render();
}

CGUIParticleSystemPreview::~CGUIParticleSystemPreview()
{
    if (texture)
        driver->removeTexture(texture);
}

void CGUIParticleSystemPreview::render()
{
    ps::IParticleSystemGenerator* generator = particleEditor.generator;
    scene::ISceneManager* scene = renderState.device.sceneManager;
    if (!generator || !scene)
        return;
    scene::ISceneNode* holder = scene->addEmptySceneNode(nullptr, -1);
    ps::IParticleSystem* system = generator->create(name.c_str(), 2.f, particleEditor.stage, holder, 0.f);
    if (system) {
        texture = driver->addRenderTargetTexture({tileSide, tileSide}, (toNarrow(name) + "_rt").c_str());
        for (int step = 0; step < warmUpSteps && system; ++step)
            if (system->update(warmUpStep, true))
                system = nullptr; // finished: the handle is gone
        renderInto(particleBounds(holder));
        if (system)
            system->stop();
    }
    holder->remove();
}

void CGUIParticleSystemPreview::renderInto(const core::aabbox3df& box)
{
    scene::ISceneManager* scene = renderState.device.sceneManager;
    const core::vector3df centre = box.getCenter();
    const core::vector3df half = box.getExtent() * 0.5f;
    const float m = std::max({half.X, half.Y, half.Z});
    // A system that shows nothing yet has an empty box: keep the camera off its target all the same.
    const float d = m > 0 ? 2.f * std::sqrt(m * m / 3.f) : 1.f;
    scene::ICameraSceneNode* editorCamera = scene->getActiveCamera();
    if (editorCamera)
        editorCamera->grab(); // the preview camera takes its place for one pass
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, centre + core::vector3df(d, d, d), centre, -1,
                                                               true);
    camera->setAspectRatio(1.f);
    scene::ISceneNode* running = particleEditor.particleNode;
    const bool runningShown = running && running->isVisible();
    if (running)
        running->setVisible(false);
    if (texture) {
        driver->beginScene(false, false);
        driver->setRenderTarget(texture, true, true, video::SColor(0xFF000000));
        scene->drawAll();
        if (gui::IGUIFont* font = Environment->getSkin()->getFont()) {
            const core::stringw text(name.c_str());
            font->draw(text, {3, 3, 129, 131}, video::SColor(0xFF000000));
            font->draw(text, {2, 2, 129, 131}, video::SColor(0xFFFFFFFF));
        }
        driver->setRenderTarget(nullptr, false, false);
        driver->endScene();
    }
    if (running)
        running->setVisible(runningShown);
    scene->setActiveCamera(editorCamera);
    camera->remove();
    if (editorCamera)
        editorCamera->drop();
}

void CGUIParticleSystemPreview::draw()
{
    if (!IsVisible)
        return;
    if (texture)
        driver->draw2DImage(texture, AbsoluteRect, {0, 0, tileSide, tileSide}, &AbsoluteClippingRect);
    IGUIElement::draw();
}

// A double click inside the tile is its "click": the dialog that owns the tile hears it as a button click from
// this tile (id 1701) through the callback table. Presses and releases inside are the tile's own.
bool CGUIParticleSystemPreview::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const bool inside = AbsoluteRect.isPointInside({event.MouseInput.X, event.MouseInput.Y});
        switch (event.MouseInput.Event) {
        case EMIE_LMOUSE_PRESSED_DOWN:
            pressed = inside;
            if (inside)
                return true;
            break;
        case EMIE_LMOUSE_LEFT_UP:
            if (pressed && inside)
                return true;
            break;
        case EMIE_LMOUSE_DOUBLE_CLICK:
            pressed = false;
            if (inside) {
                SEvent clicked{};
                clicked.EventType = EET_GUI_EVENT;
                clicked.GUIEvent.Caller = this;
                clicked.GUIEvent.Element = nullptr;
                clicked.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
                // Nothing of this tile is touched after the parent answers: the dialog may have ended meanwhile.
                return Parent ? Parent->OnEvent(clicked) : false;
            }
            break;
        default: break;
        }
    }
    return Parent ? Parent->OnEvent(event) : false;
}

MakeParticlePreviews::MakeParticlePreviews(gui::IGUIPanel* tilePanel, s32 rightmostEdge)
    : panel(tilePanel), rightmost(rightmostEdge)
{
}

MakeParticlePreviews::~MakeParticlePreviews()
{
    panel->fitChildrenAuto();
}

int MakeParticlePreviews::visit(const std::wstring& systemName)
{
    if (systemName == editedSystemName)
        return 0;
    if (systemName == particleEditor.currentName)
        return 1; // no tile either: a system is never added to itself through the dialog
    auto* tile = new CGUIParticleSystemPreview(systemName, next, panel);
    tile->drop(); // the panel keeps it
    next += core::position2di(tileStride, 0);
    if (next.LowerRightCorner.X > rightmost) {
        const s32 top = next.UpperLeftCorner.Y + tileStride;
        next = {4, top, 4 + tileSide, top + tileSide};
    }
    return tileStride;
}
