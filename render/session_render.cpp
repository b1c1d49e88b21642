// The game session's render service: resources at loading, the camera, and the frame's graphics steps.
#include "render/internal/session_render.h"

#include <irrlicht/irrlicht.h>

#include <string>

#include "app/ISessionRender.h"
#include "app/data_files.h"
#include "app/render_lock.h"
#include "foundation/log.h"
#include "render/objects/render_group.h"
#include "render/orbit_camera.h"
#include "render/particles/particle_session.h"
#include "render/resources/resource_registry.h"
#include "render/resources/shader_desc.h"
#include "render/resources/texture_queue.h"
#include "render/view/empire_images.h"
#include "render/view/selection.h"

namespace {

class SessionRender : public ISessionRender {
public:
    void loadResources() override
    {
        textureQueue.start(); // before the materials ask for their deferred textures
        loadGraphicsResources();
        loadEmpireImageLists();
    }
    void updateTextures(unsigned realTimeMs) override
    {
        frameRealTime = realTimeMs;
        textureQueue.updateTextureQueue(false);
    }
    void bindCamera(irr::scene::ICameraSceneNode* camera) override { setCameraNode(orbitCamera, camera); }
    void updateCamera(float seconds) override { ::updateCamera(orbitCamera, seconds); }
    // The whole tree updates under the render lock: loader, simulation and network threads change the scene only
    // while they hold it.
    void updateGraphics() override
    {
        MutexLock hold(renderLock);
        if (renderGroup* galaxy = viewedRenderGroup())
            galaxy->update();
    }
    void applyGroupMoves() override { ::applyGroupMoves(); }
    void advanceDetachedParticles(float gameSeconds) override { ::advanceDetachedParticles(gameSeconds); }
    void purgeSelection() override { ::purgeSelection(); }
    void clearSelection() override { selectOnly(nullptr); }
    void unloadResources() override
    {
        clearGroupMoves();
        // Before the materials go: the loader is joined and what it left is never applied to them.
        const int files = textureQueue.stop();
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
    // Ship sets parse formulas, whose names look up the rule constants the loader thread is still merging while
    // the graphics phase runs: they wait for the loader, and nothing asks for a ship set before a galaxy exists.
    registerDataFile({"ship sets", DataPhase::session, "Game Data/ShipSets/", ".txt", loadShipSetFile, nullptr});
}

} // namespace

void registerRenderWithSession()
{
    sessionRender.install(&service);
    registerGraphicsDataFiles();
    registerParticleSession(); // after the materials, which the particle definitions name
}
