// Explosions that start on a mesh: a destroyed subsystem of a planet or a ship, and the fire and hits of effects.
#pragma once
#include <string>

namespace irr::core {
template <class T>
class vector3d;
}
namespace ps {
class IParticleStage;
}
class gfxMesh;
class subSystem;

// The destroyed subsystem's explosion (its definition's system and duration) on the mesh, at a random point of the
// planet's surface or centred when the definition says so; nothing when the mesh is far from the camera. Takes the
// render lock.
void attachPlanetParticles(gfxMesh* mesh, const subSystem* instance);
// The same on a ship, toward `yaw` and `pitch` (radians) in the ship's own frame.
void attachShipParticles(gfxMesh* mesh, const subSystem* instance, float yaw, float pitch);

// Under the render lock: the named system on the mesh, placed by `stage` (which the caller keeps and drops), drawn
// under the next particle parent, kept with the mesh. Nothing for an empty name or without a generator. The fire
// and hit particles of effects start here: their stage is a HitOffset at the fire or hit point, or a
// RandomSphereStage for area effects, each with the mesh's node stage inside (`startOnMesh` makes that chain).
void startParticles(gfxMesh* mesh, const std::wstring& name, float duration, ps::IParticleStage* stage,
                    float sizeFactor);
// Puts a GraphicsNodeStage of `mesh` inside `stage`, then starts it as above.
void startOnMesh(gfxMesh* mesh, const std::wstring& name, float duration, ps::IParticleStage* stage,
                 float sizeFactor);
