// The particle library in a game: the generator of the session and the systems that outlive the graphics object
// that started them.
#pragma once
#include <string>
#include <vector>

#include "render/effects/effect_parent_nodes.h"
#include "render/particles/IParticleSystemGenerator.h"

// Systems are drawn under the effect graphics' particle parent nodes (`nextParticleParent`).

// Main thread, under the render lock: a dying object's systems run on until each finishes.
void detachParticleSystems(std::vector<ps::IParticleSystem*>& systems);
// Frame step: every detached system advances by the frame's game time, near; finished ones leave. Under the render
// lock.
void advanceDetachedParticles(float seconds);
unsigned detachedParticleCount();

// Advances a graphics object's own systems and forgets those that finished.
void advanceParticleList(std::vector<ps::IParticleSystem*>& systems, float seconds, bool near);
// Ends every system of the list at once and empties it.
void stopParticleList(std::vector<ps::IParticleSystem*>& systems);

// The session's steps: made with the scene manager (any thread), the definitions of one file, the material fetcher
// once the materials are loaded, and the end of the game (detached systems stopped, every system ended, the
// generator and its nodes gone; main thread).
void startParticleGenerator();
void loadParticleFile(const std::string& path);
void fetchParticleMaterials();
void endParticleGenerator();

// Registers the steps above as data rows of the graphics phase, and the effector lookup of particle systems.
void registerParticleSession();
