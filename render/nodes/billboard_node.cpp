// Our billboard: the quad built facing the active camera each time it is drawn.
#include "render/nodes/billboard_node.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/SViewFrustum.h>

#include <cmath>

#include "render/nodes/billboard_batch.h"
#include "render/resources/resource_registry.h"

namespace irr::scene {

CBillboardNode::CBillboardNode(ISceneNode* parent, ISceneManager* manager, s32 id, const core::vector3df& position,
                               const core::dimension2df& extent, bool drawnWithEffects)
    : ExtendedNode<IBillboardSceneNode>(parent ? parent : manager->getRootSceneNode(), manager, id, position),
      size(extent), topWidth(extent.Width), withEffects(drawnWithEffects)
{
    fitBox();
}

CBillboardNode::~CBillboardNode()
{
    if (batch)
        batch->drop();
}

void CBillboardNode::setBatchMaterial(const video::SMaterial* shared)
{
    if (shared && !CBillboardBatch::accepts(*shared))
        shared = nullptr;
    batchMaterial = shared;
    if (!shared || (batch && batch->getParent()))
        return;
    if (batch)
        batch->drop(); // its scene was cleared
    batch = billboardBatch(SceneManager, withEffects ? ESNRP_TRANSPARENT_EFFECT : ESNRP_TRANSPARENT);
    batch->grab();
}

void CBillboardNode::fitBox()
{
    const f32 half = std::max({size.Width, topWidth, size.Height}) * 0.5f;
    box = core::aabbox3df(-half, -half, -half, half, half, half);
}

void CBillboardNode::setSize(const core::dimension2df& extent)
{
    size = extent;
    topWidth = extent.Width;
    fitBox();
}

void CBillboardNode::setSize(f32 height, f32 bottomEdgeWidth, f32 topEdgeWidth)
{
    size = core::dimension2df(bottomEdgeWidth, height);
    topWidth = topEdgeWidth;
    fitBox();
}

void CBillboardNode::getSize(f32& height, f32& bottomEdgeWidth, f32& topEdgeWidth) const
{
    height = size.Height;
    bottomEdgeWidth = size.Width;
    topEdgeWidth = topWidth;
}

void CBillboardNode::setColor(const video::SColor& overall) { topColour = bottomColour = overall; }

void CBillboardNode::setColor(const video::SColor& top, const video::SColor& bottom)
{
    topColour = top;
    bottomColour = bottom;
}

void CBillboardNode::getColor(video::SColor& top, video::SColor& bottom) const
{
    top = topColour;
    bottom = bottomColour;
}

void CBillboardNode::setTextureRect(const core::rect<s32>& pixels)
{
    const core::dimension2du file = textureFileSize(material.getTexture(0));
    if (pixels.getArea() <= 0 || file.Width == 0 || file.Height == 0) {
        coords = core::rect<f32>(0, 0, 1, 1);
        return;
    }
    coords = core::rect<f32>(f32(pixels.UpperLeftCorner.X) / f32(file.Width),
                             f32(pixels.UpperLeftCorner.Y) / f32(file.Height),
                             f32(pixels.LowerRightCorner.X) / f32(file.Width),
                             f32(pixels.LowerRightCorner.Y) / f32(file.Height));
}

// A batched billboard makes the same culling test the scene would have made, then hands itself to its batch if its
// quad may reach into the view; one whose batch left the scene (the scene was cleared) is drawn alone.
void CBillboardNode::OnRegisterSceneNode()
{
    if (IsVisible) {
        if (batchMaterial && batch->getParent() && CBillboardBatch::accepts(material)) {
            if (!SceneManager->isCulled(this) && mayReachIntoView())
                batch->collect(this, batchMaterial);
        } else {
            SceneManager->registerNodeForRendering(this, withEffects ? ESNRP_TRANSPARENT_EFFECT : ESNRP_AUTOMATIC);
        }
    }
    ISceneNode::OnRegisterSceneNode();
}

// The engine's test compares the box with the bounds of the whole view, which from above a galaxy take in most of
// it: the thousands of icons beside the view would all be drawn. Whatever way the quad faces and turns, its corners
// lie within the sphere around the box; a quad wholly outside one of the view's planes draws no pixel.
bool CBillboardNode::mayReachIntoView() const
{
    const ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera)
        return true;
    const SViewFrustum& view = *camera->getViewFrustum();
    const core::vector3df at = getAbsolutePosition();
    const f32 reach = box.MaxEdge.X * 1.7320508f; // the box is a cube about the node
    for (const core::plane3df& side : view.planes)
        if (side.getDistanceTo(at) > reach)
            return false;
    return true;
}

// As the engine's billboard: "down" is across x view.
BillboardAxes BillboardAxes::facing(const core::vector3df& eye, const core::vector3df& target,
                                    const core::vector3df& up)
{
    core::vector3df view = target - eye;
    view.normalize();
    core::vector3df across = up.crossProduct(view);
    if (across.getLengthSQ() == 0)
        across.set(up.Y, up.X, up.Z);
    across.normalize();
    core::vector3df down = across.crossProduct(view);
    down.normalize();
    return {across, down, -view};
}

void CBillboardNode::setRotationAngle(f32 radians)
{
    angle = radians;
    turnCos = std::cos(radians);
    turnSin = std::sin(radians);
}

BillboardQuad CBillboardNode::quadSource() const
{
    return {getAbsolutePosition(),
            0.5f * size.Width,
            0.5f * topWidth,
            0.5f * size.Height,
            turnCos,
            turnSin,
            angle != 0,
            coords,
            topColour,
            bottomColour};
}

void CBillboardNode::corners(const core::vector3df& eye, const core::vector3df& target, const core::vector3df& up,
                             core::vector3df out[4]) const
{
    quadSource().corners(BillboardAxes::facing(eye, target, up), out);
}

void CBillboardNode::corners(const BillboardAxes& axes, core::vector3df out[4]) const
{
    quadSource().corners(axes, out);
}

void CBillboardNode::quad(const BillboardAxes& axes, video::S3DVertex out[4]) const
{
    quadSource().vertices(axes, out);
}

// As the engine's billboard: the corners go bottom right, top right, top left, bottom left, and the quad is two
// triangles 0-2-1 and 0-3-2.
void BillboardQuad::corners(const BillboardAxes& axes, core::vector3df out[4]) const
{
    core::vector3df turnedAcross = axes.across, turnedDown = axes.down;
    if (turned) { // turning both axes about the view direction turns the quad in the view plane
        turnedAcross = axes.across * turnCos + axes.down * turnSin;
        turnedDown = axes.down * turnCos - axes.across * turnSin;
    }
    const core::vector3df bottomHalf = turnedAcross * halfBottom;
    const core::vector3df topHalf = turnedAcross * halfTop;
    const core::vector3df downHalf = turnedDown * halfHeight;
    out[0] = at + bottomHalf + downHalf;
    out[1] = at + topHalf - downHalf;
    out[2] = at - topHalf - downHalf;
    out[3] = at - bottomHalf + downHalf;
}

void BillboardQuad::vertices(const BillboardAxes& axes, video::S3DVertex out[4]) const
{
    core::vector3df corner[4];
    corners(axes, corner);
    const f32 left = coords.UpperLeftCorner.X, right = coords.LowerRightCorner.X;
    const f32 top = coords.UpperLeftCorner.Y, bottom = coords.LowerRightCorner.Y;
    out[0] = {corner[0], axes.normal, bottomColour, {right, bottom}};
    out[1] = {corner[1], axes.normal, topColour, {right, top}};
    out[2] = {corner[2], axes.normal, topColour, {left, top}};
    out[3] = {corner[3], axes.normal, bottomColour, {left, bottom}};
}

void CBillboardNode::render()
{
    ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera)
        return;
    DrawingNode marked(this);
    video::S3DVertex vertices[4];
    quad(BillboardAxes::facing(camera->getAbsolutePosition(), camera->getTarget(), camera->getUpVector()), vertices);
    static const u16 indices[] = {0, 2, 1, 0, 3, 2};
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    driver->setMaterial(material);
    driver->drawIndexedTriangleList(vertices, 4, indices, 2);
}

CBillboardNode* addBillboardNode(ISceneManager* manager, ISceneNode* parent, const core::dimension2df& size,
                                 const core::vector3df& position, s32 id, bool drawnWithEffects)
{
    auto* node = new CBillboardNode(parent, manager, id, position, size, drawnWithEffects);
    node->drop(); // the parent holds it
    return node;
}

}
