// Graphics objects: the bridge between a universe object, which simulation threads move, and its scene node,
// which only the main thread draws.
#pragma once
#include <irrlicht/line3d.h>
#include <irrlicht/vector3d.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "universe/object_graphics.h"

namespace irr::scene {
class ISceneNode;
class IMesh;
}
namespace audio {
class ISound;
class ISoundSource;
}
class generic_object;
class graphicsObject;
class graphicExtension;
class renderGroup;

// What picking by a ray fills: the best object along the segment (direct hits first, the nearest of them).
struct RayPickQuery {
    irr::core::vector3df start, end;
    float tolerance = 1.f / 70.f; // per unit of distance from the start
    graphicsObject* best = nullptr;
    float bestDistance = 1e35f;
    float bestRatio = 1e35f;
    bool directHit = false;
};

// Hide-mask bits: the node is shown only while the mask is 0.
enum : uint8_t {
    hideUnseen = 2, // the viewing empire does not see it (render groups decide)
    hideDocked = 4, // inside a carrier
};

// Counted: starts with one reference that belongs to the scene and is dropped by `remove`. Every other holder
// (the universe object's graphics field, render groups, the camera) adds its own; the last `drop` leaves the delete
// to its caller (through releaseGraphicsObject). Constructed, removed and destroyed under the render lock; updated
// on the main thread.
class graphicsObject : public ObjectGraphics {
public:
    graphicsObject(generic_object* object, irr::scene::ISceneNode* node);

    virtual double getUpdateTime() const;
    // Takes the object out of the scene and drops the scene's reference; a second call does nothing.
    void remove(bool silent) override;
    // Clears (`clear`) or sets hide bits; the node shows only while none is set.
    virtual void setHidden(bool clear, uint8_t bits);
    // Mirrored into the node's render state: shaders show no under-attack glow on what is out of sight.
    virtual void setOutOfSight(bool flag);
    bool isOutOfSight() const { return outOfSight; }
    // Per frame, main thread. True when the object left its render group's children during the call.
    virtual bool update();
    // The update of an object whose system lies out of the view: its removal, its move to another group and what
    // goes on while it is unseen, without the node's placing, which `placeUnseen` (or the next `update`) makes up
    // before anything is drawn there. Objects that must always be placed simply update.
    virtual bool updateUnseen() { return update(); }
    // Places the node (and what hangs beside it) where the object is now, if `updateUnseen` left it behind. Main
    // thread, under the render lock.
    virtual void placeUnseen() {}
    // The camera distance beyond which nothing of it is drawn (while it is not selected), for an object that
    // `updateUnseen` leaves unplaced: its group need not place it that far away. 0 for objects that always place
    // themselves. Under the render lock.
    virtual float drawReach() { return 0.f; }
    virtual irr::scene::IMesh* getMesh() const { return nullptr; }
    virtual void hideNode();
    virtual void showNode();
    virtual void pickRay(RayPickQuery& query);
    // How near its centre a segment must pass for `pickRay` to offer anything: within `fixed` + (the distance along
    // the segment + `scaled`) x the query's tolerance. Infinite for an object that cannot say (one with children).
    virtual void pickReach(float& fixed, float& scaled) const;
    // The distance along the ray to where it meets the bounding sphere.
    virtual bool intersectRay(const irr::core::line3df& ray, float& distance) const;
    virtual irr::core::vector3df getSurfacePoint(const irr::core::vector3df& target) const;

    // A 3-D sound of `source` at the node (null source: nothing), held by this object until it stops or the object
    // is removed. A one-shot sound does not start while the sounds are muted. Null when nothing plays.
    audio::ISound* addSoundToObject(audio::ISoundSource* source, bool looped);
    // Once per update: sounds pause (looped) or stop (the rest) beyond relative distance 0.5 or while hidden, resume
    // when near again, follow the object, and finished ones are dropped.
    void updateObjectSounds();
    const std::vector<audio::ISound*>& getSounds() const { return sounds; }

    bool isMesh() const override { return false; }
    bool isRenderGroup() const override { return false; }

    // What the universe object asks of its graphics (render/objects/universe_calls.cpp): a plain graphics object
    // answers the mesh and render-group calls with nothing; gfxMesh and renderGroup answer their own.
    void destroy() override;
    void setVisible(bool shown) override;
    void addFleetIcon() override;
    void removeFleetIcons() override;
    void attachToGroup(ObjectGraphics* toGroup) override;
    void saveRenderGroupState(SaveFileWriter& out) override {}
    void loadRenderGroupState(SaveFileReader& in) override {}
    void deselect() override;
    void attachShipParticles(const subSystem* instance, float angle, float spread) override {}
    void attachPlanetParticles(const subSystem* instance) override {}
    void addObjectParticles(const char* particleSystem) override {}
    float meshEffectValue() const override { return 0.f; }
    void playSound(const std::wstring& name, const irr::core::vector3df& velocity) override;
    bool meshFacesAim() const override { return false; }
    bool meshSpriteIcon(std::wstring& bank, unsigned& index) const override { return false; }
    bool addPlanetExtension(int extension, PlanetExtension& resolved, float a, float b, float speed) override;

    // Under the render lock: the object owns the extension from now on (`remove` deletes it). A removed object
    // deletes it at once.
    void addExtension(graphicExtension* extension);
    // Calls every extension's update in order (meshes and stars, once per update).
    void updateExtensions();
    // Deletes the extension (searched from the end) and closes the gap; an unknown one is left alone.
    void removeExtension(graphicExtension* extension);
    const std::vector<graphicExtension*>& getExtensions() const { return extensions; }
    // An extension's reach changed (see graphicExtension::reachScale): it is measured again at the next drawReach.
    void remeasureReach() { extensionReach = -1.f; }

    generic_object* getObject() const { return object; }
    irr::scene::ISceneNode* getNode() const { return node; }
    bool isLive() const { return live; }
    uint8_t hiddenBits() const { return hideMask; }

    float radius = 0.05f;
    float relativeDistance = 0;          // camera distance / (screen scale x radius), written by meshes
    float lastReach = 0;                 // drawReach as the last update measured it
    unsigned iconColour = 0xFFFFFFFF;
    std::atomic<bool> selected{false};   // in the selection set; written under the selection lock
    renderGroup* group = nullptr;        // one reference, or null: the node hangs under the scene root
    std::vector<graphicsObject*> children; // render groups: one reference each
    unsigned childRemovals = 0;            // counts children taken out of the list (appending does not count)

    friend void releaseGraphicsObject(graphicsObject* object);
    friend void deleteGraphicsObject(graphicsObject* object);

protected:
    virtual ~graphicsObject();
    // Step two of an update: a universe object that changed its container moves to that container's group.
    bool followContainer();
    void deleteExtensions();
    void updateChildren();
    // The node goes to the object's place; shown within radius x sqrt(7,000,000) of the camera (strictly).
    void placeNode();

    generic_object* object;        // one counted reference
    irr::scene::ISceneNode* node;  // one engine reference
    bool live = true;
    bool outOfSight = false;
    bool soundsMuted = true; // while the sounds are paused or stopped for distance or hiding
    uint8_t hideMask = 0;
    std::vector<audio::ISound*> sounds; // one reference each
    std::vector<graphicExtension*> extensions; // owned
    // The extensions' reach, the largest of each part (see ExtensionReach); below 0 while not yet measured.
    float extensionReach = -1.f;
    float extensionReachPerScale = 0;
};

// The universe stores its objects' graphics through ObjectGraphics; while the render library is installed every one
// is a graphicsObject, so render code reading the field takes it back here (null stays null).
inline graphicsObject* sceneGraphics(ObjectGraphics* g) { return static_cast<graphicsObject*>(g); }
inline const graphicsObject* sceneGraphics(const ObjectGraphics* g) { return static_cast<const graphicsObject*>(g); }

// Drops one reference; the last deletes the object (logging it with -debuginfo).
void releaseGraphicsObject(graphicsObject* object);
// Deletes an object whose last reference its holder has just dropped (logging it with -debuginfo).
void deleteGraphicsObject(graphicsObject* object);

// Moves the object into `group` (null: under the scene root). Adding comes before removal, so moving an object into
// its own group keeps it there, at the end of the children. Main thread or under the render lock.
void setRenderGroup(graphicsObject* object, renderGroup* group);
void addChildGraphics(graphicsObject* object, renderGroup* group);
void removeChildGraphics(graphicsObject* object, renderGroup* group);

// Any thread: queues the move (an undocked ship rejoins its system's group) for the main thread.
void attachGraphicsToGroup(renderGroup* group, graphicsObject* object);
// Main thread, while the frame holds the render lock: the queued moves in order, then the queue empties.
void applyGroupMoves();
// Drops what is still queued (the session's end).
void clearGroupMoves();

// A container (a system or the galaxy) to its render group. Guarded by the render lock.
std::map<const generic_object*, renderGroup*>& renderGroupMap();
renderGroup* findRenderGroup(const generic_object* container);
// The scene node a new graphics object of `object` should be made under: its container's group node, or null (the
// scene root). Made there at once, the node is never moved out of the root's long child list.
irr::scene::ISceneNode* groupNodeFor(const generic_object* object);

// A near miss at `distance` along the ray, `ratio` its miss over the tolerance there (plus 0.2): it becomes the
// query's best when it beats the best so far on both.
void offerNearMiss(RayPickQuery& query, graphicsObject* g, float ratio, float distance);
// The segment point nearest to `point`, clamped to the ends.
irr::core::vector3df closestPointOnSegment(const irr::core::vector3df& point, const irr::core::line3df& segment);
// Where the segment s-e meets the sphere: false when it misses the line; the hit may lie outside the segment.
bool raySphereDistance(const irr::core::vector3df& s, const irr::core::vector3df& e, const irr::core::vector3df& c,
                       float radius, float& distance);

// The viewing camera's position, as the last camera update left it.
irr::core::vector3df cameraPosition();
