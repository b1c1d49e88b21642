// The 3D scene behind the main menu.
#include "menus/internal/menu_scene.h"

#include <irrlicht/IAnimatedMesh.h>
#include <irrlicht/IBillboardSceneNode.h>
#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IDummyTransformationSceneNode.h>
#include <irrlicht/IGPUProgrammingServices.h>
#include <irrlicht/ILightSceneNode.h>
#include <irrlicht/IMeshCache.h>
#include <irrlicht/IMaterialRendererServices.h>
#include <irrlicht/IMeshSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IShaderConstantSetCallBack.h>
#include <irrlicht/ITimer.h>
#include <irrlicht/IVideoDriver.h>

#include <string>

#include "app/config_settings.h"
#include "controls/console.h"
#include "foundation/log.h"
#include "menus/internal/menu_motion.h"
#include "menus/internal/menu_textures.h"
#include "menus/internal/render_bg.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

// The planet shader's constants: the surface map and the lightmap on texture units 0 and 1.
class MenuPlanetShader : public video::IShaderConstantSetCallBack {
public:
    void OnSetConstants(video::IMaterialRendererServices* services, s32) override
    {
        // These match the texture slots that buildPlanet fills: 0 for the surface, 1 for the
        // lightmap.
        const s32 units[2] = {0, 1};
        services->setPixelShaderConstant("texture", units, 2);
    }
};
// Lives as long as the program because the material made in menuShader keeps a pointer to it. The
// object's own initial reference keeps the engine's grab and drop from ever deleting it.
MenuPlanetShader menuPlanetShader;

// The scene's nodes; null while no menu runs.
struct MenuScene {
    // Also tells menuScenePixelsMoved whether there is a scene to measure.
    scene::ICameraSceneNode* camera = nullptr;
    scene::ISceneNode* station = nullptr;
    scene::ISceneNode* planetFrame = nullptr;
    scene::ISceneNode* planet = nullptr;
    // A child of the planet, so it takes on the planet's turning besides its own.
    scene::ISceneNode* atmosphere = nullptr;
    scene::ISceneNode* sunFrame = nullptr;
    // Turned by turnMenuSun; the light and the billboard hang below it and move together.
    scene::ISceneNode* sunOrbit = nullptr;
    scene::ISceneNode* light = nullptr;
    scene::ISceneNode* billboard = nullptr;
    // Made with new, so this struct holds a reference that removeMenuScene must drop.
    CRenderBG* backdrop = nullptr;
    MenuMotion motion; // the pieces above that turn: the backdrop's cache redraws when they have moved a pixel
};
MenuScene scene_;

const char* const shaderFolder = "Materials/shaders/";

// The material type of one of the menu's shader pairs, or `fallback` when shaders are off or it does not build.
s32 menuShader(const char* name, video::E_MATERIAL_TYPE base, video::IShaderConstantSetCallBack* constants,
               s32 fallback)
{
    video::IGPUProgrammingServices* gpu = renderState.device.driver->getGPUProgrammingServices();
    if (!configSettings.shadersEnabled || !gpu)
        return fallback;
    const std::string stem = std::string(shaderFolder) + name;
    const s32 type = gpu->addHighLevelShaderMaterialFromFiles((stem + "_vs.txt").c_str(), "main", video::EVST_VS_1_1,
                                                              (stem + "_ps.txt").c_str(), "main", video::EPST_PS_1_1,
                                                              constants, base, 0);
    // The engine reports a failed build as a negative type, which must not reach a material.
    return type < 0 ? fallback : type;
}

// The tilt and offset shared by the planet's frame and the sun's. A local origin lands at (8, -4,
// -3) in both, so the sun circles the planet's centre, in a plane tilted by 20 degrees.
core::matrix4 frameMatrix()
{
    core::matrix4 m;
    m.setRotationDegrees({20, 0, 0});
    m.setTranslation({8, -4, -3});
    return m;
}

scene::IDummyTransformationSceneNode* addFrame(scene::ISceneNode* parent)
{
    scene::IDummyTransformationSceneNode* frame =
        renderState.device.sceneManager->addDummyTransformationSceneNode(parent);
    // The getter returns a reference, so this assignment changes the node itself.
    frame->getRelativeTransformationMatrix() = frameMatrix();
    return frame;
}

// The engine reads the vector as degrees per 10 milliseconds: 0.15 makes 15 degrees a second, a
// full turn in 24 seconds. Several animators on one node add up. The node takes its own reference
// to the animator, so the one from creation is dropped here.
void addRotation(scene::ISceneNode* node, const core::vector3df& per10ms)
{
    scene::ISceneNodeAnimator* turn = renderState.device.sceneManager->createRotationAnimator(per10ms);
    node->addAnimator(turn);
    turn->drop();
}

void loadStationModel()
{
    const wchar_t* name = L"station";
    // A name already taken keeps its model; the check comes before the file is read.
    if (renderState.resources.models.find(name)) {
        logError("Attempted to overwrite mesh \"%ls\"\n", name);
        return;
    }
    scene::IAnimatedMesh* mesh =
        renderState.device.sceneManager->getMesh("Models/Riravive/Riravive_Station/riravive_station.obj");
    if (!mesh)
        return;
    mesh->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_VERTEX_AND_INDEX);
    auto model = std::make_unique<ModelRef>();
    model->setMesh(mesh);
    renderState.resources.models.insertOrFind(name) = std::move(model);
}

void buildStation()
{
    // Without the model, and outside a session (which makes the error model), there is no station.
    scene::IAnimatedMesh* model = findModel(L"station")->getMesh();
    if (!model)
        return;
    scene::IMeshSceneNode* station = renderState.device.sceneManager->addMeshSceneNode(
        model->getMesh(0), nullptr, -1, {1.5f, -0.3f, 0.3f}, {0, 0, 0}, {0.1f, 0.1f, 0.1f});
    // The fallback of -1 is no material type, so the loop below can tell whether the shader was
    // built.
    const s32 type = menuShader("menu_smooth_light", video::EMT_SOLID, nullptr, -1);
    for (u32 i = 0; i < station->getMaterialCount(); ++i) {
        video::SMaterial& each = station->getMaterial(i);
        each.setTexture(0, findTexture(L"station_tex"));
        each.DiffuseColor = each.SpecularColor = video::SColor(255, 25, 25, 25);
        // The node's scale of 0.1 also scales the normals, which would falsify the engine's
        // lighting.
        each.NormalizeNormals = true;
        // With the shader the dim grey becomes white and the engine's own lighting goes off;
        // without it both stay as set above.
        if (type >= 0) {
            each.MaterialType = video::E_MATERIAL_TYPE(type);
            each.DiffuseColor = each.SpecularColor = video::SColor(255, 255, 255, 255);
            each.Lighting = false;
        }
    }
    addRotation(station, {0, 0.15f, 0});
    scene_.station = station;
    scene_.motion.addMesh(station, true);
}

void buildPlanet()
{
    scene::ISceneManager* sm = renderState.device.sceneManager;
    // Removing the scene removes nodes, not meshes, so a sphere from an earlier menu can still be
    // in the cache and is reused.
    scene::IAnimatedMesh* sphere = sm->getMeshCache()->getMeshByName("MenuPlanet");
    if (!sphere)
        sphere = sm->addSphereMesh("MenuPlanet", 5, 128, 64);
    if (!sphere)
        return;
    scene::IMesh* mesh = sphere->getMesh(0);
    scene::IMeshSceneNode* planet = sm->addMeshSceneNode(mesh, scene_.planetFrame);
    video::SMaterial& pm = planet->getMaterial(0);
    pm.setTexture(0, findTexture(L"planet_tex"));
    pm.setTexture(1, findTexture(L"planet_tex_lightmap"));
    pm.Shininess = 15;
    // The fallback is the type the material already has, so without the shader it stays unchanged.
    pm.MaterialType = video::E_MATERIAL_TYPE(
        menuShader("menu_smooth_planet", video::EMT_SOLID, &menuPlanetShader, pm.MaterialType));

    // The same sphere at 1.025 times the size: radius 5.125 around the planet's 5, just clear of
    // the surface.
    scene::IMeshSceneNode* air = sm->addMeshSceneNode(mesh, planet, -1, {0, 0, 0}, {0, 0, 0}, {1.025f, 1.025f, 1.025f});
    video::SMaterial& am = air->getMaterial(0);
    am.setTexture(0, findTexture(L"atmosphere"));
    // A see-through shell must not fill the depth buffer, or it would hide things drawn later
    // behind it.
    am.ZWriteEnable = false;
    am.Shininess = 1.5f;
    am.DiffuseColor = am.SpecularColor = video::SColor(255, 255, 255, 255);
    am.MaterialTypeParam = 0;
    // Together with the 1/45 below, the air turns about 0.047 degrees per 10 milliseconds relative
    // to the planet, which itself turns 1/45, a full turn in 162 seconds.
    addRotation(air, {0, 0.025f, 0});
    addRotation(planet, {0, 1.f / 45, 0});
    addRotation(air, {0, 1.f / 45, 0});
    am.MaterialType = video::E_MATERIAL_TYPE(menuShader("menu_atmosphere", video::EMT_TRANSPARENT_ALPHA_CHANNEL,
                                                        nullptr, video::EMT_TRANSPARENT_ALPHA_CHANNEL));
    scene_.planet = planet;
    scene_.atmosphere = air;
    scene_.motion.addMesh(planet, true);
    scene_.motion.addMesh(air, true);
}

void buildSun()
{
    scene::ISceneManager* sm = renderState.device.sceneManager;
    // Light and billboard share this position, so the light comes from where the star is seen. It
    // lies about 292 units from the orbit's centre, within the light's radius of 1000.
    const core::vector3df at(292, 14, 3);
    scene::ILightSceneNode* light = sm->addLightSceneNode(scene_.sunOrbit, at, video::SColorf(1, 1, 1, 1), 1000);
    light->getLightData().SpecularColor = video::SColorf(1, 1, 1, 1);
    scene_.light = light;
    scene_.backdrop = new CRenderBG(sm, findTexture(L"stars_bg"));
    // Hidden from drawAll, because drawMenuBackdrop renders it directly, ahead of the rest.
    scene_.backdrop->setVisible(false);
    scene::IBillboardSceneNode* sun = sm->addBillboardSceneNode(scene_.sunOrbit, {300, 300}, at);
    sun->setMaterialTexture(0, findTexture(L"star_img"));
    sun->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
    sun->setMaterialFlag(video::EMF_LIGHTING, false);
    sun->setMaterialFlag(video::EMF_ZWRITE_ENABLE, false);
    scene_.billboard = sun;
    scene_.motion.setLight(light);
    // Must equal the billboard's size above, since the motion estimate works out its growth on
    // screen from it.
    scene_.motion.addBillboard(sun, 300);
}

// Takes the pointer by reference and nulls it, so a second call does nothing.
void removeNode(scene::ISceneNode*& node)
{
    if (node)
        node->remove();
    node = nullptr;
}

}

void loadMenuSceneResources(int random)
{
    static const char* const planets[4][2] = {
        {"Images/Planets/Orange.png", "Images/Planets/Orange_lightmap.png"},
        {"Images/Planets/terran_01.png", "Images/Planets/terran_01_cities.png"},
        {"Images/Planets/Cthrough.png", "Images/Planets/Cthrough_lightmap.png"},
        {"Images/Planets/Artic.png", "Images/Planets/Artic_lightmap.png"},
    };
    // Expects a number that is not negative, as a negative one would give a negative index. For
    // example, 27 shifted right by 2 is 6, and 6 modulo 4 picks row 2. Both textures come from
    // that row, so the lightmap fits the surface.
    const int pick = (random >> 2) % 4;
    registerMenuTexture(L"planet_tex", planets[pick][0]);
    registerMenuTexture(L"planet_tex_lightmap", planets[pick][1]);
    registerMenuTexture(L"atmosphere", "Images/Planets/atmosphere.png");
    registerMenuTexture(L"stars_bg", "Images/menu/menu_bg2.png");
    registerMenuTexture(L"star_img", "Images/menu/Menu_star.png");
    registerMenuTexture(L"station_tex", "Images/Ships/Spacestation.png");
    loadStationModel();
}

// Needs loadMenuSceneResources first, since the builders look up textures and the station model by
// name. The frames and the orbit node must exist before buildPlanet and buildSun, which use them
// as parents.
void buildMenuScene()
{
    scene::ISceneManager* sm = renderState.device.sceneManager;
    if (!sm)
        return;
    const core::dimension2du screen = renderState.device.driver->getScreenSize();
    // Looks along +x from the origin, so the station at x 1.5 and the planet at x 8 lie ahead.
    scene_.camera = sm->addCameraSceneNode(nullptr, {0, 0, 0}, {1, 0, 0});
    scene_.camera->setFarValue(5000);
    scene_.camera->setNearValue(1);
    scene_.camera->setAspectRatio(screen.Height ? float(screen.Width) / float(screen.Height) : 1.f);
    scene_.camera->setFOV(core::degToRad(60.f));
    sm->setActiveCamera(scene_.camera);
    runConsoleCommand(L"set_ambient 444", false);
    buildStation();
    scene_.planetFrame = addFrame(nullptr);
    scene_.sunFrame = addFrame(nullptr);
    scene_.sunOrbit = sm->addDummyTransformationSceneNode(scene_.sunFrame);
    buildPlanet();
    buildSun();
}

// One full turn takes 450 seconds: 112500 milliseconds give 90 degrees. The angle is not wrapped
// at 360.
float menuSunAngle(unsigned timeMs) { return float(double(timeMs) * 360.0 / 450000.0); }

// Sets the angle from the clock instead of adding a step, so the sun's position does not depend on
// how often this runs.
void turnMenuSun()
{
    if (!scene_.sunOrbit)
        return;
    core::matrix4 m;
    m.setRotationDegrees({0, menuSunAngle(renderState.device.timer->getTime()), 0});
    static_cast<scene::IDummyTransformationSceneNode*>(scene_.sunOrbit)->getRelativeTransformationMatrix() = m;
}

void drawMenuBackdrop()
{
    if (scene_.backdrop)
        scene_.backdrop->render();
}

// Runs the animators and updates the absolute transformations without drawing, so that
// menuScenePixelsMoved compares current positions with those last drawn.
void animateMenuScene()
{
    if (renderState.device.sceneManager)
        renderState.device.sceneManager->getRootSceneNode()->OnAnimate(renderState.device.timer->getTime());
}

void drawMenuScene()
{
    // The backdrop goes first so that the scene is drawn over it.
    drawMenuBackdrop();
    renderState.device.sceneManager->drawAll();
}

float menuScenePixelsMoved()
{
    if (!scene_.camera)
        return 0;
    return scene_.motion.pixelsMoved(menuViewOf(*scene_.camera, renderState.device.driver->getScreenSize()));
}

// Belongs after a draw: it makes the current transformations the ones later movement is measured
// against.
void noteMenuSceneDrawn() { scene_.motion.noteDrawn(); }

void removeMenuScene()
{
    scene_.motion.clear(); // before the nodes it follows go
    removeNode(scene_.station);
    // Children go before their parents. Removing a parent can delete its children too, which would
    // leave the pointers kept here dangling.
    removeNode(scene_.atmosphere);
    removeNode(scene_.planet);
    removeNode(scene_.planetFrame);
    removeNode(scene_.light);
    removeNode(scene_.billboard);
    removeNode(scene_.sunOrbit);
    removeNode(scene_.sunFrame);
    // The scene manager holds its own reference to the active camera; this releases it before the
    // camera node is removed.
    if (renderState.device.sceneManager)
        renderState.device.sceneManager->setActiveCamera(nullptr);
    if (scene_.backdrop) {
        // Removing gives up the parent's reference, dropping gives up the one from new; both are
        // needed to free it.
        scene_.backdrop->remove();
        scene_.backdrop->drop();
        scene_.backdrop = nullptr;
    }
    scene::ISceneNode* camera = scene_.camera;
    scene_.camera = nullptr;
    removeNode(camera);
}
