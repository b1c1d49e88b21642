// What effector definitions look up in the graphics resources and the sound registry while they load: materials,
// sounds and particle systems by name. The render and audio libraries install the real lookups.
#pragma once
#include <string>

#include "foundation/upward_link.h"

namespace audio {
class ISoundSource;
}
class GraphicsMaterial;

// Lookups run on the loader thread after the session's graphics resources are loaded. The default knows nothing:
// every name gives the error material or the error sound, and no particle system is loaded.
class EffectorResources {
public:
    virtual ~EffectorResources() = default;

    // The material of that name, or the registry's error material.
    virtual const GraphicsMaterial* findMaterial(const std::wstring& name) const { return nullptr; }
    virtual bool isErrorMaterial(const GraphicsMaterial* material) const { return true; }
    // The sound of that name, or the error sound.
    virtual audio::ISoundSource* findSound(const std::wstring& name) const { return nullptr; }
    virtual bool isErrorSound(const audio::ISoundSource* sound) const { return true; }
    virtual bool isParticleSystemLoaded(const std::wstring& name) const { return false; }
};

// Installed by the render library's registration (particle systems) and wrapped by the audio library's sound lookups,
// which keep the lookups installed before them for materials and particle systems.
extern UpwardLink<EffectorResources> effectorResources;
