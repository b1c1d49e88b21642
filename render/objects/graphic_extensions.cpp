// The atmosphere shell, the distant icon, the fleet leader's marker and the shield bubble.
#include "render/objects/internal/graphic_extensions.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/random.h"
#include "render/render_state.h"
#include "render/nodes/billboard_node.h"
#include "render/nodes/internal/mesh_node.h"
#include "render/nodes/internal/node_user_settings.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/internal/lod_manager.h"
#include "render/orbit_camera.h"
#include "render/resources/object_icons.h"
#include "render/resources/resource_registry.h"
#include "universe/generic_object.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"

using namespace irr;

namespace {

// The limits compare with relativeDistance, which a gfxMesh computes as camera distance over
// screen scale times radius. A large object therefore keeps its shell or shield out to a
// proportionally greater distance.
constexpr float atmosphereLimit = 0.2f; // relative distance below which the shell shows
constexpr float shieldLimit = 0.8f;     // and the shield
constexpr float microLimit = 0.6f;      // beyond it a distant icon shows its micro picture
constexpr uint8_t shieldPeriod = 5;     // updates between two tries to build a shield

// Falls back to the error model's mesh, and gives null only when that has none either.
scene::IMesh* sphere(const wchar_t* name)
{
    scene::IAnimatedMesh* mesh = findModel(name)->getMesh();
    if (!mesh)
        mesh = renderState.resources.errorModel.getMesh();
    return mesh ? mesh->getMesh(0) : nullptr;
}

// A node made beside another shows the same render state (its shaders read the same object).
void shareRenderState(scene::ISceneNode* from, scene::ISceneNode* to)
{
    scene::INodeUserSettings* settings = scene::getNodeUserSettings(from);
    if (scene::IExtendedSceneNode* extended = scene::extendedNode(to); settings && extended)
        extended->setUserSettings(settings);
}

// The billboard becomes a sibling of the owner's node, not a child, so it can show while that node
// is invisible. The extra grab keeps the pointer valid if the scene drops the node first;
// dropBillboard gives it back.
scene::CBillboardNode* hiddenBillboard(graphicsObject& owner)
{
    scene::CBillboardNode* made = scene::addBillboardNode(renderState.device.sceneManager, owner.getNode()->getParent(),
                                                         core::dimension2df(10, 10));
    made->grab();
    made->setColor(video::SColor(0xFFFFFFFF));
    made->setVisible(false);
    return made;
}

// Takes the pointer by reference and clears it, so a second call, or a ring that was never made,
// does nothing.
void dropBillboard(scene::CBillboardNode*& billboard)
{
    if (!billboard)
        return;
    billboard->remove();
    billboard->drop();
    billboard = nullptr;
}

// The billboard hangs beside the owner's node, where that node is now.
void placeBeside(scene::CBillboardNode& billboard, scene::ISceneNode& node, const core::vector3df& offset)
{
    // The position below is in the parent's coordinates, so both nodes must hang under the same
    // parent. The owner may have moved to another group since the last update.
    if (billboard.getParent() != node.getParent())
        billboard.setParent(node.getParent());
    billboard.setPosition(node.getPosition() + offset);
    billboard.updateAbsolutePosition();
}

scene::IMeshSceneNode* sphereShell(graphicsObject& owner, float scale, const video::SMaterial& material)
{
    scene::IMeshSceneNode* shell = scene::addMeshNode(renderState.device.sceneManager, sphere(L"sphereHi"),
                                                      owner.getNode());
    shell->setPosition({0, 0, 0});
    shell->setRotation({0, 0, 0});
    shell->setScale({scale, scale, scale});
    // The material is copied by value: a colour set later on this shell does not reach the
    // material it came from.
    shell->getMaterial(0) = material;
    return shell;
}

void spin(scene::ISceneNode& node, const core::vector3df& speed)
{
    scene::ISceneNodeAnimator* rotation = renderState.device.sceneManager->createRotationAnimator(speed);
    node.addAnimator(rotation);
    rotation->drop(); // the node keeps it
}

// Only valid for kindHulled objects, because the cast is unchecked. An object without a layout
// gets 5, the same value distant_icon::update uses for everything that has no hull.
unsigned hullClassOf(const generic_object* object)
{
    const hull_list* layout = static_cast<const objHulled*>(object)->getHull();
    return layout ? unsigned(layout->roleCode) : 5u;
}

int iconMode(const generic_object* object, unsigned hullClass)
{
    if (object->getKind() != kindHulled)
        return configSettings.iPlanetIcons;
    return hullClass == 3 || hullClass == 7 ? configSettings.iStationIcons : configSettings.iShipIcons;
}

// Replaces the colour's own alpha, for example 0xFFFF0000 with alpha 64 gives 0x40FF0000. The
// alpha must lie in 0 to 255, or it would be cut off at the top byte.
video::SColor withAlpha(unsigned colour, int alpha)
{
    return video::SColor((colour & 0x00FFFFFFu) | (unsigned(alpha) << 24));
}

// The selection ring around a far object's icon, as a share of the icon's size: clear of the picture.
constexpr float ringOverIcon = 2.2f;

// Halfway toward opaque white, channel by channel.
unsigned towardWhite(unsigned colour)
{
    unsigned out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // 0xFF0000FF becomes 0xFF7F7FFF: a zero channel rises to 127 and a full one stays at 255.
        // Alpha is averaged too, but update replaces it through withAlpha.
        const unsigned channel = (colour >> shift) & 0xFFu;
        out |= ((channel + 255u) / 2u) << shift;
    }
    return out;
}

} // namespace

// ---- the rules, without a scene ----

float distantIconFar(float r, bool selected)
{
    // The two branches meet at 14 for r = 1. Smaller objects reach farther in relative terms: r =
    // 0.5 gives 28, while r = 32 gives 2 * 14 / 32 = 0.875.
    const float far = r > 1.f ? std::pow(r, 0.2f) * 14.f / r : (3.f - 2.f * r) * 14.f;
    return selected ? far * 8.f : far;
}

// Works from the view alone and touches no scene node. There are two separate ways not to show:
// update hides the icon when alpha is 0, and again when the look is complete but shown is false
// because the picture would be too small.
DistantIconLook distantIconLook(const DistantIconView& v)
{
    DistantIconLook look;
    if (v.mode == 5)
        return look;
    const float q = v.q;
    // The nearest relative distance at which the icon appears grows with the radius: 0.02 for a
    // radius of 1000.
    const float qMin = v.radius * 0.00002f;
    const float qFar = distantIconFar(v.radius, v.selected);
    if (q < qMin)
        return look;
    float alpha = 0;
    // Fades in between qMin and 0.1: with radius 1000 and q = 0.06 the alpha is 0.04 * 255 / 0.08,
    // cut to 127. From radius 5000 on, qMin is no longer below 0.1, and the test avoids dividing
    // by zero or less.
    if (q <= 0.1f)
        alpha = 0.1f > qMin ? (q - qMin) * 255.f / (0.1f - qMin) : 255.f;
    else if (q < qFar)
        alpha = (qFar - q) * 255.f / (qFar - 0.1f);
    int a = std::clamp(int(alpha), 0, 255);
    // Beyond 0.1 the alpha runs from 255 down to 128 instead of to 0, so it joins the near ramp
    // without a jump. Past qFar it stays at 128, and the shrinking size on screen is what ends the
    // icon.
    if (q > 0.1f)
        a = a / 2 + 128;
    if (v.dimmed)
        a /= 2;
    // Tested after the halving, since a dimmed alpha of 1 also becomes 0.
    if (a == 0)
        return look;
    // Growing with the distance keeps the picture the same size on screen.
    float s = v.distance * 0.07f * v.sizeFactor;
    // The factor falls from 1 at q = 0.1 to 0.25 at qFar, where both branches agree. Farther out,
    // dividing by q cancels the growth with distance: the size in the world stays fixed, so the
    // icon shrinks on screen like a real object.
    if (q > 0.1f)
        s *= qFar >= q ? (qFar - q) / (qFar - 0.1f) * 0.75f + 0.25f : qFar * 0.25f / q;
    bool micro = q > microLimit;
    // Mode 1 forces the micro picture and mode 2 the large one. Mode 3 shows only the micro
    // picture, beyond microLimit, and mode 4 only the large one, up to it. Other values, apart
    // from 5, switch pictures at microLimit.
    if (v.mode == 1)
        micro = true;
    else if (v.mode == 2)
        micro = false;
    else if ((v.mode == 3 && !micro) || (v.mode == 4 && micro))
        return look;
    look.micro = micro;
    look.alpha = a;
    look.size = (micro ? v.microSize : v.largeSize) * s;
    // Size times screen scale must exceed four distances. With a screen scale of 3 x pixels per
    // unit, that is about 1.33 pixels.
    look.shown = look.size * 0.5f * v.screenScale * 0.5f > v.distance;
    return look;
}

// Beyond qFar: size = picture x 0.07 x factor x qFar x 0.25 x screen scale x radius, shown while size x screen scale
// / 4 exceeds the distance, that is q < picture x 0.07 x factor x qFar x screen scale / 16.
float distantIconReach(float radius, float largeSize, float microSize, float sizeFactor, float screenScale)
{
    return extensionReachAt(distantIconReachParts(radius, largeSize, microSize, sizeFactor), screenScale);
}

ExtensionReach distantIconReachParts(float radius, float largeSize, float microSize, float sizeFactor)
{
    const float far = distantIconFar(radius, false);
    // The mode and distance decide which picture is drawn, so the larger one is taken to keep the
    // reach from falling short for either.
    const float picture = std::max(largeSize, microSize);
    return {far, picture * 0.07f * sizeFactor * far};
}

// Six percent of the distance gives a constant size on screen until the cap of 900 takes over at
// 15000 units. The height equals the size only up to 128, at about 2133 units.
float fleetIconSize(float distance) { return std::min(0.06f * distance, 900.f); }
float fleetIconHeight(float distance) { return std::min(fleetIconSize(distance), 128.f); }

unsigned shieldLevel(float value, float maximum)
{
    if (!(maximum > 0) || !(value > 0))
        return 0; // an empty maximum would divide by zero: no shield to show
    // 50 of 200 gives 63.75, cut to 63. A value above the maximum is held at 255, and a very small
    // share, such as 1 of 1000, is cut to 0 and so counts as no shield.
    const double level = double(value) / double(maximum) * 255.0;
    return level >= 255.0 ? 255u : unsigned(level);
}

// ---- atmosphere ----

atmosphere_gfx::atmosphere_gfx(const video::SMaterial& given, graphicsObject& owner)
    : material(std::make_unique<video::SMaterial>(given))
{
    // The shell is scaled, which would otherwise stretch its normals and falsify the lighting. It
    // must be set before sphereShell copies the material into the node.
    material->NormalizeNormals = true;
    node = sphereShell(owner, 1.025f, *material);
    spin(*node, core::vector3df(0, randomf(0.07f) + 0.01f, 0));
    node->updateAbsolutePosition();
    // lod_manager needs a gfxMesh, so the cast is only allowed behind this test. Other owners keep
    // the finest sphere at every distance.
    if (owner.isMesh()) {
        auto* levels = new lod_manager(static_cast<gfxMesh*>(&owner));
        levels->addLOD(sphere(L"sphereHi"), material.get(), 0.0075f);
        levels->addLOD(sphere(L"sphereMd+"), material.get(), 0.025f);
        levels->addLOD(sphere(L"sphereMd"), material.get(), 0.1f);
        levels->addLOD(sphere(L"sphereLo"), material.get(), 1.0f);
        node->addAnimator(levels);
        levels->drop();
    }
}

// The shell's levels point at this extension's material: they go with it.
atmosphere_gfx::~atmosphere_gfx() { node->removeAnimators(); }

void atmosphere_gfx::update(graphicsObject& owner) { node->setVisible(owner.relativeDistance < atmosphereLimit); }

ExtensionReach atmosphere_gfx::reachScale(const graphicsObject&) const { return {atmosphereLimit, 0}; }

// ---- distant icon ----

distant_icon::distant_icon(graphicsObject& owner) : icon(chooseObjectIcon(owner.getObject()))
{
    // Made even when no icon was found, so hide and the destructor can use the billboard without a
    // test. The icon itself may be null and is tested before each use.
    billboard = hiddenBillboard(owner);
    if (icon)
        showPicture(false);
    shareRenderState(owner.getNode(), billboard);
}

distant_icon::~distant_icon()
{
    dropBillboard(billboard);
    dropBillboard(ring);
}

// Clearing looked comes before the early return and matters for the next showing: otherwise update
// could find size and colour unchanged, return early and leave the billboard invisible.
void distant_icon::hide()
{
    looked = false;
    hideRing();
    if (hidden)
        return;
    hidden = true;
    billboard->setVisible(false);
}

// Only hiding is obeyed at once. Whether the icon may show again is decided by the next update.
void distant_icon::setVisible(bool shown)
{
    if (!shown)
        hide();
}

// A selected owner's icon reaches farther, but a selection is always placed.
ExtensionReach distant_icon::reachScale(const graphicsObject& owner) const
{
    if (!icon)
        return {}; // never shown
    // gfxMesh::drawReach keeps the combined result between frames, so a change of icon has to be
    // reported with remeasureReach, as update does.
    return distantIconReachParts(owner.radius, icon->size, icon->microSize, configSettings.fDistantIconSize);
}

// Needs a non-null icon. The node gets its own copy of the material, while the batch keeps the
// shared pointer. Recording micro lets update call this only when the picture changes.
void distant_icon::showPicture(bool microPicture)
{
    const IconRect& rect = microPicture ? icon->microRect : icon->rect;
    const video::SMaterial* shared = microPicture ? icon->microMaterial : icon->material;
    billboard->getMaterial(0) = *shared;
    billboard->setBatchMaterial(shared);
    billboard->setTextureCoords(core::rect<f32>(rect.left, rect.top, rect.right, rect.bottom));
    micro = microPicture;
}

void distant_icon::update(graphicsObject& owner)
{
    const generic_object* object = owner.getObject();
    unsigned hullClass = 5;
    if (object->getKind() == kindHulled) {
        hullClass = hullClassOf(object);
        // The icon is looked up again only when the hull class changes, not at each update.
        if (hullClass != cachedHullClass) {
            cachedHullClass = hullClass;
            if (const ObjectIconDesc* chosen = chooseObjectIcon(object); chosen != icon) {
                icon = chosen;
                owner.remeasureReach(); // another picture size
                if (icon)
                    showPicture(micro);
            }
        }
    }
    scene::ISceneNode* node = owner.getNode();
    if (!icon || owner.hiddenBits() != 0) {
        hide(); // no icons loaded, or its owner hidden
        return;
    }
    const empire* owning = object->getOwner();
    DistantIconView view;
    view.mode = iconMode(object, hullClass);
    view.q = owner.relativeDistance;
    view.radius = owner.radius;
    view.distance = cameraPosition().getDistanceFrom(node->getAbsolutePosition());
    view.screenScale = cameraScreenScale();
    view.sizeFactor = configSettings.fDistantIconSize;
    view.selected = owner.selected.load(std::memory_order_relaxed);
    view.dimmed = !owning || !owning->isValid() || owner.isOutOfSight();
    view.largeSize = icon->size;
    view.microSize = icon->microSize;
    const DistantIconLook look = distantIconLook(view);
    if (look.alpha == 0) { // hidden by its mode, too near or too faint
        hide();
        return;
    }
    // Beside the owner's node, with that node's whole transformation: one of its own would only be replaced. (A
    // billboard reads only the position of its transformation: a node that only turned leaves it where it is.)
    const core::vector3df& at = node->getPosition();
    const core::vector3df absolute = node->getAbsolutePosition();
    const auto same = [](const float (&kept)[3], const core::vector3df& v) {
        return kept[0] == v.X && kept[1] == v.Y && kept[2] == v.Z;
    };
    // The absolute position is compared as well, because a moving parent shifts the node without
    // changing its local position. Exact comparison is enough: any difference at all means placing
    // again.
    if (!placed || placedUnder != node->getParent() || !same(placedAt, at) || !same(ownerAt, absolute)) {
        if (billboard->getParent() != node->getParent())
            billboard->setParent(node->getParent());
        billboard->setPosition(at);
        billboard->setAbsoluteTransformation(node->getAbsoluteTransformation());
        placed = true;
        placedUnder = node->getParent();
        placedAt[0] = at.X, placedAt[1] = at.Y, placedAt[2] = at.Z;
        ownerAt[0] = absolute.X, ownerAt[1] = absolute.Y, ownerAt[2] = absolute.Z;
    }
    if (look.micro != micro)
        showPicture(look.micro);
    if (!look.shown) {
        hide();
        return;
    }
    // The ring stands in for a selected mesh that is itself not drawn; once the node is visible
    // the ring goes.
    if (view.selected && !node->isVisible())
        showRing(owner, look.size);
    else
        hideRing();
    const unsigned colour = view.selected ? towardWhite(owner.iconColour) : owner.iconColour;
    const unsigned shown = withAlpha(colour, look.alpha).color;
    // Nothing to write when the same look is already on screen. hide clears looked, so this never
    // skips the showing that follows a hide.
    if (looked && lookSize == look.size && lookColour == shown)
        return;
    billboard->setSize(core::dimension2df(look.size, look.size));
    billboard->setColor(video::SColor(shown));
    billboard->setVisible(true);
    hidden = false;
    looked = true;
    lookSize = look.size;
    lookColour = shown;
}

// Only selected owners reach here with a ring to show, so it is placed afresh each time.
void distant_icon::showRing(graphicsObject& owner, float iconSize)
{
    scene::ISceneNode* node = owner.getNode();
    // Made at the first need, so owners that are never selected far away carry no second
    // billboard.
    if (!ring) {
        ring = hiddenBillboard(owner);
        ring->getMaterial(0) = *findMaterial(L"selectRing");
    }
    if (ring->getParent() != node->getParent())
        ring->setParent(node->getParent());
    ring->setPosition(node->getPosition());
    ring->setAbsoluteTransformation(node->getAbsoluteTransformation());
    const float size = ringOverIcon * iconSize;
    ring->setSize(core::dimension2df(size, size));
    const empire* owning = owner.getObject()->getOwner();
    // The empire's colour is forced opaque, whatever its alpha byte holds.
    ring->setColor(video::SColor(owning ? owning->color | 0xFF000000u : 0xFFFFFFFFu));
    ring->setVisible(true);
}

void distant_icon::hideRing()
{
    if (ring && ring->isVisible())
        ring->setVisible(false);
}

// ---- fleet leader ----

fleet_icon::fleet_icon(graphicsObject& owner)
{
    billboard = hiddenBillboard(owner);
    billboard->getMaterial(0) = *findMaterial(L"fleet_leader");
    billboard->setBatchMaterial(findMaterial(L"fleet_leader"));
}

fleet_icon::~fleet_icon()
{
    MutexLock hold(appState.renderLock);
    dropBillboard(billboard);
}

void fleet_icon::setVisible(bool shown) { billboard->setVisible(shown); }

void fleet_icon::update(graphicsObject& owner)
{
    const empire* active = getActiveEmpire();
    const empire* owning = owner.getObject()->getOwner();
    // The marker is for the owner's own side, or for an active empire that sees everything. With
    // no active empire, only an object without an owner passes, and it is drawn white.
    if (owner.hiddenBits() != 0 || (owning != active && !(active && active->seesAll()))) {
        billboard->setVisible(false);
        return;
    }
    billboard->setVisible(true);
    billboard->setColor(video::SColor(owning ? owning->color : 0xFFFFFFFFu));
    scene::ISceneNode& node = *owner.getNode();
    const float d = cameraPosition().getDistanceFrom(node.getAbsolutePosition());
    const float s = fleetIconSize(d);
    billboard->setSize(core::dimension2df(s, s));
    // Offsetting along the camera's up keeps the marker above the ship on screen however the
    // camera is turned. A zero vector would put it right on the ship, so the world's up replaces
    // it.
    core::vector3df up = renderState.orbitCamera.up;
    if (up.getLengthSQ() == 0)
        up.set(0, 1, 0);
    placeBeside(*billboard, node, up * fleetIconHeight(d));
}

// ---- shields ----

scene::IMeshSceneNode* buildShield(graphicsObject& owner)
{
    generic_object* object = owner.getObject();
    if (!object->tryLock())
        return nullptr; // a busy object is tried again at the next build
    const State* shields = object->findState(L"Shields");
    // Only this flag leaves the lock: the state pointer is not used after unlock, and the scene
    // work below runs without holding the object.
    const bool strong = shields && shields->val > 0;
    object->unlock();
    if (!strong)
        return nullptr;
    scene::IMeshSceneNode* shell = sphereShell(owner, 1.05f, *findMaterial(L"shields"));
    spin(*shell, core::vector3df(randomf(0.4f) - 0.2f, randomf(0.4f) - 0.2f, randomf(0.4f) - 0.2f));
    if (owner.isMesh()) {
        auto* levels = new lod_manager(static_cast<gfxMesh*>(&owner));
        levels->addLOD(sphere(L"sphereHi"), findMaterial(L"shields"), 0.0075f);
        levels->addLOD(sphere(L"sphereMd+"), findMaterial(L"shields"), 0.025f);
        // The two far levels switch to the static material, the two near ones use the same
        // material as the new shell.
        levels->addLOD(sphere(L"sphereMd"), findMaterial(L"shields_static"), 0.2f);
        levels->addLOD(sphere(L"sphereLo"), findMaterial(L"shields_static"), 1.0f);
        shell->addAnimator(levels);
        levels->drop();
    }
    shareRenderState(owner.getNode(), shell);
    return shell;
}

ExtensionReach shield_gfx::reachScale(const graphicsObject&) const { return {shieldLimit, 0}; }

void shield_gfx::update(graphicsObject& owner)
{
    const float q = owner.relativeDistance;
    // Without a node, countdown spaces the building attempts shieldPeriod updates apart. After a
    // successful build the next four updates only apply the distance, and the fifth reads the
    // shield's strength for the first time.
    if (--countdown != 0) {
        if (node)
            node->setVisible(q < shieldLimit);
        return;
    }
    if (!node) {
        node = buildShield(owner);
        countdown = shieldPeriod;
        return;
    }
    // From here on each update reaches zero again and refreshes the look, including after a failed
    // tryLock.
    countdown = 1;
    // Tested before locking, so a shield too far to be seen never competes for its object.
    if (q >= shieldLimit) {
        node->setVisible(false);
        return;
    }
    generic_object* object = owner.getObject();
    if (!object->tryLock())
        return; // a busy object keeps last update's look
    const State* shields = object->findState(L"Shields");
    const unsigned level = shields ? shieldLevel(shields->val, shields->max) : 0;
    object->unlock();
    // A drained or missing shield only hides the shell. The node stays, so recharging shows it
    // again without a rebuild.
    if (level == 0) {
        node->setVisible(false);
        return;
    }
    // Strength appears as brightness: a quarter of the maximum gives a grey of 63.
    node->getMaterial(0).DiffuseColor = video::SColor(255, level, level, level);
    node->setVisible(true);
}
