// Graphic extensions: small add-on graphics a graphics object owns and drives, each with its own scene node: a
// planet's atmosphere shell, the distant icon of a far ship or planet, the fleet leader's marker and the shield
// bubble. The owner updates them once per update, its hide mask switches them, its removal deletes them.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>

namespace irr::scene {
class ISceneNode;
class IMeshSceneNode;
class CBillboardNode;
}
namespace irr::video {
class SMaterial;
}
class graphicsObject;
struct ObjectIconDesc;

// The owner's relative distance beyond which an extension draws nothing: the larger of `fixed` and `perScale` x the
// camera's screen scale / 16 (see extensionReachAt). Kept apart, so that a screen scale that creeps as the camera
// settles asks nothing of the extensions again.
struct ExtensionReach {
    float fixed = 0;
    float perScale = 0;
};
// The reach as a relative distance at that screen scale.
inline float extensionReachAt(const ExtensionReach& reach, float screenScale)
{
    return reach.fixed > reach.perScale * screenScale / 16.f ? reach.fixed : reach.perScale * screenScale / 16.f;
}

class graphicExtension {
public:
    virtual ~graphicExtension() = default;
    // Main thread, once per owner update.
    virtual void update(graphicsObject& owner) = 0;
    // The owner's hide mask changed: `shown` is true when nothing hides the owner any more.
    virtual void setVisible(bool shown) {}
    // How far this draws anything (while its owner is not selected), with the settings as they are: an owner
    // farther away need not be placed. Unbounded unless the extension knows better. The owner asks again when its
    // extensions change or the icon size setting does; an extension whose reach changes otherwise tells its owner
    // (graphicsObject::remeasureReach).
    virtual ExtensionReach reachScale(const graphicsObject& owner) const
    {
        return {std::numeric_limits<float>::infinity(), 0};
    }
};

// A slightly larger sphere around the planet, shown only close by (relative distance below 0.2).
class atmosphere_gfx : public graphicExtension {
public:
    // Under the render lock. The material is copied.
    atmosphere_gfx(const irr::video::SMaterial& material, graphicsObject& owner);
    ~atmosphere_gfx() override;
    void update(graphicsObject& owner) override;
    ExtensionReach reachScale(const graphicsObject& owner) const override;
    irr::scene::IMeshSceneNode* getNode() const { return node; }

private:
    std::unique_ptr<irr::video::SMaterial> material; // the copy every detail level shows
    irr::scene::IMeshSceneNode* node; // a child of the owner's node, which holds it
};

// The icon a far object shows in place of its mesh, in its owner's colour.
class distant_icon : public graphicExtension {
public:
    // Under the render lock. Without a loaded icon the billboard stays hidden.
    explicit distant_icon(graphicsObject& owner);
    ~distant_icon() override;
    void update(graphicsObject& owner) override;
    void setVisible(bool shown) override;
    ExtensionReach reachScale(const graphicsObject& owner) const override;
    irr::scene::CBillboardNode* getBillboard() const { return billboard; }
    // The selection ring around the icon: null until the owner is first selected while it shows as an icon.
    irr::scene::CBillboardNode* getSelectionRing() const { return ring; }
    const ObjectIconDesc* getIcon() const { return icon; }
    bool isMicro() const { return micro; }

private:
    void hide();
    void showPicture(bool microPicture);
    // The ring shows while the owner is selected and drawn as this icon alone: near, its mesh's own ring shows.
    void showRing(graphicsObject& owner, float iconSize);
    void hideRing();

    irr::scene::CBillboardNode* billboard; // one reference
    irr::scene::CBillboardNode* ring = nullptr; // one reference; made at the owner's first selection as an icon
    unsigned cachedHullClass = 5;
    const ObjectIconDesc* icon;
    bool micro = false;
    // What the billboard was last given, kept here: an update that would give it the same again leaves it untouched
    // (with tens of thousands of icons, reaching each billboard is most of an update's cost). Only this extension
    // shows or hides its billboard.
    bool hidden = true;       // the billboard is hidden
    bool placed = false;      // it stands where `placedAt` says, beside a node at `ownerAt` under `placedUnder`
    bool looked = false;      // it shows `lookSize` and `lookColour` (and is shown)
    const irr::scene::ISceneNode* placedUnder = nullptr;
    float placedAt[3] = {0, 0, 0};
    float ownerAt[3] = {0, 0, 0};
    float lookSize = 0;
    unsigned lookColour = 0;
};

// The marker above a fleet leader, seen by its owner (or an empire that sees everything).
class fleet_icon : public graphicExtension {
public:
    explicit fleet_icon(graphicsObject& owner);
    ~fleet_icon() override; // takes the render lock
    void update(graphicsObject& owner) override;
    void setVisible(bool shown) override;
    irr::scene::CBillboardNode* getBillboard() const { return billboard; }

private:
    irr::scene::CBillboardNode* billboard; // one reference
};

// The shield bubble, as bright as the object's "Shields" state is full. Its node is made the first time the
// object has shields.
class shield_gfx : public graphicExtension {
public:
    void update(graphicsObject& owner) override;
    ExtensionReach reachScale(const graphicsObject& owner) const override;
    irr::scene::IMeshSceneNode* getNode() const { return node; }

private:
    irr::scene::IMeshSceneNode* node = nullptr; // a child of the owner's node
    uint8_t countdown = 5;
};

// Makes the shield node of `owner` when its object has a positive "Shields" state; null otherwise.
irr::scene::IMeshSceneNode* buildShield(graphicsObject& owner);

// What a distant icon shows, from what it knows of its owner this update.
struct DistantIconView {
    float q = 0;           // the owner's relative distance
    float radius = 1;      // the owner's radius
    float distance = 0;    // from the camera to the owner's node
    float screenScale = 0; // the camera's
    float sizeFactor = 1;  // "fDistantIconSize"
    bool selected = false;
    bool dimmed = false; // no owner, an invalid owner, or out of sight
    int mode = 0;        // 0 normal, 1 always micro, 2 always large, 3 micro only, 4 large only, 5 hidden
    float largeSize = 1, microSize = 1; // the icon's two picture sizes
};
struct DistantIconLook {
    bool shown = false;
    int alpha = 0; // 0..255
    bool micro = false;
    float size = 0; // billboard width and height
};
DistantIconLook distantIconLook(const DistantIconView& view);
// The relative distance beyond which `distantIconLook` shows nothing for an unselected owner of that radius with
// those picture sizes: beyond qFar the icon keeps its size in the world, and goes once that covers too few pixels.
float distantIconReach(float radius, float largeSize, float microSize, float sizeFactor, float screenScale);
// The same apart from the screen scale: distantIconReach is extensionReachAt of this.
ExtensionReach distantIconReachParts(float radius, float largeSize, float microSize, float sizeFactor);
// Beyond qFar the icon keeps its alpha and shrinks.
float distantIconFar(float radius, bool selected);

// The fleet marker's size and its height above the ship at `distance` from the camera.
float fleetIconSize(float distance);
float fleetIconHeight(float distance);

// The shield's grey level (1..255) for a "Shields" state of that value and maximum; 0 hides the shield (an empty
// state, and a maximum of 0).
unsigned shieldLevel(float value, float maximum);
