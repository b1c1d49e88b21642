// How the particle library gets its materials: by name from the graphics resource registry.
#pragma once
#include "render/particles/IParticleSystemGenerator.h"

class ResourceFetcher : public ps::MaterialRequestCallback {
public:
    // The registry's material of that name copied whole, true; or its error material, false. Reads the registry
    // without a lock: materials do not change while a game runs.
    bool requestMaterial(const wchar_t* name, irr::video::SMaterial& out) override;
};
