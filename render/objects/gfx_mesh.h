// Mesh graphics objects: planets, ships, comets and asteroids drawn as one mesh scene node.
#pragma once
#include "render/objects/graphics_object.h"

namespace irr::scene {
class IAnimatedMesh;
class IMeshSceneNode;
}
class ModelRef;

class gfxMesh : public graphicsObject {
public:
    // Under the render lock. A null mesh or model shows the registry's error arrow.
    static gfxMesh* fromMesh(generic_object* object, irr::scene::IAnimatedMesh* mesh);
    static gfxMesh* fromModel(generic_object* object, const ModelRef* model);

    bool isMesh() const override { return true; }
    double getUpdateTime() const override { return updateTime; }
    irr::scene::IMesh* getMesh() const override;
    bool update() override;
    // The radius measured from the mesh's bounding box (1 when it is tiny, and then no box test).
    float meshRadius() const;

    const ModelRef* model = nullptr; // null for a bare mesh
    bool boxTest = true;
    int fleetIcons = 0;

protected:
    gfxMesh(generic_object* object, irr::scene::IMeshSceneNode* node, irr::scene::IAnimatedMesh* mesh);
    // The relative distance from the camera: below 0.5 the mesh is drawn.
    float measureRelativeDistance() const;

    double updateTime;
};

// The camera's screen scale: 3 x pixels per world unit at unit distance (0 before the camera's first update).
float cameraScreenScale();
