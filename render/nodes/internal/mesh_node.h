// Our mesh scene node: draws one mesh with its own copies of the mesh's materials, with the node extensions.
#pragma once
#include <irrlicht/IMeshSceneNode.h>
#include <irrlicht/irrArray.h>
#include <irrlicht/SMaterial.h>

#include "render/nodes/internal/node_user_settings.h"

namespace irr::scene {

class CMeshNode : public ExtendedNode<IMeshSceneNode> {
public:
    // `parent` null: the scene root. The node grabs the mesh.
    CMeshNode(IMesh* mesh, ISceneNode* parent, ISceneManager* manager, s32 id);
    ~CMeshNode() override;

    // A new mesh replaces the node's materials with copies of its own (unless the materials are read-only).
    void setMesh(IMesh* mesh) override;
    IMesh* getMesh() override { return mesh; }
    IShadowVolumeSceneNode* addShadowVolumeSceneNode(const IMesh*, s32, bool, f32) override { return nullptr; }
    void setReadOnlyMaterials(bool readonly) override { readOnly = readonly; }
    bool isReadOnlyMaterials() const override { return readOnly; }

    void OnRegisterSceneNode() override;
    // A turned or scaled node keeps its turn and scale as a matrix, worked out again only when either changes: a
    // ship flying straight is placed without trigonometry.
    void updateAbsolutePosition() override;
    void render() override;
    const core::aabbox3df& getBoundingBox() const override;
    video::SMaterial& getMaterial(u32 i) override;
    u32 getMaterialCount() const override;
    ESCENE_NODE_TYPE getType() const override { return ESNT_MESH; }

private:
    bool isTransparent(const video::SMaterial& material) const;
    // Not wholly outside one of the active camera's view planes (true without a camera).
    bool mayReachIntoView() const;

    IMesh* mesh = nullptr;
    core::array<video::SMaterial> materials;
    core::aabbox3df box;
    bool readOnly = false;
    bool turnKnown = false;
    core::vector3df turnKey, scaleKey; // what `turnAndScale` was made from
    core::matrix4 turnAndScale;        // the relative transformation without its translation
};

// Adds a mesh node under `parent` (the scene root when null) at the origin; the scene holds it, the caller gets no
// reference of its own.
CMeshNode* addMeshNode(ISceneManager* manager, IMesh* mesh, ISceneNode* parent, s32 id = -1);

}
