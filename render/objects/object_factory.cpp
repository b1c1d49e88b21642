// The factory steps: every new system, star, planet, ship, comet and asteroid gets its graphics object here, under
// the render lock, whichever thread made it (map script, save loader, simulation, network).
#include "render/objects/object_factory.h"

#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "app/config_settings.h"
#include "foundation/random.h"
#include "render/render_state.h"
#include "render/effects/internal/fading_billboard.h"
#include "render/object_sounds.h"
#include "render/objects/internal/comet_tail.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/internal/graphic_extensions.h"
#include "render/objects/internal/lod_manager.h"
#include "render/objects/internal/planet_extensions.h"
#include "render/objects/render_group.h"
#include "render/objects/internal/render_group_save.h"
#include "render/objects/internal/star_node.h"
#include "render/resources/resource_registry.h"
#include "render/resources/ship_sets.h"
#include "universe/generic_object.h"
#include "universe/graphics_link.h"
#include "universe/habitation.h"
#include "universe/object_ai.h"
#include "universe/object_flags.h"
#include "universe/planet_types.h"

using namespace irr;

namespace {

scene::IAnimatedMesh* sphereMesh(const wchar_t* name) { return findModel(name)->getMesh(); }

// The universe object's graphics field keeps its own reference; the scene keeps the one the object was made with.
void store(generic_object* object, graphicsObject* g) { object->setGraphics(g); }

void scaleNode(graphicsObject& g, float s)
{
    g.getNode()->setScale(core::vector3df(s, s, s));
    for (u32 i = 0; i < g.getNode()->getMaterialCount(); ++i)
        g.getNode()->getMaterial(i).NormalizeNormals = true;
}

void makeSystemGraphics(generic_object* system)
{
    auto* group = new renderGroup(system);
    if (scene::ISceneNode* galaxyNode = groupNodeFor(system))
        group->getNode()->setParent(galaxyNode); // out of the hidden holder the group was made under
    group->getNode()->setPosition(system->position);
    group->getNode()->updateAbsolutePosition();
    store(system, group);
}

void makeStarGraphics(generic_object* star, unsigned colour, float brightness)
{
    starNode* made = starNode::create(star, sphereMesh(L"sphereHi"), colour, brightness);
    made->boxTest = false;
    store(star, made);
}

const video::SMaterial* materialOr(const video::SMaterial* material)
{
    return material ? material : errorMaterial();
}

scene::IMesh* sphereFrame(const wchar_t* name)
{
    scene::IAnimatedMesh* mesh = sphereMesh(name);
    return mesh ? mesh->getMesh(0) : nullptr;
}

// The planet's surface: four sphere levels (or its model's mesh twice), the empty material near and the low one far;
// the colonised material replaces the empty one while the planet has a valid owner.
void addPlanetDetailLevels(gfxMesh& mesh, const PlanetPhysicalType* type)
{
    const video::SMaterial* low = materialOr(type ? type->lowMaterial : nullptr);
    const video::SMaterial* empty = materialOr(type ? type->emptyMaterial : nullptr);
    const video::SMaterial* colony = materialOr(type ? type->colonyMaterial : nullptr);
    auto* levels = new planet_lod(&mesh, empty, colony);
    if (type && type->model) {
        scene::IMesh* own = mesh.getMesh();
        levels->addLOD(own, empty, 0.0075f);
        levels->addLOD(own, low, 0.1f);
    } else {
        levels->addLOD(sphereFrame(L"sphereHi"), empty, 0.0075f);
        levels->addLOD(sphereFrame(L"sphereMd+"), empty, 0.025f);
        levels->addLOD(sphereFrame(L"sphereMd"), empty, 0.1f);
        levels->addLOD(sphereFrame(L"sphereLo"), low, 1.0f);
    }
    mesh.getNode()->addAnimator(levels);
    levels->drop(); // the node keeps it
}

// The moons and rings the planet's record names; a record whose extension is no longer registered adds nothing.
void addRecordedExtensions(gfxMesh& mesh, objHabitation& planet)
{
    for (const PlanetExtension& record : planet.getExtensions()) {
        if (record.extension < 0)
            continue;
        PlanetExtension drawn;
        addPlanetExtension(mesh.getNode(), planetExtensionAt(record.extension), drawn, record.orbitFactor,
                           record.size, record.orbitSpeed, record.variant);
    }
}

// An atmosphere drawn at random among the planet types file's; a name not loaded shows the error material.
void addAtmosphere(gfxMesh& mesh)
{
    const std::vector<std::wstring>& atmospheres = getAtmosphereMaterials();
    if (atmospheres.empty())
        return;
    const std::wstring& name = atmospheres[size_t(randomInt(int(atmospheres.size()) - 1))];
    mesh.addExtension(new atmosphere_gfx(*findMaterial(name), mesh));
}

bool leadsFleet(const generic_object* ship)
{
    const ObjectAI* ai = ship->getAI();
    return ai && ai->isFleetHandler();
}

// Planets start hidden until their group shows them.
void makePlanetGraphics(generic_object* planet)
{
    auto* habitation = static_cast<objHabitation*>(planet);
    const PlanetPhysicalType* type = habitation->getPhysicalType();
    gfxMesh* mesh = type && type->model ? gfxMesh::fromModel(planet, type->model)
                                        : gfxMesh::fromMesh(planet, sphereMesh(L"sphereHi"));
    addPlanetDetailLevels(*mesh, type);
    if (const video::SMaterial* low = materialOr(type ? type->lowMaterial : nullptr))
        mesh->getNode()->getMaterial(0) = *low;
    mesh->radius = planet->radius;
    scaleNode(*mesh, planet->radius);
    mesh->boxTest = false;
    mesh->addExtension(new distant_icon(*mesh));
    mesh->addExtension(new shield_gfx);
    mesh->addIconBillboard(L"flagIcon");
    addRecordedExtensions(*mesh, *habitation);
    if (!type || type->atmosphereVisible)
        addAtmosphere(*mesh);
    mesh->update();
    mesh->setHidden(false, hideUnseen);
    store(planet, mesh);
}

const ModelRef* shipModel(const generic_object* ship)
{
    const empire* owner = ship->getOwner();
    const IShipSet* set = getShipSet(owner ? owner->shipSet : std::wstring());
    return findModel(set ? set->getModel(ship) : L"ERROR");
}

void makeShipGraphics(generic_object* ship)
{
    gfxMesh* mesh = gfxMesh::fromModel(ship, shipModel(ship));
    mesh->addExtension(new distant_icon(*mesh));
    mesh->addExtension(new shield_gfx);
    if (leadsFleet(ship))
        mesh->addExtension(new fleet_icon(*mesh));
    const float s = ship->radius;
    if (s != 1.f) {
        scaleNode(*mesh, s);
        mesh->radius *= s;
    }
    if (configSettings.bUseShipRumbles)
        if (audio::ISound* rumble = mesh->addSoundToObject(objectSounds->findSound(L"ship_rumble"), true))
            objectSounds->setDistances(rumble, s * 0.5f, s * 100.f);
    store(ship, mesh);
    if (ship->getOwner() != getPlayerEmpire())
        mesh->setHidden(false, hideUnseen);
    mesh->update();
}

void makeOddityGraphics(generic_object* oddity, bool comet)
{
    const float r = oddity->radius;
    gfxMesh* mesh = comet ? gfxMesh::fromMesh(oddity, sphereMesh(L"sphereMd+"))
                          : gfxMesh::fromModel(oddity, findModel(L"asteroid1_lodx"));
    if (comet)
        mesh->getNode()->getMaterial(0) = *findMaterial(L"comet");
    store(oddity, mesh);
    mesh->radius = comet ? 4.f * r : r;
    mesh->getNode()->setScale(core::vector3df(r, r, r));
    if (comet)
        addCometTails(mesh->getNode(), r);
}

class GraphicsUniverseLink : public GraphicsLink {
public:
    void skipRenderGroupState(SaveFileReader& in) override { loadRenderGroupStateShort(in); }
    bool systemRingState(const generic_object* system, unsigned& ringColour, float& lastIntel) const override
    {
        MutexLock hold(appState.renderLock);
        const renderGroup* group = findRenderGroup(system);
        if (!group)
            return false;
        ringColour = group->ringColour.load(std::memory_order_relaxed);
        lastIntel = group->lastIntel.load(std::memory_order_relaxed);
        return true;
    }

    const video::SMaterial* findMaterial(const std::wstring& name) const override { return ::findMaterial(name); }
    bool isErrorMaterial(const video::SMaterial* material) const override { return material == errorMaterial(); }
    const ModelRef* findModel(const std::wstring& name) const override { return ::findModel(name); }
    void showGasSprite(const GalaxyGasSprite& sprite) override { showGasSpriteBillboard(sprite); }

    int findPlanetExtension(const std::wstring& name) const override { return ::findPlanetExtension(name); }

    void createSystemGraphics(generic_object* system) override { underRenderLock(makeSystemGraphics, system); }
    void resizeSystemGraphics(generic_object* system) override
    {
        MutexLock hold(appState.renderLock);
        if (ObjectGraphics* g = system->getGraphics(); g && g->isRenderGroup())
            static_cast<renderGroup*>(g)->setRadius(system->radius);
    }
    void createStarGraphics(generic_object* star, unsigned colour, float brightness) override
    {
        star->publishMotion();
        MutexLock hold(appState.renderLock);
        if (hasScene())
            makeStarGraphics(star, colour, brightness);
    }
    void createPlanetGraphics(generic_object* planet) override { underRenderLock(makePlanetGraphics, planet); }
    void createShipGraphics(generic_object* ship) override { underRenderLock(makeShipGraphics, ship); }
    void createOddityGraphics(generic_object* oddity, bool comet) override
    {
        oddity->publishMotion();
        MutexLock hold(appState.renderLock);
        if (hasScene())
            makeOddityGraphics(oddity, comet);
    }

private:
    // The maker's thread owns the new object: it publishes the motion the drawing will read (see ShownMotion)
    // before the graphics can be drawn.
    static void underRenderLock(void (*step)(generic_object*), generic_object* object)
    {
        object->publishMotion();
        MutexLock hold(appState.renderLock);
        if (hasScene())
            step(object);
    }
    // Without an engine (a program run without a window, tests of the universe alone) objects get no graphics.
    static bool hasScene() { return renderState.device.sceneManager != nullptr; }
};

} // namespace

void installUniverseGraphicsLink()
{
    static GraphicsUniverseLink link;
    graphicsLink.install(&link);
}
