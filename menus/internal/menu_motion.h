// How far the main menu's moving scene pieces have moved on screen since the scene was last drawn.
#pragma once
#include <irrlicht/dimension2d.h>
#include <irrlicht/matrix4.h>
#include <irrlicht/vector3d.h>

#include <vector>

namespace irr::scene {
class ICameraSceneNode;
class IMeshSceneNode;
class ISceneNode;
}

// What the camera makes of a point: the camera's view and projection and the screen they map to.
struct MenuView {
    irr::core::matrix4 viewProjection;
    irr::core::vector3df eye;
    irr::core::dimension2du screen;
    float focalPixels = 0; // pixels per unit of sideways offset at a depth of one unit
};

// The view of `camera` on a screen of `screen` pixels, from its own position, target and projection (valid before
// the camera has ever drawn).
MenuView menuViewOf(const irr::scene::ICameraSceneNode& camera, irr::core::dimension2du screen);

// Follows the scene pieces that animators or the sun's turn move. The nodes belong to the scene manager; the menu's
// scene adds them when it builds them and clears this before it removes them. Main thread.
class MenuMotion {
public:
    // The vertices of the node's mesh (at most `maxMeshPoints`, evenly spread) are followed; a lit mesh also
    // follows the light, by how far its light-dark edge can have moved on the mesh.
    void addMesh(irr::scene::IMeshSceneNode* node, bool lit);
    // A billboard of `size` units: its centre and its size on screen are followed.
    void addBillboard(irr::scene::ISceneNode* node, float size);
    void setLight(irr::scene::ISceneNode* light);
    void clear();

    // Takes the pieces' present places as the ones drawn. Call after the nodes' absolute places are updated.
    void noteDrawn();
    // The largest distance in pixels that anything followed has moved on screen since `noteDrawn`; points off the
    // screen or behind the camera in both places do not count. Allocates nothing.
    float pixelsMoved(const MenuView& view) const;

    static constexpr size_t maxMeshPoints = 4096;

private:
    struct Piece {
        const irr::scene::ISceneNode* node = nullptr;
        std::vector<irr::core::vector3df> points; // in the node's own space
        irr::core::matrix4 drawn;                  // the node's absolute transformation as last drawn
        float radius = 0;                          // of the node's bounding sphere, in its own space
        float billboardSize = 0;                   // 0 for meshes
        bool lit = false;
    };
    float pieceMoved(const Piece& piece, const MenuView& view) const;
    float lightMoved(const Piece& piece, const MenuView& view) const;

    std::vector<Piece> pieces;
    const irr::scene::ISceneNode* light = nullptr;
    irr::core::vector3df lightDrawn;
};
