// A model's particle system: streamers, static beams and engine glows that animate every mesh node of the model.
#pragma once
#include <irrlicht/ISceneNodeAnimator.h>
#include <irrlicht/SColor.h>
#include <irrlicht/SMaterial.h>
#include <irrlicht/matrix4.h>

#include <memory>
#include <string>
#include <vector>

#include "render/effects/internal/gfx_particle.h"
#include "render/effects/model_animators.h"

class KeyValueFile;
struct KeyValueLine;
class ModelRef;
namespace irr::scene {
class CBeamNode;
}

// One source of a model particle system. Read from the model's block, then attached to every mesh node of the
// model; emits while the node is animated. Main thread, under the render lock.
class gfxSource {
public:
    virtual ~gfxSource() = default;
    // Per animation step of the host; `transform` is the host's absolute transformation.
    virtual void emit(irr::scene::ISceneNode* host, float step, const irr::core::matrix4& transform) = 0;
    // One line of the source's block: false when the key is not its own (true even when the value was bad).
    virtual bool readKey(const std::wstring& key, const std::wstring& value, const char* file, int line) = 0;
    // Makes the source's own scene nodes under the host.
    virtual void attach(irr::scene::ISceneNode* host) = 0;
};

class gfxParticleStreamer final : public gfxSource {
public:
    gfxParticleStreamer();
    void emit(irr::scene::ISceneNode* host, float step, const irr::core::matrix4& transform) override;
    bool readKey(const std::wstring& key, const std::wstring& value, const char* file, int line) override;
    void attach(irr::scene::ISceneNode*) override {}

    irr::core::vector3df position, velocity; // host-local
    ParticleLook look;                       // the particle's material, sizes, colours and life
    float period = 0;                        // seconds between particles; 0: one per animation step
    float accumulated = 0;

private:
    void emitOne(irr::scene::ISceneNode* host, const irr::core::matrix4& transform) const;
};

class gfxStaticBeam : public gfxSource {
public:
    gfxStaticBeam();
    void emit(irr::scene::ISceneNode*, float, const irr::core::matrix4&) override {}
    bool readKey(const std::wstring& key, const std::wstring& value, const char* file, int line) override;
    void attach(irr::scene::ISceneNode* host) override;

    irr::core::vector3df start, end; // host-local
    irr::video::SColor colour{0xFFFFFFFF}; // a block without a Color line draws white
    float width = 1;
    const irr::video::SMaterial* firstMaterial = nullptr;
    const irr::video::SMaterial* secondMaterial = nullptr; // none: the beam's core layer is off

protected:
    // The beam under the host with its colour and materials; `core` allows the second material.
    irr::scene::CBeamNode* makeBeam(irr::scene::ISceneNode* host, bool core) const;
};

// A static beam shown only on the frames in which its ship's node has moved.
class gfxEngine final : public gfxStaticBeam {
public:
    void attach(irr::scene::ISceneNode* host) override;
};

// Shows an engine's beam on the frames its host moved, hides it on the others.
class EngineAnimator final : public irr::scene::ISceneNodeAnimator {
public:
    EngineAnimator(irr::scene::ISceneNode* engineBeam, const irr::core::vector3df& hostPosition);
    void animateNode(irr::scene::ISceneNode* host, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr;
    }

private:
    irr::core::vector3df lastPosition;
    irr::scene::ISceneNode* beam; // not counted: a child of the host, which owns this animator too
    irr::u32 lastTime = 0;
};

class model_particle_sys final : public irr::scene::ISceneNodeAnimator {
public:
    model_particle_sys();
    // The last-step time is shared by every node of the model: a second node animated at the same time steps 0.
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr;
    }

    // From the "ParticleSystem" line's reader: reads the block's lines up to its "EndParticleSystem" line, or to the
    // file's end when there is none (the rest of the file was the block). The file's walk goes on after it.
    // A block keeps its first maxSources sources; the others are passed over with their keys, in one data line.
    void read(KeyValueFile& lines);
    static constexpr size_t maxSources = 64;

    std::vector<std::unique_ptr<gfxSource>> sources; // in block order
    irr::u32 lastTime;

private:
    // The sources past the cap, for the block's one line about them.
    struct Dropped {
        int count = 0;
        int firstLine = 0;
    };
    void readLine(const KeyValueLine& line, Dropped& dropped);
};

// Where the streamers measure their 1000-unit reach from: the active camera, else the orbit camera's last place.
irr::core::vector3df effectCameraPosition();
