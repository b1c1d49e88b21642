// The selection ring node: its corners, its box and its one draw call.
#include "render/view/CSelectRing.h"

#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>

#include "render/view/plane_disc_batch.h"

namespace irr::scene {

namespace {
// One constant list for every ring: corners 0-1-2 and 1-2-3.
const u16 ringIndices[6] = {0, 1, 2, 1, 2, 3};
} // namespace

CSelectRing::CSelectRing(ISceneNode* parent, f32 halfSize, u32 colour)
    : ExtendedNode<ISceneNode>(parent, parent->getSceneManager(), -1)
{
    setSize(halfSize, colour);
}

CSelectRing::~CSelectRing()
{
    if (batch)
        batch->drop();
}

void CSelectRing::setSize(f32 h, u32 colour)
{
    const video::SColor c(colour);
    const core::vector3df up(0, 1, 0);
    vertices[0] = video::S3DVertex(core::vector3df(-h, 0, -h), up, c, core::vector2df(0, 0));
    vertices[1] = video::S3DVertex(core::vector3df(-h, 0, h), up, c, core::vector2df(1, 0));
    vertices[2] = video::S3DVertex(core::vector3df(h, 0, -h), up, c, core::vector2df(0, 1));
    vertices[3] = video::S3DVertex(core::vector3df(h, 0, h), up, c, core::vector2df(1, 1));
    box = core::aabbox3df(-h, -0.01f, -h, h, 0.01f, h);
}

// A batched disc makes the same culling test the scene would have made, then hands itself to the batch; one the
// batch does not take is drawn alone.
void CSelectRing::OnRegisterSceneNode()
{
    if (!IsVisible)
        return;
    if (!joinsBatch())
        SceneManager->registerNodeForRendering(this, ESNRP_AUTOMATIC);
    else if (!SceneManager->isCulled(this) && !batch->collect(this))
        SceneManager->registerNodeForRendering(this, ESNRP_AUTOMATIC);
    ISceneNode::OnRegisterSceneNode();
}

// Only discs of a plane shader look for the batch (a selection ring never does); a cleared scene's batch is left.
bool CSelectRing::joinsBatch()
{
    const s32 type = material.MaterialType;
    if (!batchable || type <= video::EMT_ONETEXTURE_BLEND)
        return false;
    if (batch && batch->getParent())
        return true;
    if (batch)
        batch->drop();
    batch = planeDiscBatch(SceneManager);
    batch->grab();
    return true;
}

void CSelectRing::render()
{
    DrawingNode drawing(this);
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    driver->setMaterial(material);
    driver->drawIndexedTriangleList(vertices, 4, ringIndices, 2);
}

} // namespace irr::scene
