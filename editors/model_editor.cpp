// The model editor's screen: loading every model of the game and the active mod, its frame loop, and the way out
// (every way out: Main Menu, Quit, a closed window) that leaves nothing of the editor behind.
#include <irrlicht/IAnimatedMeshSceneNode.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITimer.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/loading_screen.h"
#include "app/test_frames.h"
#include "controls/console_window.h"
#include "editors/internal/model_editor.h"
#include "editors/internal/model_editor_parts.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/timer.h"
#include "gui/gui_callbacks.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "render/resources/ship_sets.h"

ModelEditorState modelEditor;

namespace {

// What the collectors found, in the order switchMod handed it over.
struct CollectedFiles {
    std::vector<std::string> shaders, materials, models, shipSets;
};
CollectedFiles collected;

FolderCallback collectNamed(std::vector<std::string>& into, const std::string& name)
{
    return [&into, name](const FolderFiles& files) {
        if (auto at = files.find(name); at != files.end())
            into.push_back(at->second);
    };
}

FolderCallback collectText(std::vector<std::string>& into)
{
    return [&into](const FolderFiles& files) {
        for (const auto& [lower, path] : files)
            if (lower.size() > 4 && lower.ends_with(".txt"))
                into.push_back(path);
    };
}

// Every model and material of the game and the active mod into the registry; shaders before the materials that
// name them, materials before the models.
void loadEditorResources()
{
    rescanMods();
    loadAllModels();
    switchMod(foundationState.activeModName);
    loadGraphicsResources();
    for (const std::string& path : collected.shaders)
        loadShaderFile(path);
    for (const std::string& path : collected.materials)
        loadMaterialFile(path);
    for (const std::string& path : collected.models)
        loadModelFile(path);
    clearMods();
}

void startEditor()
{
    ModelEditorState& e = modelEditor;
    e.mainMenuRequest = false;
    appState.sessionActive = true;
    e.inputActive = true;
    e.currentModel = nullptr;
    e.showFiringRegions = e.showImpactRegions = false;
    e.backgroundIndex = 0;
    e.moveLeft = e.moveRight = e.moveUp = e.moveDown = false;
    clearGuiCallbackTable();
    bindConsoleWindowCallbacks();
    closeLoadingScreen();
    loadEditorResources();
    e.backgrounds = readEditorBackgrounds();
    for (const std::string& path : collected.shipSets)
        loadShipSets(path);
    createEditorModelView();
}

void buildEditor()
{
    const std::vector<irr::scene::ISceneNode*> lights = addEditorLights();
    const std::vector<irr::scene::ISceneNode*> fill = addEditorFillLights();
    irr::scene::ISceneNode* arrow = addEditorArrow();
    buildModelEditorGui(lights, arrow, fill);
    addEditorCamera();
}

// Frame times over 180 drawn frames, for the timing line.
struct FrameStatistics {
    double total = 0, low = 999, peak = 0;
    int frames = 0;

    void add(double seconds)
    {
        total += seconds;
        ++frames;
        low = std::min(low, seconds);
        peak = std::max(peak, seconds);
        if (frames < 180)
            return;
        char text[160];
        std::snprintf(text, sizeof text, "Average: %0.3fms  Low: %0.3fms  Peak: %0.3fms", total / frames * 1000,
                      low * 1000, peak * 1000);
        if (modelEditor.timingText)
            modelEditor.timingText->setText(std::wstring(text, text + std::char_traits<char>::length(text)).c_str());
        *this = FrameStatistics();
    }
};

void drawFrame(HiresTimer& timer, FrameStatistics& statistics, float seconds)
{
    irr::video::IVideoDriver* driver = renderState.device.driver;
    updateEditorCamera(seconds);
    const EditorBackground& background = modelEditor.backgrounds[modelEditor.backgroundIndex];
    driver->beginScene(true, true, irr::video::SColor(editorClearColour(background.colour)));
    timer.tick();
    renderState.device.sceneManager->drawAll();
    drawRegionOverlays();
    timer.tick();
    statistics.add(timer.getDeltaDouble());
    renderState.device.gui->drawAll();
    driver->endScene();
    noteDrawnFrame(renderState.device.device);
}

bool keepRunning()
{
    return renderState.device.device->run() && appState.sessionActive && !modelEditor.mainMenuRequest;
}

// At most one frame per 10 ms; in between it sleeps half of what is left.
void runFrames()
{
    irr::ITimer* clock = renderState.device.timer;
    std::unique_ptr<HiresTimer> timer = createHiresTimer();
    FrameStatistics statistics;
    irr::u32 last = clock->getTime();
    bool laidOut = false;
    while (keepRunning()) {
        const irr::u32 now = clock->getTime();
        if (now > last && now - last >= 10) {
            const float seconds = float(now - last) / 1000.f;
            last = now;
            drawFrame(*timer, statistics, seconds);
            if (!laidOut)
                logModelEditorMarks(); // the elements' screen places are known once drawn
            laidOut = true;
        } else {
            renderState.device.device->sleep(now < last + 10 ? (last + 10 - now) / 2 : 0, false);
        }
    }
}

}

void loadAllModels()
{
    collected = CollectedFiles();
    addFolderCallback(collectNamed(collected.models, "models.txt"), "Models/");
    addFolderCallback(collectNamed(collected.models, "models.txt"), "Models/Auto/");
    addFolderCallback(collectNamed(collected.materials, "materials.txt"), "Materials/");
    addFolderCallback(collectNamed(collected.shaders, "shaders.txt"), "Materials/");
    addFolderCallback(collectText(collected.shipSets), "Game Data/ShipSets/");
}

// Every way out comes here: the cleanup steps, then the model view, then the resources, so that nothing of the
// editor draws or hears input on the next screen.
void endModelEditor()
{
    ModelEditorState& e = modelEditor;
    e.inputActive = false;
    for (std::function<void()>& step : e.cleanup)
        step();
    e.cleanup.clear();
    e.view.reset();
    e.currentModel = nullptr;
    unloadGraphicsResources();
    clearGuiCallbackTable();
    bindConsoleWindowCallbacks();
    e.backgrounds.clear();
}

void runModelEditor()
{
    if (!renderState.device.device)
        return;
    startEditor();
    buildEditor();
    runFrames();
    endModelEditor();
}
