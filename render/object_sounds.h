// 3-D sounds at graphics objects: the audio library lies above the renderer, so the renderer reaches its sounds only
// through this link, which the audio library installs at start-up. Until then nothing plays (a program or test
// without audio).
#pragma once
#include <string>

#include <irrlicht/vector3d.h>

#include "foundation/upward_link.h"

namespace audio {
class ISound;
class ISoundSource;
}

class ObjectSoundLink {
public:
    virtual ~ObjectSoundLink() = default;
    // The loaded sound of that name, the error sound for a name not loaded, null without sound. Any thread; the
    // audio library keeps the reference.
    virtual audio::ISoundSource* findSound(const std::wstring& name) { return nullptr; }
    // Whether `source` is what findSound gives for a name the table lacks (or null): callers that play a name only
    // when it is there test it.
    virtual bool isFallback(const audio::ISoundSource* source) const { return true; }
    // A 3-D sound of `source` at `position`, looped and paused as asked, with one reference for the caller; null
    // when nothing can play (no device, no source, a bad position). Main thread and loader threads.
    virtual audio::ISound* playSoundAt(audio::ISoundSource* source, const irr::core::vector3df& position, bool loop,
                                       bool paused)
    {
        return nullptr;
    }
    // Plays `source` once as a 2-D sound, not looped; nothing is kept (null: nothing). Main thread.
    virtual void playOnce(audio::ISoundSource* source) {}
    // Drops the caller's reference.
    virtual void release(audio::ISound* sound) {}
    // Stops the sound (its channel goes back) and drops the caller's reference.
    virtual void stopAndRelease(audio::ISound* sound) {}
    virtual bool isFinished(const audio::ISound* sound) const { return true; }
    virtual bool isLooping(const audio::ISound* sound) const { return false; }
    virtual void pause(audio::ISound* sound) {}
    virtual void play(audio::ISound* sound) {}
    virtual void place(audio::ISound* sound, const irr::core::vector3df& position,
                       const irr::core::vector3df& velocity)
    {
    }
    // Below the reference distance the sound plays at full level; beyond the maximum distance it fades no further.
    virtual void setDistances(audio::ISound* sound, float reference, float maximum) {}
    virtual void setReferenceDistance(audio::ISound* sound, float reference) {}
};
extern UpwardLink<ObjectSoundLink> objectSounds;
