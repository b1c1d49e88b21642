// The particle editor's screen: its start in named phases, the running preview of the edited system, the frame
// loop with its two timers, and the way out that leaves nothing of the editor behind.
#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>

#include <cmath>
#include <cstdio>

#include "app/app_state.h"
#include "app/loading_screen.h"
#include "app/test_frames.h"
#include "controls/console_window.h"
#include "editors/internal/editor_backgrounds.h"
#include "editors/internal/editors.h"
#include "editors/internal/particle_editor.h"
#include "editors/internal/particle_editor_parts.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/timer.h"
#include "gui/gui_callbacks.h"
#include "render/particles/IParticleStage.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

using namespace irr;

ParticleEditorScreen particleEditorScreen;

namespace {

// What the material collectors found, in the order switchMod handed it over.
struct CollectedMaterials {
    std::vector<std::string> shaders, materials;
};
CollectedMaterials collected;

FolderCallback collectNamed(std::vector<std::string>& into, const std::string& name)
{
    return [&into, name](const FolderFiles& files) {
        if (auto at = files.find(name); at != files.end())
            into.push_back(at->second);
    };
}

// Shaders before the materials that name them; the error resources before both, since the files fall back on them.
void loadEditorMaterials()
{
    rescanMods();
    loadAllMaterials();
    switchMod(foundationState.activeModName);
    loadGraphicsResources();
    for (const std::string& path : collected.shaders)
        loadShaderFile(path);
    for (const std::string& path : collected.materials)
        loadMaterialFile(path);
    clearMods();
    collected = CollectedMaterials();
}

// The default thrust: what the editor shows when no "thrust" was loaded.
void fillDefaultThrust(ps::ParticleSystemDescriptor& d)
{
    addMaterialToSystem(*findMaterial(L"smoke"), L"smoke");
    addMaterialToSystem(*findMaterial(L"dust"), L"dust");
    setKeyPoint(d.sizeKeys, 0.f, 1.f, 2.f);
    setKeyPoint(d.sizeKeys, 0.45f, 2.f, 4.f);
    setKeyPoint(d.sizeKeys, 1.f, 15.f, 25.f);
    using video::SColor;
    setKeyPoint(d.colourKeys, 0.f, SColor(0x00FFFF00), SColor(0x00FFC800));
    setKeyPoint(d.colourKeys, 0.02f, SColor(0xFFFFFF00), SColor(0xFFFFC800));
    setKeyPoint(d.colourKeys, 0.45f, SColor(0xFF000000), SColor(0xFF000000));
    setKeyPoint(d.colourKeys, 1.f, SColor(0x00000000), SColor(0x00000000));
    d.life = {5, 6};
    d.spread = 6;
    d.speed = {10, 11};
    d.spawn = {0.05f, 0.1f};
}

void addOrbitCamera()
{
    scene::ISceneManager* sm = renderState.device.sceneManager;
    const core::vector3df at(10, 10, 10);
    scene::ICameraSceneNode* camera = sm->addCameraSceneNodeMaya(nullptr, -150.f, 60.f, -150.f, -1, at.getLength());
    camera->setTarget({0, 0, 0});
    camera->setPosition(at);
    camera->updateAbsolutePosition();
    const core::dimension2du screen = renderState.device.driver->getScreenSize();
    camera->setAspectRatio(float(screen.Width) / float(screen.Height));
    camera->setInputReceiverEnabled(true);
    sm->setActiveCamera(camera);
    camera->grab(); // removed when the editor ends, so the next screen does not draw through it
    particleEditorScreen.camera = camera;
}

void removeOrbitCamera()
{
    scene::ICameraSceneNode* camera = particleEditorScreen.camera;
    if (!camera)
        return;
    scene::ISceneManager* sm = renderState.device.sceneManager;
    if (sm && sm->getActiveCamera() == camera)
        sm->setActiveCamera(nullptr);
    camera->remove();
    camera->drop();
    particleEditorScreen.camera = nullptr;
}

bool keepRunning()
{
    return renderState.device.device->run() && appState.sessionActive && !particleEditor.mainMenuRequested;
}

// The text of info box 1010, formatted narrow and widened without a heap string: the frame loop runs it each frame.
void showFrameInfo(double update, double render)
{
    if (!particleEditorScreen.infoText)
        return;
    const unsigned count = particleEditor.particleNode ? unsigned(particleEditor.particleNode->getChildren().size()) : 0;
    char text[1024];
    std::snprintf(text, sizeof text, "Update Time: %.3fms\nRender Time: %.3fms\nTotal: %.3fms\nParticle Count: %u",
                  update * 1000, render * 1000, (update + render) * 1000, count);
    wchar_t wide[1024];
    size_t i = 0;
    for (; text[i] && i + 1 < sizeof wide / sizeof *wide; ++i)
        wide[i] = wchar_t(static_cast<unsigned char>(text[i]));
    wide[i] = 0;
    particleEditorScreen.infoText->setText(wide);
}

void drawFrame(HiresTimer& measuring, float accumulated)
{
    video::IVideoDriver* driver = renderState.device.driver;
    measuring.tick();
    updatePreviewSystems(accumulated);
    measuring.tick();
    const double update = measuring.getDeltaDouble();
    const EditorBackground& background = particleEditorScreen.backgrounds[particleEditor.backgroundIndex];
    driver->beginScene(true, true, video::SColor(editorClearColour(background.colour)));
    measuring.tick();
    renderState.device.sceneManager->drawAll();
    measuring.tick();
    showFrameInfo(update, measuring.getDeltaDouble());
    renderState.device.gui->drawAll();
    driver->endScene();
    noteDrawnFrame(renderState.device.device);
}

// At most one drawn frame per 10 ms of accumulated time; each pass yields first, then sleeps half of what is
// missing.
void runFrames()
{
    IrrlichtDevice* device = renderState.device.device;
    std::unique_ptr<HiresTimer> frame = createHiresTimer();
    std::unique_ptr<HiresTimer> measuring = createHiresTimer();
    frame->tick(); // the first tick's delta is the whole counter time
    measuring->tick();
    float accumulated = 0;
    bool laidOut = false;
    while (keepRunning()) {
        endClosedParticleDialogs(); // the device's run dispatched this pass's events
        device->sleep(0, false);
        frame->tick();
        accumulated += frame->getDelta();
        if (accumulated >= 0.01f) {
            drawFrame(*measuring, accumulated);
            accumulated = 0;
            if (!laidOut)
                logParticleEditorMarks(); // the elements' screen places are known once drawn
            laidOut = true;
        } else {
            device->sleep(u32((0.01f - accumulated) * 500), false);
        }
    }
}

}

void loadAllMaterials()
{
    addFolderCallback(collectNamed(collected.materials, "materials.txt"), "Materials/");
    addFolderCallback(collectNamed(collected.shaders, "shaders.txt"), "Materials/");
}

ps::ParticleSystemDescriptor freshParticleDescriptor()
{
    ps::ParticleSystemDescriptor fresh;
    fresh.spread = 0;
    return fresh;
}

void beginParticleEditor()
{
    ParticleEditorState& e = particleEditor;
    appState.sessionActive = true;
    e.mainMenuRequested = false;
    e.playing = e.generating = true;
    e.backgroundIndex = 0;
    e.currentName.clear();
    e.currentFile.clear();
    clearGuiCallbackTable();
    bindConsoleWindowCallbacks();
    ps::CreationParameters parameters;
    parameters.sceneManager = renderState.device.sceneManager;
    e.generator = ps::createParticleSystemGenerator(parameters);
    // The shell's fetcher holds no state and lives as long as the program.
    e.generator->setMaterialRequestCallback(&renderState.particleMaterialFetcher);
    closeLoadingScreen();
    loadEditorMaterials();
}

void loadEditorParticleFiles()
{
    rescanMods();
    addFolderCallback(loadParticleFolder, "Particles/");
    switchMod(foundationState.activeModName);
    clearMods();
}

void chooseEditedSystem()
{
    ParticleEditorState& e = particleEditor;
    e.edited = e.generator->getOrCreate(editedSystemName, true);
    if (const ps::ParticleSystemDescriptor* thrust = e.generator->find(L"thrust")) {
        *e.edited = *thrust; // a copy: edits leave the loaded "thrust" as it is until it is saved under that name
        return;
    }
    *e.edited = freshParticleDescriptor();
    fillDefaultThrust(*e.edited);
}

void buildParticleEditorScene()
{
    ParticleEditorState& e = particleEditor;
    auto* stage = new ps::CCustomParticleStage;
    stage->rotation = {90, 0, 0};
    e.stage = stage; // the editor's reference, dropped when it ends
    e.particleNode = renderState.device.sceneManager->addEmptySceneNode(nullptr, -1);
    e.particleNode->grab(); // a scene clear must not free it under the live systems
    restartPreview();
    addOrbitCamera();
}

void restartPreview()
{
    stopPreviewSystems();
    ParticleEditorState& e = particleEditor;
    if (!e.generator)
        return;
    if (ps::IParticleSystem* system = e.generator->create(editedSystemName, 1e35f, e.stage, e.particleNode, 0))
        e.liveSystems.push_back(system);
}

void stopPreviewSystems()
{
    std::list<ps::IParticleSystem*>& live = particleEditor.liveSystems;
    while (!live.empty()) {
        live.back()->stop();
        live.pop_back();
    }
}

void updatePreviewSystems(const float seconds)
{
    ParticleEditorState& e = particleEditor;
    // A frame that took half a second or more (a drag of the window, a breakpoint) would throw the particles far.
    if (!e.playing || !(seconds < 0.5f))
        return;
    for (auto at = e.liveSystems.begin(); at != e.liveSystems.end();) {
        const bool newest = std::next(at) == e.liveSystems.end();
        if ((*at)->update(seconds, e.generating && newest))
            at = e.liveSystems.erase(at); // the handle is gone
        else
            ++at;
    }
}

void endParticleEditor()
{
    ParticleEditorState& e = particleEditor;
    closeParticleDialogs();
    if (e.stage)
        e.stage->drop();
    e.stage = nullptr;
    removeParticleEditorGui();
    stopPreviewSystems();
    if (e.particleNode) {
        e.particleNode->remove();
        e.particleNode->drop();
    }
    e.particleNode = nullptr;
    removeOrbitCamera();
    if (e.generator)
        e.generator->drop(); // the generator's release
    e.generator = nullptr;
    e.edited = nullptr;
    unloadGraphicsResources();
    clearGuiCallbackTable();
    bindConsoleWindowCallbacks();
    particleEditorScreen.backgrounds.clear();
}

void runParticleEditor()
{
    if (!renderState.device.device)
        return;
    beginParticleEditor();
    loadEditorParticleFiles();
    chooseEditedSystem();
    buildParticleEditorScene();
    buildParticleEditorGui();
    runFrames();
    endParticleEditor();
}
