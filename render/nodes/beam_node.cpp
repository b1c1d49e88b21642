// Our beam: the band is rebuilt facing the active camera each time it is drawn.
#include "render/nodes/internal/beam_node.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/S3DVertex.h>

namespace irr::scene {

// A null parent falls back to the scene's root, so some node holds the beam from the start. `from`
// and `to` are kept in the beam's own space; corners() takes them to the world.
CBeamNode::CBeamNode(ISceneNode* parent, ISceneManager* manager, s32 id, const core::vector3df& from,
                     const core::vector3df& to, f32 w)
    : ExtendedNode<ISceneNode>(parent ? parent : manager->getRootSceneNode(), manager, id), start(from), end(to),
      width(w)
{
    fitBox();
}

// Grown by half the width on every side, since the band turns with the camera and may spread along
// any axis. From (0,0,0) to (10,0,0) at width 2 the box runs from (-1,-1,-1) to (11,1,1). Whatever
// changes an end or the width must call this again.
void CBeamNode::fitBox()
{
    box.reset(start);
    box.addInternalPoint(end);
    const f32 half = width * 0.5f;
    box.MinEdge -= core::vector3df(half, half, half);
    box.MaxEdge += core::vector3df(half, half, half);
}

void CBeamNode::setStart(const core::vector3df& at)
{
    start = at;
    fitBox();
}

void CBeamNode::setEnd(const core::vector3df& at)
{
    end = at;
    fitBox();
}

void CBeamNode::setWidth(f32 w)
{
    width = w;
    fitBox();
}

void CBeamNode::corners(const core::vector3df& eye, f32 bandWidth, core::vector3df out[4]) const
{
    // World space from here on, as the eye is given there.
    core::vector3df from = start, to = end;
    AbsoluteTransformation.transformVect(from);
    AbsoluteTransformation.transformVect(to);
    core::vector3df along = to - from;
    core::vector3df across = along.crossProduct(eye - from);
    // Zero when the eye is on the beam's line or the beam has no length. A vertical beam is also
    // parallel to the substitute (0,1,0), hence the second fallback: normalize() needs a
    // direction.
    if (across.getLengthSQ() == 0)
        across = along.crossProduct(core::vector3df(0, 1, 0));
    if (across.getLengthSQ() == 0)
        across.set(1, 0, 0);
    across.normalize();
    across *= bandWidth * 0.5f;
    // The corners go round the band, two at the start and two at the end; the indices and texture
    // coordinates in drawBand() rely on this order.
    out[0] = from + across;
    out[1] = from - across;
    out[2] = to - across;
    out[3] = to + across;
}

void CBeamNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, ESNRP_TRANSPARENT);
    ISceneNode::OnRegisterSceneNode();
}

void CBeamNode::drawBand(const core::vector3df& eye, f32 bandWidth, const video::SMaterial& material) const
{
    core::vector3df at[4];
    corners(eye, bandWidth, at);
    const core::vector3df normal(0, 1, 0);
    video::S3DVertex vertices[4] = {
        {at[0], normal, colour, {0, 0}},
        {at[1], normal, colour, {0, 1}},
        {at[2], normal, colour, {1, 1}},
        {at[3], normal, colour, {1, 0}},
    };
    static const u16 indices[] = {0, 1, 2, 0, 2, 3};
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setMaterial(material);
    driver->drawIndexedTriangleList(vertices, 4, indices, 2);
}

void CBeamNode::render()
{
    ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera)
        return;
    DrawingNode marked(this);
    // The corners are already in world space; the node's own transformation would move them twice.
    SceneManager->getVideoDriver()->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    const core::vector3df eye = camera->getAbsolutePosition();
    drawBand(eye, width, materials[0]);
    // Drawn second, so that it lies over the first: a beam 4 wide gets an inner band 2 wide.
    if (secondLayer)
        drawBand(eye, width * 0.5f, materials[1]);
}

CBeamNode* addBeamNode(ISceneManager* manager, ISceneNode* parent, const core::vector3df& start,
                       const core::vector3df& end, s32 id, f32 width)
{
    auto* node = new CBeamNode(parent, manager, id, start, end, width);
    // The returned pointer carries no reference: a caller that keeps it must grab it.
    node->drop(); // the parent holds it
    return node;
}

}
