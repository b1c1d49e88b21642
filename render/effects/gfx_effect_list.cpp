// The effect list and its lock.
#include "render/effects/gfx_effect_list.h"

#include <vector>

#include "foundation/mutex.h"

namespace {

// Recursive, taken by spinning: a streamer appends while the frame walks the list on the same thread.
Mutex listLock;
std::vector<gfx_base*> gfxEffectList;

} // namespace

void addGfxEffect(gfx_base* effect)
{
    if (!effect)
        return;
    MutexLock hold(listLock);
    gfxEffectList.push_back(effect);
}

void updateGfxEffects(float step)
{
    MutexLock hold(listLock);
    // Compacted as it goes, so that a thousand finished particles cost one pass, not a shift each.
    size_t kept = 0;
    for (size_t i = 0; i < gfxEffectList.size(); ++i) {
        gfx_base* effect = gfxEffectList[i];
        if (!effect->update(step))
            gfxEffectList[kept++] = effect;
    }
    gfxEffectList.resize(kept);
}

void clearGfxEffects()
{
    MutexLock hold(listLock);
    while (!gfxEffectList.empty()) {
        delete gfxEffectList.back();
        gfxEffectList.pop_back();
    }
}

size_t gfxEffectCount()
{
    MutexLock hold(listLock);
    return gfxEffectList.size();
}
