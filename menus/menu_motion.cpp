// How far the main menu's moving scene pieces have moved on screen since the scene was last drawn.
#include "menus/internal/menu_motion.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IMesh.h>
#include <irrlicht/IMeshBuffer.h>
#include <irrlicht/IMeshSceneNode.h>

#include <algorithm>
#include <cmath>

using namespace irr;

namespace {

// Where a world point lands on the screen; false when it lies behind the camera (as the engine's own projection
// of a point to the screen decides).
bool toScreen(const MenuView& view, const core::vector3df& world, core::vector2df& at)
{
    f32 clip[4];
    view.viewProjection.transformVect(clip, world);
    if (clip[3] <= 0)
        return false;
    const f32 halfW = f32(view.screen.Width) * 0.5f;
    const f32 halfH = f32(view.screen.Height) * 0.5f;
    at.X = halfW + halfW * clip[0] / clip[3];
    at.Y = halfH - halfH * clip[1] / clip[3];
    return true;
}

bool onScreen(const MenuView& view, const core::vector2df& at)
{
    // A pixel of margin: a point just outside still moves the pixels at the edge.
    return at.X >= -1 && at.Y >= -1 && at.X <= f32(view.screen.Width) + 1 && at.Y <= f32(view.screen.Height) + 1;
}

// Evenly spread vertices of the mesh, at most `most`.
std::vector<core::vector3df> meshPoints(const scene::IMesh& mesh, size_t most)
{
    size_t total = 0;
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
        total += mesh.getMeshBuffer(b)->getVertexCount();
    const size_t step = std::max<size_t>(1, (total + most - 1) / most);
    std::vector<core::vector3df> points;
    points.reserve(total / step + 1);
    size_t index = 0;
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b) {
        const scene::IMeshBuffer* buffer = mesh.getMeshBuffer(b);
        for (u32 v = 0; v < buffer->getVertexCount(); ++v, ++index)
            if (index % step == 0)
                points.push_back(buffer->getPosition(v));
    }
    return points;
}

// The farthest vertex from the mesh's origin: a box's corner would make a sphere half as large again.
float meshRadius(const scene::IMesh& mesh)
{
    f32 most = 0;
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b) {
        const scene::IMeshBuffer* buffer = mesh.getMeshBuffer(b);
        for (u32 v = 0; v < buffer->getVertexCount(); ++v)
            most = std::max(most, f32(buffer->getPosition(v).getLength()));
    }
    return most;
}

}

MenuView menuViewOf(const scene::ICameraSceneNode& camera, core::dimension2du screen)
{
    MenuView view;
    view.eye = camera.getAbsolutePosition();
    core::matrix4 looking;
    looking.buildCameraLookAtMatrixLH(view.eye, camera.getTarget(), camera.getUpVector());
    view.viewProjection = camera.getProjectionMatrix() * looking;
    view.screen = screen;
    // The projection's vertical scale is 1 / tan(fov / 2): the half height in pixels per unit at depth one.
    view.focalPixels = camera.getProjectionMatrix()[5] * f32(screen.Height) * 0.5f;
    return view;
}

void MenuMotion::addMesh(scene::IMeshSceneNode* node, bool lit)
{
    if (!node || !node->getMesh())
        return;
    Piece piece;
    piece.node = node;
    piece.points = meshPoints(*node->getMesh(), maxMeshPoints);
    piece.radius = meshRadius(*node->getMesh());
    piece.lit = lit;
    pieces.push_back(std::move(piece));
}

void MenuMotion::addBillboard(scene::ISceneNode* node, float size)
{
    if (!node)
        return;
    Piece piece;
    piece.node = node;
    piece.points.push_back({0, 0, 0});
    piece.billboardSize = size;
    pieces.push_back(std::move(piece));
}

void MenuMotion::setLight(scene::ISceneNode* node) { light = node; }

void MenuMotion::clear()
{
    pieces.clear();
    light = nullptr;
}

void MenuMotion::noteDrawn()
{
    for (Piece& piece : pieces)
        piece.drawn = piece.node->getAbsoluteTransformation();
    if (light)
        lightDrawn = light->getAbsolutePosition();
}

float MenuMotion::pixelsMoved(const MenuView& view) const
{
    float most = 0;
    for (const Piece& piece : pieces) {
        most = std::max(most, pieceMoved(piece, view));
        if (piece.lit)
            most = std::max(most, lightMoved(piece, view));
    }
    return most;
}

float MenuMotion::pieceMoved(const Piece& piece, const MenuView& view) const
{
    const core::matrix4& now = piece.node->getAbsoluteTransformation();
    float most = 0;
    for (const core::vector3df& local : piece.points) {
        core::vector3df worldThen, worldNow;
        piece.drawn.transformVect(worldThen, local);
        now.transformVect(worldNow, local);
        core::vector2df then2d, now2d;
        if (!toScreen(view, worldThen, then2d) || !toScreen(view, worldNow, now2d))
            continue;
        if (!onScreen(view, then2d) && !onScreen(view, now2d))
            continue;
        float moved = f32((now2d - then2d).getLength());
        if (piece.billboardSize > 0) {
            // The billboard faces the camera: its corners move by its centre's way plus its change of size.
            const f32 depthThen = f32(worldThen.getDistanceFrom(view.eye));
            const f32 depthNow = f32(worldNow.getDistanceFrom(view.eye));
            if (depthThen > 0 && depthNow > 0)
                moved += 0.5f * piece.billboardSize * view.focalPixels * std::fabs(1 / depthNow - 1 / depthThen);
        }
        most = std::max(most, moved);
    }
    return most;
}

// A turn of the light by an angle moves the light-dark edge on the mesh's bounding sphere by at most that angle
// times the radius; on screen at most that far seen at the sphere's nearest point.
float MenuMotion::lightMoved(const Piece& piece, const MenuView& view) const
{
    if (!light)
        return 0;
    const core::matrix4& now = piece.node->getAbsoluteTransformation();
    const core::vector3df centre = now.getTranslation();
    const core::vector3df towardsThen = (lightDrawn - centre).normalize();
    const core::vector3df towardsNow = (light->getAbsolutePosition() - centre).normalize();
    const f64 cosine = std::clamp(f64(towardsThen.dotProduct(towardsNow)), -1.0, 1.0);
    const f32 angle = f32(std::acos(cosine));
    const core::vector3df scale = now.getScale();
    const f32 radius = piece.radius * std::max({scale.X, scale.Y, scale.Z});
    const f32 nearest = std::max(f32(centre.getDistanceFrom(view.eye)) - radius, 1.f);
    return angle * radius * view.focalPixels / nearest;
}
