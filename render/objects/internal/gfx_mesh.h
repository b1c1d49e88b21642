// Mesh graphics objects: planets, ships, comets and asteroids drawn as one mesh scene node.
#pragma once
#include "render/objects/graphics_object.h"
#include "universe/shown_motion.h"

namespace ps {
class IParticleSystem;
}
namespace irr::scene {
class IAnimatedMesh;
class IMeshSceneNode;
class CBillboardNode;
}
class ModelRef;

class gfxMesh : public graphicsObject {
public:
    // Under the render lock. A null mesh or model shows the registry's error arrow.
    static gfxMesh* fromMesh(generic_object* object, irr::scene::IAnimatedMesh* mesh);
    static gfxMesh* fromModel(generic_object* object, const ModelRef* model);

    bool isMesh() const override { return true; }
    // The universe's calls on a mesh (render/objects/universe_calls.cpp).
    void attachShipParticles(const subSystem* instance, float angle, float spread) override;
    void attachPlanetParticles(const subSystem* instance) override;
    // The special effects file names the system (its default is the name the caller passes).
    void addObjectParticles(const char* particleSystem) override;
    bool meshFacesAim() const override;
    bool meshSpriteIcon(std::wstring& bank, unsigned& index) const override;
    double getUpdateTime() const override { return updateTime; }
    irr::scene::IMesh* getMesh() const override;
    bool update() override;
    // Out of the view a mesh keeps its removal, its group and its distance up to date and leaves its node where it
    // was, hidden with its extensions until it is placed; one with sounds, particle systems, a selection or the
    // camera on it, hidden or new to its group updates.
    bool updateUnseen() override;
    void placeUnseen() override;
    // Half a pixel's relative distance for the mesh, or farther for an extension (the distant icon's fading);
    // unbounded before the camera has a screen scale.
    float drawReach() override;
    // Under the render lock: a removal in a running game that is not silent, of a mesh that is shown and near
    // (relative distance below 1.4), plays the explosion sound.
    void remove(bool silent) override;
    void setHidden(bool clear, uint8_t bits) override;
    bool intersectRay(const irr::core::line3df& ray, float& distance) const override;
    // With the box test: where the way from `target` to the centre enters the transformed bounding box (the centre
    // for a target inside it); else the bounding sphere's point.
    irr::core::vector3df getSurfacePoint(const irr::core::vector3df& target) const override;

    // The owner's icon: a billboard half the radius across, made invisible until the owner is known, placed beside
    // the mesh clear of its disc each time the mesh is shown (first at (1, 1, 1) of the node's model space); a
    // second call changes nothing. Under the render lock.
    void addIconBillboard(const wchar_t* materialName);
    irr::scene::CBillboardNode* getIcon() const { return icon; }

    // Under the render lock: the planet explosion of the special effects file, placed at the node, moving with the
    // object, as large as the mesh.
    void addObjectParticles();
    // Under the render lock: the mesh advances the system with itself until it finishes, and ends it or hands it on
    // when it is removed. A null system is not kept.
    void addParticleSystem(ps::IParticleSystem* system);
    const std::vector<ps::IParticleSystem*>& getParticleSystems() const { return particleSystems; }

    const ModelRef* model = nullptr; // null for a bare mesh
    bool boxTest = true;
    irr::core::vector3df lastPosition; // the node's absolute position when last shown: distances are measured to it

protected:
    gfxMesh(generic_object* object, irr::scene::IMeshSceneNode* node, irr::scene::IAnimatedMesh* mesh);
    ~gfxMesh() override;
    // The relative distance from the camera to the last position: below 0.5 the mesh is drawn.
    float measureRelativeDistance() const;
    float measureRadius(bool& measurable) const;
    void addModelDetailLevels();
    // The node goes where the object's published motion extrapolates it `age` seconds past that motion's clock.
    void placeByMotion(float age);
    // After the node is placed: shown when near and in reach, coloured, animated when shown; the last position.
    void showPlaced();
    void colourIcon();
    // Beside the drawn mesh, clear of its disc as the camera sees it.
    void placeIcon();
    void dropIcon();
    // A removal in a running game of a shown mesh bangs and lets its systems run on; any other ends them.
    void explode(bool silent);

    double updateTime;
    bool placed = false; // the node has been put where its object is at least once
    bool unplaced = false; // an update out of the view left the node behind its object
    const renderGroup* placedIn = nullptr; // the group whose update last handled the node
    float reachIconSize = 0; // the icon size setting the extensions' reach was measured with
    ShownFacing facing;  // the smooth turn of a free-flying object; main thread
    irr::scene::CBillboardNode* icon = nullptr; // one reference
    std::vector<ps::IParticleSystem*> particleSystems; // owned by the particle library; forgotten when finished
};

// The camera's screen scale: 3 x pixels per world unit at unit distance (0 before the camera's first update).
float cameraScreenScale();
// The icon colour (0xAARRGGBB) of an object owned by `owner` seen by `viewer`: white without a valid owner; by
// relation (green own, blue allied, red at war, yellow otherwise) or the owner's own colour.
unsigned ownerIconColour(const class empire* owner, const class empire* viewer, bool byRelation);
