// The sound side of the effector definitions' resource lookups: sounds by name from the sound table.
#include "audio/internal/effector_sounds.h"

#include "audio/ISoundDevice.h"
#include "audio/audio_state.h"
#include "audio/sound_registry.h"
#include "design/effects/effector_resources.h"
#include "render/resources/effector_materials.h"

namespace {

// Materials go to the graphics registry's lookups, particle systems to those installed before this one; sounds come
// from the sound table.
class EffectorSounds : public EffectorResources {
public:
    const GraphicsMaterial* findMaterial(const std::wstring& name) const override
    {
        return effectorMaterialLookups().findMaterial(name);
    }
    bool isErrorMaterial(const GraphicsMaterial* material) const override
    {
        return effectorMaterialLookups().isErrorMaterial(material);
    }
    audio::ISoundSource* findSound(const std::wstring& name) const override { return audio::findSound(name); }
    // A name the table lacks gives the error sound; so does an entry whose file did not load (null). The silent
    // device loads nothing, so there no sound tells of a mistake in the data.
    bool isErrorSound(const audio::ISoundSource* sound) const override
    {
        if (audio::audioState.soundDevice && audio::audioState.soundDevice->isSilent())
            return false;
        return !sound || sound == audio::fallbackSound();
    }
    bool isParticleSystemLoaded(const std::wstring& name) const override
    {
        return below->isParticleSystemLoaded(name);
    }

    const EffectorResources* below = nullptr;
};

EffectorSounds effectorSounds;

} // namespace

void installEffectorSounds()
{
    if (effectorResources.get() != &effectorSounds)
        effectorSounds.below = effectorResources.get();
    effectorResources.install(&effectorSounds);
}
