// The game session's render service: resources at loading, the camera, and the frame's graphics steps.
#include "render/internal/session_render.h"

#include <irrlicht/irrlicht.h>

#include <string>

#include "app/ISessionRender.h"
#include "app/app_state.h"
#include "app/data_files.h"
#include "foundation/log.h"
#include "render/render_state.h"
#include "render/effects/effect_calls.h"
#include "render/effects/effect_message.h"
#include "render/effects/effect_parent_nodes.h"
#include "render/effects/internal/effect_particles.h"
#include "render/effects/gfx_effect_list.h"
#include "render/objects/internal/planet_extensions.h"
#include "render/objects/internal/attack_warning.h"
#include "render/objects/render_group.h"
#include "render/objects/render_group_thread.h"
#include "render/orbit_camera.h"
#include "render/particles/particle_session.h"
#include "render/resources/object_icons.h"
#include "render/resources/resource_registry.h"
#include "render/resources/internal/shader_desc.h"
#include "render/resources/texture_queue.h"
#include "render/view/empire_images.h"
#include "render/view/overlays.h"
#include "render/view/selection.h"
#include "render/view/system_names.h"

namespace {

class SessionRender : public ISessionRender {
public:
    void loadResources() override
    {
        renderState.textureQueue.start(); // before the materials ask for their deferred textures
        loadGraphicsResources();
        loadEmpireImageLists();
        if (renderState.device.sceneManager) {
            createEffectNodes(renderState.device.sceneManager);
            createParticleNodes(renderState.device.sceneManager);
        }
    }
    void updateTextures(unsigned realTimeMs) override
    {
        renderState.frameRealTime = realTimeMs;
        renderState.textureQueue.updateTextureQueue(false);
    }
    // The overlays are made once the materials they show are loaded (a data row below) and go with the camera.
    void bindCamera(irr::scene::ICameraSceneNode* camera) override
    {
        setCameraNode(renderState.orbitCamera, camera);
        if (!camera) {
            removeOverlays();
            clearSystemNames();
        }
    }
    void updateCamera(float seconds) override { ::updateCamera(renderState.orbitCamera, seconds); }
    // Loader, simulation and network threads change the scene only under the render lock; the groups take it
    // around their loops over children, so that the render-group thread can work beside this one.
    void updateGraphics() override
    {
        lowerAttackWarningCooldownByFrame();
        renderGroup* galaxy;
        {
            MutexLock hold(appState.renderLock);
            galaxy = viewedRenderGroup();
            if (galaxy)
                galaxy->grab();
        }
        if (!galaxy)
            return;
        galaxy->update();
        releaseGraphicsObject(galaxy);
    }
    void applyGroupMoves() override { ::applyGroupMoves(); }
    void showEffects(float gameStep) override
    {
        sendEffectGraphics();
        flushEffectGraphics();
        if (renderState.device.timer) {
            animateEffectParents(renderState.device.timer->getTime());
            startLandedHits(renderState.device.timer->getTime());
        }
        updateGfxEffects(gameStep);
    }
    void clearEffects() override
    {
        MutexLock hold(appState.renderLock);
        discardEffectGraphics();
        clearPendingHits();
        clearGfxEffects();
        destroyParticleNodes();
        destroyEffectNodes();
    }
    void advanceDetachedParticles(float gameSeconds) override { ::advanceDetachedParticles(gameSeconds); }
    void purgeSelection() override { ::purgeSelection(); }
    void placeOverlays() override
    {
        drawSelectionOverlays();
        updateHoverHighlight();
    }
    void clearSelection() override { selectOnly(nullptr); }
    void unloadResources() override
    {
        clearGroupMoves();
        stopRenderGroupThread();
        resetAttackWarningCooldown();
        clearAttackWarnings();
        // Before the materials go: the loader is joined and what it left is never applied to them.
        const int files = renderState.textureQueue.stop();
        logInfo("%i queued textures\n", files);
        unloadEmpireImageLists();
        unloadGraphicsResources();
    }
};

SessionRender service;

// The graphics descriptor files, each kind after those it names (materials name shaders); the spheres after the models, which may replace
// them.
void registerGraphicsDataFiles()
{
    registerDataFile({"shaders", DataPhase::graphics, "Materials/", "shaders.txt", loadShaderFile, nullptr});
    registerDataFile({"materials", DataPhase::graphics, "Materials/", "materials.txt", loadMaterialFile, nullptr});
    registerDataFile({"models", DataPhase::graphics, "Models/", "models.txt", loadModelFile, nullptr});
    registerDataFile({"generated models", DataPhase::graphics, "Models/Auto/", "models.txt", loadModelFile, nullptr});
    registerDataFile({"built-in spheres", DataPhase::graphics, nullptr, nullptr,
                      [](const std::string&) { loadBuiltInSpheres(); }, nullptr});
    // Once every material file has loaded: before it the materials held no texture and the figure was 0.
    registerDataFile({"texture memory", DataPhase::graphics, nullptr, nullptr,
                      [](const std::string&) { logTextureMemorySize(); }, nullptr});
    // Moons and rings are made of the models and materials above.
    registerDataFile({"planet extensions", DataPhase::graphics, nullptr, nullptr,
                      [](const std::string&) { createBuiltInPlanetExtensions(); }, clearPlanetExtensions});
    // The helper lines and range rings show materials of the files above: made before them they showed the checker.
    registerDataFile({"overlays", DataPhase::graphics, nullptr, nullptr, [](const std::string&) { createOverlays(); },
                      nullptr});
    // Ship sets parse formulas, whose names look up the rule constants the loader thread is still merging while
    // the graphics phase runs: they wait for the loader, and nothing asks for a ship set before a galaxy exists.
    registerDataFile({"ship sets", DataPhase::session, "Game Data/ShipSets/", ".txt", loadShipSetFile, nullptr});
    // The icons of far objects name materials; every distant icon is gone before they unload.
    registerDataFile({"object icons", DataPhase::session, nullptr, "Game Data/object_icons.xml", loadObjectIconFile,
                      unloadObjectIcons});
}

} // namespace

void registerRenderWithSession()
{
    sessionRender.install(&service);
    registerGraphicsDataFiles();
    registerParticleSession(); // after the materials, which the particle definitions name
}
