// The model editor's scene: the model view with its animators, the lights, the direction arrow, the camera, picking
// on the model and the region overlays.
#include <irrlicht/IAnimatedMeshSceneNode.h>
#include <irrlicht/IBillboardSceneNode.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ICursorControl.h>
#include <irrlicht/ILightSceneNode.h>
#include <irrlicht/IMeshCache.h>
#include <irrlicht/IMeshSceneNode.h>
#include <irrlicht/ISceneCollisionManager.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITriangleSelector.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/SAnimatedMesh.h>
#include <irrlicht/SMesh.h>

#include <cmath>

#include "editors/internal/model_editor.h"
#include "render/effects/model_animators.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

// Builds the model view, lights, direction arrow and camera in the Irrlicht scene and shows the
// model chosen in modelEditor. createEditorModelView has to run before showEditorModel, which
// swaps mesh, animators and triangle selector on one lasting node. pickModelPoint tests the cursor
// ray against that selector, and the cursor light's animator uses the hit to follow the surface.
// The moving lights, the arrow and the camera leave through callbacks pushed to
// modelEditor.cleanup, while the view releases its references in its destructor. Region overlays
// bypass the scene graph and go straight to the driver.
constexpr s32 modelNodeId = -3;

// Fill lights put no spot of their own on the model: their attenuation drowns them a few units out.
struct LightRow {
    // For a light with a circling animator this holds only until the first animation step, which
    // overwrites the position.
    core::vector3df position;
    video::SColorf colour;
    // Brightness is divided by constant + linear * d + quadratic * d * d. The white light with
    // 0.167 quadratic, 7 units from the centre, is divided by about 8.2, so its colour value of 10
    // arrives there as about 1.2.
    core::vector3df attenuation; // constant, linear, quadratic
};

scene::ILightSceneNode* addLight(const LightRow& row)
{
    scene::ILightSceneNode* light =
        renderState.device.sceneManager->addLightSceneNode(nullptr, row.position, row.colour, 1000.f, -1);
    // Irrlicht derives an attenuation from the radius when it creates the light, so the row's own
    // value has to be written afterwards.
    light->getLightData().Attenuation = row.attenuation;
    return light;
}

// The board is a child of the light, so it moves, hides and is removed together with it. The
// material is copied into the board, and findMaterial's result is dereferenced unchecked, so the
// name must be a loaded material.
void addBillboard(scene::ISceneNode* light, float size, const wchar_t* material)
{
    scene::IBillboardSceneNode* board =
        renderState.device.sceneManager->addBillboardSceneNode(light, core::dimension2df(size, size));
    board->setColor(video::SColor(0xFFFFFFFF), video::SColor(0xFFFFFFFF));
    board->getMaterial(0) = *findMaterial(material);
}

// For an animator the caller has just created: the node takes its own reference, and dropping the
// creation reference leaves the node as the owner.
void attachAndDrop(scene::ISceneNode* node, scene::ISceneNodeAnimator* animator)
{
    node->addAnimator(animator);
    animator->drop();
}

scene::ISceneNodeAnimator* flyCircle(float radius, const core::vector3df& axis, float start)
{
    // The speed is in radians per millisecond, so a turn takes 2 * pi / 0.0004, about 15.7
    // seconds. The start is a fraction of the circle: 0.5 begins half a turn on.
    return renderState.device.sceneManager->createFlyCircleAnimator({0, 0, 0}, radius, 0.0004f, axis, start, 0.f);
}

void removeOnCleanup(scene::ISceneNode* node)
{
    // The extra reference keeps the captured pointer valid until the callback runs, even if the
    // scene was cleared before. remove() gives up the parent's reference and drop() this one.
    node->grab();
    modelEditor.cleanup.push_back([node] {
        node->remove();
        node->drop();
    });
}

}

EditorModelView::~EditorModelView()
{
    // Each drop here returns only the view's own reference. The node holds separate ones on its
    // mesh and animators, so facing and emptyMesh can be released on either side of it.
    if (selector)
        selector->drop();
    if (facing)
        facing->drop();
    if (node) {
        node->remove(); // the next screen starts without it
        node->drop();
    }
    if (emptyMesh)
        emptyMesh->drop();
}

ShipFacing::ShipFacing(const scene::ISceneNode* node) : lastSeenPosition(node->getPosition()) {}

// Runs after the model's own animators, because showEditorModel adds it last, and so sees whether
// they moved the node this frame. An unmoved node is put back at the origin, unrotated; a moved
// one is turned by its position.
void ShipFacing::animateNode(scene::ISceneNode* node, u32)
{
    const core::vector3df p = node->getPosition();
    if (p.equals(lastSeenPosition, 0.000001f)) {
        node->setRotation({0, 0, 0});
        node->setPosition({0, 0, 0});
        // The remembered position has to follow the reset, or the jump to the origin would count
        // as movement in the next frame.
        lastSeenPosition = {0, 0, 0};
        return;
    }
    // The yaw comes from the direction origin to position, not from the last step, and is
    // converted from radians to degrees. At (1, 0, 0) it is 0, at (0, 0, 1) it is -90.
    node->setRotation({0, float(std::atan2(-p.Z, p.X) * 57.2957763671875), 0});
    lastSeenPosition = p;
}

void CursorLightMover::animateNode(scene::ISceneNode* node, u32)
{
    core::vector3df point, normal;
    // A hidden light skips the ray test altogether. On a miss the light stays at its last place;
    // on a hit it floats 0.6125 units off the surface along the normal.
    if (node->isVisible() && pickModelPoint(point, normal))
        node->setPosition(point + normal * 0.6125f);
}

void createEditorModelView()
{
    auto view = std::make_unique<EditorModelView>();
    auto* frame = new scene::SMesh;
    // The scene manager adds no animated node for a null mesh, so an empty one stands in until a
    // model is shown. It takes its own reference on the frame, which is why the frame is dropped
    // next.
    view->emptyMesh = new scene::SAnimatedMesh(frame);
    frame->drop();
    view->node = renderState.device.sceneManager->addAnimatedMeshSceneNode(view->emptyMesh, nullptr, modelNodeId);
    view->node->grab();
    // Reads the node's position in its constructor, so the node has to exist first.
    view->facing = new ShipFacing(view->node);
    modelEditor.view = std::move(view);
}

void showEditorModel()
{
    EditorModelView& view = *modelEditor.view;
    scene::IAnimatedMeshSceneNode* node = view.node;
    // Children and animators of the previous model go first, since the same node is reused for the
    // next one.
    node->removeAll();
    node->removeAnimators();
    const ModelRef* model = modelEditor.currentModel;
    scene::IAnimatedMesh* mesh = model ? model->getMesh() : nullptr;
    // setMesh ignores a null pointer, so without the empty mesh the previous model would stay on
    // screen when nothing is chosen.
    node->setMesh(mesh ? mesh : view.emptyMesh);
    // Has to follow setMesh, which refills the node's materials from the new mesh.
    node->getMaterial(0).NormalizeNormals = true;
    attachModelAnimators(model, node);
    // Added after the model's animators so that it runs after them; the view's own reference lets
    // it survive removeAnimators at the next change.
    node->addAnimator(view.facing);
    if (view.selector)
        view.selector->drop();
    // A selector already on the node belongs to the node and needs a grab, while a created one
    // arrives with a reference of its own. Either way the view ends up owning exactly one, which
    // the next call or the destructor drops.
    view.selector = node->getTriangleSelector();
    if (view.selector)
        view.selector->grab();
    else if (mesh)
        view.selector = renderState.device.sceneManager->createTriangleSelector(node);
    const s32 count = view.selector ? view.selector->getTriangleCount() : 0;
    if (modelEditor.trisText)
        modelEditor.trisText->setText((L"Tris: " + std::to_wstring(count)).c_str());
}

// Returns false, with both outputs untouched, when the view, selector, camera or cursor is absent
// or the ray hits nothing.
bool pickModelPoint(core::vector3df& point, core::vector3df& normal)
{
    const EditorModelView* view = modelEditor.view.get();
    scene::ISceneManager* sm = renderState.device.sceneManager;
    if (!view || !view->selector || !sm || !sm->getActiveCamera() || !renderState.device.cursor)
        return false;
    scene::ISceneCollisionManager* collision = sm->getSceneCollisionManager();
    const core::line3df ray =
        collision->getRayFromScreenCoordinates(renderState.device.cursor->getPosition(), sm->getActiveCamera());
    core::vector3df hit;
    core::triangle3df triangle;
    scene::ISceneNode* hitNode = nullptr;
    if (!collision->getCollisionPoint(ray, view->selector, hit, triangle, hitNode) || !hitNode)
        return false;
    // The winding decides the side: A (0,0,0), B (0,0,1), C (1,0,0) gives (0,1,0).
    core::vector3df n = (triangle.pointB - triangle.pointA).crossProduct(triangle.pointC - triangle.pointA);
    // A cross product no longer than 0.0001 is left as it is, so a degenerate triangle yields a
    // near-zero normal instead of an arbitrary direction.
    if (std::fabs(n.getLengthSQ()) > 1e-8f)
        n.normalize();
    normal = n;
    point = hit * hitNode->getScale();
    return true;
}

// Three lights that move and two faint fill lights far out; the cursor light starts hidden.
std::vector<scene::ISceneNode*> addEditorLights()
{
    scene::ILightSceneNode* cursor = addLight({{0, 1, 0}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.2f}});
    cursor->getLightData().SpecularColor = {0.05f, 0.05f, 0.05f, 1};
    cursor->setVisible(false);
    attachAndDrop(cursor, new CursorLightMover);
    addBillboard(cursor, 0.125f, L"corona");

    scene::ILightSceneNode* white = addLight({{2.5f, 0, 2.5f}, {10, 10, 10, 1}, {0, 0, 0.167f}});
    attachAndDrop(white, flyCircle(7.f, {0, 1, 0}, 0.f));
    addBillboard(white, 0.5f, L"corona");

    scene::ILightSceneNode* orange = addLight({{-1.5f, 1.5f, 0.4f}, {10, 7, 1, 1}, {0, 0, 0.125f}});
    orange->getLightData().SpecularColor = {1, 0.7f, 0.1f, 1};
    attachAndDrop(orange, flyCircle(6.f, core::vector3df(1, 1, 0).normalize(), 0.5f));
    addBillboard(orange, 0.5f, L"explosion");

    for (scene::ISceneNode* light : {(scene::ISceneNode*)cursor, (scene::ISceneNode*)white, (scene::ISceneNode*)orange})
        removeOnCleanup(light);
    // The pointers carry no reference for the caller; they hold until the cleanup callbacks run.
    return {cursor, white, orange};
}

std::vector<scene::ISceneNode*> addEditorFillLights()
{
    return {addLight({{100, 100, 100}, {0.1f, 0.1f, 0.1f, 1}, {100, 100, 100}}),
            addLight({{-100, -100, -100}, {0.1f, 0.1f, 0.1f, 1}, {100, 100, 100}})};
}

scene::ISceneNode* addEditorArrow()
{
    scene::ISceneManager* sm = renderState.device.sceneManager;
    const video::SColor white(0xFFFFFFFF);
    scene::IAnimatedMesh* mesh =
        sm->addArrowMesh("__ship_direction_internal", white, white, 4, 8, 1.25f, 1.0f, 0.025f, 0.1f);
    if (!mesh) // a name taken by an earlier run whose cleanup did not come
        mesh = sm->getMesh("__ship_direction_internal");
    // Takes the name out of the cache for the next run. The node holds its own reference on the
    // inner mesh, so this may run before the node is removed.
    modelEditor.cleanup.push_back([mesh] { renderState.device.sceneManager->getMeshCache()->removeMesh(mesh); });
    // The arrow mesh stands along Y; the quarter turn about X lays it along the Z axis.
    scene::IMeshSceneNode* arrow = sm->addMeshSceneNode(mesh->getMesh(0), nullptr, -1, {0, 0, 0}, {-90, 0, 0});
    arrow->setVisible(false);
    removeOnCleanup(arrow);
    return arrow;
}

void addEditorCamera()
{
    scene::ISceneManager* sm = renderState.device.sceneManager;
    scene::ICameraSceneNode* camera = sm->addCameraSceneNode(nullptr, {1, 1, 1}, {0, 0, 0});
    // The camera starts about 1.7 units from the origin, so Irrlicht's default near plane of 1
    // would cut into models seen close up.
    camera->setNearValue(0.05f);
    sm->setActiveCamera(camera);
    modelEditor.camera = camera;
    camera->grab();
    modelEditor.cleanup.push_back([camera] {
        // Cleared only if this camera is still the active one, so that a camera set by someone
        // else stays in place.
        if (renderState.device.sceneManager->getActiveCamera() == camera)
            renderState.device.sceneManager->setActiveCamera(nullptr);
        camera->remove();
        camera->drop();
        modelEditor.camera = nullptr;
    });
    updateEditorCamera(0.f);
}

// Adds the four 8-bit channels separately, so that no carry spills into the neighbouring channel:
// 0x80 + 0x90 is 0x110 and becomes 0xFF.
uint32_t addColourCapped(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
        out |= (sum > 0xFF ? 0xFFu : sum) << shift;
    }
    return out;
}

uint32_t regionOverlayColour(unsigned region, unsigned line, bool impact)
{
    static const uint32_t palette[5] = {0xFF790000, 0xFF244679, 0xFF79AC23, 0xFF500079, 0xFFAC7000};
    const uint32_t tint = line == 0 ? (impact ? 0x00530000u : 0x00005300u) : 0x00535353u;
    return addColourCapped(palette[region % 5], tint);
}

// Drawn after the scene in world space, so the lines sit on the model wherever the camera is.
void drawRegionOverlays()
{
    const ModelRef* model = modelEditor.currentModel;
    if (!model)
        return;
    video::IVideoDriver* driver = renderState.device.driver;
    // The driver may still hold the transform of the last node drawn, which would displace the
    // lines.
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    // Unlit, so that each line shows its palette colour whatever the lights do (a modder tells regions apart by it).
    video::SMaterial unlit;
    unlit.Lighting = false;
    driver->setMaterial(unlit);
    const auto draw = [driver](const RegionList& regions, bool impact) {
        for (unsigned i = 0; i < regions.size(); ++i)
            for (unsigned j = 0; j < regions[i]->getSegmentCount(); ++j) {
                core::vector3df a, b;
                regions[i]->getSegment(j, a, b);
                driver->draw3DLine(a, b, video::SColor(regionOverlayColour(i, j, impact)));
            }
    };
    if (modelEditor.showFiringRegions)
        draw(model->firingPoints, false);
    if (modelEditor.showImpactRegions)
        draw(model->impactRegions, true);
}
